#pragma once

#include <memory>
#include <string>

#include "account/register_core.h"
#include "navigation/base_vc.h"
#include "platform/ui/alert.h"
#include "platform/ui/text_input.h"
#include "platform/ui/views.h"

namespace ui {
class Button;
class Image;
class ImageView;
class Label;
}  // namespace ui

namespace tlvo {

class AvatarPicker;
class SmsCodeButton;

// The registration ("Main_iPhone"/"registerVC"): name, phone, password, the SMS code and an
// optional avatar, which is uploaded to the cloud storage before the account request
// (LoginUtil's registration, then its login).
class RegisterVC : public BaseVC,
                   public ui::TextFieldDelegate,
                   public ui::AlertViewDelegate,
                   public ui::ScrollViewDelegate {
 public:
  void viewDidLoad() override;

  // Actions.
  void getIdentifyingCode();
  void nextBtnPressed();
  void uploadAvatar();
  void callPhone();
  void back();

  // A picked avatar: shown, and uploaded at the next submit.
  void setImage(const std::shared_ptr<const ui::Image>& image);

  // ui::TextFieldDelegate
  void textFieldDidBeginEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;
  // ui::ScrollViewDelegate: scrolling closes the keyboard.
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

  std::shared_ptr<ui::TextField> txtName, txtPhoneNumber, txtPassword, txtCode;
  std::shared_ptr<ui::Button> btnIdentifyingCode, btnSure, btnRegister;
  std::shared_ptr<ui::Label> lblCodeTime, lblPhone;
  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<ui::ImageView> imgProPic;
  std::shared_ptr<SmsCodeButton> codeButton;
  std::shared_ptr<AvatarPicker> avatarPicker;

  bool isPicAdded = false;
  bool isPicUpLoaded = false;
  std::string upLoadImageName;
  std::string strForRegistrationType;

 private:
  RegisterCore::Field fieldOf(const ui::TextField& field) const;
  void uploadImage();
  void registerWithPortrait(const std::string& portrait);
};

}  // namespace tlvo
