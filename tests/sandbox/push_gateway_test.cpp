// The sandbox's push service: installations by customer, a queue per device token, long polls.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include <gtest/gtest.h>

#include "platform/services/backend_service.h"
#include "sandbox/push_gateway.h"
#include "sandbox/server.h"
#include "support/eventually.h"
#include "support/raw_peer.h"
#include "support/temp_home.h"

namespace {

using foundation::Value;
using sandbox::PushGateway;
using testsupport::Peer;

TEST(PushGatewayTest, PayloadsGoOnlyToTheCustomersDevices) {
  PushGateway gateway;
  EXPECT_TRUE(gateway.registerInstallation(57, "A"));
  EXPECT_TRUE(gateway.registerInstallation(57, "B"));
  EXPECT_TRUE(gateway.registerInstallation(58, "C"));
  gateway.send(57, Value{{"n", 1}});
  gateway.send(99, Value{{"n", 2}});  // nobody registered: dropped
  gateway.send(57, Value{{"n", 3}});

  EXPECT_EQ(gateway.poll("A", 0), (std::vector<Value>{Value{{"n", 1}}, Value{{"n", 3}}}));
  EXPECT_EQ(gateway.poll("A", 0), std::vector<Value>{});  // taken off the queue
  EXPECT_EQ(gateway.poll("B", 0).size(), 2u);
  EXPECT_TRUE(gateway.poll("C", 0).empty());

  EXPECT_TRUE(gateway.registerInstallation(58, "A"));  // the device now belongs to 58
  gateway.send(57, Value{{"n", 4}});
  EXPECT_TRUE(gateway.poll("A", 0).empty());
  EXPECT_EQ(gateway.deviceTokens(58), (std::set<std::string>{"A", "C"}));
}

// The sandbox restarted on the same data: its customers' devices still get their pushes, each device
// its last customer's.
TEST(PushGatewayTest, InstallationsSurviveARestartOfTheSandbox) {
  testsupport::TempHome home;
  sandbox::Server::Options options;
  options.dataDir = home.dir();
  {
    sandbox::Server server(options);
    ASSERT_TRUE(server.start());
    httplib::Client client("127.0.0.1", server.port());
    const PushGateway::Credentials app;
    const httplib::Headers headers = {{services::kApplicationIdHeader, app.applicationId},
                                      {services::kClientKeyHeader, app.clientKey}};
    for (const char* body : {R"({"deviceToken":"T","custom_id":57})", R"({"deviceToken":"U","custom_id":57})",
                             R"({"deviceToken":"U","custom_id":58})"}) {
      auto registered = client.Post("/push/installations", headers, body, "application/json");
      ASSERT_TRUE(registered);
      EXPECT_EQ(Value::parse(registered->body)["success"], 1) << body;
    }
  }
  sandbox::Server again(options);
  ASSERT_TRUE(again.start());
  again.outbox().send(57, Value{{"n", 1}});
  again.outbox().send(58, Value{{"n", 2}});
  EXPECT_EQ(again.pushGateway().poll("T", 0), (std::vector<Value>{Value{{"n", 1}}}));
  EXPECT_EQ(again.pushGateway().poll("U", 0), (std::vector<Value>{Value{{"n", 2}}}));
}

TEST(PushGatewayTest, InstallationsOverHttpNeedATokenAndACustomer) {
  PushGateway gateway;
  const PushGateway::Credentials app;
  auto install = [&](const std::string& body) {
    return Value::parse(gateway.handleInstallation(body, app.applicationId, app.clientKey).second);
  };
  EXPECT_EQ(install(R"({"deviceToken":"T","custom_id":57,"deviceType":"ios"})"), (Value{{"success", 1}}));
  EXPECT_EQ(gateway.deviceTokens(57), std::set<std::string>{"T"});
  for (const char* body :
       {R"({"custom_id":57})", R"({"deviceToken":"T"})", R"({"deviceToken":"","custom_id":5})", "not json",
        R"({"deviceToken":7,"custom_id":57})"}) {
    SCOPED_TRACE(body);
    EXPECT_EQ(install(body)["success"], 0);
  }
}

TEST(PushGatewayTest, AWaitingPollReturnsOnArrivalAndOnShutdown) {
  PushGateway gateway;
  gateway.registerInstallation(57, "A");
  std::thread sender([&] { gateway.send(57, Value{{"n", 1}}); });
  auto polled = gateway.poll("A", PushGateway::kMaxWaitSeconds);
  sender.join();
  EXPECT_EQ(polled, (std::vector<Value>{Value{{"n", 1}}}));

  std::thread stopper([&] { gateway.shutdown(); });
  EXPECT_EQ(Value::parse(gateway.handlePoll("A", "60").second), (Value{{"payloads", Value::array()}}));
  stopper.join();
  gateway.open();
  gateway.send(57, Value{{"n", 2}});
  EXPECT_EQ(gateway.poll("A", 0).size(), 1u);
}

}  // namespace

namespace {

using testsupport::eventually;

TEST(PushGatewayTest, APayloadIsOnItsWayUntilItsPollingDeviceComesBack) {
  PushGateway gateway(0.5);
  gateway.registerInstallation(57, "A");
  gateway.send(57, Value{{"n", 1}});
  EXPECT_FALSE(gateway.deliveryPending("A")) << "a device that never polled gets nothing";

  // The device polls: it takes the payload, which is on its way until the device polls again.
  EXPECT_EQ(gateway.poll("A", 0).size(), 1u);
  EXPECT_TRUE(gateway.deliveryPending("A"));
  std::thread again([&] { EXPECT_EQ(gateway.poll("A", 10).size(), 1u); });
  EXPECT_TRUE(eventually([&] { return !gateway.deliveryPending("A"); })) << "the device is back, waiting";
  gateway.send(57, Value{{"n", 2}});
  EXPECT_TRUE(gateway.deliveryPending("A")) << "queued for the waiting poll, or taken by it";
  again.join();

  // A device that stopped polling has nothing on its way.
  EXPECT_TRUE(eventually([&] { return !gateway.deliveryPending("A"); }));
  EXPECT_FALSE(gateway.deliveryPending("UNKNOWN"));
}

// As the backend service it plays: an installation is taken only with the application's id and client
// key, in the headers the app's backend-service client sends them in.
TEST(PushGatewayTest, InstallationsNeedTheApplicationsIdAndClientKey) {
  sandbox::Server::Options options;
  options.backend = PushGateway::Credentials{"backend-app", "client-key-0123"};
  sandbox::Server server(options);
  ASSERT_TRUE(server.start());
  httplib::Client client("127.0.0.1", server.port());
  const char* id = services::kApplicationIdHeader;
  const char* key = services::kClientKeyHeader;
  const struct {
    const char* title;
    httplib::Headers headers;
    bool installed;
  } cases[] = {
      {"neither", {}, false},
      {"the id alone", {{id, "backend-app"}}, false},
      {"the key alone", {{key, "client-key-0123"}}, false},
      {"another key", {{id, "backend-app"}, {key, "client-key-0124"}}, false},
      {"the key cut short", {{id, "backend-app"}, {key, "client-key-012"}}, false},
      {"another application", {{id, "other-app"}, {key, "client-key-0123"}}, false},
      {"the application's id and key", {{id, "backend-app"}, {key, "client-key-0123"}}, true},
  };
  int device = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string token = "DEVICE" + std::to_string(++device);
    auto reply = client.Post("/push/installations", c.headers,
                             R"({"deviceToken":")" + token + R"(","custom_id":57})", "application/json");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.installed ? 200 : 401);
    EXPECT_EQ(Value::parse(reply->body)["success"], c.installed ? 1 : 0);
    EXPECT_EQ(server.pushGateway().deviceTokens(57).count(token), c.installed ? 1u : 0u);
  }
}

// Long polls hold no thread, and their places are bounded: past the bound per device and in all a poll is
// answered at once (503, nothing queued; what is queued, else); the app-server paths are answered while
// the others wait; a poll ends at its time; the polls whose clients have gone free their places at once
// (well before their wait), and a registered device's poll then waits for its push.
TEST(PushGatewayTest, LongPollsAreBoundedAndThoseWhoseClientsLeaveFreeTheirPlaces) {
  sandbox::Server server;
  ASSERT_TRUE(server.start());
  PushGateway& gateway = server.pushGateway();
  httplib::Client app("127.0.0.1", server.port());
  auto pollHead = [](const std::string& token) {
    return "GET /push/poll?device_token=" + token + "&wait=60 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  };
  auto turnedAway = [&](const std::string& token) {
    auto reply = app.Get("/push/poll?device_token=" + token + "&wait=60");
    return reply && reply->status == 503 && Value::parse(reply->body) == Value{{"payloads", Value::array()}};
  };
  std::vector<std::unique_ptr<Peer>> waiting;
  for (int i = 0; i < PushGateway::kMaxPollsPerDevice; ++i) {
    waiting.push_back(std::make_unique<Peer>(server.port()));
    waiting.back()->send(pollHead("ONEDEVICE"));
  }
  ASSERT_TRUE(eventually([&] { return gateway.pollsWaiting() == PushGateway::kMaxPollsPerDevice; }));
  EXPECT_TRUE(turnedAway("ONEDEVICE")) << "one device holds no more polls than its bound";
  for (int i = PushGateway::kMaxPollsPerDevice; i < PushGateway::kMaxPolls; ++i) {
    waiting.push_back(std::make_unique<Peer>(server.port()));
    waiting.back()->send(pollHead("DEVICE" + std::to_string(i)));
  }
  ASSERT_TRUE(eventually([&] { return gateway.pollsWaiting() == PushGateway::kMaxPolls; }));
  EXPECT_TRUE(turnedAway("ANOTHERDEVICE")) << "no more polls than the bound in all";

  auto types = app.Get("/owner/walker-types");
  EXPECT_TRUE(types && Value::parse(types->body)["success"] == 1);
  EXPECT_EQ(gateway.pollsWaiting(), PushGateway::kMaxPolls) << "answered while the polls still wait";
  // A poll past the bound with something queued for its token takes it at once.
  ASSERT_TRUE(gateway.registerInstallation(57, "QUEUED"));
  gateway.send(57, Value{{"n", 1}});
  auto queued = app.Get("/push/poll?device_token=QUEUED&wait=60");
  ASSERT_TRUE(queued);
  EXPECT_EQ(queued->status, 200);
  EXPECT_EQ(Value::parse(queued->body), (Value{{"payloads", Value::array({Value{{"n", 1}}})}}));

  for (auto& peer : waiting) peer->hangUp();
  EXPECT_TRUE(eventually([&] { return gateway.pollsWaiting() == 0; }, std::chrono::seconds(30)))
      << "the places stay taken by polls whose clients have gone";
  auto shortPoll = app.Get("/push/poll?device_token=QUEUED&wait=0.2");
  ASSERT_TRUE(shortPoll);
  EXPECT_EQ(shortPoll->status, 200);
  EXPECT_EQ(Value::parse(shortPoll->body), (Value{{"payloads", Value::array()}})) << "ends at its time";
  std::thread push([&] {
    EXPECT_TRUE(eventually([&] { return gateway.pollsWaiting() == 1; }));
    gateway.send(57, Value{{"n", 2}});
  });
  auto pushed = app.Get("/push/poll?device_token=QUEUED&wait=60");
  push.join();
  ASSERT_TRUE(pushed);
  EXPECT_EQ(pushed->status, 200);
  EXPECT_EQ(Value::parse(pushed->body), (Value{{"payloads", Value::array({Value{{"n", 2}}})}}));
}

// The gateway keeps state only for the tokens that have something: an installation, queued payloads or a
// waiting poll. Polls of tokens it does not know leave nothing behind.
TEST(PushGatewayTest, OnlyTokensThatHaveSomethingAreKept) {
  PushGateway gateway;
  ASSERT_TRUE(gateway.registerInstallation(57, "INSTALLED"));
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(gateway.poll("UNKNOWN" + std::to_string(i), 0).empty());
  EXPECT_TRUE(gateway.poll("INSTALLED", 0).empty());
  EXPECT_EQ(gateway.tokensKept(), 1u);

  std::vector<Value> answered;
  const long long poll = gateway.startPoll(
      "WAITING", 60, [&](std::vector<Value> payloads, bool) { answered = std::move(payloads); });
  ASSERT_NE(poll, 0);
  EXPECT_EQ(gateway.tokensKept(), 2u) << "a waiting poll";
  gateway.endPoll(poll);
  EXPECT_EQ(gateway.tokensKept(), 1u) << "its poll ended";
  EXPECT_TRUE(answered.empty());
}

}  // namespace
