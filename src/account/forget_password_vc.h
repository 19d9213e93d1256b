#pragma once

#include <memory>

#include "navigation/base_vc.h"
#include "platform/ui/alert.h"
#include "platform/ui/text_input.h"

namespace ui {
class Button;
class Label;
class Switch;
}  // namespace ui

namespace tlvo {

class SmsCodeButton;

// The password reset ("Main_iPhone"/"forgetPasswordVC"): a new password for a phone number,
// confirmed with an SMS code.
class ForgetPasswordVC : public BaseVC, public ui::TextFieldDelegate, public ui::AlertViewDelegate {
 public:
  void viewDidLoad() override;

  // Actions.
  void getIdentifyingCode();
  void signBtnPressed();
  void back();
  void switchPassword() {}

  // ui::TextFieldDelegate
  bool textFieldShouldReturn(ui::TextField& field) override;

  std::shared_ptr<ui::TextField> txtPhoneNumber, txtCode, txtPassword1, txtPassword2;
  std::shared_ptr<ui::Button> btnIdentifyingCode, btnSend;
  std::shared_ptr<ui::Label> lblCodeTime;
  std::shared_ptr<ui::Switch> swhPassword;
  std::shared_ptr<SmsCodeButton> codeButton;
};

}  // namespace tlvo
