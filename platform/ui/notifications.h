#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/value.h"

namespace ui {

// Notifications the UI layer posts. It does not own a notification center: every post goes
// through the hook below, which the app connects to its default notification center.
// Posting without a hook does nothing.

// A person changed the text of a text field (object: the field). Not posted for text set in code.
inline constexpr char kTextFieldTextDidChangeNotification[] = "TextFieldTextDidChangeNotification";
// The keyboard is about to come up / go down / change its frame (object: none). User info
// holds the frames as rectangles (geometry.h rectValue) and the animation duration in seconds.
inline constexpr char kKeyboardWillShowNotification[] = "KeyboardWillShowNotification";
inline constexpr char kKeyboardWillHideNotification[] = "KeyboardWillHideNotification";
inline constexpr char kKeyboardWillChangeFrameNotification[] = "KeyboardWillChangeFrameNotification";
inline constexpr char kKeyboardFrameBeginUserInfoKey[] = "KeyboardFrameBegin";
inline constexpr char kKeyboardFrameEndUserInfoKey[] = "KeyboardFrameEnd";
inline constexpr char kKeyboardAnimationDurationUserInfoKey[] = "KeyboardAnimationDuration";

using NotificationHook = std::function<void(const std::string& name, const std::shared_ptr<void>& object,
                                            const foundation::Value& userInfo)>;

void setNotificationHook(NotificationHook hook);
void postNotification(const std::string& name, const std::shared_ptr<void>& object,
                      const foundation::Value& userInfo = foundation::Value::object());

}  // namespace ui
