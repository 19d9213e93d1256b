// The launched app against the sandbox over loopback: a request with a stale token comes back
// with "4003" and the app shows the login-expired alert, whose button opens the login screen.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/settings.h"
#include "platform/ui/alert.h"
#include "platform/ui/render.h"
#include "platform/ui/screen_registry.h"
#include "sandbox/server.h"
#include "server/afn_helper.h"
#include "server/response_model.h"
#include "src/app/app_test_support.h"

namespace {

using foundation::Value;

class LoginExpiredEndToEnd : public testsupport::AppDelegateTest {};

TEST_F(LoginExpiredEndToEnd, AStaleTokenShowsTheAlertAndItsButtonOpensTheLoginScreen) {
  ui::Application::shared().launch();
  sandbox::Server server;
  ASSERT_TRUE(server.start());
  // Both settings must point at the sandbox before the first post, or the requests would not reach
  // it.
  foundation::Settings::shared().set("app_server.host", "127.0.0.1");
  foundation::Settings::shared().set("app_server.port", server.port());

  Value login =
      post("owner/login", {{"phone", "13800000000"}, {"password", "123456"}, {"device_type", "ios"}});
  ASSERT_EQ(login["success"], 1);
  std::string token = login["data"]["owner"]["token"].get<std::string>();
  Value good = post("owner/order-detail", {{"owner_id", 57}, {"token", token}, {"order_id", 102}});
  EXPECT_EQ(good["success"], 1);

  // Appending "0" gives a token the server never issued, while the owner and order stay those that
  // just succeeded, so only the token can cause the error reply.
  Value stale = post("owner/order-detail", {{"owner_id", 57}, {"token", token + "0"}, {"order_id", 102}});
  // Taken before the call, so the alert goes over the screen that was on top when the reply is
  // read.
  auto screen = delegate->mainNavigationController->topViewController();
  // Starts true so the check after the call proves the error block ran; the success block leaves
  // it unchanged.
  bool succeeded = true;
  tlvo::ResponseModel::initWithAttributesAndRequestSuccessBlockAndRequestErrorBlock(
      stale, [&](const Value&) {},
      [&](const tlvo::ErrorText& error) {
        succeeded = false;
        EXPECT_TRUE(tlvo::ResponseModel::showLoginExpiredAlert(error, screen));
      });
  EXPECT_FALSE(succeeded);

  auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topPanel());
  ASSERT_TRUE(alert);
  // The alert's tag carries the 4003 code it was shown for.
  EXPECT_EQ(alert->tag(), 4003);
  EXPECT_EQ(alert->message(), "登陆失效，请重新登陆");
  // The first button opens the login screen, which the rendered window then lists.
  driver.pressAlertButton(0);
  EXPECT_NE(ui::renderWindow().find("Screen Main_iPhone/loginVC\n"), std::string::npos) << ui::renderWindow();
  server.stop();
}

}  // namespace
