#pragma once

#include <optional>
#include <string>

namespace tlvo::edit_routes_info {

inline constexpr const char* kNameMissingMessage = "请输入收货人姓名";
inline constexpr const char* kPhoneMissingMessage = "请输入收货人电话";
inline constexpr const char* kConfirmTitle = "确定";

// OK: the name first, then the phone; the address is the form's to check.
enum class Check {
  NameMissing,   // the alert, then the name field takes the keyboard
  PhoneMissing,  // the alert, then the phone field takes the keyboard
  Write,         // the stop is written into the form
};
Check check(const std::string& name, const std::string& phone);

// The address field once the reverse geocoding of a new map centre answers: the located address;
// or, when none came (a point outside the covered city), an empty field so that no other place's
// address stays under the new point, unless the customer typed in the field since the move.
// nullopt: the field stays as it is.
std::optional<std::string> addressAfterLookup(const std::optional<std::string>& located, bool typedSinceMove);

}  // namespace tlvo::edit_routes_info
