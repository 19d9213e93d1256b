#pragma once

#include <optional>
#include <string>

#include "account/account_core.h"
#include "platform/foundation/value.h"

namespace tlvo {

// What the login screen decides: the checks before a login, in their order, the login's
// parameters, and where the form scrolls while a field is edited.
class LoginCore {
 public:
  enum class Field { phone, password, other };

  // Either an alert (and nothing sent) or the parameters of the login.
  struct Decision {
    std::optional<AccountAlert> alert;
    foundation::Value params;  // null with an alert
  };

  // Offline first, then an empty phone, then an empty password; otherwise "phone",
  // "password", "device_type" "ios" and "version" (the app's short version).
  static Decision decide(bool connected, const std::string& phone, const std::string& password,
                         const foundation::Value& version);

  // The vertical offset of the form while the field is edited: 70, 120, else 0.
  static double scrollOffset(Field field);

  // The loading overlay's title while the login runs (a localized key).
  static constexpr const char* kLoadingTitleKey = "LOGIN";
  static constexpr const char* kPhoneMissingKey = "请输入电话号码";
  static constexpr const char* kPasswordMissingKey = "请输入密码";
};

}  // namespace tlvo
