/*
 * Tests the pure helpers behind the route-choosing screen. The helpers keep geocoder results to
 * the current city as rows of address text and "longitude,latitude" text, read that text back into
 * a point, take the address and city from a list of placemarks, and decide whether a pin can be
 * confirmed. The place helper gives every placemark the same sub-locality and country, so each
 * expected address is that sub-locality followed by the placemark's thoroughfare. Tests with
 * several inputs are table-driven, and SCOPED_TRACE names the case that fails.
 */
#include "booking/choose_route_core.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using location::Placemark;
using tlvo::choose_route::SearchRow;

// Builds a placemark whose name and thoroughfare are both the given name, under a fixed
// sub-locality and country. City and province can be left out so the filters can be tested.
Placemark place(const char* name, std::optional<std::string> city, double latitude, double longitude,
                std::optional<std::string> province = "广东省") {
  Placemark p;
  p.name = name;
  p.thoroughfare = name;
  p.subLocality = "福田区";
  p.locality = std::move(city);
  p.administrativeArea = std::move(province);
  p.country = "中国";
  p.coordinate = {latitude, longitude};
  return p;
}

// Results are kept to the city of "cityNow": none without it, none from other cities.
TEST(ChooseRouteSearch, ResultsAreKeptToTheCurrentCity) {
  // The fourth placemark has no city, so no cityNow can match it. The second differs from the
  // others in both city and province.
  const std::vector<Placemark> answer = {
      place("华强北路", "深圳市", 22.5441, 114.0855),
      place("江汉路", "武汉市", 30.592849, 114.305392, "湖北省"),
      place("益田路", "深圳市", 22.5371, 114.0523),
      place("无名路", std::nullopt, 22.5, 114.0),
  };
  struct Case {
    const char* name;
    std::optional<std::string> cityNow;
    std::vector<SearchRow> rows;
  };
  // Expected rows write longitude first, with six decimals: latitude 22.5441 and longitude
  // 114.0855 become "114.085500,22.544100". Only placemarks of the matching city appear, in input
  // order.
  const std::vector<Case> cases = {
      {"no city known", std::nullopt, {}},
      {"another city", "武汉市", {{"福田区江汉路", "114.305392,30.592849"}}},
      {"the same city",
       "深圳市",
       {{"福田区华强北路", "114.085500,22.544100"}, {"福田区益田路", "114.052300,22.537100"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tlvo::choose_route::searchRows(answer, c.cityNow), c.rows);
  }
}

// A row's point is read back in single precision: the part after the comma is the latitude.
TEST(ChooseRouteRow, CoordinateTextReadsBackInSinglePrecision) {
  struct Case {
    const char* text;
    float latitude;
    float longitude;
  };
  // Missing parts read as zero. "114.1" has no comma, so only the longitude is set, and the empty
  // text gives the point 0,0.
  const std::vector<Case> cases = {
      {"114.305392,30.592849", 30.592849f, 114.305392f},
      {"-0.500000,-12.250000", -12.25f, -0.5f},
      {"114.1", 0, 114.1f},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto point = tlvo::choose_route::rowCoordinate(c.text);
    // Comparing against the float widened to double checks that the value really passed through
    // single precision, not just that it is close.
    EXPECT_EQ(point.latitude, static_cast<double>(c.latitude));
    EXPECT_EQ(point.longitude, static_cast<double>(c.longitude));
  }
  // The single-precision reading differs from the written point beyond about seven digits.
  EXPECT_NE(tlvo::choose_route::rowCoordinate("114.305392,30.592849").latitude, 30.592849);
}

// The address under the pin: the last placemark with a line wins; a part the placemark lacks
// leaves the line as it is.
TEST(ChooseRouteLocate, TheLastPlacemarkWithALineGivesTheAddress) {
  // An empty list gives no address. A trailing empty Placemark has no line, so the one before it
  // still gives the address.
  EXPECT_EQ(tlvo::choose_route::locatedAddress({}), std::nullopt);
  EXPECT_EQ(tlvo::choose_route::locatedAddress({place("福中三路", "深圳市", 22.5, 114.0), Placemark{}}),
            "福田区福中三路");
  EXPECT_EQ(tlvo::choose_route::locatedAddress(
                {place("福中三路", "深圳市", 22.5, 114.0), place("深南大道", "深圳市", 22.5, 114.0)}),
            "福田区深南大道");
  // With no province, the line is still the sub-locality plus the thoroughfare.
  EXPECT_EQ(tlvo::choose_route::locatedAddress({place("深南大道", "深圳市", 22.5, 114.0, std::nullopt)}),
            "福田区深南大道");
}

TEST(ChooseRouteCity, TheFirstPlacemarksCityIsStored) {
  EXPECT_EQ(tlvo::choose_route::cityOf({}), std::nullopt);
  // Only the first placemark is consulted: its missing city gives nullopt even though the second
  // has one.
  EXPECT_EQ(tlvo::choose_route::cityOf({place("x", std::nullopt, 1, 1), place("y", "深圳市", 1, 1)}),
            std::nullopt);
  EXPECT_EQ(tlvo::choose_route::cityOf({place("y", "深圳市", 1, 1)}), "深圳市");
}

TEST(ChooseRouteConfirm, NeedsBothCoordinatesAndAnAddress) {
  struct Case {
    location::Coordinate2D coord;
    std::optional<std::string> address;
    bool confirms;
  };
  // A zero latitude or a zero longitude counts as no point, so confirming is refused even when an
  // address is present.
  const std::vector<Case> cases = {
      {{22.5, 114.0}, "福田区", true}, {{22.5, 114.0}, std::nullopt, false}, {{0, 114.0}, "福田区", false},
      {{22.5, 0}, "福田区", false},    {{0, 0}, std::nullopt, false},
  };
  // There is no SCOPED_TRACE here, so the streamed coordinate identifies the failing case.
  for (const auto& c : cases)
    EXPECT_EQ(tlvo::choose_route::canConfirm({c.coord, c.address}), c.confirms)
        << c.coord.latitude << "," << c.coord.longitude;
}

}  // namespace
