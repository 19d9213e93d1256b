#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/alert.h"

namespace ui {
class ImageView;
class ViewController;
}  // namespace ui

namespace tlvo {

// The photo choice of the registration and profile screens, on the screen's behalf: the
// action sheet "选择照片", then the photo library or the camera picker presented over the
// screen (without a camera, the alert "没有相机可以打开"). A picked photo is its unedited
// image, or, when the picker hands over only the photo's reference, the photo read in full
// from the photo library; either way `picked` gets its bytes and the picker closes. A
// cancel only closes it. The screen keeps this object; it holds the screen weakly.
class AvatarPicker : public ui::ActionSheetDelegate, public std::enable_shared_from_this<AvatarPicker> {
 public:
  using Picked = std::function<void(const std::string& imageBytes)>;

  AvatarPicker(std::weak_ptr<ui::ViewController> screen, Picked picked);

  // uploadAvatar: the action sheet in the screen's view.
  void choose();
  // Shows picked bytes in the image view.
  static void show(const std::shared_ptr<ui::ImageView>& view, const std::string& imageBytes);

  // ui::ActionSheetDelegate: the picker opens as the sheet is about to close.
  void actionSheetWillDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) override;

 private:
  void selectPhotos();
  void takePhoto();

  std::weak_ptr<ui::ViewController> screen_;
  Picked picked_;
  std::shared_ptr<ui::ActionSheet> actionsheet_;
};

}  // namespace tlvo
