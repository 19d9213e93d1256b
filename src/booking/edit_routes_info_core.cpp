/*
 * Checks for the stop editor: whether the name and then the phone are filled, and what the address
 * field shows once a reverse-geocoding answer arrives.
 */
#include "booking/edit_routes_info_core.h"

namespace tlvo::edit_routes_info {

Check check(const std::string& name, const std::string& phone) {
  if (name.empty()) return Check::NameMissing;
  if (phone.empty()) return Check::PhoneMissing;
  return Check::Write;
}

std::optional<std::string> addressAfterLookup(const std::optional<std::string>& located,
                                              bool typedSinceMove) {
  if (located) return located;
  if (typedSinceMove) return std::nullopt;
  return std::string();
}

}  // namespace tlvo::edit_routes_info
