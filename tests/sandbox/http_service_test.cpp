// The sandbox's serving of HTTP against requests that throw under the library, bodies and readers that take
// too long, work that takes long, and requests that wait.

#include "sandbox/http_service.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/paths.h"
#include "platform/foundation/value.h"
#include "sandbox/server.h"
#include "support/answer_gate.h"
#include "support/eventually.h"
#include "support/raw_peer.h"

namespace {

using foundation::Value;
using sandbox::HttpService;
using testsupport::eventually;
using testsupport::Peer;
using testsupport::replyTo;

// The envelope of a reply read whole from the wire, or null.
Value envelopeOf(const std::string& reply) {
  size_t headEnd = reply.find("\r\n\r\n");
  return headEnd == std::string::npos ? Value() : Value::parse(reply.substr(headEnd + 4), nullptr, false);
}

std::string multipartHead(size_t length) {
  return "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=XX\r\n"
         "Connection: close\r\nContent-Length: " +
         std::to_string(length) + "\r\n\r\n";
}

// Parts without a name, which the HTTP library hands on with a null name: each is counted and kept
// nowhere, the upload is answered as one without its parts, and the server goes on.
TEST(HttpServiceTest, APartWithoutANameIsCountedAndKeptNowhere) {
  sandbox::Server::Options options;
  options.storage = sandbox::CloudStorage::Settings{"upload-token"};
  sandbox::Server server(options);
  ASSERT_TRUE(server.start());
  const struct {
    const char* title;
    std::string body;
  } cases[] = {
      {"no name", "--XX\r\nContent-Disposition: form-data\r\n\r\nhello\r\n--XX--\r\n"},
      {"no Content-Disposition", "--XX\r\nContent-Type: text/plain\r\n\r\nhello\r\n--XX--\r\n"},
      {"only a file name",
       "--XX\r\nContent-Disposition: form-data; filename=\"a.jpg\"\r\n\r\nhello\r\n--XX--\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::string reply = replyTo(server.port(), multipartHead(c.body.size()), c.body);
    EXPECT_EQ(reply.rfind("HTTP/1.1 401", 0), 0u) << reply;  // no token came
    EXPECT_EQ(envelopeOf(reply), (Value{{"error", "bad token"}})) << reply;
  }
  httplib::Client client("127.0.0.1", server.port());
  auto types = client.Get("/owner/walker-types");
  ASSERT_TRUE(types);
  EXPECT_EQ(Value::parse(types->body)["success"], 1);
}

// A service of the test's own: `serve` answers "served <path>" unless told otherwise.
struct Service {
  explicit Service(HttpService::Handlers handlers, HttpService::Timing timing = {},
                   HttpService::Limits limits = {}) {
    if (!handlers.serve) handlers.serve = [](HttpService::Request& r) { return reply("served " + r.path); };
    if (!handlers.refuse)
      handlers.refuse = [](HttpService::Refusal why, size_t, const std::string&) {
        return why == HttpService::Refusal::Fault
                   ? HttpService::Reply{500, "text/plain", "fault", false, {}}
                   : HttpService::Reply{413, "text/plain", "refused", false, {}};
      };
    http = std::make_unique<HttpService>(std::move(limits), timing, std::move(handlers));
    port = http->start(0);
  }
  static HttpService::Reply reply(std::string body) {
    return {200, "text/plain", std::move(body), false, {}};
  }
  std::string get(const std::string& path) {
    return replyTo(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  }
  std::unique_ptr<HttpService> http;
  int port = 0;
};

// Whatever the code under a callback of the library throws, the request gets the fault's answer (or its
// connection closes) and the next request is served.
TEST(HttpServiceTest, WhatACallbackThrowsEndsItsRequestAlone) {
  const struct {
    const char* title;
    std::function<void(HttpService::Handlers&)> throwing;
  } cases[] = {
      {"deciding whether a request waits",
       [](HttpService::Handlers& h) {
         h.wait = [](HttpService::Request& r, const std::shared_ptr<HttpService::Later>&) -> bool {
           if (r.path == "/bad") throw std::runtime_error("wait");
           return false;
         };
       }},
      {"deciding whether a request takes long",
       [](HttpService::Handlers& h) {
         h.offload = [](const HttpService::Request& r) -> bool {
           if (r.path == "/bad") throw std::bad_alloc();
           return false;
         };
       }},
      {"serving",
       [](HttpService::Handlers& h) {
         h.serve = [](HttpService::Request& r) -> HttpService::Reply {
           if (r.path == "/bad") throw 7;
           return Service::reply("served " + r.path);
         };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    HttpService::Handlers handlers;
    c.throwing(handlers);
    Service service(handlers);
    ASSERT_GT(service.port, 0);
    std::string bad = service.get("/bad");
    EXPECT_EQ(bad.rfind("HTTP/1.1 500 Internal Server Error", 0), 0u) << bad;
    EXPECT_NE(bad.find("\r\n\r\nfault"), std::string::npos) << bad;
    std::string good = service.get("/good");
    EXPECT_NE(good.find("\r\n\r\nserved /good"), std::string::npos) << good;
  }
}

// A request without a body is served however long its serving takes: it is never answered as a body
// that stopped coming. A reply written on the socket itself carries its status's standard phrase.
TEST(HttpServiceTest, ARequestWithoutABodyIsNeverABodyCutShort) {
  HttpService::Timing timing;
  timing.bodyStallSeconds = 0.2;
  timing.bodySeconds = 0.4;
  std::atomic<bool> serving = false;
  std::promise<void> watched;  // the watch has cut a body that began after the slow request
  std::shared_future<void> looked = watched.get_future().share();
  HttpService::Handlers handlers;
  handlers.serve = [&](HttpService::Request& r) {
    if (r.path == "/slow") {
      serving = true;
      looked.wait();
    }
    return Service::reply("served " + r.path);
  };
  Service service(handlers, timing);
  auto slow = std::async(std::launch::async, [&] { return service.get("/slow"); });
  struct Release {
    std::promise<void>& watched;
    bool done = false;
    void operator()() {
      if (!std::exchange(done, true)) watched.set_value();
    }
    ~Release() { (*this)(); }
  } release{watched};
  ASSERT_TRUE(eventually([&] { return serving.load(); }));

  // A body that stops coming after the slow request began: once the watch has cut it, it has looked at the
  // slow request too, past the same deadlines.
  std::string cut = replyTo(service.port,
                            "POST /form HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\n\r\n",
                            "a=1");
  EXPECT_EQ(cut.rfind("HTTP/1.1 413 Content Too Large\r\n", 0), 0u) << cut;
  release();
  std::string answered = slow.get();
  EXPECT_EQ(answered.rfind("HTTP/1.1 200", 0), 0u) << answered;
  EXPECT_NE(answered.find("\r\n\r\nserved /slow"), std::string::npos) << answered;
}

// A body must come whole by its deadline, however steadily its bytes come: a client that sends a form's
// body a byte at a time (each well within the stall's time) is answered 4001 and cut off.
TEST(HttpServiceTest, ABodyComesWholeByItsDeadline) {
  sandbox::Server::Options options;
  options.timing.bodyStallSeconds = 0.5;
  options.timing.bodySeconds = 1;
  sandbox::Server server(options);
  ASSERT_TRUE(server.start());
  Peer trickling(server.port());
  const std::string body = "phone=13800000000&password=123456&pad=" + std::string(400, 'x');
  trickling.send(
      "POST /owner/walker-types HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
      "application/x-www-form-urlencoded\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n");
  // A byte a tenth of a second: the whole body would take some 44 s.
  const bool cut = trickling.trickleUntilClosed(body);
  EXPECT_TRUE(cut) << "the trickling body went on to its end";
  EXPECT_EQ(envelopeOf(trickling.said)["error_code"], 4001) << trickling.said;
}

// Work that takes long (a password's hash) runs off the threads that serve connections: while more such
// requests than there are event threads are under way, another request is answered.
TEST(HttpServiceTest, WorkThatTakesLongHoldsNoEventThread) {
  testsupport::AnswerGate gate;
  gate.hold();
  std::atomic<int> working = 0;
  HttpService::Handlers handlers;
  handlers.offload = [](const HttpService::Request& r) { return r.path == "/hash"; };
  handlers.serve = [&](HttpService::Request& r) {
    if (r.path == "/hash") {
      ++working;
      gate.pass();
    }
    return Service::reply("served " + r.path);
  };
  Service service(handlers);
  std::vector<std::future<std::string>> hashes;
  for (int i = 0; i < 8; ++i)
    hashes.push_back(std::async(std::launch::async, [&] { return service.get("/hash"); }));
  ASSERT_TRUE(eventually([&] { return working > 0; }));
  std::string other = service.get("/other");
  EXPECT_NE(other.find("\r\n\r\nserved /other"), std::string::npos) << other;
  gate.release();
  for (auto& hash : hashes) EXPECT_NE(hash.get().find("\r\n\r\nserved /hash"), std::string::npos);
}

// The replies waiting for their readers are bounded as a whole: past the bound a reply is answered as a
// fault; a reader that does not read its reply whole in time is cut off, and its reply's bytes go, so
// that the next reply goes out.
TEST(HttpServiceTest, RepliesWaitingForReadersAreBoundedAndTheirReadersCut) {
  const size_t large = 16 << 20;
  HttpService::Timing timing;
  timing.idleSeconds = 60;  // a reader that stops is cut by the reply's deadline alone
  timing.replySeconds = 2;
  HttpService::Limits limits;
  limits.replyBytes = large + 8;  // beside a large reply, room for no other but the fault's
  HttpService::Handlers handlers;
  handlers.serve = [&](HttpService::Request& r) {
    return r.path == "/large" ? Service::reply(std::string(large, 'r')) : Service::reply("served " + r.path);
  };
  Service service(handlers, timing, limits);

  Peer stalled(service.port, 4096);
  stalled.send("GET /large HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  ASSERT_TRUE(stalled.hearsWithin(60000)) << "no reply";  // its reply is in the library's hands
  std::string past = service.get("/large");
  EXPECT_EQ(past.rfind("HTTP/1.1 500", 0), 0u) << past.substr(0, 200);
  // Once the stalled reader is cut and its reply's bytes go, a small reply fits again, then a large one.
  bool sent = eventually([&] { return service.get("/small").rfind("HTTP/1.1 200", 0) == 0; },
                         std::chrono::seconds(60), std::chrono::milliseconds(10));
  if (sent) {
    std::string next = service.get("/large");
    sent = next.rfind("HTTP/1.1 200", 0) == 0 && next.size() > large;
  }
  EXPECT_TRUE(sent) << "the stalled reader kept its reply";
  stalled.waitClosed();
  EXPECT_LT(stalled.said.size(), large) << "read whole";
}

// A stored file is sent from its file as it goes out; one gone since it was found is a fault.
TEST(HttpServiceTest, AFileIsSentFromItsFile) {
  const std::string dir = foundation::Paths::makeTemporaryDirectory("served");
  const std::string bytes(3 << 20, 'f');
  ASSERT_TRUE(foundation::writeFileAtomically(dir + "/kept", bytes, 0644));
  HttpService::Handlers handlers;
  handlers.serve = [&](HttpService::Request& r) {
    HttpService::Reply reply{200, "image/jpeg", "", false, {}};
    reply.file = dir + r.path;
    return reply;
  };
  Service service(handlers);
  std::string kept = service.get("/kept");
  EXPECT_EQ(kept.rfind("HTTP/1.1 200", 0), 0u) << kept.substr(0, 200);
  EXPECT_EQ(kept.substr(kept.find("\r\n\r\n") + 4), bytes);
  std::string gone = service.get("/gone");
  EXPECT_EQ(gone.rfind("HTTP/1.1 500", 0), 0u) << gone;
  std::filesystem::remove_all(dir);
}

// A request that waits holds no thread, and stop() ends it: its end answers it, or when it has none,
// the fault's answer does.
TEST(HttpServiceTest, StopEndsTheRequestsThatWait) {
  for (bool withEnd : {true, false}) {
    SCOPED_TRACE(withEnd ? "with an end" : "without");
    std::mutex mutex;
    std::vector<std::shared_ptr<HttpService::Later>> waiting;
    HttpService::Handlers handlers;
    handlers.wait = [&](HttpService::Request&, const std::shared_ptr<HttpService::Later>& later) {
      if (withEnd) later->endAfter(600, [later] { later->answer(Service::reply("ended")); });
      std::lock_guard lock(mutex);
      waiting.push_back(later);
      return true;
    };
    Service service(handlers);
    std::vector<std::future<std::string>> replies;
    for (int i = 0; i < 20; ++i)
      replies.push_back(std::async(std::launch::async, [&] { return service.get("/wait"); }));
    ASSERT_TRUE(eventually([&] {
      std::lock_guard lock(mutex);
      return waiting.size() == replies.size();
    }));
    service.http->stop();
    for (auto& reply : replies) {
      std::string text = reply.get();
      EXPECT_NE(text.find(withEnd ? "\r\n\r\nended" : "\r\n\r\nfault"), std::string::npos) << text;
    }
    waiting.front()->answer(Service::reply("too late"));  // after the stop: nothing happens
  }
}

}  // namespace
