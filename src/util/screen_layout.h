#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "platform/ui/controls.h"
#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

namespace ui {
class ImageView;
class Label;
class ScrollView;
class ScrollViewDelegate;
class TextField;
}  // namespace ui

// How every screen builds its views in code. Each adder makes the view with the frame, names it
// (the name of the outlet, by which tests and the shell find it), adds it as the parent's last
// subview and returns it. The arguments always come in the same order: the parent, the name, the
// frame, then what the view shows, then what it runs.
namespace tlvo::layout {

// A view of class V.
template <class V>
std::shared_ptr<V> addView(ui::View& parent, std::string name, const ui::Rect& frame) {
  auto view = std::make_shared<V>(frame);
  view->setName(std::move(name));
  parent.addSubview(view);
  return view;
}

std::shared_ptr<ui::Label> addLabel(ui::View& parent, std::string name, const ui::Rect& frame,
                                    const std::string& text = "");
// A label with its text centred: the title of a screen's top bar.
std::shared_ptr<ui::Label> addTitleLabel(ui::View& parent, std::string name, const ui::Rect& frame,
                                         const std::string& text);
std::shared_ptr<ui::ImageView> addImage(ui::View& parent, std::string name, const ui::Rect& frame);
// A text field; a secure one hides what is typed.
std::shared_ptr<ui::TextField> addField(ui::View& parent, std::string name, const ui::Rect& frame,
                                        const std::string& placeholder = "", bool secure = false);
// A scroll view over the whole screen holding a form of the given height; the delegate (when
// given) hears its scrolling.
std::shared_ptr<ui::ScrollView> addForm(ui::View& parent, std::string name, double contentHeight,
                                        std::weak_ptr<ui::ScrollViewDelegate> delegate = {});

// Runs the action for the control's events while the target lives (the target is held weakly, so
// an event after it is gone does nothing).
void onEvent(ui::Control& control, std::weak_ptr<const void> target, std::function<void()> action,
             ui::ControlEvent events = ui::ControlEvent::TouchUpInside);
// The same, running an operation of the screen.
template <class Screen>
void onEvent(ui::Control& control, const std::shared_ptr<Screen>& screen, void (Screen::*action)(),
             ui::ControlEvent events = ui::ControlEvent::TouchUpInside) {
  onEvent(
      control, std::weak_ptr<const void>(screen), [target = screen.get(), action] { (target->*action)(); },
      events);
}

// A button with the title (none when empty); with a target and action, a tap (touch up inside)
// runs the action while the target lives.
std::shared_ptr<ui::Button> addButton(ui::View& parent, std::string name, const ui::Rect& frame,
                                      const std::string& title);
std::shared_ptr<ui::Button> addButton(ui::View& parent, std::string name, const ui::Rect& frame,
                                      const std::string& title, std::weak_ptr<const void> target,
                                      std::function<void()> action);
template <class Screen>
std::shared_ptr<ui::Button> addButton(ui::View& parent, std::string name, const ui::Rect& frame,
                                      const std::string& title, const std::shared_ptr<Screen>& screen,
                                      void (Screen::*action)()) {
  auto button = addButton(parent, std::move(name), frame, title);
  onEvent(*button, screen, action);
  return button;
}

// The adder of a screen's buttons: (parent, name, frame, title, operation of the screen).
template <class Screen>
auto buttonsOf(const std::shared_ptr<Screen>& screen) {
  return [screen](ui::View& parent, std::string name, const ui::Rect& frame, const std::string& title,
                  void (Screen::*action)()) {
    return addButton(parent, std::move(name), frame, title, screen, action);
  };
}

// The root view takes the whole screen; its bounds.
ui::Rect fillScreen(ui::View& root);

// The text a label shows for a value: nothing for an absent one, else its "%@" text.
std::string labelText(const foundation::Value& value);

}  // namespace tlvo::layout
