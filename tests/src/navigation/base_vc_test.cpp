/*
 * Tests the base screens: BaseVC's analytics page logging and navigation-bar setup, and
 * BaseViewController's launch splash and its login parameters built from stored credentials.
 * services::CallLog records the analytics calls, and foundation::Preferences holds the stored
 * phone and password. SplashTest removes both keys after each test.
 */
#include "navigation/base_vc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "navigation/base_view_controller.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/ui/render.h"
#include "platform/ui/views.h"
#include "src/app/app_test_support.h"

namespace {

using testing::HasSubstr;
using testing::Not;

class BaseScreenTest : public testsupport::AppDelegateTest {};

// Showing BaseVC as root and then replacing it, twice over, must log begin and end in strict
// pairs. The plain screen adds no calls, and every call names the page "BaseVC".
TEST_F(BaseScreenTest, PageViewsBeginAndEndEachTimeAScreenShowsAndHides) {
  auto screen = std::make_shared<tlvo::BaseVC>();
  auto other = std::make_shared<ui::ViewController>();
  for (int i = 0; i < 2; ++i) {
    delegate->setNavigationControllerRootViewController(screen);
    delegate->setNavigationControllerRootViewController(other);
  }
  EXPECT_THAT(services::CallLog::shared().names(),
              testing::ElementsAre("analytics.beginLogPageView", "analytics.endLogPageView",
                                   "analytics.beginLogPageView", "analytics.endLogPageView"));
  for (const auto& call : services::CallLog::shared().calls())
    EXPECT_THAT(call.args, testing::ElementsAre("page=BaseVC"));
}

TEST_F(BaseScreenTest, PushedScreensShowOnlyTheBackArrow) {
  auto first = std::make_shared<ui::ViewController>();
  first->setTitle("首页");
  delegate->setNavigationControllerRootViewController(first);
  auto second = std::make_shared<ui::ViewController>();
  delegate->mainNavigationController->pushViewController(second, true);
  // Once a screen is pushed, the bar's back title is empty and the screen below has an
  // empty-titled back item.
  EXPECT_EQ(delegate->mainNavigationController->navigationBar()->backTitle(), "");
  EXPECT_EQ(first->navigationItem().backBarButtonItem()->title(), "");
}

TEST_F(BaseScreenTest, NavBarTitleAndCustomBackButton) {
  auto below = std::make_shared<ui::ViewController>();
  auto screen = std::make_shared<tlvo::BaseVC>();
  delegate->setNavigationControllerRootViewController(below);
  delegate->mainNavigationController->pushViewController(screen, false);
  // animPop is true on a fresh BaseVC.
  EXPECT_TRUE(screen->animPop);
  EXPECT_EQ(screen->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);

  screen->setNavBarTitle("一个很长很长很长很长很长的标题");
  auto label = std::dynamic_pointer_cast<ui::Label>(screen->navigationItem().titleView());
  ASSERT_NE(label, nullptr);
  // The title becomes a 100 by 30 label in bold 18-point white system font, whatever the title's
  // length.
  EXPECT_EQ(label->frame(), ui::Rect(0, 0, 100, 30));
  EXPECT_EQ(label->font(), ui::Font::boldSystem(18));
  EXPECT_EQ(label->textColor(), ui::Color::white(1));

  // setBackBarItem(false) hides the system back button and puts a custom button with the "back"
  // image in the right slot.
  screen->setBackBarItem(false);
  EXPECT_TRUE(screen->navigationItem().hidesBackButton());
  auto item = screen->navigationItem().rightBarButtonItem();
  ASSERT_NE(item, nullptr);
  auto button = std::dynamic_pointer_cast<ui::Button>(item->customView());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->imageForState(ui::ControlState::Normal), "back");
  // Tapping it pops to the screen below, and this pop is not animated.
  button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(delegate->mainNavigationController->topViewController(), below);
  EXPECT_FALSE(screen->lastTransitionAnimated());
}

class SplashTest : public testsupport::AppDelegateTest {
 protected:
  // Removing both credential keys keeps one test's stored login from reaching the next.
  void TearDown() override {
    auto& preferences = foundation::Preferences::standard();
    preferences.removeObjectForKey("phoneNumber");
    preferences.removeObjectForKey("password");
    AppDelegateTest::TearDown();
  }
};

TEST_F(SplashTest, LaunchShowsTheSplashUnderTheLoadingOverlay) {
  // Launch shows BaseViewController with its splash image under the loading overlay's title, with
  // the navigation bar hidden.
  ui::Application::shared().launch();
  std::string shown = ui::renderWindow();
  EXPECT_THAT(shown, HasSubstr("Screen BaseViewController"));
  EXPECT_THAT(shown, HasSubstr("image=loadingImage"));
  EXPECT_THAT(shown, HasSubstr("TextView \"加载数据中。。。。\""));
  EXPECT_TRUE(delegate->mainNavigationController->isNavigationBarHidden());
}

TEST_F(SplashTest, OfflineStartAsksForARestart) {
  // With the network unreachable at launch, a restart message is shown instead.
  net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
  ui::Application::shared().launch();
  EXPECT_THAT(ui::renderWindow(), HasSubstr("网络没有连接呦，请关闭程序，连接网络后重新打开。。。。。。"));
}

TEST_F(SplashTest, LogsInWithTheStoredPhoneAndPasswordOrAsAGuest) {
  ui::Application::shared().launch();  // keeps "password" in the credential store
  auto& preferences = foundation::Preferences::standard();
  // The parameters stay empty until both the phone and the password are stored. Then they carry
  // both, plus device_type "ios".
  EXPECT_EQ(tlvo::BaseViewController::autoLoginParams(), foundation::Value::object());
  preferences.setObjectForKey("13800000000", "phoneNumber");
  EXPECT_EQ(tlvo::BaseViewController::autoLoginParams(), foundation::Value::object());
  preferences.setObjectForKey("pw", "password");
  EXPECT_EQ(tlvo::BaseViewController::autoLoginParams(),
            (foundation::Value{{"phone", "13800000000"}, {"password", "pw"}, {"device_type", "ios"}}));
}

}  // namespace
