#pragma once

#include <memory>

#include "navigation/base_vc.h"
#include "platform/ui/alert.h"
#include "platform/ui/text_input.h"

namespace ui {
class Button;
class Label;
class ScrollView;
}  // namespace ui

namespace tlvo {

// The login screen ("Main_iPhone"/"loginVC"): phone and password, then LoginUtil's login;
// links to registration, the password reset and the user agreement.
class LoginVC : public BaseVC, public ui::TextFieldDelegate, public ui::AlertViewDelegate {
 public:
  void viewDidLoad() override;

  // Actions.
  void onClickLogin();
  void toRegister();
  void forgetPassword();
  void seeAgreemen();
  void back();
  void onClickForgotPsw() {}

  // ui::TextFieldDelegate
  void textFieldDidBeginEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;

  std::shared_ptr<ui::TextField> txtPhone, txtPsw;
  std::shared_ptr<ui::Label> lblUserProtocol1, lblUserProtocol2;
  std::shared_ptr<ui::Button> btnLogin, btnForgetPassword, btnRegister;
  std::shared_ptr<ui::ScrollView> scrLogin;
  std::string strLoginType;
};

// The welcome screen ("Main_iPhone"/"homeVC") after a sign-out: log in or register.
class HomeVC : public BaseVC {
 public:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void onClickSignIn();
  void onClickRegister();

  std::shared_ptr<ui::Label> lblName;
  std::shared_ptr<ui::Button> btnLogin, btnRegister;
};

}  // namespace tlvo
