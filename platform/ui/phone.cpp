/*
 * Builds the call confirmation panel and records calls in the service call log. offerCall logs the
 * offer and then shows a prompt on the key window. Only the prompt's call button leads on to
 * Phone::dial, which logs the call.
 */
#include "platform/ui/phone.h"

#include "platform/services/call_log.h"
#include "platform/ui/application.h"

namespace ui {

CallPrompt::CallPrompt(std::string number) : ModalPanel(std::move(number)) {
  cancelIndex_ = appendButton("取消");
  appendButton("呼叫");
}

void CallPrompt::notifyClicked(int index) {
  if (index == kCallButtonIndex) Phone::dial(number());
}

void Phone::dial(const std::string& number) {
  services::CallLog::shared().record("phone.call", {"number=" + number});
}

std::shared_ptr<CallPrompt> Phone::offerCall(const std::string& number) {
  services::CallLog::shared().record("phone.offer", {"number=" + number});
  auto window = Application::shared().keyWindow();
  if (!window) return nullptr;
  auto prompt = std::make_shared<CallPrompt>(number);
  prompt->showOnWindow(window);
  return prompt;
}

}  // namespace ui
