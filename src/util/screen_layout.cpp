/*
 * Implements the shared layout adders. Each makes a view with its frame, names it, appends it to
 * the parent and returns it. The richer adders build on addView and addLabel, and addButton builds
 * on onEvent for its tap. addForm builds its scroll view directly over the whole screen.
 */
#include "util/screen_layout.h"

#include "platform/ui/text_input.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/views.h"

namespace tlvo::layout {

std::shared_ptr<ui::Label> addLabel(ui::View& parent, std::string name, const ui::Rect& frame,
                                    const std::string& text) {
  auto label = addView<ui::Label>(parent, std::move(name), frame);
  label->setText(text);
  return label;
}

// Built on addLabel, then centred.
std::shared_ptr<ui::Label> addTitleLabel(ui::View& parent, std::string name, const ui::Rect& frame,
                                         const std::string& text) {
  auto label = addLabel(parent, std::move(name), frame, text);
  label->setTextAlignment(ui::TextAlignment::Center);
  return label;
}

std::shared_ptr<ui::ImageView> addImage(ui::View& parent, std::string name, const ui::Rect& frame) {
  return addView<ui::ImageView>(parent, std::move(name), frame);
}

std::shared_ptr<ui::TextField> addField(ui::View& parent, std::string name, const ui::Rect& frame,
                                        const std::string& placeholder, bool secure) {
  auto field = addView<ui::TextField>(parent, std::move(name), frame);
  field->setPlaceholder(placeholder);
  // secure defaults to false, so typed text stays visible unless asked.
  field->setSecureTextEntry(secure);
  return field;
}

std::shared_ptr<ui::ScrollView> addForm(ui::View& parent, std::string name, double contentHeight,
                                        std::weak_ptr<ui::ScrollViewDelegate> delegate) {
  const ui::Rect screen = ui::screenBounds();
  // Not built through addView: the frame is always the full screen, whatever the parent.
  auto form = std::make_shared<ui::ScrollView>(screen);
  form->setName(std::move(name));
  // Content is as wide as the screen and as tall as asked, so it scrolls only vertically, and only
  // when contentHeight exceeds the screen's height.
  form->setContentSize({screen.width(), contentHeight});
  form->setDelegate(std::move(delegate));
  parent.addSubview(form);
  return form;
}

void onEvent(ui::Control& control, std::weak_ptr<const void> target, std::function<void()> action,
             ui::ControlEvent events) {
  // The target is held weakly; the control argument is dropped before the action runs.
  control.addTarget(
      std::move(target), [action = std::move(action)](ui::Control&) { action(); }, events);
}

std::shared_ptr<ui::Button> addButton(ui::View& parent, std::string name, const ui::Rect& frame,
                                      const std::string& title) {
  auto button = addView<ui::Button>(parent, std::move(name), frame);
  // An empty title leaves the button untitled.
  if (!title.empty()) button->setTitle(title);
  return button;
}

std::shared_ptr<ui::Button> addButton(ui::View& parent, std::string name, const ui::Rect& frame,
                                      const std::string& title, std::weak_ptr<const void> target,
                                      std::function<void()> action) {
  auto button = addButton(parent, std::move(name), frame, title);
  // Wires the default touch-up-inside event.
  onEvent(*button, std::move(target), std::move(action));
  return button;
}

ui::Rect fillScreen(ui::View& root) {
  const ui::Rect screen = ui::screenBounds();
  root.setFrame(screen);
  return screen;
}

std::string labelText(const foundation::Value& value) {
  // A null value shows as an empty string.
  return value.is_null() ? "" : foundation::textOf(value);
}

}  // namespace tlvo::layout
