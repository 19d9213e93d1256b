#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/alert.h"
#include "platform/ui/image_picker.h"

namespace ui {
class ViewController;
}  // namespace ui

namespace tlvo {

// The photo choice of the registration and profile screens, on the screen's behalf: the
// action sheet "选择照片", then the photo library or the camera picker presented over the
// screen (without a camera, the alert "没有相机可以打开" with the screen as its delegate). A
// picked photo is its unedited image, or, when the picker hands over only the photo's
// reference, the photo read in full from the photo library; either way `picked` gets it and
// the picker closes. A cancel only closes it. The screen keeps this object, which holds the
// screen weakly.
class AvatarPicker : public ui::ActionSheetDelegate,
                     public ui::ImagePickerControllerDelegate,
                     public std::enable_shared_from_this<AvatarPicker> {
 public:
  using Picked = std::function<void(const std::shared_ptr<const ui::Image>& image)>;

  AvatarPicker(std::weak_ptr<ui::ViewController> screen, Picked picked);

  // uploadAvatar: the action sheet in the screen's view.
  void choose();

  // ui::ActionSheetDelegate: the picker opens as the sheet is about to close.
  void actionSheetWillDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) override;
  // ui::ImagePickerControllerDelegate
  void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                          const ui::ImagePickerInfo& info) override;
  void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

 private:
  void selectPhotos();
  void takePhoto();
  void present(ui::ImagePickerSourceType source);
  void setImage(const std::shared_ptr<const ui::Image>& image);

  std::weak_ptr<ui::ViewController> screen_;
  Picked picked_;
  std::shared_ptr<ui::ActionSheet> actionsheet_;
};

}  // namespace tlvo
