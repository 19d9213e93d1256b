/*
 * Exercises AFNHelper end to end against local HTTP servers and the sandbox server. Each test
 * points the app-server settings at a server's port, sends through a freshly made helper and runs
 * the virtual-time main loop until the callback has run. The fixture swaps the helper's static
 * failure-overlay and request-log hooks for collectors in SetUp, and clears them and the settings
 * it touches in TearDown. The tables cover how replies are read and classified, bounds on deeply
 * nested or memory-heavy gzipped JSON, redirects, time-outs, image uploads, and the road a reply
 * takes from the HTTP worker to the main loop.
 */
#include "server/afn_helper.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "model/order.h"
#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"
#include "sandbox/server.h"
#include "server/app_server_request.h"
#include "server/response_model.h"
#include "support/gzipped_reply.h"
#include "support/http_test_server.h"
#include "support/login_reply.h"
#include "support/main_loop.h"

namespace {

using foundation::Settings;
using foundation::Value;
using tlvo::AFNHelper;
using tlvo::RequestError;
using Kind = tlvo::RequestError::Kind;

// What send records from the single callback: the reply, the error, whether it ran on the main
// thread, and how many times it ran, so a duplicate delivery shows up as a count of 2.
struct Delivery {
  Value reply;
  std::optional<RequestError> error;
  bool onMain = false;
  int calls = 0;
};

class AFNHelperTest : public testsupport::VirtualTimeTest {
 protected:
  // The hooks are static and capture this, so they are installed per test and must be reset in
  // TearDown; a later call through a stale hook would reach a destroyed fixture.
  void SetUp() override {
    VirtualTimeTest::SetUp();
    AFNHelper::showFailureOverlay = [this](const std::string& text) { overlays.push_back(text); };
    AFNHelper::requestLog = [this](const std::string& line) { logged.push_back(line); };
  }
  void TearDown() override {
    AFNHelper::showFailureOverlay = nullptr;
    AFNHelper::requestLog = nullptr;
    // Settings::shared is process-wide, so the host, port and time-out set by a test would
    // otherwise carry into the next one.
    for (const char* key : {"app_server.host", "app_server.port", "net.timeout_seconds"}) {
      Settings::shared().remove(key);
    }
    VirtualTimeTest::TearDown();
  }

  // urlForPath builds request URLs from these two keys, so every helper request made afterwards
  // goes to this loopback port.
  void pointAt(int port) {
    Settings::shared().set("app_server.host", "127.0.0.1");
    Settings::shared().set("app_server.port", port);
  }

  // Sends through a fresh helper (nobody keeps it) and waits for the one callback.
  Delivery send(const std::string& method, const std::string& path, const Value& params) {
    // The callback captures the shared_ptr by value, so the record stays valid wherever and
    // whenever the callback runs.
    auto delivery = std::make_shared<Delivery>();
    AFNHelper::initWithRequestMethod(method)->getDataFromPathWithParamDataWithBlock(
        path, params, [delivery](const Value& reply, const std::optional<RequestError>& error) {
          delivery->reply = reply;
          delivery->error = error;
          delivery->onMain = loop().isMainThread();
          ++delivery->calls;
        });
    // The callback must be asynchronous: had it run before the sending call returned, calls would
    // already be 1 here.
    EXPECT_EQ(delivery->calls, 0) << "the callback ran inside the sending call";
    EXPECT_TRUE(loop().runUntil([&] { return delivery->calls > 0; }));
    // Draining after the first delivery lets any second callback still queued on the loop run, so
    // the check that follows catches a double delivery.
    loop().drain();
    EXPECT_EQ(delivery->calls, 1);
    EXPECT_TRUE(delivery->onMain);
    return *delivery;
  }

  // Texts handed to the failure overlay, in call order; tests compare the whole vector to count
  // overlays exactly.
  std::vector<std::string> overlays;
  std::vector<std::string> logged;
};

// ---- replies of every kind ----

struct ReplyCase {
  std::string path;
  int status;
  std::string contentType;  // "" sends none
  std::string body;
  Value reply;                    // expected on success
  std::optional<Kind> errorKind;  // expected on failure
};

// Expected outcomes in the table: a body that parses is taken even under text/html, an empty body
// comes back as an empty string value rather than null, and the body null comes back as the string
// "null". text/plain fails as contentType, an HTML page as decoding, and a non-2xx status as
// status even with a JSON body. Each failure shows exactly one overlay and each success none.
TEST_F(AFNHelperTest, ReadsRepliesAsTheHelperPromises) {
  const std::vector<ReplyCase> cases = {
      {"json-object",
       200,
       "application/json",
       R"({"success":1,"data":{"a":"深圳"}})",
       {{"success", 1}, {"data", {{"a", "深圳"}}}},
       std::nullopt},
      {"json-with-charset",
       200,
       "application/json; charset=UTF-8",
       R"({"success":1})",
       {{"success", 1}},
       std::nullopt},
      {"text-json", 200, "text/json", "{}", Value::object(), std::nullopt},
      {"text-javascript", 200, "text/javascript", "{}", Value::object(), std::nullopt},
      {"json-in-text-html",
       200,
       "text/html",
       R"({"success":0,"error_code":4003})",
       {{"success", 0}, {"error_code", 4003}},
       std::nullopt},
      {"array", 200, "application/json", "[1,2,3]", Value::array({1, 2, 3}), std::nullopt},
      {"number", 200, "application/json", "42", 42, std::nullopt},
      {"empty-body-no-type", 200, "", "", "", std::nullopt},
      {"empty-body-json", 200, "application/json", "", "", std::nullopt},
      {"empty-body-text-plain", 204, "text/plain", "", "", std::nullopt},
      {"json-null", 200, "application/json", "null", "null", std::nullopt},
      {"text-plain", 200, "text/plain", R"({"success":1})", nullptr, Kind::contentType},
      {"html-page", 200, "text/html", "<html><body>502 Bad Gateway</body></html>", nullptr, Kind::decoding},
      {"broken-json", 200, "application/json", R"({"success":)", nullptr, Kind::decoding},
      {"server-error", 500, "application/json", R"({"success":0})", nullptr, Kind::status},
      {"not-found", 404, "text/html", "<html></html>", nullptr, Kind::status},
  };
  testsupport::HttpTestServer server;
  for (const auto& c : cases) {
    // The case is captured by value because the handler runs later on the server's own threads,
    // after this loop has finished.
    server.http.Post("/" + c.path, [c](const httplib::Request&, httplib::Response& res) {
      res.status = c.status;
      // With both fields empty no content is set at all; an empty body that has a type still calls
      // set_content, so its Content-Type header is sent.
      if (!c.contentType.empty() || !c.body.empty()) res.set_content(c.body, c.contentType.c_str());
    });
  }
  server.start();
  pointAt(server.port);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared per case, so each expectation counts only the overlay of the request just sent.
    overlays.clear();
    Delivery d = send("POST", c.path, {{"k", "v"}});
    if (c.errorKind) {
      EXPECT_TRUE(d.reply.is_null());
      ASSERT_TRUE(d.error.has_value());
      EXPECT_EQ(d.error->kind, *c.errorKind) << d.error->description;
      EXPECT_EQ(overlays, std::vector<std::string>{"数据请求失败"});
    } else {
      EXPECT_FALSE(d.error.has_value()) << d.error->description;
      EXPECT_EQ(d.reply, c.reply);
      EXPECT_TRUE(overlays.empty());
    }
  }
}

// A server that answers "owner/login" with the gzipped JSON body it was last given.
class GzippedLogin {
 public:
  // The route is registered before start so it exists for the first request. The handler reads
  // gzipped_ under the mutex because answer() runs on the test thread while handlers run on server
  // threads.
  GzippedLogin() {
    server_.http.Post("/owner/login", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      testsupport::answerGzippedJson(res, gzipped_);
    });
    server_.start();
  }
  int port() const { return server_.port; }
  void answer(std::string gzipped) {
    std::lock_guard lock(mutex_);
    gzipped_ = std::move(gzipped);
  }

 private:
  std::mutex mutex_;
  std::string gzipped_;
  // Declared last so it is destroyed first; no handler can then lock the mutex or read the body
  // after they are gone.
  testsupport::HttpTestServer server_;  // stopped first
};

// A gzipped reply of some 30 KB that inflates to 30 MB of lists nested in one another (under the
// reply cap) is read no further than the nesting bound: it fails as a body that is not JSON does.
TEST_F(AFNHelperTest, AReplyNestedPastTheBoundFailsAsOneThatIsNotJson) {
  struct NestedCase {
    std::string title;
    size_t depth;
    bool taken;
  };
  // The first case sits exactly at the bound and must be taken. The second has 15,000,000 opening
  // and 15,000,000 closing brackets, 30,000,000 bytes in all, and must be cut off at the bound.
  const std::vector<NestedCase> cases = {
      {"nested as deep as the bound", foundation::JsonBounds::kDepth, true},
      {"30 MB of nested lists", 15 * 1000 * 1000, false},
  };
  GzippedLogin server;
  pointAt(server.port());

  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string gzipped = testsupport::gzippedNestedLists(c.depth);
    server.answer(gzipped);
    overlays.clear();
    Delivery d = send("POST", "owner/login", {{"phone", "13800000000"}, {"password", "123456"}});
    if (c.taken) {
      EXPECT_FALSE(d.error.has_value()) << d.error->description;
      // The expected value is the same nesting built as text and parsed locally, so a reply at the
      // bound must parse in full.
      EXPECT_EQ(d.reply, Value::parse(std::string(c.depth, '[') + std::string(c.depth, ']')));
      EXPECT_TRUE(overlays.empty());
    } else {
      // The gzipped body stays under 64 KB, so only the inflated size and depth can be what
      // rejects it.
      EXPECT_LT(gzipped.size(), 64u * 1024);
      EXPECT_TRUE(d.reply.is_null());
      ASSERT_TRUE(d.error.has_value());
      EXPECT_EQ(d.error->kind, Kind::decoding) << d.error->description;
      EXPECT_EQ(overlays, std::vector<std::string>{"数据请求失败"});
    }
  }
}

// Replies within the cap whose reading would take more memory than a reply may fail as a body that
// is not JSON does: some 31 KB of gzip inflating to 32 MB of empty dictionaries. A real reply of 1,000
// orders is read. (850,000 distinct keys take less memory than a real reply of their length and are
// read as it is: the value tests hold such keys to it, the benchmarks measure them at the cap.)
TEST_F(AFNHelperTest, AReplyWhoseReadingWouldTakeTooMuchMemoryFailsAsOneThatIsNotJson) {
  struct MemoryCase {
    std::string title;
    std::string gzipped;
    // Null marks a case that must fail; otherwise the reply the callback must receive.
    const Value* reply;  // when taken
  };
  const Value orders = testsupport::loginReply(1000);
  const std::vector<MemoryCase> cases = {
      {"32 MB of empty dictionaries",
       testsupport::gzippedEmptyDictionaries((foundation::JsonBounds::kDefaultMaxBytes - 1) / 3), nullptr},
      {"the login reply of 1,000 orders", testsupport::gzippedRuns({{orders.dump(), 1}}), &orders},
  };
  GzippedLogin server;
  pointAt(server.port());

  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    server.answer(c.gzipped);
    overlays.clear();
    Delivery d = send("POST", "owner/login", {{"phone", "13800000000"}, {"password", "123456"}});
    if (c.reply) {
      EXPECT_FALSE(d.error.has_value()) << d.error->description;
      EXPECT_EQ(d.reply, *c.reply);
      EXPECT_TRUE(overlays.empty());
    } else {
      EXPECT_TRUE(d.reply.is_null());
      ASSERT_TRUE(d.error.has_value());
      EXPECT_EQ(d.error->kind, Kind::decoding) << d.error->description;
      EXPECT_EQ(overlays, std::vector<std::string>{"数据请求失败"});
    }
  }
}

// "owner/login" answered with a redirect to another origin: the login's form goes nowhere else, and
// the request fails as a transport failure does.
TEST_F(AFNHelperTest, ARedirectToAnotherOriginFailsAndSendsNothingThere) {
  // Atomic because the other server's handler increments it on its own thread while the test reads
  // it.
  std::atomic<int> elsewhereArrived = 0;
  testsupport::HttpTestServer elsewhere;
  elsewhere.http.Post(".*", [&](const httplib::Request&, httplib::Response&) { ++elsewhereArrived; });
  elsewhere.start();
  const std::string away = elsewhere.baseUrl() + "owner/login";
  testsupport::HttpTestServer server;
  server.http.Post("/owner/login", [away](const httplib::Request&, httplib::Response& res) {
    // A 307 keeps the method and body when followed, so following it would re-post the phone and
    // password to the other origin; elsewhereArrived stays 0 only if it is not followed.
    res.status = 307;
    res.set_header("Location", away);
  });
  server.start();
  pointAt(server.port);

  Delivery d = send("POST", "owner/login", {{"phone", "13800000000"}, {"password", "123456"}});
  EXPECT_TRUE(d.reply.is_null());
  ASSERT_TRUE(d.error.has_value());
  EXPECT_EQ(d.error->kind, Kind::transport) << d.error->description;
  EXPECT_EQ(overlays, std::vector<std::string>{"数据请求失败"});
  EXPECT_EQ(elsewhereArrived, 0);
}

// With no callbacks at all, each failed request still shows its own overlay, and only later on the
// loop, never inside the sending call.
TEST_F(AFNHelperTest, EveryFailureShowsItsOwnOverlayAlsoWithoutACallback) {
  int port = 0;
  {
    // The sandbox server is started only to borrow its port and is destroyed at the end of this
    // scope, so both requests fail to connect.
    sandbox::Server gone;
    ASSERT_TRUE(gone.start());
    port = gone.port();
  }
  pointAt(port);  // nothing listens there any more
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock("owner/login", nullptr,
                                                                                  nullptr);
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock("owner/login", nullptr,
                                                                                  nullptr);
  // Nothing is shown synchronously; both overlays arrive only once the loop runs.
  EXPECT_TRUE(overlays.empty());
  ASSERT_TRUE(loop().runUntil([&] { return overlays.size() == 2; }));
  EXPECT_EQ(overlays, (std::vector<std::string>{"数据请求失败", "数据请求失败"}));
}

TEST_F(AFNHelperTest, ADeadServerEndsInATimeOutFailure) {
  testsupport::HttpTestServer slow;
  slow.http.Post(".*", [&slow](const httplib::Request&, httplib::Response& res) {
    slow.answers.pass();
    res.set_content("{}", "application/json");
  });
  slow.answers.hold();  // answered only once the test ends, after any time-out
  slow.start();
  pointAt(slow.port);
  // Set before sending, so this request waits only 0.3 s against a server that holds its answer.
  Settings::shared().set("net.timeout_seconds", 0.3);
  Delivery d = send("POST", "owner/login", nullptr);
  ASSERT_TRUE(d.error.has_value());
  EXPECT_EQ(d.error->kind, Kind::timeout);
  // A time-out counts as a failure and shows exactly one overlay.
  EXPECT_EQ(overlays.size(), 1u);
}

// ---- the image upload ----

TEST_F(AFNHelperTest, ImageUploadSendsThePictureAndShowsNoOverlay) {
  testsupport::HttpTestServer server;
  Value received;
  // received is written on a server thread; the test reads it only after the reply callback has
  // arrived, which comes after this handler has answered.
  server.http.Post("/owner/portrait", [&received](const httplib::Request& req, httplib::Response& res) {
    const auto& picture = req.get_file_value("picture");
    received = {{"filename", picture.filename},
                {"type", picture.content_type},
                {"size", picture.content.size()},
                {"owner_id", req.get_file_value("owner_id").content}};
    res.set_content(R"({"success":1})", "application/json");
  });
  server.http.Post("/owner/html", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"success":1})", "text/html");
  });
  server.start();
  pointAt(server.port);

  std::optional<Value> reply;
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataImageAndImageWithBlock(
      "owner/portrait", {{"owner_id", 57}}, std::string(3000, '\xd8'),
      [&](const Value& r, const std::optional<RequestError>&) { reply = r; });
  ASSERT_TRUE(loop().runUntil([&] { return reply.has_value(); }));
  EXPECT_EQ(*reply, Value({{"success", 1}}));
  // The picture goes out as a file part named picture with the fixed file name temp.jpg and type
  // image/jpg, and owner_id arrives as the text "57".
  EXPECT_EQ(received,
            Value({{"filename", "temp.jpg"}, {"type", "image/jpg"}, {"size", 3000}, {"owner_id", "57"}}));

  std::optional<RequestError> error;
  // This route answers JSON under text/html, which a plain request accepts but the upload rejects.
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataImageAndImageWithBlock(
      "owner/html", nullptr, "jpg", [&](const Value&, const std::optional<RequestError>& e) { error = e; });
  ASSERT_TRUE(loop().runUntil([&] { return error.has_value(); }));
  EXPECT_EQ(error->kind, Kind::contentType);  // the upload accepts JSON types only
  // The upload's failure shows no overlay, unlike the same failure through
  // getDataFromPathWithParamDataWithBlock.
  EXPECT_TRUE(overlays.empty());

  bool called = false;
  // An empty image is refused before sending: nothing is in flight, and even after draining the
  // loop the callback never runs.
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataImageAndImageWithBlock(
      "owner/portrait", nullptr, "",
      [&](const Value&, const std::optional<RequestError>&) { called = true; });
  EXPECT_EQ(net::HttpClient::shared().inFlight(), 0u);  // nothing sent for an image without data
  loop().drain();
  EXPECT_FALSE(called);
}

// ---- the reply road: read and mapped on the HTTP worker, delivered on the main loop ----

// A server whose replies each wait until the app has received the reply named before them, so the
// order the replies end in is the table's, whatever order the requests went in.
struct HeldReplies {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> delivered;  // paths, as their callbacks ran
  // Once set, every waitFor returns at once, so held handlers can finish and the server can stop.
  bool released = false;               // ends every wait (the end of the test)

  void waitFor(const std::string& path) {
    std::unique_lock lock(mutex);
    // Bounded at 10 s so a broken ordering cannot block a server thread forever.
    changed.wait_for(lock, std::chrono::seconds(10), [&] {
      return released || std::find(delivered.begin(), delivered.end(), path) != delivered.end();
    });
  }
  void deliver(const std::string& path) {
    std::lock_guard lock(mutex);
    delivered.push_back(path);
    // notify_all, because several handlers may each be waiting for a different path.
    changed.notify_all();
  }
  void releaseAll() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
};

struct RoadCase {
  std::string path;
  std::string after;  // the reply this one waits for ("" for none)
  int status;
  std::string body;
  std::optional<Kind> errorKind;
  // Expected value of mapped.succeeded.
  bool mappedSucceeded;
  // Orders expected in the first mapped node, 0 when there is no node.
  size_t ordersMapped;
};

TEST_F(AFNHelperTest, RepliesReachTheirCallbacksOnTheMainLoopInTheOrderTheyEnd) {
  // The after links form a chain: second answers at once, first waits for second, failing waits
  // for first, missing-node waits for failing. Whatever order the requests arrive in, the
  // callbacks must run as second, first, failing, missing-node.
  const std::vector<RoadCase> cases = {
      // Sent first, answered second.
      {"first", "second", 200, R"({"success":1,"data":{"orders":[{"id":1}]}})", std::nullopt, true, 1},
      {"second", "", 200, R"({"success":1,"data":{"orders":[{"id":2},{"id":3}]}})", std::nullopt, true, 2},
      // A failed request still gets its mapping (of nothing) and its callback, in its turn.
      {"failing", "first", 500, R"({"success":0})", Kind::status, false, 0},
      // A reply without the node maps to no records; it is no failure.
      {"missing-node", "failing", 200, R"({"success":1,"data":{}})", std::nullopt, true, 0},
  };
  HeldReplies held;
  testsupport::HttpTestServer server;
  for (const auto& c : cases) {
    server.http.Post("/" + c.path, [&held, c](const httplib::Request&, httplib::Response& res) {
      if (!c.after.empty()) held.waitFor(c.after);
      res.status = c.status;
      res.set_content(c.body, "application/json");
    });
  }
  server.start();
  pointAt(server.port);

  using Mapped = tlvo::ResponseModel::MappedNodes;
  struct Seen {
    std::optional<RequestError> error;
    Mapped mapped;
    bool mappedOffMain = false;
    bool onMain = false;
  };
  std::map<std::string, Seen> seen;
  // Cleared only after every request is sent; a callback that sees true ran inside a sending call.
  bool sending = true;
  for (const auto& c : cases) {
    // Written by the mapping on the worker and read by the callback on the main loop, so it is a
    // shared atomic per request.
    auto mappedOffMain = std::make_shared<std::atomic<bool>>(false);
    AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataMappingWithBlock<Mapped>(
        c.path, nullptr,
        [mappedOffMain](const AFNHelper::Result& reading) {
          *mappedOffMain = !loop().isMainThread();
          // Maps the reply's "orders" node into Order records; the failing and missing-node cases
          // check what this yields on failure or absence.
          return tlvo::ResponseModel::mapNodes(reading.reply, {tlvo::RecordClass::of<tlvo::Order>()},
                                               {"orders"});
        },
        [&, path = c.path, mappedOffMain](const Value&, const std::optional<RequestError>& error,
                                          Mapped& mapped) {
          EXPECT_FALSE(sending) << path << ": the callback ran inside the sending call";
          // seen is only touched here, and every callback runs on the main thread, so it needs no
          // lock.
          seen[path] = {error, mapped, *mappedOffMain, loop().isMainThread()};
          held.deliver(path);
        });
  }
  sending = false;
  const bool allArrived = loop().runUntil([&] { return seen.size() == cases.size(); });
  // Released before the assert, so a failed wait does not leave handlers blocked until their 10 s
  // bound while the server is torn down.
  held.releaseAll();
  ASSERT_TRUE(allArrived);

  EXPECT_EQ(held.delivered, (std::vector<std::string>{"second", "first", "failing", "missing-node"}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Seen& s = seen[c.path];
    EXPECT_TRUE(s.onMain);
    EXPECT_TRUE(s.mappedOffMain);
    EXPECT_EQ(s.error.has_value(), c.errorKind.has_value());
    if (c.errorKind && s.error) {
      EXPECT_EQ(s.error->kind, *c.errorKind);
    }
    EXPECT_EQ(s.mapped.succeeded, c.mappedSucceeded);
    // The first node is read only when nodes is not empty, so an empty mapping is checked as 0
    // orders.
    EXPECT_EQ(s.mapped.nodes.empty() ? 0 : s.mapped.nodes[0].records<tlvo::Order>().size(), c.ordersMapped);
  }
  // Only the 500 case fails, so exactly one overlay is shown.
  EXPECT_EQ(overlays, std::vector<std::string>{"数据请求失败"});
}

TEST_F(AFNHelperTest, ARequestWhoseCallerIsReleasedDeliversNothing) {
  HeldReplies held;
  testsupport::HttpTestServer server;
  server.http.Post("/held", [&](const httplib::Request&, httplib::Response& res) {
    held.deliver("arrived");
    // No one ever delivers "never", so the handler is held until releaseAll and the reply cannot
    // arrive on its own.
    held.waitFor("never");
    res.status = 500;  // a failure would show the overlay
    res.set_content("{}", "application/json");
  });
  server.start();
  pointAt(server.port);

  auto caller = std::make_shared<int>(0);
  bool called = false;
  bool mapped = false;
  auto helper = AFNHelper::initWithRequestMethod("POST");
  // The helper is given the caller; dropping the last owner while the reply is pending must cancel
  // the mapping, the callback and the overlay, even though the reply would be a 500.
  helper->setCaller(caller);
  helper->getDataFromPathWithParamDataMappingWithBlock<int>(
      "held", nullptr,
      [&mapped](const AFNHelper::Result&) {
        mapped = true;
        return 0;
      },
      [&called](const Value&, const std::optional<RequestError>&, int&) { called = true; });
  held.waitFor("arrived");
  caller.reset();  // the screen that asked has gone while the server still works on it
  // inFlight reaches 0 before releaseAll lets the handler answer, so the request must end without
  // its reply.
  const bool stopped = loop().runUntil([] { return net::HttpClient::shared().inFlight() == 0; });
  held.releaseAll();
  ASSERT_TRUE(stopped);
  // Drains anything queued so a late mapping or callback would still be seen.
  loop().drain();
  EXPECT_FALSE(mapped);
  EXPECT_FALSE(called);
  EXPECT_TRUE(overlays.empty());
}

// A long reply takes milliseconds to free: what the callback leaves of the reading goes on another
// thread, what it keeps stays.
TEST_F(AFNHelperTest, WhatTheCallbackLeavesOfTheReadingIsFreedOffTheMainThread) {
  enum Where { alive, freedOnMain, freedOffMain };
  struct Tracked {
    explicit Tracked(std::shared_ptr<std::atomic<Where>> freed) : freedOn(std::move(freed)) {}
    // Records on which thread its last owner let go.
    ~Tracked() { *freedOn = loop().isMainThread() ? freedOnMain : freedOffMain; }
    std::shared_ptr<std::atomic<Where>> freedOn;
  };
  struct Reading {
    std::shared_ptr<Tracked> left, kept;
  };
  testsupport::HttpTestServer server;
  server.http.Post("/reply", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"success":1})", "application/json");
  });
  server.start();
  pointAt(server.port);

  auto left = std::make_shared<std::atomic<Where>>(alive);
  auto kept = std::make_shared<std::atomic<Where>>(alive);
  std::shared_ptr<Tracked> keep;
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataMappingWithBlock<Reading>(
      "reply", nullptr,
      [left, kept](const AFNHelper::Result&) {
        // The mapping hands back two tracked objects; the callback keeps only kept, so left loses
        // its last owner when the reading is let go.
        return Reading{std::make_shared<Tracked>(left), std::make_shared<Tracked>(kept)};
      },
      [&keep](const Value&, const std::optional<RequestError>&, Reading& reading) { keep = reading.kept; });
  ASSERT_TRUE(loop().runUntil([&] { return keep != nullptr; }));
  // left is freed on another thread at some later time, so the test polls with a 60 s deadline
  // instead of waiting on the loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (*left == alive && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(*left, freedOffMain);
  EXPECT_EQ(*kept, alive);
  // keep is the last owner of kept and lives on the main thread, so resetting it here frees kept
  // on the main thread.
  keep.reset();
  EXPECT_EQ(*kept, freedOnMain);
}

// ---- against the sandbox, through the real transport ----

TEST_F(AFNHelperTest, SignsInThenReadsAnOrderWithTheToken) {
  sandbox::Server server;
  ASSERT_TRUE(server.start());
  pointAt(server.port());

  Delivery login =
      send("POST", "owner/login", {{"phone", "13800000000"}, {"password", "123456"}, {"device_type", "ios"}});
  ASSERT_FALSE(login.error.has_value());
  EXPECT_EQ(login.reply["success"], 1);
  const Value& owner = login.reply["data"]["owner"];
  std::string token = owner["token"].get<std::string>();
  EXPECT_FALSE(token.empty());
  EXPECT_EQ(owner["id"], 57);
  ASSERT_FALSE(logged.empty());
  // The logged login line shows the password masked and never in the clear.
  EXPECT_NE(logged.back().find("password=***"), std::string::npos);
  EXPECT_EQ(logged.back().find("123456"), std::string::npos);

  Delivery detail =
      send("POST", "owner/order-detail", {{"owner_id", owner["id"]}, {"token", token}, {"order_id", 102}});
  ASSERT_FALSE(detail.error.has_value());
  EXPECT_EQ(detail.reply["success"], 1);
  EXPECT_EQ(detail.reply["data"]["order"]["id"], 102);
  EXPECT_EQ(detail.reply["data"]["order"]["batch_orders"].size(), 3u);
  // The token from the login never appears in any logged line.
  for (const auto& line : logged) EXPECT_EQ(line.find(token), std::string::npos) << line;

  // An altered token gets a normal reply whose envelope reports the failure (success 0, error_code
  // 4003), so there is no error and no overlay.
  Delivery expired =
      send("POST", "owner/order-detail", {{"owner_id", 57}, {"token", token + "x"}, {"order_id", 102}});
  EXPECT_FALSE(expired.error.has_value());  // a reply: the envelope carries the failure
  EXPECT_EQ(expired.reply["success"], 0);
  EXPECT_EQ(expired.reply["error_code"], 4003);
  EXPECT_TRUE(overlays.empty());
}

}  // namespace
