#pragma once

#include <functional>
#include <memory>
#include <string>

#include "account/account_core.h"

namespace ui {
class AlertView;
class AlertViewDelegate;
class View;
class ViewController;
}  // namespace ui

namespace tlvo {

// What the account screens share besides their layout (util/screen_layout.h): the string table,
// their alerts, their back button, the main navigation stack and the loading overlay.
namespace account_ui {

// The string table's text for the key; no text for a key it does not have.
std::string tableText(const std::string& key);

// Shows the alert, with the screen as delegate when the alert says so.
std::shared_ptr<ui::AlertView> show(const AccountAlert& alert,
                                    const std::shared_ptr<ui::AlertViewDelegate>& screen);

// The screen's back button, named "btnBack": in its view's top left corner, where it shows
// while the navigation bar is hidden, and as the bar's left item while the bar shows.
void addBackButton(ui::View& parent, const std::shared_ptr<ui::ViewController>& screen,
                   std::function<void()> action);

// Pushes the "Main_iPhone" screen of the identifier on the main navigation stack, animated.
void pushOnMainStack(const std::string& identifier);
// Pops the main navigation stack, animated.
void popMainStack();

// The loading overlay with the localized text of the key.
void showLoading(const std::string& key);
void hideLoading();

}  // namespace account_ui
}  // namespace tlvo
