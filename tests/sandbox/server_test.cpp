#include "sandbox/server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/value.h"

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
  auto notify = client.Post("/payment/ali-notify-result",
                            "out_trade_no=103&trade_no=1&trade_status=TRADE_SUCCESS&total_fee=55.40",
                            "application/x-www-form-urlencoded");
  ASSERT_TRUE(notify);
  EXPECT_EQ(notify->body, "success");
  EXPECT_EQ((*server.store().order(103))["payment_status"], 1);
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
