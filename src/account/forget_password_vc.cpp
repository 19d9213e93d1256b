/*
 * Builds the password-reset screen in code and wires it to ForgetPasswordCore. The SMS code button
 * is driven by SmsCodeButton, which gets both the button and the countdown label. Sure gathers the
 * four fields and the stored verify id, and asks decide for an alert or parameters. It then shows
 * the loading overlay and posts the reset through AFNHelper. The reply callback holds the screen
 * only weakly, hides the overlay, and then either alerts or pops this screen and shows a toast.
 */
#include "account/forget_password_vc.h"

#include <optional>

#include "account/account_ui.h"
#include "account/forget_password_core.h"
#include "account/sms_code_button.h"
#include "navigation/app_shell.h"
#include "platform/foundation/preferences.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/views.h"
#include "server/afn_helper.h"
#include "server/app_server_paths.h"
#include "store/user_defaults_keys.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

using account_ui::tableText;
using layout::addButton;
using layout::addField;
using layout::addLabel;

void ForgetPasswordVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  // Held for the action targets registered below, which keep the controls' callbacks tied to this
  // screen.
  auto me = shared_from_this();
  auto& root = *view();
  navigationItem().setTitle(tableText("ForgetPassword"));
  setNavBarTitle(tableText("ForgetPassword"));

  account_ui::addBackButton(root, me, [this] { back(); });
  txtPhoneNumber = addField(root, "txtPhoneNumber", {30, 100, 260, 40}, tableText("PhoneNumber"));
  txtPhoneNumber->setKeyboardType(ui::KeyboardType::PhonePad);
  txtCode = addField(root, "txtCode", {30, 150, 150, 40}, tableText("SMS CAPTCHA"));
  btnIdentifyingCode =
      addButton(root, "btnIdentifyingCode", {190, 150, 100, 40}, "", me, [this] { getIdentifyingCode(); });
  // The countdown label shares the code button's frame; SmsCodeButton switches between the two.
  lblCodeTime = addLabel(root, "lblCodeTime", {190, 150, 100, 40});
  txtPassword1 = addField(root, "txtPassword1", {30, 200, 260, 40}, tableText("NewPassword"), true);
  txtPassword2 = addField(root, "txtPassword2", {30, 250, 260, 40}, tableText("ConfirmNewPassword"), true);
  // All four fields report to this screen, so textFieldShouldReturn below sees every return key.
  for (const auto& field : {txtPhoneNumber, txtCode, txtPassword1, txtPassword2})
    field->setDelegate(self<ui::TextFieldDelegate>());
  swhPassword = layout::addView<ui::Switch>(root, "swhPassword", {240, 300, 50, 30});
  layout::onEvent(
      *swhPassword, me, [this] { switchPassword(); }, ui::ControlEvent::ValueChanged);
  btnSend =
      addButton(root, "btnSend", {30, 350, 260, 44}, tableText("Sure"), me, [this] { signBtnPressed(); });
  AppShell::setBoldFontDiscriptor(btnSend);

  codeButton = std::make_shared<SmsCodeButton>(btnIdentifyingCode, lblCodeTime);
  // Shows the idle state before any code is requested.
  codeButton->showIdle();
}

void ForgetPasswordVC::getIdentifyingCode() {
  // The phone is read when tapped, so a number typed after the screen loaded is the one used.
  codeButton->tap(txtPhoneNumber->text(), shared_from_this());
}

void ForgetPasswordVC::signBtnPressed() {
  ForgetPasswordCore::Form form{txtPhoneNumber->text(), txtCode->text(), txtPassword1->text(),
                                txtPassword2->text()};
  // The verify id is read from preferences at send time; a null one means no code was requested
  // and is left out of the request.
  auto decision = ForgetPasswordCore::decide(
      AppShell::connected(), form,
      foundation::Preferences::standard().objectForKey(UserDefaultsKeys::kVerifyId));
  if (decision.alert) {
    account_ui::show(*decision.alert, self<ui::AlertViewDelegate>());
    // Only a mismatch sets this; the offline alert leaves the focus where it was.
    if (decision.focusPassword1) txtPassword1->becomeFirstResponder();
    return;
  }
  account_ui::showLoading(ForgetPasswordCore::kLoadingTitleKey);
  // Weak so that a pending request does not keep a closed screen alive.
  std::weak_ptr<ForgetPasswordVC> weakSelf = self<ForgetPasswordVC>();
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
      AppServerPath::kResetPassword, decision.params,
      [weakSelf](const foundation::Value& reply, const std::optional<RequestError>& error) {
        // Hidden before anything else, so the overlay goes on every outcome, including a transport
        // error or a screen already released.
        account_ui::hideLoading();
        if (error) return;
        // May be null from here on; the checks below handle a released screen.
        auto self = weakSelf.lock();
        if (!ForgetPasswordCore::succeeded(reply)) {
          account_ui::show(ForgetPasswordCore::failedAlert(), self);
          return;
        }
        // Only this screen leaves, and only while it is the one on top.
        if (auto navigation = self ? self->navigationController() : nullptr;
            navigation && navigation->topViewController() == self)
          navigation->popViewController(true);
        // The toast shows whenever the reply succeeds, even if the screen was released or was not
        // on top.
        AppShell::showToastMessage(ForgetPasswordCore::kSuccessToast);
      });
}

void ForgetPasswordVC::back() {
  account_ui::popMainStack();
}

bool ForgetPasswordVC::textFieldShouldReturn(ui::TextField& field) {
  // Every return first moves the root view back to origin 0,0, before the focus changes.
  setFrameOrigin(*view(), {0, 0});
  using Field = ForgetPasswordCore::Field;
  // Fields are matched by address, so a field that is none of the four maps to other, and the
  // keyboard closes. For example, return in the phone field gives password1.
  auto which = &field == txtPhoneNumber.get() ? Field::phone
               : &field == txtPassword1.get() ? Field::password1
               : &field == txtPassword2.get() ? Field::password2
               : &field == txtCode.get()      ? Field::code
                                              : Field::other;
  auto next = ForgetPasswordCore::nextField(which);
  if (!next) {
    field.resignFirstResponder();
    return true;
  }
  // nextField yields only password1, password2 or code, so the default case is the code field.
  switch (*next) {
    case Field::password1:
      txtPassword1->becomeFirstResponder();
      break;
    case Field::password2:
      txtPassword2->becomeFirstResponder();
      break;
    default:
      txtCode->becomeFirstResponder();
      break;
  }
  return true;
}

}  // namespace tlvo
