#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/location/location.h"

namespace location {

// A place as the geocoder describes it. Any part of the address may be missing.
struct Placemark {
  std::optional<std::string> name;
  std::optional<std::string> thoroughfare;        // the street: "深南大道"
  std::optional<std::string> subThoroughfare;     // the number on it: "6008号"
  std::optional<std::string> subLocality;         // the district: "福田区"
  std::optional<std::string> locality;            // the city: "深圳市"
  std::optional<std::string> administrativeArea;  // the province: "广东省"
  std::optional<std::string> country;             // "中国"
  std::optional<std::string> isoCountryCode;      // "CN"
  Coordinate2D coordinate;                        // WGS-84

  // A fix at the coordinate (altitude 0, accuracy 0, taken now).
  Location location() const;

  // The address dictionary, keyed as the platform keys it; a missing part leaves its key out:
  // "Name", "Thoroughfare", "SubThoroughfare", "SubLocality", "City", "State", "Country", "CountryCode",
  // "Street" (thoroughfare then number, without a blank) and "FormattedAddressLines", one line made of
  // the country, the province, the city, the district and the street, run together as Chinese
  // addresses are written.
  foundation::Value addressDictionary() const;

  // The placemark as a value (its address dictionary plus "latitude" and "longitude"), for the user info
  // of notifications; fromValue() reads it back (nullopt for anything but a dictionary).
  foundation::Value toValue() const;
  static std::optional<Placemark> fromValue(const foundation::Value& value);

  bool operator==(const Placemark&) const = default;
};

}  // namespace location
