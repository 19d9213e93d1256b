#pragma once

#include <string>

#include "server/app_texts.h"

namespace tlvo {

// An alert an account screen shows, as a plain value: its texts and its one button. When
// `localized` is set, message and button are keys of the app's localized resources (shown
// as the key itself without an entry). `cancelStyle` puts the button in the cancel slot; the
// other alerts have no cancel button and the button as their only other one. `toScreen`:
// the screen is the alert's delegate.
struct AccountAlert {
  std::string title;
  std::string message;
  std::string button;
  bool localized = false;
  bool cancelStyle = false;
  bool toScreen = true;
  bool operator==(const AccountAlert&) const = default;
};

// The offline alert of the login, the code requests and the profile save.
inline AccountAlert offlineAlert() {
  return {AppTexts::kOfflineTitle, AppTexts::kOffline, "OK"};
}

}  // namespace tlvo
