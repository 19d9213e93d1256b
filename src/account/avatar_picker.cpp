#include "account/avatar_picker.h"

#include "account/account_views.h"
#include "account/avatar_core.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/views.h"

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

void AvatarPicker::selectPhotos() {}

void AvatarPicker::takePhoto() {}

void AvatarPicker::show(const std::shared_ptr<ui::ImageView>&, const std::string&) {}

}  // namespace tlvo
