#pragma once

#include <memory>
#include <string>

#include "account/sms_code_countdown.h"

namespace ui {
class Button;
class Label;
class ViewController;
}  // namespace ui

namespace tlvo {

// Carries out the SMS-code count-down of a screen's code button and label: the code request
// and the one-second ticks on the main run loop. Each tick's timer holds this object, not the
// screen, and the views are held weakly: a count the screen leaves behind runs to its end
// without touching anything that is gone.
class SmsCodeButton : public std::enable_shared_from_this<SmsCodeButton> {
 public:
  SmsCodeButton(std::weak_ptr<ui::Button> button, std::weak_ptr<ui::Label> label);

  // The idle look: the button titled "获取验证码", the label hidden.
  void showIdle();
  // The tap (getIdentifyingCode): the alerts name the screen as their delegate; a started count
  // closes the screen's keyboard and asks for a code for the phone.
  void tap(const std::string& phone, const std::shared_ptr<ui::ViewController>& screen);

  const SmsCodeCountdown& countdown() const { return countdown_; }

 private:
  void getVerifyCode(const std::string& phone);
  void scheduleTick();
  void handleTimer();

  SmsCodeCountdown countdown_;
  std::weak_ptr<ui::Button> button_;
  std::weak_ptr<ui::Label> label_;
};

}  // namespace tlvo
