// The login and welcome screens against the sandbox: the checks before a login, the login
// itself, the keyboard and the screens they open.

#include "account/login_vc.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "account/about_vc.h"
#include "account/forget_password_vc.h"
#include "account/register_vc.h"
#include "platform/foundation/paths.h"
#include "platform/net/reachability.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/views.h"
#include "src/account/account_test_support.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using Keys = tlvo::UserDefaultsKeys;

// The login screen is the root here, so the stack holds just this controller. The links test
// relies on that when it expects one controller at the end.
class LoginVCTest : public testsupport::AccountScreenTest {
 protected:
  void SetUp() override {
    AccountScreenTest::SetUp();
    screen = showRoot(std::make_shared<tlvo::LoginVC>());
  }

  std::shared_ptr<tlvo::LoginVC> screen;
};

TEST_F(LoginVCTest, ShowsItsTextsWithTheBarHidden) {
  EXPECT_EQ(screen->txtPhone->placeholder(), "请输入手机号码");
  EXPECT_EQ(screen->txtPsw->placeholder(), "请输入密码");
  EXPECT_TRUE(screen->txtPsw->isSecureTextEntry());
  EXPECT_EQ(screen->btnLogin->currentTitle(), "登 录");
  EXPECT_EQ(screen->btnForgetPassword->currentTitle(), "找回密码");
  EXPECT_EQ(screen->btnRegister->currentTitle(), "注册");
  EXPECT_EQ(screen->lblUserProtocol1->text(), "点击登录，即表示您同意");
  EXPECT_EQ(screen->lblUserProtocol2->text(), "<塔卢沃快跑用户协议>");
  EXPECT_EQ(screen->navigationItem().title(), "验证登录");
  EXPECT_TRUE(delegate->mainNavigationController->isNavigationBarHidden());
}

// Each case changes only what the previous one got past. Offline with empty fields gives only the
// network message, an empty phone comes before a missing password, and a password alone does not
// skip the phone check.
TEST_F(LoginVCTest, ChecksComeInOrderAndOnlyTheFirstFailureShows) {
  struct Case {
    bool online;
    std::string phone, password, message;
  };
  const std::vector<Case> cases = {
      {false, "", "", "网络繁忙，请稍后再试."},
      {true, "", "", "请输入电话号码"},
      {true, "", "123456", "请输入电话号码"},
      {true, "13800000000", "", "请输入密码"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    net::Reachability::shared().setStatus(c.online ? net::Reachability::Status::reachable
                                                   : net::Reachability::Status::notReachable);
    screen->txtPhone->setText(c.phone);
    screen->txtPsw->setText(c.password);
    driver.tap("btnLogin");
    // Exactly one alert per tap shows that only the first failed check is reported. No loading
    // overlay is left up.
    EXPECT_EQ(alertCount(), 1);
    EXPECT_EQ(alertMessage(), c.message);
    EXPECT_EQ(delegate->loadingView(), nullptr);
    // The alert is closed before the next case so its count starts from zero again.
    driver.pressAlertButton(0);
  }
  // No case reaches the server.
  EXPECT_TRUE(sent.empty());
}

TEST_F(LoginVCTest, ALoginSendsTheFormAndOpensTheHomeMapKeepingThePasswordSecret) {
  // The bundle's short version is set so that the version the form sends can be checked.
  ui::Application::shared().setInfoValue("CFBundleShortVersionString", "2.3.1");
  driver.typeText("txtPhone", "13800000000");
  driver.typeText("txtPsw", "123456");
  driver.tap("btnLogin");
  // The overlay text is shown while the login request is in flight.
  EXPECT_TRUE(showing("LOGIN"));
  // The wait polls until the home map is visible and the overlay is gone. If that never happens,
  // the rendered window is printed.
  ASSERT_TRUE(waitFor([&] { return onHomeMap() && delegate->loadingView() == nullptr; }))
      << ui::renderWindow();
  ASSERT_EQ(sentTo("owner/login"), 1u);
  // The login form carries a fixed device type, the bundle version set above, and the typed phone.
  EXPECT_THAT(sentLine("owner/login"), HasSubstr("device_type=ios"));
  EXPECT_THAT(sentLine("owner/login"), HasSubstr("version=2.3.1"));
  EXPECT_THAT(sentLine("owner/login"), HasSubstr("phone=13800000000"));

  auto& prefs = foundation::Preferences::standard();
  EXPECT_TRUE(prefs.boolForKey(Keys::kIsLogin));
  // The password is still readable through Preferences after login.
  EXPECT_EQ(prefs.objectForKey(Keys::kPassword), "123456");
  prefs.synchronize();
  std::string file;
  // The wait for the synchronize write to reach disk comes first, so the file read below sees the
  // stored state. The password must not appear in that file.
  foundation::waitForWritesTo(prefs.path());
  ASSERT_TRUE(foundation::readFile(prefs.path(), file));
  EXPECT_THAT(file, Not(HasSubstr("123456")));
}

// The sandbox rejects 000000 for the demo phone. The screen should show the wrong-password
// message, drop the overlay, and stay visible.
TEST_F(LoginVCTest, AWrongPasswordSaysSoAndStaysOnTheScreen) {
  driver.typeText("txtPhone", "13800000000");
  driver.typeText("txtPsw", "000000");
  driver.tap("btnLogin");
  ASSERT_TRUE(waitFor([&] { return alertCount() == 1; }));
  EXPECT_EQ(alertMessage(), "密码错误，请重新输入");
  EXPECT_EQ(delegate->loadingView(), nullptr);
  EXPECT_EQ(driver.visibleScreen(), screen);
}

// Focusing the phone field scrolls the form to y = 70 with animation. Return moves to the password
// at 120, and Return on the password closes the keyboard and scrolls back to 0.
TEST_F(LoginVCTest, TheFormScrollsToTheEditedFieldAndReturnMovesOn) {
  driver.tap("txtPhone");
  EXPECT_EQ(screen->scrLogin->contentOffset().y, 70);
  EXPECT_TRUE(screen->scrLogin->lastOffsetAnimated());
  driver.pressReturn("txtPhone");
  EXPECT_TRUE(screen->txtPsw->isFirstResponder());
  EXPECT_EQ(screen->scrLogin->contentOffset().y, 120);
  driver.pressReturn("txtPsw");
  EXPECT_FALSE(screen->txtPsw->isFirstResponder());
  EXPECT_FALSE(window()->isKeyboardVisible());
  EXPECT_EQ(screen->scrLogin->contentOffset().y, 0);
}

// Registration, reset and the agreement are each pushed on the same stack. The agreement's back
// button pops to login, which leaves the single root again.
TEST_F(LoginVCTest, LinksPushRegistrationResetAndAgreement) {
  auto navigation = delegate->mainNavigationController;
  driver.tap("btnRegister");
  EXPECT_TRUE(std::dynamic_pointer_cast<tlvo::RegisterVC>(navigation->topViewController()));
  navigation->popViewController(false);
  driver.tap("btnForgetPassword");
  EXPECT_TRUE(std::dynamic_pointer_cast<tlvo::ForgetPasswordVC>(navigation->topViewController()));
  navigation->popViewController(false);
  driver.tap("btnUserProtocol");
  EXPECT_TRUE(std::dynamic_pointer_cast<tlvo::UserProtocolVC>(navigation->topViewController()));
  driver.tap("btnBack");
  EXPECT_EQ(navigation->topViewController(), screen);
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// ---- welcome ----

class HomeVCTest : public testsupport::AccountScreenTest {};

TEST_F(HomeVCTest, TheBarHidesWhileSignedOutAndTheButtonsLeadOn) {
  // The welcome screen hides the bar while signed out.
  auto home = showRoot(std::make_shared<tlvo::HomeVC>());
  auto navigation = delegate->mainNavigationController;
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  EXPECT_EQ(home->lblName->text(), "KIVO NEW");
  EXPECT_EQ(home->btnLogin->currentTitle(), "登 录");
  EXPECT_EQ(home->btnRegister->currentTitle(), "注 册");
  EXPECT_EQ(home->navigationItem().title(), "主界面");

  driver.tap("btnRegister");
  EXPECT_TRUE(std::dynamic_pointer_cast<tlvo::RegisterVC>(navigation->topViewController()));
  navigation->popViewController(false);

  // Unlike registration, which is pushed, login swaps in a new main navigation controller, so the
  // old reference no longer matches.
  driver.tap("btnLogin");
  EXPECT_TRUE(std::dynamic_pointer_cast<tlvo::LoginVC>(driver.visibleScreen()));
  EXPECT_NE(delegate->mainNavigationController, navigation) << "the login screen is the new root";
}

// Signed out, pushing a screen over the welcome screen brings the bar back. Once kIsLogin is true,
// the bar is shown by hand and a push and pop must leave it visible, so the welcome screen does
// not hide it when signed in.
TEST_F(HomeVCTest, TheBarComesBackWhenTheScreenGoesWhileSignedOut) {
  auto home = showRoot(std::make_shared<tlvo::HomeVC>());
  auto navigation = delegate->mainNavigationController;
  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  EXPECT_FALSE(navigation->isNavigationBarHidden());

  foundation::Preferences::standard().setBoolForKey(true, Keys::kIsLogin);
  navigation->popViewController(false);
  navigation->setNavigationBarHidden(false);
  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  navigation->popViewController(false);
  EXPECT_FALSE(navigation->isNavigationBarHidden()) << "signed in, the screen leaves the bar alone";
}

}  // namespace
