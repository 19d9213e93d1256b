/*
 * Builds a display address from a placemark's address dictionary by taking its first formatted
 * line and cutting its country, state and city names out of it.
 */
#include "booking/address_line.h"

namespace tlvo::order_map {

namespace {

std::optional<std::string> textAt(const foundation::Value& dict, const char* key) {
  const auto& v = foundation::valueAt(dict, key);
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}

void removeAll(std::string& text, const std::string& part) {
  // An empty part is skipped, since an empty string would be found at every position.
  if (part.empty()) return;
  // After each erase the search goes on from the same position; for example, removing "ab" from
  // "xabyab" leaves "xy".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

}  // namespace

std::optional<std::string> addressLine(const foundation::Value& addressDictionary) {
  const auto& lines = foundation::valueAt(addressDictionary, "FormattedAddressLines");
  // A missing, empty or non-text first line gives nullopt.
  if (!lines.is_array() || lines.empty() || !lines[0].is_string()) return std::nullopt;
  std::string line = lines[0].get<std::string>();
  // The country goes first, then the state, then the city; a key without a text value is passed
  // over.
  for (const char* key : {"Country", "State", "City"})
    if (auto part = textAt(addressDictionary, key)) removeAll(line, *part);
  return line;
}

}  // namespace tlvo::order_map
