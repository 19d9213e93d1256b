/*
 * Builds the profile screen in code over a scrolling form, fills it from the stored preferences,
 * and drives the avatar upload and the profile save. A picked image goes from the AvatarPicker to
 * setImage, which marks the core, shows the image and starts the upload. The upload's reply writes
 * the new address into the core and the "portrait" preference. OK sends the core's parameters
 * through LoginUtil and closes the screen; offline it only shows an alert.
 */
#include "account/eidt_user_info_vc.h"

#include "account/account_settings.h"
#include "account/account_ui.h"
#include "account/avatar_core.h"
#include "account/avatar_picker.h"
#include "navigation/app_shell.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/run_loop.h"
#include "platform/services/cloud_storage_uploader.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "server/login_util.h"
#include "store/user_defaults_keys.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

using layout::addButton;
using layout::addField;
using Keys = UserDefaultsKeys;

namespace {

foundation::Preferences& preferences() {
  return foundation::Preferences::standard();
}

std::string stored(const char* key) {
  // A missing preference reads as empty text, so a field starts blank and an empty portrait skips
  // the download.
  return preferences().stringForKey(key).value_or("");
}

}  // namespace

void EidtUserInfoVC::viewDidLoad() {
  auto me = shared_from_this();
  scrollView = layout::addForm(*view(), "scrollView", 640, self<ui::ScrollViewDelegate>());
  auto& form = *scrollView;

  account_ui::addBackButton(form, me, [this] { back(); });
  layout::addLabel(form, "", {80, 25, 160, 30}, "个人资料");
  addButton(form, "btnOK", {260, 25, 50, 30}, "保存", me, [this] { OK(); });
  imgProPic = layout::addImage(form, "imgProPic", {120, 80, 80, 80});
  applyRoundedCornersFullWithColor(*imgProPic, ui::Color::white(1));
  // The photo button copies the image view's frame, so it must be added after the view and covers
  // the whole avatar.
  btnUserPhoto = addButton(form, "btnUserPhoto", imgProPic->frame(), "", me, [this] { uploadAvatar(); });

  txtUserName = addField(form, "txtUserName", {30, 180, 260, 40}, "姓名");
  txtUserPhone = addField(form, "txtUserPhone", {30, 230, 260, 40}, "手机号码");
  txtUserMail = addField(form, "txtUserMail", {30, 280, 260, 40}, "邮箱");
  txtUserAddress = addField(form, "txtUserAddress", {30, 330, 260, 40}, "地址");
  // Only these three fields get the return-key chain; the address field has no delegate.
  for (const auto& field : {txtUserName, txtUserPhone, txtUserMail})
    field->setDelegate(self<ui::TextFieldDelegate>());
  for (const auto& field : {txtUserName, txtUserMail})
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);

  txtUserName->setText(stored(Keys::kName));
  txtUserPhone->setText(stored(Keys::kPhoneNumber));
  // The phone can be seen but not edited, yet its text still goes into the profile request.
  txtUserPhone->setUserInteractionEnabled(false);
  txtUserMail->setText(stored(Keys::kEmail));
  if (auto portrait = stored(Keys::kPortrait); !portrait.empty())
    downloadFromURLWithPlaceholder(imgProPic, portrait, "");

  // The picker is made after imgProPic exists, since its callback's setImage writes into that
  // view.
  avatarPicker = std::make_shared<AvatarPicker>(
      me, weakly([this](const std::shared_ptr<const ui::Image>& image) { setImage(image); }));
}

void EidtUserInfoVC::uploadAvatar() {
  avatarPicker->choose();
}

void EidtUserInfoVC::setImage(const std::shared_ptr<const ui::Image>& image) {
  core.picked();
  imgProPic->setImage(image);
  uploadImage();
}

void EidtUserInfoVC::uploadImage() {
  auto image = imgProPic->image();
  if (!core.isPicAdded || !image) return;
  progressView = std::make_shared<ui::CircularProgressView>(view()->bounds());
  progressView->setName("progressView");
  progressView->setIndeterminate(true);
  progressView->setBlurEffectStyle(ui::BlurEffectStyle::ExtraLight);
  progressView->setShowsText(true);
  progressView->setProgress(0);
  view()->addSubview(progressView);

  services::UploadOptions options;
  options.mimeType = EidtUserInfoCore::kUploadMimeType;
  options.params = EidtUserInfoCore::uploadParams();
  options.checkCrc = true;
  // The progress callback and the reply hold the overlay weakly, so their updates stop once it is
  // gone.
  std::weak_ptr<ui::CircularProgressView> progress = progressView;
  options.progress = [progress](const std::string&, double fraction) {
    if (auto view = progress.lock()) view->setProgress(fraction);
  };
  // The stored address comes from the key the reply reports, not from this local key.
  std::string key = AvatarCore::encodedImageNameMD5(foundation::RunLoop::main().now());
  // The upload holds the screen until it ends, so that its avatar reaches the preferences
  // even when the screen closed meanwhile.
  services::CloudStorageUploader::put(
      image->data(), key, AccountSettings::uploadToken(),
      [me = self<EidtUserInfoVC>(), progress](const foundation::Value& reply) {
        auto key = AvatarCore::uploadedKey(reply);
        // A reply without a key leaves the core, the preference and the overlay as they were.
        if (!key) return;
        // The preference is written at once, so the new portrait persists even if OK is never
        // tapped; profileParams reads the same address from the core.
        preferences().setObjectForKey(me->core.uploaded(AccountSettings::storageBaseUrl(), *key),
                                      Keys::kPortrait);
        if (auto view = progress.lock()) view->setProgress(1.0);
      },
      options);
}

void EidtUserInfoVC::OK() {
  if (!AppShell::connected()) {
    // Nothing is saved offline: the customer is told and stays to try again.
    account_ui::show(offlineAlert(), self<ui::AlertViewDelegate>());
    return;
  }
  // Editing is ended before the field texts are read.
  view()->endEditing(true);
  auto& prefs = preferences();
  LoginUtil::updateProfileParamAndFromView(
      core.profileParams(txtUserPhone->text(), txtUserName->text(), txtUserMail->text(),
                         prefs.objectForKey(Keys::kUserId), prefs.objectForKey(Keys::kUserToken),
                         prefs.objectForKey(Keys::kPortrait)),
      shared_from_this());
  // The screen closes without waiting for the request's result.
  dismissViewController(true);
}

void EidtUserInfoVC::back() {
  dismissViewController(true);
}

bool EidtUserInfoVC::textFieldShouldReturn(ui::TextField& field) {
  using Field = EidtUserInfoCore::Field;
  // Any field that is neither the name nor the phone field counts as the e-mail field, which ends
  // the chain.
  Field which = &field == txtUserName.get()    ? Field::name
                : &field == txtUserPhone.get() ? Field::phone
                                               : Field::email;
  auto next = EidtUserInfoCore::nextField(which);
  if (!next) {
    field.resignFirstResponder();
  } else {
    (*next == Field::phone ? txtUserPhone : txtUserMail)->becomeFirstResponder();
  }
  return true;
}

void EidtUserInfoVC::scrollViewWillBeginDragging(ui::ScrollView&) {
  view()->endEditing(true);
}

}  // namespace tlvo
