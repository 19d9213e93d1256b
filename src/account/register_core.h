#pragma once

#include <optional>
#include <string>

#include "account/account_core.h"
#include "platform/foundation/value.h"

namespace tlvo {

// What the registration screen decides: the field checks in their order, the account
// request's parameters, and the form's keyboard handling.
class RegisterCore {
 public:
  enum class Field { name, phone, password, code };

  struct Form {
    std::string name;
    std::string phone;
    std::string password;
    std::string code;
  };

  // The message of the first check that fails (name, phone, password, code), or nothing.
  static std::optional<std::string> fieldCheckFailure(const Form& form);
  // The alert of a failed check: empty title, no delegate, the single button "确定".
  static AccountAlert fieldAlert(const std::string& message);
  // An avatar upload that reported no key: no account request goes out.
  static AccountAlert uploadFailedAlert();

  // "phone", "password", "name", "verify_code" (the texts), "portrait", and "verify_id" (the
  // stored one; left out while no code was asked for, which the server refuses as a wrong
  // code).
  static foundation::Value accountParams(const Form& form, const foundation::Value& verifyId,
                                         const std::string& portrait);

  // The form's vertical offset while the field is edited.
  static double scrollOffset(Field field);
  // Where return moves the focus: name, phone, password, code; after the code the keyboard closes.
  static std::optional<Field> nextField(Field field);

  static constexpr const char* kLoadingTitleKey = "LOGIN";
  // "telprompt://" and the service hotline number.
  static std::string hotlineURL(const std::string& number);
};

}  // namespace tlvo
