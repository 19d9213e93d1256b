#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tlvo {

struct WalkerType;

// An alert of the login flow, as the app shows it.
struct LoginAlert {
  std::string title;
  std::string message;
  std::optional<std::string> cancelButton;  // the button that ends it
  std::vector<std::string> otherButtons;
  bool topScreenHears = false;  // the screen on top of the navigation stack is its delegate
};

// What the requests and the login flow need of the app above them: its overlays and alerts, the
// car types it keeps for its screens, and its navigation. The application delegate connects the
// app's own when it is made; a hook left unset does nothing.
struct AppHooks {
  // A text-only toast on the root screen.
  std::function<void(const std::string& text)> showToast;
  // The loading overlay goes away.
  std::function<void()> hideLoadingView;
  std::function<void(const LoginAlert& alert)> showAlert;
  // The car types of a reply, for the screens of this run.
  std::function<void(std::vector<std::shared_ptr<WalkerType>> types)> setCarTypes;
  // After a login: back to the screen that asked for it (the estimate, the taxi form) when it is
  // still on the stack, else the home map as the new root.
  std::function<void()> switchAfterLogin;
  // The home map pushed on the navigation stack.
  std::function<void()> pushHomeMap;
};

AppHooks& appHooks();

}  // namespace tlvo
