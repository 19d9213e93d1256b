#pragma once

#include <optional>
#include <string>

#include "account/account_core.h"
#include "platform/foundation/value.h"

namespace tlvo {

// What the password-reset screen decides: the checks before the request, its parameters,
// what its reply means, and where return moves the focus.
class ForgetPasswordCore {
 public:
  enum class Field { phone, code, password1, password2, other };

  struct Form {
    std::string phone;
    std::string code;
    std::string password1;  // the new password
    std::string password2;  // repeated
  };

  struct Decision {
    std::optional<AccountAlert> alert;
    bool focusPassword1 = false;  // the mismatch puts the focus back on the new password
    foundation::Value params;     // the request's, null with an alert
  };

  static constexpr const char* kLoadingTitleKey = "正在修改中";
  static constexpr const char* kSuccessToast = "密码修改成功!";

  // Offline first (its own English alert), then differing passwords (two empty ones are
  // equal); otherwise "phone", "password" (the new one), "verify_code" and "verify_id" (the
  // stored one, left out while no code was asked for).
  static Decision decide(bool connected, const Form& form, const foundation::Value& verifyId);
  // Success when the "%@" text of the reply's "success" is "1" (true, 1, "1", 1.0).
  static bool succeeded(const foundation::Value& reply);
  static AccountAlert failedAlert();

  // Return moves phone → new password → repeated → code; nothing after the code, or from any
  // other field (the keyboard closes).
  static std::optional<Field> nextField(Field field);
};

}  // namespace tlvo
