/*
 * Builds the login screen inside a scrolling form, and the welcome screen, both laid out in code.
 * Login asks LoginCore::decide for an alert or parameters; on parameters it shows the loading
 * overlay and hands both the parameters and this screen to LoginUtil. Text-field delegation
 * scrolls the form to each field while it is edited and moves the focus on return. The welcome
 * screen hides the navigation bar while signed out, undoing it as it disappears, and leaves login
 * and registration to OrderStatusSwitchManager.
 */
#include "account/login_vc.h"

#include "account/account_ui.h"
#include "account/login_core.h"
#include "navigation/app_shell.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/storyboard_screen_ids.h"
#include "platform/foundation/preferences.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/views.h"
#include "server/login_util.h"
#include "store/user_defaults_keys.h"
#include "util/screen_layout.h"

namespace tlvo {

using account_ui::tableText;
using layout::addButton;
using layout::addField;
using layout::addLabel;

// ---- LoginVC ----

void LoginVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  strLoginType = "manual";
  auto me = shared_from_this();
  // Every control goes into this scrolling form rather than the root view, so setContentOffset can
  // move them while a field is edited.
  scrLogin = layout::addForm(*view(), "scrLogin", 700);
  auto& form = *scrLogin;

  account_ui::addBackButton(form, me, [this] { back(); });
  txtPhone = addField(form, "txtPhone", {30, 200, 260, 40}, tableText("PleaseEnterYourPhoneNumber"));
  txtPhone->setKeyboardType(ui::KeyboardType::PhonePad);
  txtPsw = addField(form, "txtPsw", {30, 250, 260, 40}, tableText("PleaseEnterPassword"), true);
  // Both fields report to this screen, which does the scrolling and return handling below.
  for (const auto& field : {txtPhone, txtPsw}) field->setDelegate(self<ui::TextFieldDelegate>());

  btnLogin =
      addButton(form, "btnLogin", {30, 310, 260, 44}, tableText("Login"), me, [this] { onClickLogin(); });
  AppShell::setBoldFontDiscriptor(btnLogin);
  btnForgetPassword = addButton(form, "btnForgetPassword", {30, 365, 120, 30}, tableText("ForgetPassword"),
                                me, [this] { forgetPassword(); });
  btnRegister = addButton(form, "btnRegister", {170, 365, 120, 30}, tableText("L_Register"), me,
                          [this] { toRegister(); });
  lblUserProtocol1 = addLabel(form, "lblUserProtocol1", {30, 420, 160, 20}, tableText("L_userProtocol1"));
  lblUserProtocol2 = addLabel(form, "lblUserProtocol2", {190, 420, 110, 20}, tableText("L_userProtocol2"));
  // The agreement's name is the link to it.
  addButton(form, "btnUserProtocol", lblUserProtocol2->frame(), "", me, [this] { seeAgreemen(); });

  navigationItem().setTitle(tableText("SignIn"));
  setNavBarTitle(tableText("SignIn"));
  // Hidden without animation, and only when the screen sits in a navigation stack.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
}

void LoginVC::onClickLogin() {
  auto decision = LoginCore::decide(AppShell::connected(), txtPhone->text(), txtPsw->text(),
                                    ui::Application::shared().infoValue("CFBundleShortVersionString"));
  if (decision.alert) {
    account_ui::show(*decision.alert, self<ui::AlertViewDelegate>());
    return;
  }
  account_ui::showLoading(LoginCore::kLoadingTitleKey);
  // This screen is passed along so that the login flow can act on it once the reply arrives.
  LoginUtil::loginWithParamAndFromView(decision.params, shared_from_this());
}

void LoginVC::toRegister() {
  account_ui::pushOnMainStack(StoryboardScreenIds::kRegisterVC);
}

void LoginVC::forgetPassword() {
  account_ui::pushOnMainStack(StoryboardScreenIds::kForgetPasswordVC);
}

void LoginVC::seeAgreemen() {
  account_ui::pushOnMainStack(StoryboardScreenIds::kUserProtocolVC);
}

void LoginVC::back() {
  account_ui::popMainStack();
}

void LoginVC::textFieldDidBeginEditing(ui::TextField& field) {
  auto which = &field == txtPhone.get() ? LoginCore::Field::phone
               : &field == txtPsw.get() ? LoginCore::Field::password
                                        : LoginCore::Field::other;
  // For example, editing the password scrolls the form to 120; a field that is neither of the two
  // scrolls it to 0.
  scrLogin->setContentOffset({0, LoginCore::scrollOffset(which)}, true);
}

bool LoginVC::textFieldShouldReturn(ui::TextField& field) {
  // Return in the phone field moves to the password and keeps the scroll. Return in the password
  // closes the keyboard and scrolls back to the top. Any other field changes nothing.
  if (&field == txtPhone.get()) {
    txtPsw->becomeFirstResponder();
  } else if (&field == txtPsw.get()) {
    txtPsw->resignFirstResponder();
    scrLogin->setContentOffset({0, 0}, true);
  }
  return true;
}

// ---- HomeVC ----

namespace {

// Read on every appear and disappear, so a login state that changed in between takes effect at the
// next transition.
bool loggedIn() {
  return foundation::Preferences::standard().boolForKey(UserDefaultsKeys::kIsLogin);
}

}  // namespace

void HomeVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  auto me = shared_from_this();
  auto& root = *view();
  setNavBarTitle(tableText("Home"));
  navigationItem().setTitle(tableText("Home"));
  lblName = addLabel(root, "lblName", {60, 160, 200, 40}, ui::localizedString("KIVO NEW"));
  lblName->setTextAlignment(ui::TextAlignment::Center);
  btnLogin =
      addButton(root, "btnLogin", {30, 380, 260, 44}, tableText("Login"), me, [this] { onClickSignIn(); });
  btnRegister = addButton(root, "btnRegister", {30, 440, 260, 44}, tableText("Register"), me,
                          [this] { onClickRegister(); });
}

void HomeVC::viewWillAppear(bool animated) {
  BaseVC::viewWillAppear(animated);
  // Only while signed out; a signed-in user keeps the bar.
  if (auto navigation = navigationController(); navigation && !loggedIn())
    navigation->setNavigationBarHidden(true);
}

void HomeVC::viewWillDisappear(bool animated) {
  BaseVC::viewWillDisappear(animated);
  // Shows the bar again on the way out, under the same signed-out condition as on appear, so the
  // next screen has it.
  if (auto navigation = navigationController(); navigation && !loggedIn())
    navigation->setNavigationBarHidden(false);
}

void HomeVC::onClickSignIn() {
  // Hidden before the jump, so the login screen opens without the bar.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  OrderStatusSwitchManager::jumpToLoginWithVC(shared_from_this());
}

void HomeVC::onClickRegister() {
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  OrderStatusSwitchManager::jumpToRegisterWithVC(shared_from_this());
}

}  // namespace tlvo
