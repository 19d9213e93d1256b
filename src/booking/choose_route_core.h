#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/location/location.h"
#include "platform/location/placemark.h"

namespace tlvo {

// What the address pickers decide: which search results they list, how a listed place's point is
// read back, what the point under the map's pin becomes, and whether the choice can be confirmed.
namespace choose_route {

// Texts the pickers show.
inline constexpr const char* kNoRoutesText = "没有查询到路线";
inline constexpr const char* kEmptyChoiceMessage = "搜索地址为空，请搜索地址或者在下图地图上定位您的地址！";
inline constexpr int kEmptyChoiceTag = 2001;
// The region the map centres on a point with, degrees each way.
inline constexpr double kSpan = 0.005;

// One result row: the address and the point as "%f,%f" of longitude then latitude (WGS-84).
struct SearchRow {
  std::string address;
  std::string coord;
  bool operator==(const SearchRow&) const = default;
};

// "%f,%f" of the longitude, then the latitude.
std::string coordText(location::Coordinate2D coordinate);
// The point of a row's text: the part after the "," is the latitude, the part before it the
// longitude, each read as a single-precision number (a missing part reads 0).
location::Coordinate2D rowCoordinate(const std::string& coordText);

// The rows of a search's answer, in order: the places in the city named by `cityNow` (none when it
// is absent) that have an address line, with that line cleaned of country, province and city.
std::vector<SearchRow> searchRows(const std::vector<location::Placemark>& placemarks,
                                  const std::optional<std::string>& cityNow);

// The address of the point under the pin from its reverse geocoding: the cleaned line of the last
// placemark that has one; nullopt when none has.
std::optional<std::string> locatedAddress(const std::vector<location::Placemark>& placemarks);

// The city to store after the city lookup: the first placemark's city; nullopt (keep the stored
// one) without a placemark or a city.
std::optional<std::string> cityOf(const std::vector<location::Placemark>& placemarks);

// The picker's choice. The point and the address change together: a row sets both, a region
// change sets both when its lookup answers.
struct Selection {
  location::Coordinate2D coord;  // WGS-84; 0,0 until something is located
  std::optional<std::string> address;
};

// Whether the OK button can report the choice: a non-zero latitude, an address and a non-zero
// longitude. Otherwise the alert 2001 shows, whose button reports the selection as it is then.
bool canConfirm(const Selection& selection);

}  // namespace choose_route
}  // namespace tlvo
