/*
 * Layout adders that take the parent as a shared pointer, used by tracking screens. Each one names
 * the view after its outlet, adds it to the parent and returns it. Buttons run their action only
 * while a weakly held target lives.
 */
#include "tracking/tracking_layout.h"

#include "platform/ui/controls.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/views.h"

namespace tlvo::tracking_layout {

// Text defaults to empty, leaving the label blank.
std::shared_ptr<ui::Label> addLabel(const std::shared_ptr<ui::View>& parent, const char* name, const ui::Rect& frame,
                                    const std::string& text) {
  auto label = addView<ui::Label>(parent, name, frame);
  label->setText(text);
  return label;
}

std::shared_ptr<ui::Button> addButton(const std::shared_ptr<ui::View>& parent, const char* name, const char* title,
                                      const ui::Rect& frame, std::weak_ptr<const void> target,
                                      std::function<void()> action) {
  auto button = addView<ui::Button>(parent, name, frame);
  // A null title leaves the button untitled.
  if (title) button->setTitle(title);
  // The control argument is dropped, so the action sees no sender.
  button->addTarget(
      std::move(target), [action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
  return button;
}

ui::Rect fillScreen(const std::shared_ptr<ui::View>& root) {
  // Root takes the screen bounds, which are also returned for the caller's frames.
  const ui::Rect screen = ui::screenBounds();
  root->setFrame(screen);
  return screen;
}

std::string labelText(const foundation::Value& value) {
  // A null value gives an empty string instead of the value's text.
  return value.is_null() ? "" : foundation::textOf(value);
}

}  // namespace tlvo::tracking_layout
