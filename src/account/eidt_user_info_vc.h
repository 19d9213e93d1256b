#pragma once

#include <memory>
#include <string>

#include "account/eidt_user_info_core.h"
#include "platform/ui/alert.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/views.h"

namespace ui {
class Button;
class CircularProgressView;
class Image;
class ImageView;
}  // namespace ui

namespace tlvo {

class AvatarPicker;

// The profile ("Main_iPhone"/"eidtUserInfoVC", presented): name and e-mail to change, the
// phone shown only, and an avatar that goes to the cloud storage as soon as it is picked.
class EidtUserInfoVC : public ui::ViewController,
                       public ui::TextFieldDelegate,
                       public ui::AlertViewDelegate,
                       public ui::ScrollViewDelegate {
 public:
  void viewDidLoad() override;
  ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

  // Actions.
  void OK();
  void back();
  void uploadAvatar();

  // A picked avatar: shown, and uploaded at once.
  void setImage(const std::shared_ptr<const ui::Image>& image);

  // ui::TextFieldDelegate
  bool textFieldShouldReturn(ui::TextField& field) override;
  // ui::ScrollViewDelegate: scrolling closes the keyboard.
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

  std::shared_ptr<ui::TextField> txtUserName, txtUserPhone, txtUserMail, txtUserAddress;
  std::shared_ptr<ui::Button> btnUserPhoto;
  std::shared_ptr<ui::ImageView> imgProPic;
  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<ui::CircularProgressView> progressView;
  std::shared_ptr<AvatarPicker> avatarPicker;
  EidtUserInfoCore core;  // isPicAdded, isPicUpLoaded, upLoadImageName

 private:
  void uploadImage();
};

}  // namespace tlvo
