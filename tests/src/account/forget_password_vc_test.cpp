// The password reset against the sandbox, and the SMS-code count-down it shares with the
// registration, on the virtual clock.

#include "account/forget_password_vc.h"

#include <string>

#include <gtest/gtest.h>

#include "account/sms_code_button.h"
#include "platform/net/reachability.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/views.h"
#include "sandbox/store.h"
#include "src/account/account_test_support.h"
#include "util/view_helpers.h"

namespace {

using Keys = tlvo::UserDefaultsKeys;
constexpr const char* kDemoPhone = "13800000000";

// The fixture pushes the reset screen over a plain root controller, so it sits second in the
// navigation stack and can be popped back off it in the release test below.
class ForgetPasswordVCTest : public testsupport::AccountScreenTest {
 protected:
  void SetUp() override {
    AccountScreenTest::SetUp();
    showRoot(std::make_shared<ui::ViewController>());
    screen = std::make_shared<tlvo::ForgetPasswordVC>();
    delegate->mainNavigationController->pushViewController(screen, false);
  }
  // The phone is set directly instead of typed. settle() lets the code request and its reply
  // finish before the caller asserts.
  void askForCode(const std::string& phone) {
    screen->txtPhoneNumber->setText(phone);
    driver.tap("btnIdentifyingCode");
    settle();
  }

  std::shared_ptr<tlvo::ForgetPasswordVC> screen;
};

TEST_F(ForgetPasswordVCTest, ShowsItsTextsIdle) {
  EXPECT_EQ(screen->txtPhoneNumber->placeholder(), "电话号码");
  EXPECT_EQ(screen->txtCode->placeholder(), "短信验证码");
  EXPECT_EQ(screen->txtPassword1->placeholder(), "新密码");
  EXPECT_EQ(screen->txtPassword2->placeholder(), "确认新密码");
  EXPECT_EQ(screen->btnSend->currentTitle(), "确定");
  EXPECT_EQ(screen->btnIdentifyingCode->currentTitle(), "获取验证码");
  EXPECT_TRUE(screen->lblCodeTime->isHidden());
  EXPECT_EQ(screen->navigationItem().title(), "找回密码");
}

// A device token is stored first so the code request has one to send, and the expectation checks
// that the log shows it only as token=***.
TEST_F(ForgetPasswordVCTest, TheCodeButtonCountsDownOnTheClockAndIgnoresTapsMeanwhile) {
  foundation::Preferences::standard().setObjectForKey("ABCDEF", Keys::kDeviceToken);
  askForCode(kDemoPhone);
  ASSERT_EQ(sentTo("owner/message-verify"), 1u);
  EXPECT_NE(sentLine("owner/message-verify").find("token=***"), std::string::npos)
      << "the push token goes as \"token\", masked in the log";
  // While counting, the button's title is empty and the label carries the seconds left, starting
  // at 60.
  EXPECT_EQ(screen->btnIdentifyingCode->currentTitle(), "");
  EXPECT_FALSE(screen->lblCodeTime->isHidden());
  EXPECT_EQ(screen->lblCodeTime->text(), "60秒");
  // The sandbox keeps the code it issued. Its id is the value the screen is expected to have saved
  // under kVerifyId.
  auto stored = server->store().lastVerifyCode(kDemoPhone);
  ASSERT_TRUE(stored);
  EXPECT_EQ(foundation::Preferences::standard().objectForKey(Keys::kVerifyId), stored->id);

  // One virtual second takes the label from 60 to 59. A tap inside the window must not add a
  // second message-verify request.
  advance(1);
  EXPECT_EQ(screen->lblCodeTime->text(), "59秒");
  driver.tap("btnIdentifyingCode");
  settle();
  EXPECT_EQ(sentTo("owner/message-verify"), 1u) << "a tap while counting sends nothing";

  // The counts add up as follows: after 1 + 58 = 59 seconds the label reads 1秒 and is still shown.
  // The next second is the 60th tick: it hides the label, brings the title back and leaves no live
  // timer.
  advance(58);
  EXPECT_EQ(screen->lblCodeTime->text(), "1秒");
  EXPECT_FALSE(screen->lblCodeTime->isHidden());
  advance(1);
  EXPECT_TRUE(screen->lblCodeTime->isHidden());
  EXPECT_EQ(screen->btnIdentifyingCode->currentTitle(), "获取验证码");
  EXPECT_EQ(loop().validTimerCount(), 0u);

  askForCode(kDemoPhone);
  EXPECT_EQ(sentTo("owner/message-verify"), 2u) << "usable again after the 60th tick";
}

// An empty phone stops at the phone prompt. With a phone but no network, a network alert shows,
// nothing is sent, and the title stays idle, so no count has started.
TEST_F(ForgetPasswordVCTest, TheCodeButtonAsksForAPhoneThenForTheNetwork) {
  askForCode("");
  EXPECT_EQ(driver.topPanel()->title(), "提示");
  EXPECT_EQ(alertMessage(), "请输入手机号才能获取验证码！");
  driver.pressAlertButton("OK");
  net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
  askForCode(kDemoPhone);
  EXPECT_EQ(driver.topPanel()->title(), "网路状态");
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(screen->btnIdentifyingCode->currentTitle(), "获取验证码");
}

// Id 7 is seeded and the server is stopped, so the code request fails. The expectations are no
// alert, a count that still ticks, and a saved verify id that is not overwritten.
TEST_F(ForgetPasswordVCTest, AFailedCodeRequestIsSilentAndTheCountRunsOn) {
  foundation::Preferences::standard().setIntegerForKey(7, Keys::kVerifyId);
  server->stop();
  askForCode(kDemoPhone);
  EXPECT_EQ(alertCount(), 0);
  advance(1);
  EXPECT_EQ(screen->lblCodeTime->text(), "59秒");
  EXPECT_EQ(foundation::Preferences::standard().objectForKey(Keys::kVerifyId), 7) << "the last id stays";
}

// Popping and dropping the last strong reference releases the screen. The weak pointer shows the
// code button outliving it while the count runs, then expiring once the 60 seconds pass, with no
// timer left behind.
TEST_F(ForgetPasswordVCTest, AScreenLeftMidCountGoesAndTheCountEndsQuietly) {
  askForCode(kDemoPhone);
  bool released = false;
  screen->onDealloc([&] { released = true; });
  std::weak_ptr<tlvo::SmsCodeButton> count = screen->codeButton;
  delegate->mainNavigationController->popViewController(false);
  screen.reset();
  // drain() runs the work queued on the loop, so any deferred release has happened before the
  // checks.
  loop().drain();
  EXPECT_TRUE(released);
  EXPECT_FALSE(count.expired()) << "the count runs on";
  advance(60);
  EXPECT_TRUE(count.expired());
  EXPECT_EQ(loop().validTimerCount(), 0u);
}

// With mismatched passwords ("a" vs "b") and no network, the network alert comes first, titled in
// English. Only once the network is back does the mismatch alert appear. It then puts focus back
// on the first password field, and no request goes out.
TEST_F(ForgetPasswordVCTest, ChecksOfflineFirstThenTheTwoPasswords) {
  net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
  screen->txtPassword1->setText("a");
  screen->txtPassword2->setText("b");
  driver.tap("btnSend");
  EXPECT_EQ(driver.topPanel()->title(), "Network Status");
  EXPECT_EQ(alertMessage(), "Sorry, network is not available. Please try again later.");
  driver.pressAlertButton("OK");

  net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
  driver.tap("btnSend");
  EXPECT_EQ(driver.topPanel()->title(), "两次密码输入不同");
  EXPECT_EQ(alertMessage(), "请重新输入密码");
  EXPECT_TRUE(screen->txtPassword1->isFirstResponder());
  EXPECT_TRUE(sent.empty());
}

// The code issued by the sandbox is typed with a matching new password. The loading text is
// visible before settle(). After it, the overlay is gone, the screen has left, and the store holds
// the new password for the demo owner.
TEST_F(ForgetPasswordVCTest, ANewPasswordWithTheSmsCodeIsSetAndTheScreenGoes) {
  askForCode(kDemoPhone);
  driver.typeText("txtCode", lastCode(kDemoPhone));
  driver.typeText("txtPassword1", "777777");
  driver.typeText("txtPassword2", "777777");
  driver.tap("btnSend");
  EXPECT_TRUE(showing("正在修改中"));
  settle();
  EXPECT_EQ(delegate->loadingView(), nullptr);
  EXPECT_NE(driver.visibleScreen(), screen);
  EXPECT_TRUE(showing("密码修改成功!"));
  EXPECT_TRUE(server->store().passwordMatches(sandbox::Store::kDemoOwnerId, "777777"));
}

TEST_F(ForgetPasswordVCTest, AWrongCodeLeavesThePasswordAndSaysItFailed) {
  askForCode(kDemoPhone);
  std::string wrong = lastCode(kDemoPhone);
  // Only the last character is flipped, '0' to '1' and anything else to '0', so the code is sure
  // to differ from the one issued.
  wrong.back() = wrong.back() == '0' ? '1' : '0';
  screen->txtCode->setText(wrong);
  screen->txtPassword1->setText("777777");
  screen->txtPassword2->setText("777777");
  driver.tap("btnSend");
  settle();
  EXPECT_EQ(delegate->loadingView(), nullptr);
  EXPECT_EQ(alertMessage(), "密码修改失败!");
  EXPECT_EQ(driver.visibleScreen(), screen);
  // A failed reset leaves the demo owner's original password in the store, and the screen stays
  // up.
  EXPECT_TRUE(server->store().passwordMatches(sandbox::Store::kDemoOwnerId, sandbox::Store::kDemoPassword));
}

// The view is shifted to y = -20 first, and Return from the phone field puts it back at 0. Return
// then moves phone, first password, second password, code, and Return on the code field closes the
// keyboard.
TEST_F(ForgetPasswordVCTest, ReturnWalksTheFieldsFromTheOrigin) {
  tlvo::setFrameY(*screen->view(), -20);
  driver.tap("txtPhoneNumber");
  driver.pressReturn("txtPhoneNumber");
  EXPECT_EQ(screen->view()->frame().origin.y, 0);
  EXPECT_TRUE(screen->txtPassword1->isFirstResponder());
  driver.pressReturn("txtPassword1");
  EXPECT_TRUE(screen->txtPassword2->isFirstResponder());
  driver.pressReturn("txtPassword2");
  EXPECT_TRUE(screen->txtCode->isFirstResponder());
  driver.pressReturn("txtCode");
  EXPECT_FALSE(window()->isKeyboardVisible());
}

}  // namespace
