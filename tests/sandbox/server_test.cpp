#include "sandbox/server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/value.h"
#include "support/raw_peer.h"
#include "support/temp_home.h"

namespace {

using foundation::Value;
using testsupport::Peer;
using testsupport::replyTo;

TEST(SandboxServerTest, ServesTheEnvelopeOnLoopback) {
  sandbox::Server server;
  ASSERT_TRUE(server.start());
  ASSERT_GT(server.port(), 0);
  EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(server.port()) + "/");

  httplib::Client client("127.0.0.1", server.port());
  auto login = client.Post("/owner/login", "phone=13800000000&password=123456&remark=%E6%B7%B1%20a%2Bb",
                           "application/x-www-form-urlencoded");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 200);
  EXPECT_EQ(login->get_header_value("Content-Type"), "application/json; charset=utf-8");
  Value reply = Value::parse(login->body);
  EXPECT_EQ(reply["success"], 1);
  EXPECT_EQ(reply["data"]["owner"]["name"], "演示用户");

  auto doubleSlash = client.Post("//owner/update-profile", "name=x", "application/x-www-form-urlencoded");
  ASSERT_TRUE(doubleSlash);
  EXPECT_EQ(Value::parse(doubleSlash->body)["error_code"], 4003) << "served, for a signed-in customer";
  auto unknown = client.Post("/owner/unknown", "", "application/x-www-form-urlencoded");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(Value::parse(unknown->body)["error_code"], 4000);
  auto get = client.Get("/owner/walker-types?longitude=1&latitude=2");
  ASSERT_TRUE(get);
  EXPECT_EQ(Value::parse(get->body)["success"], 1);

  httplib::Client other("localhost", server.port());
  other.set_address_family(AF_INET6);
  EXPECT_FALSE(other.Get("/owner/walker-types")) << "listens on 127.0.0.1 only";
}

TEST(SandboxServerTest, ServesPagesAndPaymentNotificationsInTheirOwnFormats) {
  sandbox::Server server;
  ASSERT_TRUE(server.start());
  httplib::Client client("127.0.0.1", server.port());
  auto promotions = client.Get("/promotion/promotion-list");
  ASSERT_TRUE(promotions);
  std::string url = Value::parse(promotions->body)["data"]["promotions"][0]["url"];
  EXPECT_EQ(url.rfind(server.baseUrl(), 0), 0u) << url;
  auto page = client.Get("/" + url.substr(server.baseUrl().size()));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  auto rules = client.Get("/coupon/explain");
  ASSERT_TRUE(rules);
  EXPECT_NE(rules->body.find("<html"), std::string::npos);
  auto missing = client.Get("/promotion/page/404");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  httplib::Params notification = {{"out_trade_no", "103"},
                                  {"trade_no", "1"},
                                  {"trade_status", "TRADE_SUCCESS"},
                                  {"total_fee", "55.40"},
                                  {"sign_type", "MD5"}};
  notification.emplace(
      "sign", sandbox::alipayNotifySign({notification.begin(), notification.end()},
                                        sandbox::WalletServices::AlipayMerchant::fromSettings().key));
  auto notify = client.Post("/payment/ali-notify-result", notification);
  ASSERT_TRUE(notify);
  EXPECT_EQ(notify->body, "success");
  EXPECT_EQ((*server.store().order(103))["payment_status"], 1);
}

// The disk fills while the server runs (a file-size limit, its signal ignored: writes fail as on a full
// disk). A request that has to write gets the envelope's error, and the server goes on answering.
TEST(SandboxServerTest, AStorageFailureIsAnEnvelopeErrorAndTheServerGoesOn) {
  testsupport::TempHome home;
  sandbox::Server server({.dataDir = home.dir()});
  ASSERT_TRUE(server.start());
  httplib::Client client("127.0.0.1", server.port());

  auto* previousSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit full = previous;
  full.rlim_cur = 1;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  auto login =
      client.Post("/owner/login", "phone=13800000000&password=123456", "application/x-www-form-urlencoded");
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousSignal);

  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 500);
  Value reply = Value::parse(login->body, nullptr, false);
  ASSERT_TRUE(reply.is_object()) << login->body;
  EXPECT_EQ(reply["success"], 0);
  EXPECT_EQ(reply["error_code"], 5000);
  EXPECT_TRUE(login->get_header_value("EXCEPTION_WHAT").empty()) << "the fault stays in the server's log";
  auto after =
      client.Post("/owner/login", "phone=13800000000&password=123456", "application/x-www-form-urlencoded");
  ASSERT_TRUE(after);
  EXPECT_EQ(Value::parse(after->body)["success"], 1);
}

// Form bodies are read up to the server's limit (a cargo order of many stops is far over the HTTP
// library's 8 KB), one request after another on a kept-alive connection. Past the limit: below.
TEST(SandboxServerTest, FormBodiesUpToTheLimitAreServed) {
  sandbox::Server server;
  ASSERT_TRUE(server.start());
  httplib::Client client("127.0.0.1", server.port());
  client.set_keep_alive(true);
  for (size_t bodySize : {size_t{8 * 1024 + 1}, sandbox::Server::kMaxRequestBodyBytes}) {
    SCOPED_TRACE(bodySize);
    std::string body = "phone=13800000000&password=123456&pad=";
    body.resize(bodySize, 'x');
    auto login = client.Post("/owner/login", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    Value reply = Value::parse(login->body, nullptr, false);
    ASSERT_TRUE(reply.is_object()) << login->body;
    EXPECT_EQ(reply["success"], 1);
  }
}

// A body declared past its limit is refused from the request's head, before any of it is read (an 800 MB
// upload is never taken in, whatever its token); one sent without a length is read no further than the
// limit. The envelope's error, and the connection closes. Uploads have a limit of their own, well above
// the largest photo the app lets the person pick, which is taken.
TEST(SandboxServerTest, ABodyPastItsLimitIsRefusedBeforeItIsRead) {
  sandbox::Server::Options options;
  options.storage = sandbox::CloudStorage::Settings{"upload-token"};
  sandbox::Server server(options);
  ASSERT_TRUE(server.start());
  const size_t formLimit = sandbox::Server::kMaxRequestBodyBytes,
               uploadLimit = sandbox::Server::kMaxUploadBytes;
  const std::string form = "application/x-www-form-urlencoded",
                    multipart = "multipart/form-data; boundary=b0";
  const std::string filePart =
      "--b0\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.jpg\"\r\n\r\n";
  auto declared = [](size_t length) { return "Content-Length: " + std::to_string(length) + "\r\n"; };
  const std::string chunked = "Transfer-Encoding: chunked\r\n";
  const std::string gigabyteChunk = "40000000\r\n";
  const struct {
    std::string title;
    std::string requestLine;
    std::string contentType;
    std::string length;  // the header that tells it
    std::string sent;    // what is sent of the body
    int status;
    int errorCode;
  } cases[] = {
      {"a form", "POST /owner/walker-types", form, declared(formLimit + 1), "", 200, 4001},
      {"a form without a length", "POST /owner/walker-types", form, chunked,
       gigabyteChunk + std::string(formLimit + 1, 'x'), 200, 4001},
      {"a push installation", "POST /push/installations", "application/json", declared(formLimit + 1), "",
       200, 4001},
      {"an upload", "POST /upload", multipart, declared(uploadLimit + 1), "", 200, 4001},
      {"an upload of 800 MB", "POST /upload", multipart, declared(size_t{800} << 20), "", 200, 4001},
      {"an upload without a length", "POST /upload", multipart, chunked,
       gigabyteChunk + filePart + std::string(uploadLimit + 1, 'x'), 200, 4001},
      {"a method no path takes", "PUT /upload", multipart, declared(size_t{800} << 20), "", 404, 4000},
      {"another", "PRI /owner/login", form, declared(size_t{800} << 20), "", 404, 4000},
      {"another, without a length", "PRI /owner/login", form, chunked, gigabyteChunk, 404, 4000},
      {"a GET", "GET /owner/walker-types", form, declared(size_t{800} << 20), "", 200, 4001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::string reply =
        replyTo(server.port(),
                c.requestLine + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + c.contentType + "\r\n" +
                    c.length + "\r\n",
                c.sent);
    size_t headEnd = reply.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos) << reply;
    std::string head = reply.substr(0, headEnd);
    EXPECT_EQ(head.rfind("HTTP/1.1 " + std::to_string(c.status), 0), 0u) << head;
    EXPECT_NE(head.find("Connection: close"), std::string::npos) << head;
    Value envelope = Value::parse(reply.substr(headEnd + 4), nullptr, false);
    if (!envelope.is_object()) {
      ADD_FAILURE() << "no envelope: " << reply;
      continue;
    }
    EXPECT_EQ(envelope["success"], 0) << reply;
    EXPECT_EQ(envelope["error_code"], c.errorCode) << reply;
  }

  httplib::Client client("127.0.0.1", server.port());
  auto stored = client.Post("/upload", httplib::MultipartFormDataItems{
                                           {"token", "upload-token", "", ""},
                                           {"key", "photo.jpg", "", ""},
                                           {"file", std::string(10 << 20, 'p'), "photo.jpg", "image/jpeg"}});
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->status, 200) << stored->body;
}

// A method or a path that is not UTF-8 is a request like any other no path takes: its bytes come back as
// U+FFFD in the envelope's message, and the server goes on.
TEST(SandboxServerTest, AMethodOrPathThatIsNotUtf8IsAnUnknownRequest) {
  sandbox::Server server;
  ASSERT_TRUE(server.start());
  const struct {
    const char* requestLine;
    int status;
    const char* message;
  } cases[] = {
      {"\xb0\xb0 /owner/login", 404, "unknown request \xef\xbf\xbd\xef\xbf\xbd"},
      {"GET /owner/%FFx", 200, "unknown request owner/\xef\xbf\xbdx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requestLine);
    const std::string reply =
        replyTo(server.port(),
                std::string(c.requestLine) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(reply.rfind("HTTP/1.1 " + std::to_string(c.status), 0), 0u) << reply;
    const Value envelope =
        Value::parse(reply.substr(std::min(reply.find("\r\n\r\n") + 4, reply.size())), nullptr, false);
    EXPECT_EQ(envelope.value("error_code", 0), 4000) << reply;
    EXPECT_EQ(envelope.value("message", ""), c.message) << reply;
  }
  httplib::Client client("127.0.0.1", server.port());
  auto after = client.Get("/owner/walker-types");
  ASSERT_TRUE(after);
  EXPECT_EQ(Value::parse(after->body)["success"], 1);
}

// A body that does not come whole (its peer stops before the declared length, and the server gives up
// waiting for the rest) is not acted on: a form is not served, an upload not stored, however much of it
// came. The requests wait together.
TEST(SandboxServerTest, ABodyCutShortIsNotActedOn) {
  sandbox::Server::Options options;
  options.storage = sandbox::CloudStorage::Settings{"upload-token"};
  sandbox::Server server(options);
  ASSERT_TRUE(server.start());
  auto part = [](const std::string& name, const std::string& filename) {
    return "--b0\r\nContent-Disposition: form-data; name=\"" + name + "\"" +
           (filename.empty() ? "" : "; filename=\"" + filename + "\"") + "\r\n\r\n";
  };
  const struct {
    std::string title;
    std::string requestLine;
    std::string contentType;
    std::string sent;  // of a body declared 4,096 bytes long
  } cases[] = {
      {"a login", "POST /owner/login", "application/x-www-form-urlencoded",
       "phone=13800000000&password=123456"},
      {"an upload", "POST /upload", "multipart/form-data; boundary=b0",
       part("token", "") + "upload-token\r\n" + part("key", "") + "cut.jpg\r\n" + part("file", "cut.jpg") +
           "the first bytes of a photo"},
  };
  std::vector<std::future<std::string>> replies;
  for (const auto& c : cases) {
    replies.push_back(std::async(std::launch::async, [&server, &c] {
      return replyTo(server.port(),
                     c.requestLine + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + c.contentType +
                         "\r\nContent-Length: 4096\r\n\r\n",
                     c.sent);
    }));
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].title);
    std::string reply = replies[i].get();
    size_t headEnd = reply.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos) << reply;
    Value envelope = Value::parse(reply.substr(headEnd + 4), nullptr, false);
    EXPECT_EQ(envelope["success"], 0) << reply;
    EXPECT_EQ(envelope["error_code"], 4001) << reply;
  }
  httplib::Client client("127.0.0.1", server.port());
  auto stored = client.Get("/storage/cut.jpg");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->status, 404) << stored->body;
}

// Sixteen clients that send their heads a byte a second and a hundred that send nothing hold no thread that
// the app's requests need: a request is answered while every one of those heads is still coming.
TEST(SandboxServerTest, SlowAndIdleClientsHoldNothingTheAppsRequestsNeed) {
  sandbox::Server server;
  ASSERT_TRUE(server.start());
  std::vector<std::unique_ptr<Peer>> slow, idle;
  for (int i = 0; i < 16; ++i) slow.push_back(std::make_unique<Peer>(server.port()));
  for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<Peer>(server.port()));
  const std::string head = "GET /owner/walker-types HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  std::mutex mutex;
  std::condition_variable answeredNow;
  bool answered = false;
  size_t sent = 0;  // of each head, when the request was answered
  std::thread trickle([&] {
    std::unique_lock lock(mutex);
    for (; sent < head.size() && !answered; ++sent) {
      for (auto& peer : slow) peer->send(head.substr(sent, 1));
      answeredNow.wait_for(lock, std::chrono::seconds(1), [&] { return answered; });  // the heads' pace
    }
  });

  httplib::Client app("127.0.0.1", server.port());
  app.set_read_timeout(120);  // as long as the runner lets the test run: the answer is what counts
  auto types = app.Get("/owner/walker-types");
  {
    std::lock_guard lock(mutex);
    answered = true;
  }
  answeredNow.notify_all();
  trickle.join();
  ASSERT_TRUE(types) << "no answer while the slow and idle clients held on";
  EXPECT_EQ(Value::parse(types->body)["success"], 1);
  EXPECT_LT(sent, head.size()) << "answered only once the slow heads had come whole";
  for (auto& peer : slow) ASSERT_TRUE(peer->connected());
  for (auto& peer : idle) ASSERT_TRUE(peer->connected());
}

// A head must come whole in time, and a connection on which nothing comes is closed: a client that sends
// its head a byte at a time (each byte well within the idle time) is cut off at the head's deadline, one
// that sends nothing and one kept alive after its reply at the idle time. A head larger than the
// connection's buffer is refused as it comes. The app's requests are answered meanwhile.
TEST(SandboxServerTest, AHeadComesWholeInTimeAndIdleConnectionsClose) {
  sandbox::Server::Options options;
  options.timing.headSeconds = 1;
  options.timing.idleSeconds = 1;
  options.timing.bodyStallSeconds = 0.5;
  sandbox::Server server(options);
  ASSERT_TRUE(server.start());
  Peer trickling(server.port()), silent(server.port()), kept(server.port()), huge(server.port());
  kept.send("GET /owner/walker-types HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  huge.send("GET /owner/walker-types?pad=" + std::string(1 << 20, 'x'));

  // A byte a tenth of a second: the whole head would take some 25 s.
  const bool cut =
      trickling.trickleUntilClosed("GET /owner/walker-types?" + std::string(200, 'x') + " HTTP/1.1\r\n");
  EXPECT_TRUE(cut) << "the trickling head went on to its end";
  EXPECT_EQ(trickling.said, "");
  silent.waitClosed();
  kept.waitClosed();
  huge.waitClosed();
  EXPECT_EQ(kept.said.rfind("HTTP/1.1 200", 0), 0u) << kept.said;
  EXPECT_EQ(huge.said.find("HTTP/1.1 200"), std::string::npos) << huge.said;

  httplib::Client app("127.0.0.1", server.port());
  auto types = app.Get("/owner/walker-types");
  ASSERT_TRUE(types);
  EXPECT_EQ(Value::parse(types->body)["success"], 1);
}

// A burst of connections, all opened before the server takes any, is taken whole: the listen backlog is
// the system's largest (at least 128), and every request of the burst is answered.
TEST(SandboxServerTest, ABurstOfConnectionsIsTakenWhole) {
  sandbox::Server server;
  ASSERT_TRUE(server.start());
  int backlog = -1;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in local{};
    socklen_t size = sizeof local;
    int listening = 0;
    socklen_t flagSize = sizeof listening;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET ||
        ntohs(local.sin_port) != server.port())
      continue;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flagSize) != 0 || !listening) continue;
    tcp_info info{};
    socklen_t infoSize = sizeof info;
    ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &infoSize), 0);
    backlog = static_cast<int>(info.tcpi_sacked);  // a listening socket's largest backlog
  }
  EXPECT_GE(backlog, 128);

  std::vector<std::unique_ptr<Peer>> burst;
  for (int i = 0; i < 200; ++i) burst.push_back(std::make_unique<Peer>(server.port()));
  for (auto& peer : burst) {
    ASSERT_TRUE(peer->connected());
    peer->send("GET /owner/walker-types HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  }
  for (size_t i = 0; i < burst.size(); ++i) {
    SCOPED_TRACE(i);
    burst[i]->waitClosed();
    EXPECT_EQ(burst[i]->said.rfind("HTTP/1.1 200", 0), 0u) << burst[i]->said.substr(0, 200);
  }
}

// An upload is counted by every byte of its body, boundaries and part heads too, and keeps only the
// parts it needs: a chunked body of tiny parts past the upload's limit is refused; within the limit the
// file is taken among a hundred thousand parts it does not need.
TEST(SandboxServerTest, AnUploadCountsEveryByteAndKeepsOnlyThePartsItNeeds) {
  sandbox::Server::Options options;
  options.storage = sandbox::CloudStorage::Settings{"upload-token"};
  sandbox::Server server(options);
  ASSERT_TRUE(server.start());
  auto part = [](const std::string& name, const std::string& content) {
    return "--b0\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + content + "\r\n";
  };
  auto tinyParts = [&](size_t bytes) {  // many parts of distinct names, a block of them repeated
    std::string block, body;
    for (int i = 0; i < 1000; ++i) block += part("p" + std::to_string(i), "x");
    while (body.size() < bytes) body += block;
    return body;
  };
  auto chunked = [](const std::string& body) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", body.size());
    return size + body + "\r\n0\r\n\r\n";
  };
  const std::string head =
      "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=b0\r\n"
      "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  const std::string file =
      "--b0\r\nContent-Disposition: form-data; name=\"file\"; filename=\"many.jpg\"\r\n\r\nphoto\r\n";
  const struct {
    std::string title;
    std::string body;
    std::string says;
  } cases[] = {
      {"tiny parts past the limit, a wrong token", tinyParts(sandbox::Server::kMaxUploadBytes) + "--b0--\r\n",
       "\"error_code\":4001"},
      {"the parts needed among many others",
       tinyParts(5 << 20) + part("token", "upload-token") + part("key", "many.jpg") + file + "--b0--\r\n",
       "\"key\":\"many.jpg\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::string reply = replyTo(server.port(), head, chunked(c.body));
    EXPECT_NE(reply.find(c.says), std::string::npos) << reply.substr(0, 400);
  }
  httplib::Client client("127.0.0.1", server.port());
  auto stored = client.Get("/storage/many.jpg");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->body, "photo");
}

// The server's accepted connections to `port`: this process's sockets bound to the port with a peer
// (the listening socket has none, the client's own sockets are bound elsewhere), one descriptor of each
// (the server may hold more than one of a socket).
std::vector<int> acceptedSocketsOn(int port) {
  std::vector<int> found;
  std::set<ino_t> sockets;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) continue;
    if (local.sin_family != AF_INET || ntohs(local.sin_port) != port) continue;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
    struct stat status {};
    if (fstat(fd, &status) == 0 && sockets.insert(status.st_ino).second) found.push_back(fd);
  }
  return found;
}

// Without TCP_NODELAY a kept-alive reply waits for the client's delayed ACK (some 40 ms a request on
// Linux): the server's side of the connection must carry the option, and requests must reuse it.
TEST(SandboxServerTest, KeptAliveConnectionsAreReusedWithoutNagle) {
  sandbox::Server server;
  ASSERT_TRUE(server.start());
  httplib::Client client("127.0.0.1", server.port());
  client.set_keep_alive(true);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(client.Get("/owner/walker-types"));

  std::vector<int> accepted = acceptedSocketsOn(server.port());
  ASSERT_EQ(accepted.size(), 1u) << "one kept-alive connection for every request";
  int noDelay = 0;
  socklen_t size = sizeof noDelay;
  ASSERT_EQ(getsockopt(accepted[0], IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
  EXPECT_NE(noDelay, 0);
}

// An idle kept-alive connection must not hold stop() up (a hang here ends in the test's time-out).
TEST(SandboxServerTest, StopsWithAnIdleConnectionOpenAndFreesThePort) {
  sandbox::Server server;
  ASSERT_TRUE(server.start());
  int port = server.port();
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  ASSERT_TRUE(client.Get("/owner/walker-types"));  // leaves an idle kept-alive connection

  sandbox::Server::Options samePort;
  samePort.port = port;
  sandbox::Server clash(samePort);
  EXPECT_FALSE(clash.start());

  server.stop();
  EXPECT_FALSE(server.isRunning());

  sandbox::Server again(samePort);
  EXPECT_TRUE(again.start());
  EXPECT_EQ(again.port(), port);
}

}  // namespace

namespace {

// The test hook "lose-reply": the next request on the path acts, and its caller gets no reply.
TEST(SandboxServerTest, ALostReplyActsButNeverReachesItsCaller) {
  sandbox::Server server;
  ASSERT_TRUE(server.start());
  EXPECT_EQ(server.admin().handle("/admin/lose-reply", {})["error_code"], 4001);
  ASSERT_EQ(server.admin().handle("/admin/lose-reply", {{"path", "/admin/pay"}})["success"], 1);

  httplib::Client client("127.0.0.1", server.port());
  const char* form = "application/x-www-form-urlencoded";
  EXPECT_FALSE(client.Post("/admin/pay", "order_id=103", form)) << "the reply got through";
  EXPECT_EQ((*server.store().order(103))["payment_status"], 1) << "the request did not act";
  auto again = client.Post("/admin/pay", "order_id=103", form);
  ASSERT_TRUE(again) << "only the next reply is lost";
  EXPECT_EQ(Value::parse(again->body)["success"], 1);  // the same notification again
}

}  // namespace
