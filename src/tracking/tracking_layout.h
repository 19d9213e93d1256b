#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "platform/ui/geometry.h"
#include "platform/ui/view.h"
#include "util/view_helpers.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

namespace tlvo {

// The tracking screens build their layouts in code under the names of their outlets.
namespace tracking_layout {

// A view of class V with the name and frame, added to the parent.
template <class V>
std::shared_ptr<V> addView(const std::shared_ptr<ui::View>& parent, const char* name, const ui::Rect& frame) {
  return addNamedSubview<V>(*parent, name, frame);
}

std::shared_ptr<ui::Label> addLabel(const std::shared_ptr<ui::View>& parent, const char* name, const ui::Rect& frame,
                                    const std::string& text = "");

// A button whose touch-up-inside runs the action (the target is held weakly); no title when null.
std::shared_ptr<ui::Button> addButton(const std::shared_ptr<ui::View>& parent, const char* name, const char* title,
                                      const ui::Rect& frame, std::weak_ptr<const void> target,
                                      std::function<void()> action);
// The same, running an operation of the screen while the screen lives.
template <class Screen>
std::shared_ptr<ui::Button> addButton(const std::shared_ptr<ui::View>& parent, const char* name, const char* title,
                                      const ui::Rect& frame, const std::shared_ptr<Screen>& screen,
                                      void (Screen::*action)()) {
  // The screen is the button's target: the action runs only while it lives.
  return addButton(parent, name, title, frame, std::weak_ptr<const void>(screen),
                   [target = screen.get(), action] { (target->*action)(); });
}

// The adder of a screen's buttons: (parent, name, title, frame, operation of the screen).
template <class Screen>
auto buttonsOf(const std::shared_ptr<Screen>& screen) {
  return [screen](const std::shared_ptr<ui::View>& parent, const char* name, const char* title, const ui::Rect& frame,
                  void (Screen::*action)()) { return addButton(parent, name, title, frame, screen, action); };
}

// The root view takes the whole screen; its bounds.
ui::Rect fillScreen(const std::shared_ptr<ui::View>& root);

// The text a label shows for a value: nothing for an absent one, else its "%@" text.
std::string labelText(const foundation::Value& value);

}  // namespace tracking_layout
}  // namespace tlvo
