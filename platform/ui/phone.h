#pragma once

#include <memory>
#include <string>

#include "platform/ui/alert.h"

namespace ui {

// The phone's own question before a call: the number as its title, "取消" (index 0) and
// "呼叫" (index 1). Calling dials the number. It stands in front of the window like an alert
// (the renderer shows it as `Call "NUMBER"`, the shell presses its buttons with `alert`).
class CallPrompt : public ModalPanel {
 public:
  explicit CallPrompt(std::string number);
  std::string kind() const override { return "Call"; }
  const std::string& number() const { return title(); }
  static constexpr int kCallButtonIndex = 1;

 protected:
  void notifyClicked(int index) override;
  void notifyWillDismiss(int) override {}
  void notifyDidDismiss(int) override {}

 private:
  friend struct Phone;
};

// Calls, as the phone makes them. Each is recorded in the service call log:
// "phone.offer(number=N)" when the phone asks, "phone.call(number=N)" when it dials.
struct Phone {
  // Dials at once (what opening a "tel:" URL does).
  static void dial(const std::string& number);
  // Asks first with a CallPrompt on the key window (a "telprompt:" URL, or a "tel:" link
  // loaded in a web view). The prompt, or null when there is no window.
  static std::shared_ptr<CallPrompt> offerCall(const std::string& number);
};

}  // namespace ui
