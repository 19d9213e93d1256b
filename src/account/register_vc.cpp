/*
 * Runs the registration screen: a scrolling form, an SMS code button, an optional avatar and a
 * hotline link. Sure shows the loading overlay and checks the fields and the network. It then
 * either uploads the chosen avatar to cloud storage first, or registers at once; the upload
 * callback leads into the same registerWithPortrait. isPicAdded, set when the picker delivers an
 * image, decides which path runs. upLoadImageName carries the uploaded address into the request.
 * Here the overlay is hidden only on the early exits and on a failed upload; on success it stays
 * up through LoginUtil's registration.
 */
#include "account/register_vc.h"

#include "account/account_settings.h"
#include "account/account_ui.h"
#include "account/avatar_core.h"
#include "account/avatar_picker.h"
#include "account/register_core.h"
#include "account/sms_code_button.h"
#include "navigation/app_shell.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/run_loop.h"
#include "platform/services/cloud_storage_uploader.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "server/login_util.h"
#include "store/user_defaults_keys.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

using account_ui::tableText;
using layout::addButton;
using layout::addField;
using layout::addLabel;

void RegisterVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  strForRegistrationType = "manual";
  auto me = shared_from_this();
  navigationItem().setTitle(tableText("UserRegister"));
  setNavBarTitle(tableText("UserRegister"));

  // This screen is also the form's scroll delegate, so dragging reaches
  // scrollViewWillBeginDragging.
  scrollView = layout::addForm(*view(), "scrollView", 760, self<ui::ScrollViewDelegate>());
  auto& form = *scrollView;

  account_ui::addBackButton(form, me, [this] { back(); });
  btnRegister = addButton(form, "btnRegister", {80, 25, 160, 30}, tableText("UserRegister"), me, [] {});
  AppShell::setBoldFontDiscriptor(btnRegister);
  imgProPic = layout::addImage(form, "imgProPic", {120, 70, 80, 80});
  // Rounds the avatar view with a white border before any image is chosen.
  applyRoundedCornersFullWithColor(*imgProPic, ui::Color::white(1));
  addButton(form, "btnAvatar", imgProPic->frame(), "", me, [this] { uploadAvatar(); });

  txtName = addField(form, "txtName", {30, 170, 260, 40}, tableText("EnterUserName"));
  txtPhoneNumber =
      addField(form, "txtPhoneNumber", {30, 220, 260, 40}, tableText("EnterThePhoneNumberToRegister"));
  txtPhoneNumber->setKeyboardType(ui::KeyboardType::PhonePad);
  txtPassword = addField(form, "txtPassword", {30, 270, 260, 40}, tableText("EnterLoginPassword"), true);
  txtCode = addField(form, "txtCode", {30, 320, 150, 40}, tableText("EnterCAPTCHA"));
  for (const auto& field : {txtName, txtPhoneNumber, txtPassword, txtCode})
    field->setDelegate(self<ui::TextFieldDelegate>());
  btnIdentifyingCode =
      addButton(form, "btnIdentifyingCode", {190, 320, 100, 40}, "", me, [this] { getIdentifyingCode(); });
  lblCodeTime = addLabel(form, "lblCodeTime", {190, 320, 100, 40});
  btnSure =
      addButton(form, "btnSure", {30, 380, 260, 44}, tableText("Sure"), me, [this] { nextBtnPressed(); });
  lblPhone = addLabel(form, "lblPhone", {30, 440, 200, 30}, AccountSettings::hotline());
  addButton(form, "btnCallPhone", lblPhone->frame(), "", me, [this] { callPhone(); });

  codeButton = std::make_shared<SmsCodeButton>(btnIdentifyingCode, lblCodeTime);
  codeButton->showIdle();
  // The picker returns its choice through setImage, which also sets isPicAdded.
  avatarPicker = std::make_shared<AvatarPicker>(
      me, weakly([this](const std::shared_ptr<const ui::Image>& image) { setImage(image); }));
  // Starts false, so the upload path runs only after the picker has delivered an image.
  isPicAdded = false;
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
}

void RegisterVC::getIdentifyingCode() {
  codeButton->tap(txtPhoneNumber->text(), shared_from_this());
}

void RegisterVC::nextBtnPressed() {
  // The overlay goes up before the checks, so each early return below has to hide it.
  account_ui::showLoading(RegisterCore::kLoadingTitleKey);
  if (auto failure = RegisterCore::fieldCheckFailure(
          {txtName->text(), txtPhoneNumber->text(), txtPassword->text(), txtCode->text()})) {
    // No delegate is passed, so dismissing this alert triggers nothing here.
    account_ui::show(RegisterCore::fieldAlert(*failure), nullptr);
    account_ui::hideLoading();
    return;
  }
  // Going offline only hides the overlay and returns; this screen shows no alert of its own.
  if (!AppShell::connected()) {
    account_ui::hideLoading();
    return;
  }
  // Closes the keyboard before the upload or request that may take a while.
  view()->endEditing(true);
  // Both the flag and an actual image are needed; otherwise the account is created with an empty
  // portrait.
  if (isPicAdded && imgProPic->image()) {
    uploadImage();
  } else {
    registerWithPortrait("");
  }
}

void RegisterVC::uploadImage() {
  // The object key comes from the main run loop's current time.
  std::string key = AvatarCore::encodedImageNameMD5(foundation::RunLoop::main().now());
  std::weak_ptr<RegisterVC> weakSelf = self<RegisterVC>();
  services::CloudStorageUploader::put(imgProPic->image()->data(), key, AccountSettings::uploadToken(),
                                      [weakSelf](const foundation::Value& reply) {
                                        auto self = weakSelf.lock();
                                        auto key = AvatarCore::uploadedKey(reply);
                                        // A released screen takes this path as well; the overlay
                                        // is then hidden, but no alert is shown.
                                        if (!self || !key) {
                                          // No account request without the avatar the customer chose; the
                                          // overlay goes and the customer may try again.
                                          account_ui::hideLoading();
                                          if (self)
                                            account_ui::show(RegisterCore::uploadFailedAlert(), nullptr);
                                          return;
                                        }
                                        self->isPicUpLoaded = true;
                                        // Built from the storage base URL and the returned key,
                                        // and kept on the screen before it goes into the request.
                                        self->upLoadImageName =
                                            AvatarCore::portraitURL(AccountSettings::storageBaseUrl(), *key);
                                        self->registerWithPortrait(self->upLoadImageName);
                                      });
}

void RegisterVC::registerWithPortrait(const std::string& portrait) {
  auto params = RegisterCore::accountParams(
      {txtName->text(), txtPhoneNumber->text(), txtPassword->text(), txtCode->text()},
      foundation::Preferences::standard().objectForKey(UserDefaultsKeys::kVerifyId), portrait);
  LoginUtil::registerOwnerWithParamAndFromView(params, shared_from_this());
}

void RegisterVC::uploadAvatar() {
  avatarPicker->choose();
}

void RegisterVC::setImage(const std::shared_ptr<const ui::Image>& image) {
  imgProPic->setImage(image);
  isPicAdded = true;
}

void RegisterVC::callPhone() {
  ui::Application::shared().openURL(RegisterCore::hotlineURL(AccountSettings::hotline()));
}

void RegisterVC::back() {
  account_ui::popMainStack();
}

RegisterCore::Field RegisterVC::fieldOf(const ui::TextField& field) const {
  using Field = RegisterCore::Field;
  if (&field == txtName.get()) return Field::name;
  if (&field == txtPhoneNumber.get()) return Field::phone;
  if (&field == txtPassword.get()) return Field::password;
  // Any field that is not matched counts as code. It then scrolls to 210, and return closes the
  // keyboard.
  return Field::code;
}

void RegisterVC::textFieldDidBeginEditing(ui::TextField& field) {
  scrollView->setContentOffset({0, RegisterCore::scrollOffset(fieldOf(field))}, true);
}

bool RegisterVC::textFieldShouldReturn(ui::TextField& field) {
  using Field = RegisterCore::Field;
  auto next = RegisterCore::nextField(fieldOf(field));
  if (!next) {
    field.resignFirstResponder();
    // Returns the form to the top once the last field is done.
    scrollView->setContentOffset({0, 0}, true);
    return true;
  }
  // nextField never gives name, so these three targets cover every case it returns.
  const auto& target = *next == Field::phone      ? txtPhoneNumber
                       : *next == Field::password ? txtPassword
                                                  : txtCode;
  target->becomeFirstResponder();
  return true;
}

void RegisterVC::scrollViewWillBeginDragging(ui::ScrollView&) {
  // Any drag of the form closes the keyboard, whichever field is being edited.
  view()->endEditing(true);
}

}  // namespace tlvo
