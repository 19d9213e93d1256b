#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/alert.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/window.h"

namespace ui {
class NavigationBar;
}

namespace tlvo {

struct Order;
struct WalkerType;
class TLNavigationViewController;

// The running app as its screens reach it: the window and its navigation stack, the state that
// screens hand to one another, the loading overlay, the window HUD and the toasts. The
// application delegate is one (AppDelegate); reach it with sharedAppShell().
class AppShell : public ui::AlertViewDelegate {
 public:
  // The tag of alerts whose first button opens the app's page of the system settings.
  static constexpr int kOpenSettingsAlertTag = 1000;

  AppShell();
  ~AppShell() override = default;

  // Global state. `mainNavigationController` is written only by
  // setNavigationControllerRootViewController().
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<TLNavigationViewController> mainNavigationController;
  std::string strCurrentVC_name;  // the announced screen on show; read after a login
  std::shared_ptr<Order> order;   // the order handed between screens
  float payMoney = 0;             // the amount to pay, in yuan
  std::vector<std::shared_ptr<WalkerType>> walkerTyperArray;

  // Wraps the screen in a new navigation stack that becomes the window's root; the old stack
  // is dropped.
  void setNavigationControllerRootViewController(const std::shared_ptr<ui::ViewController>& screen);
  // An alert with the title and message, no delegate, the single button "OK".
  std::shared_ptr<ui::AlertView> alertMsg(const std::string& title, const std::string& message);
  // A server time as TLTimeUtil reads it; nullopt when it does not parse.
  static std::optional<double> dateFromString(const std::string& text);

  // ui::AlertViewDelegate: tag 1000, button 0 opens the settings page when it can be opened.
  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

  // Overlays.
  // The full-window loading overlay with the title in upper case; while it is up, a second
  // call only brings it to the front and keeps the first title.
  void showLoadingWithTitle(const std::string& title);
  void hideLoadingView();
  std::shared_ptr<ui::View> loadingView() const { return viewLoading_; }
  // The window HUD with the text as details ("" shows "Loading...", nullopt no details).
  void showHUDLoadingView(const std::optional<std::string>& text);
  void hideHUDLoadingView();
  std::shared_ptr<ui::ProgressHUD> hud() const { return HUD_; }
  // A text-only overlay on the root screen's view that hides after the given time. Safe from
  // any thread: off the main thread it is handed to the main run loop.
  static void showToastMessage(const std::string& text, double seconds = kToastSeconds);
  static constexpr double kToastSeconds = 2.0;
  // Whether the network can be reached (any status but not reachable).
  static bool connected();
  // The app's bold font on a button's title, a text field or a label; other views unchanged.
  static std::shared_ptr<ui::View> setBoldFontDiscriptor(const std::shared_ptr<ui::View>& control);

 protected:
  // The navigation bar's background image and tint.
  static void applyBarLook(ui::NavigationBar& bar);
  std::shared_ptr<ui::Window> keyWindow() const;

 private:
  std::shared_ptr<ui::View> viewLoading_;
  std::shared_ptr<ui::ProgressHUD> HUD_;
};

// The application's delegate as the app shell; null when another delegate (or none) is set.
std::shared_ptr<AppShell> sharedAppShell();

}  // namespace tlvo
