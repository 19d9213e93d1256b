/*
 * Converts between picker points and row text, and makes the pickers' pure decisions from geocoder
 * results. searchRows and rowCoordinate pair up: a row's coord text is built by coordText and
 * later read back by rowCoordinate.
 */
#include "booking/choose_route_core.h"

#include <cstdio>

#include "booking/order_map_core.h"

namespace tlvo::choose_route {

std::string coordText(location::Coordinate2D coordinate) {
  char text[96];
  // Six decimals each, e.g. longitude 121.473701, latitude 31.230416 gives "121.473701,31.230416";
  // reading it back through float may round the last digits.
  std::snprintf(text, sizeof text, "%f,%f", coordinate.longitude, coordinate.latitude);
  return text;
}

location::Coordinate2D rowCoordinate(const std::string& text) {
  const size_t comma = text.find(',');
  const std::string longitude = text.substr(0, comma);
  const std::string latitude = comma == std::string::npos ? "" : text.substr(comma + 1);
  // Latitude goes first here although it is the second part of the text.
  return {static_cast<float>(foundation::leadingNumber(latitude)),
          static_cast<float>(foundation::leadingNumber(longitude))};
}

std::vector<SearchRow> searchRows(const std::vector<location::Placemark>& placemarks,
                                  const std::optional<std::string>& cityNow) {
  std::vector<SearchRow> rows;
  // Without a stored city, no row is listed at all.
  if (!cityNow) return rows;
  for (const auto& placemark : placemarks) {
    if (placemark.locality != cityNow) continue;
    auto line = order_map::addressLine(placemark.addressDictionary());
    if (!line) continue;
    rows.push_back({*line, coordText(placemark.coordinate)});
  }
  return rows;
}

std::optional<std::string> locatedAddress(const std::vector<location::Placemark>& placemarks) {
  std::optional<std::string> address;
  // Each placemark with a line overwrites the last one, so for lines [none, "x", "y"] the result
  // is "y".
  for (const auto& placemark : placemarks)
    if (auto line = order_map::addressLine(placemark.addressDictionary())) address = line;
  return address;
}

std::optional<std::string> cityOf(const std::vector<location::Placemark>& placemarks) {
  if (placemarks.empty()) return std::nullopt;
  // Only the first placemark is read; a later placemark's city is never used.
  return placemarks.front().locality;
}

bool canConfirm(const Selection& selection) {
  // A point exactly on the equator or the prime meridian also fails.
  return selection.coord.latitude != 0 && selection.address && selection.coord.longitude != 0;
}

}  // namespace tlvo::choose_route
