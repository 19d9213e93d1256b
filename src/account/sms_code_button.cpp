/*
 * Runs a screen's SMS-code button through its count-down, with SmsCodeCountdown deciding every
 * step. A tap either ends early, shows the missing-phone or offline alert, or blanks the button,
 * shows the start label, closes the keyboard, posts the code request and schedules the first tick.
 * Each tick is a timer on the main run loop whose callback holds a shared pointer to this object.
 * handleTimer advances the count, updates the label, and either schedules the next tick or
 * restores the idle look. Views are locked at each use, so a button or label that is gone is
 * skipped.
 */
#include "account/sms_code_button.h"

#include <optional>

#include "account/account_ui.h"
#include "navigation/app_shell.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/view_controller.h"
#include "server/afn_helper.h"
#include "server/app_server_paths.h"
#include "store/user_defaults_keys.h"

namespace tlvo {

SmsCodeButton::SmsCodeButton(std::weak_ptr<ui::Button> button, std::weak_ptr<ui::Label> label)
    : button_(std::move(button)), label_(std::move(label)) {}

void SmsCodeButton::showIdle() {
  if (auto button = button_.lock()) button->setTitle(SmsCodeCountdown::idleTitle());
  if (auto label = label_.lock()) label->setHidden(true);
}

void SmsCodeButton::tap(const std::string& phone, const std::shared_ptr<ui::ViewController>& screen) {
  // Null when no screen is given or the screen does not implement AlertViewDelegate; the alerts
  // below then get a null delegate.
  auto delegate = std::dynamic_pointer_cast<ui::AlertViewDelegate>(screen);
  switch (countdown_.tap(phone, AppShell::connected())) {
    case SmsCodeCountdown::Tap::ignored:
      return;
    case SmsCodeCountdown::Tap::phoneMissing:
      account_ui::show(SmsCodeCountdown::phoneMissingAlert(), delegate);
      return;
    case SmsCodeCountdown::Tap::offline:
      account_ui::show(offlineAlert(), delegate);
      return;
    case SmsCodeCountdown::Tap::started:
      break;
  }
  // The title is emptied while the label carries the seconds; handleTimer puts idleTitle() back
  // when the count ends.
  if (auto button = button_.lock()) button->setTitle("");
  if (auto label = label_.lock()) {
    label->setHidden(false);
    label->setText(SmsCodeCountdown::startLabel());
  }
  // Closing the keyboard depends on a screen; with a null screen the count still starts.
  if (screen) screen->view()->endEditing(true);
  // The request goes out before the first tick is scheduled, so the count runs whether or not the
  // reply ever comes.
  getVerifyCode(phone);
  scheduleTick();
}

void SmsCodeButton::getVerifyCode(const std::string& phone) {
  auto& preferences = foundation::Preferences::standard();
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
      AppServerPath::kMessageVerify,
      SmsCodeCountdown::requestParams(phone, preferences.stringForKey(UserDefaultsKeys::kDeviceToken)),
      [](const foundation::Value& reply, const std::optional<RequestError>&) {
        // The request error is ignored: a failed or unsuccessful reply leaves any verify id stored
        // earlier unchanged. The callback captures nothing, so it does not depend on this button.
        auto verifyId = SmsCodeCountdown::verifyIdOfReply(reply);
        if (!verifyId) return;
        auto& preferences = foundation::Preferences::standard();
        preferences.setIntegerForKey(*verifyId, UserDefaultsKeys::kVerifyId);
        preferences.synchronize();
      });
}

void SmsCodeButton::scheduleTick() {
  // Each tick is scheduled anew after the previous one fires. The shared_from_this capture keeps
  // this object alive until the timer runs, and requires it to be owned by a shared_ptr.
  foundation::RunLoop::main().schedule(
      SmsCodeCountdown::kTickSeconds, false,
      [self = shared_from_this()](foundation::Timer&) { self->handleTimer(); });
}

void SmsCodeButton::handleTimer() {
  auto tick = countdown_.tick();
  if (auto label = label_.lock()) label->setText(tick.label);
  // Example: a tap sets 60, the first tick shows 59 and goes on, and the 60th tick shows 0 with
  // over set, so no further tick is scheduled.
  if (!tick.over) {
    scheduleTick();
    return;
  }
  if (auto button = button_.lock()) button->setTitle(SmsCodeCountdown::idleTitle());
  if (auto label = label_.lock()) label->setHidden(true);
}

}  // namespace tlvo
