#pragma once

#include <functional>
#include <memory>
#include <string>

#include "account/account_core.h"
#include "platform/ui/geometry.h"

namespace ui {
class AlertView;
class AlertViewDelegate;
class Button;
class Label;
class ScrollView;
class ScrollViewDelegate;
class TextField;
class View;
class ViewController;
}  // namespace ui

namespace tlvo {

// The pieces the account screens build their forms from, and the way they show an alert.
namespace account_views {

// The string table's text for the key; no text for a key it does not have.
std::string tableText(const std::string& key);

// Shows the alert, with the screen as delegate when the alert says so.
std::shared_ptr<ui::AlertView> show(const AccountAlert& alert, const std::shared_ptr<ui::AlertViewDelegate>& screen);

// A named view added to the parent.
std::shared_ptr<ui::TextField> addField(ui::View& parent, const std::string& name, const ui::Rect& frame,
                                        const std::string& placeholder = "", bool secure = false);
std::shared_ptr<ui::Label> addLabel(ui::View& parent, const std::string& name, const ui::Rect& frame,
                                    const std::string& text = "");
// A scroll view over the whole screen holding a form of the given height; the delegate
// (when given) hears its scrolling.
std::shared_ptr<ui::ScrollView> addForm(ui::View& parent, const std::string& name, double contentHeight,
                                        std::weak_ptr<ui::ScrollViewDelegate> delegate = {});
// A button that runs `action` on the screen (held weakly) at touch-up-inside.
std::shared_ptr<ui::Button> addButton(ui::View& parent, const std::string& name, const ui::Rect& frame,
                                      const std::string& title, const std::shared_ptr<ui::ViewController>& screen,
                                      std::function<void()> action);

// The screen's back button, named "btnBack": in its view's top left corner, where it shows
// while the navigation bar is hidden, and as the bar's left item while the bar shows.
void addBackButton(ui::View& parent, const std::shared_ptr<ui::ViewController>& screen, std::function<void()> action);

// Pushes the "Main_iPhone" screen of the identifier on the main navigation stack, animated.
void pushOnMainStack(const std::string& identifier);
// Pops the main navigation stack, animated.
void popMainStack();

// The loading overlay with the localized text of the key.
void showLoading(const std::string& key);
void hideLoading();

}  // namespace account_views
}  // namespace tlvo
