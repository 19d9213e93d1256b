// The sandbox's push service: installations by customer, a queue per device token, long polls.

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <httplib.h>

#include <gtest/gtest.h>

#include "sandbox/push_gateway.h"
#include "sandbox/server.h"
#include "support/temp_home.h"

namespace {

using foundation::Value;
using sandbox::PushGateway;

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
    for (const char* body : {R"({"deviceToken":"T","custom_id":57})", R"({"deviceToken":"U","custom_id":57})",
                             R"({"deviceToken":"U","custom_id":58})"}) {
      auto registered = client.Post("/push/installations", body, "application/json");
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
  EXPECT_EQ(
      Value::parse(gateway.handleInstallation(R"({"deviceToken":"T","custom_id":57,"deviceType":"ios"})")),
      (Value{{"success", 1}}));
  EXPECT_EQ(gateway.deviceTokens(57), std::set<std::string>{"T"});
  for (const char* body :
       {R"({"custom_id":57})", R"({"deviceToken":"T"})", R"({"deviceToken":"","custom_id":5})", "not json",
        R"({"deviceToken":7,"custom_id":57})"}) {
    SCOPED_TRACE(body);
    EXPECT_EQ(Value::parse(gateway.handleInstallation(body))["success"], 0);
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
  EXPECT_EQ(Value::parse(gateway.handlePoll("A", "60")), (Value{{"payloads", Value::array()}}));
  stopper.join();
  gateway.open();
  gateway.send(57, Value{{"n", 2}});
  EXPECT_EQ(gateway.poll("A", 0).size(), 1u);
}

}  // namespace

namespace {

// Whether the condition comes to hold (threads are at work); a minute is a give-up bound for a
// broken build, not a speed any machine must reach.
bool eventually(const std::function<bool()>& holds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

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

}  // namespace
