#include "sandbox/server.h"

#include <httplib.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/value.h"
#include "support/temp_home.h"

namespace {

using foundation::Value;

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
  httplib::Params notification = {{"out_trade_no", "103"}, {"trade_no", "1"}, {"trade_status", "TRADE_SUCCESS"},
                                  {"total_fee", "55.40"},   {"sign_type", "MD5"}};
  notification.emplace("sign", sandbox::alipayNotifySign({notification.begin(), notification.end()},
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
  auto login = client.Post("/owner/login", "phone=13800000000&password=123456", "application/x-www-form-urlencoded");
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousSignal);

  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 500);
  Value reply = Value::parse(login->body, nullptr, false);
  ASSERT_TRUE(reply.is_object()) << login->body;
  EXPECT_EQ(reply["success"], 0);
  EXPECT_EQ(reply["error_code"], 5000);
  EXPECT_TRUE(login->get_header_value("EXCEPTION_WHAT").empty()) << "the fault stays in the server's log";
  auto after = client.Post("/owner/login", "phone=13800000000&password=123456", "application/x-www-form-urlencoded");
  ASSERT_TRUE(after);
  EXPECT_EQ(Value::parse(after->body)["success"], 1);
}

// Form bodies are read up to the server's limit (a cargo order of many stops is far over the HTTP
// library's 8 KB); a larger one gets the envelope's error, and the connection goes on serving.
TEST(SandboxServerTest, FormBodiesUpToTheLimitAreServedAndLargerOnesGetTheEnvelopeError) {
  sandbox::Server server;
  ASSERT_TRUE(server.start());
  httplib::Client client("127.0.0.1", server.port());
  client.set_keep_alive(true);
  const struct {
    size_t bodySize;
    int errorCode;  // 0: logged in
  } cases[] = {{8 * 1024 + 1, 0}, {sandbox::Server::kMaxRequestBodyBytes, 0},
               {sandbox::Server::kMaxRequestBodyBytes + 1, 4001}, {4 * sandbox::Server::kMaxRequestBodyBytes, 4001}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bodySize);
    std::string body = "phone=13800000000&password=123456&pad=";
    body.resize(c.bodySize, 'x');
    auto login = client.Post("/owner/login", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    Value reply = Value::parse(login->body, nullptr, false);
    ASSERT_TRUE(reply.is_object()) << login->body;
    EXPECT_EQ(reply["success"], c.errorCode == 0 ? 1 : 0);
    if (c.errorCode != 0) EXPECT_EQ(reply["error_code"], c.errorCode);
  }
}

TEST(SandboxServerTest, KeptAliveRequestsAreAnsweredWithoutDelay) {
  sandbox::Server server;
  ASSERT_TRUE(server.start());
  httplib::Client client("127.0.0.1", server.port());
  client.set_keep_alive(true);
  ASSERT_TRUE(client.Get("/owner/walker-types"));  // connects
  // Without TCP_NODELAY most replies wait for a delayed ACK, some 40 ms each on Linux, in every round;
  // a busy machine slows a round now and then, so the best of a few rounds is the one judged.
  constexpr int kRounds = 5, kRequests = 20;
  double best = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < kRequests; ++i) ASSERT_TRUE(client.Get("/owner/walker-types"));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    best = std::min(best, seconds / kRequests);
  }
  EXPECT_LT(best, 0.015);
}

TEST(SandboxServerTest, StopsPromptlyAndFreesThePort) {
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

  auto started = std::chrono::steady_clock::now();
  server.stop();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 1.0);
  EXPECT_FALSE(server.isRunning());

  sandbox::Server again(samePort);
  EXPECT_TRUE(again.start());
  EXPECT_EQ(again.port(), port);
}

}  // namespace
