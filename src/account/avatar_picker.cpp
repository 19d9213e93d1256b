/*
 * Runs the photo choice for a screen. choose shows the action sheet, the sheet's dismissal picks a
 * source, present opens the picker over the screen, and the picker callbacks hand the image to the
 * Picked callback and close the picker. The screen is held weakly, so choose and present do
 * nothing once it is gone. The object is its own sheet and picker delegate through weak_from_this,
 * so it must already be owned by a shared_ptr when choose runs.
 */
#include "account/avatar_picker.h"

#include "account/account_ui.h"
#include "account/avatar_core.h"
#include "platform/ui/asset_library.h"
#include "platform/ui/view_controller.h"

namespace tlvo {

AvatarPicker::AvatarPicker(std::weak_ptr<ui::ViewController> screen, Picked picked)
    : screen_(std::move(screen)), picked_(std::move(picked)) {}

void AvatarPicker::choose() {
  auto screen = screen_.lock();
  if (!screen) return;
  actionsheet_ = std::make_shared<ui::ActionSheet>(
      AvatarCore::kSheetTitle, weak_from_this(), AvatarCore::kCancelButton, std::nullopt,
      std::vector<std::string>{AvatarCore::kLibraryButton, AvatarCore::kCameraButton});
  actionsheet_->showInView(screen->view());
}

void AvatarPicker::actionSheetWillDismissWithButtonIndex(ui::ActionSheet&, int buttonIndex) {
  switch (AvatarCore::sourceForButton(buttonIndex)) {
    case AvatarCore::Source::library:
      selectPhotos();
      break;
    case AvatarCore::Source::camera:
      takePhoto();
      break;
    case AvatarCore::Source::none:
      break;
  }
}

void AvatarPicker::selectPhotos() {
  present(ui::ImagePickerSourceType::PhotoLibrary);
}

void AvatarPicker::takePhoto() {
  // The alert's delegate is the screen only when the screen implements AlertViewDelegate;
  // otherwise the cast gives null.
  if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) {
    account_ui::show(AvatarCore::noCameraAlert(),
                     std::dynamic_pointer_cast<ui::AlertViewDelegate>(screen_.lock()));
    return;
  }
  present(ui::ImagePickerSourceType::Camera);
}

void AvatarPicker::present(ui::ImagePickerSourceType source) {
  auto screen = screen_.lock();
  if (!screen) return;
  auto picker = std::make_shared<ui::ImagePickerController>();
  picker->setSourceType(source);
  picker->setDelegate(weak_from_this());
  screen->presentViewController(picker, true);
}

void AvatarPicker::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                      const ui::ImagePickerInfo& info) {
  if (info.originalImage) {
    setImage(info.originalImage);
  } else if (!info.referenceURL.empty()) {
    // The asset is delivered to a callback that holds the picker weakly and ignores a null image
    // or a picker already destroyed.
    ui::AssetsLibrary::assetForURL(info.referenceURL,
                                   [weak = weak_from_this()](std::shared_ptr<const ui::Image> image) {
                                     if (auto self = weak.lock(); self && image) self->setImage(image);
                                   });
  }
  picker.dismissViewController(true);
}

void AvatarPicker::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
  picker.dismissViewController(true);
}

void AvatarPicker::setImage(const std::shared_ptr<const ui::Image>& image) {
  if (picked_) picked_(image);
}

}  // namespace tlvo
