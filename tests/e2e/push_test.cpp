// A push the sandbox sends reaches the launched app over the push gateway's long poll and is
// posted as its order notification; payloads for other devices stay away.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "navigation/push_payload.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/settings.h"
#include "platform/push/device_token.h"
#include "platform/push/push_client.h"
#include "platform/services/backend_service.h"
#include "sandbox/server.h"
#include "src/app/app_test_support.h"

namespace {

using foundation::Value;

class PushEndToEnd : public testsupport::AppDelegateTest {
 protected:
  // Removing this test's observer first keeps the order-status block, which refers to a local of
  // the test, from being called after the test has ended.
  void TearDown() override {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    for (const char* key :
         {push::kGatewayUrlSetting, push::kPollSecondsSetting, services::kInstallationUrlSetting})
      foundation::Settings::shared().remove(key);
    AppDelegateTest::TearDown();
  }

  // Asks the sandbox's admin endpoint to push to an owner; the code goes as text and the content
  // as its JSON dump.
  void adminPush(long long ownerId, int code, const Value& content) {
    Value reply = server.admin().handle("/admin/push", {{"owner_id", std::to_string(ownerId)},
                                                        {"msgCode", std::to_string(code)},
                                                        {"msgContent", content.dump()}});
    // A failed ASSERT returns only from this helper; the test goes on.
    ASSERT_EQ(reply["success"], 1) << reply.dump();
  }

  sandbox::Server server;
};

TEST_F(PushEndToEnd, ASandboxPushReachesTheAppAsItsNotification) {
  ASSERT_TRUE(server.start());
  auto& settings = foundation::Settings::shared();
  settings.set(push::kGatewayUrlSetting, server.baseUrl());
  settings.set(push::kPollSecondsSetting, 1);
  settings.set(services::kInstallationUrlSetting, server.baseUrl() + "push/installations");

  // The device registers with this home's token, as the process entry does.
  auto& app = ui::Application::shared();
  // Set before launch, so the launch registers this token and stores its text under deviceToken.
  app.setRemoteNotificationDeviceToken(push::DeviceToken::bytes());
  ASSERT_TRUE(app.launch());
  ASSERT_TRUE(loop().runUntil(
      [] { return foundation::Preferences::standard().stringForKey("deviceToken").has_value(); }));
  auto token = foundation::Preferences::standard().stringForKey("deviceToken");
  ASSERT_EQ(token, push::DeviceToken::text());

  // The login's installation, under customer 57.
  auto installation = services::BackendService::currentInstallation();
  installation->setDeviceToken(*token);
  installation->setObject(57, "custom_id");
  installation->setObject("ios", "deviceType");
  installation->saveInBackground();
  ASSERT_TRUE(loop().runUntil([&] { return server.pushGateway().deviceTokens(57).count(*token) == 1; }));
  // Customer 58 gets a device of its own, where the first push should go.
  ASSERT_TRUE(server.pushGateway().registerInstallation(58, "ANOTHERDEVICE"));

  std::vector<foundation::Notification> posted;
  foundation::NotificationCenter::defaultCenter().addObserver(
      this, tlvo::kNotificationOrderStatusChange, nullptr,
      [&](const foundation::Notification& n) { posted.push_back(n); });
  push::PushClient client(*token);
  ASSERT_TRUE(client.start());

  // Sent first, to customer 58: the observer must still see only the push for 57.
  adminPush(58, 1005, {{"order", {{"id", 300}}}});  // another customer's device
  adminPush(57, 1004, {{"order", {{"id", 102}}}, {"walker_type", 2}});
  ASSERT_TRUE(loop().runUntil([&] { return !posted.empty(); }));
  // The test expects code 1004 for order 102 to be posted as orderState 4 with orderId 102.
  EXPECT_EQ(posted[0].userInfo, (Value{{"orderState", 4}, {"orderId", 102}}));
  EXPECT_EQ(posted[0].sender, foundation::ObjectId(delegate));

  // After stopping, the client counts one delivery: the other customer's push never came to this
  // token.
  client.stop();
  EXPECT_EQ(client.receivedCount(), 1u);
  EXPECT_EQ(posted.size(), 1u);
  // The 1005 push waits in the other device's own queue instead.
  auto other = server.pushGateway().poll("ANOTHERDEVICE", 0);
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0]["taluvo-content"]["msgCode"], 1005);
  server.stop();
}

}  // namespace
