/*
 * Holds the helpers the account screens share: string-table lookup, alerts built from an
 * AccountAlert value, the back button, and the main navigation stack and loading overlay reached
 * through the shared app shell. The stack and overlay helpers do nothing when there is no app
 * shell, and the stack helpers also do nothing without a main navigation controller.
 */
#include "account/account_ui.h"

#include "navigation/app_shell.h"
#include "navigation/language_manager.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/views.h"
#include "util/screen_layout.h"

namespace tlvo::account_ui {

std::string tableText(const std::string& key) {
  // A key the table lacks gives an empty string rather than the key itself.
  return LanguageManager::getString(key).value_or("");
}

std::shared_ptr<ui::AlertView> show(const AccountAlert& alert,
                                    const std::shared_ptr<ui::AlertViewDelegate>& screen) {
  // Only a localized alert passes its message and button through the localized resources; the
  // title is shown as given in either case.
  std::string message = alert.localized ? ui::localizedString(alert.message) : alert.message;
  std::string button = alert.localized ? ui::localizedString(alert.button) : alert.button;
  std::weak_ptr<ui::AlertViewDelegate> delegate;
  // The delegate is passed as a weak pointer, and with toScreen false it stays empty, so the alert
  // has no delegate.
  if (alert.toScreen) delegate = screen;
  std::shared_ptr<ui::AlertView> view;
  if (alert.cancelStyle) {
    view = std::make_shared<ui::AlertView>(alert.title, message, delegate, button);
  } else {
    view = std::make_shared<ui::AlertView>(alert.title, message, delegate, std::nullopt,
                                           std::vector<std::string>{button});
  }
  view->show();
  return view;
}

void addBackButton(ui::View& parent, const std::shared_ptr<ui::ViewController>& screen,
                   std::function<void()> action) {
  layout::addButton(parent, "btnBack", {10, 25, 44, 30}, "<", screen, action);
  auto item = std::make_shared<ui::BarButtonItem>("<");
  item->setName("btnBack");
  // The action is moved into the bar item only after the plain button has received its own copy,
  // so both run the same action.
  item->addTarget(screen, [action = std::move(action)](ui::BarButtonItem&) { action(); });
  screen->navigationItem().setLeftBarButtonItem(item);
}

void pushOnMainStack(const std::string& identifier) {
  auto app = sharedAppShell();
  // Without a shell or a main navigation controller the push is dropped and no screen is made.
  if (!app || !app->mainNavigationController) return;
  app->mainNavigationController->pushViewController(
      ui::ScreenRegistry::shared().instantiate(StoryboardScreenIds::kMainIPhone, identifier), true);
}

void popMainStack() {
  auto app = sharedAppShell();
  if (app && app->mainNavigationController) app->mainNavigationController->popViewController(true);
}

void showLoading(const std::string& key) {
  if (auto app = sharedAppShell()) app->showLoadingWithTitle(ui::localizedString(key));
}

void hideLoading() {
  if (auto app = sharedAppShell()) app->hideLoadingView();
}

}  // namespace tlvo::account_ui
