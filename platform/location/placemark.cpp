/*
 * Converts a Placemark to and from the dictionary value used in notifications, keyed like the
 * platform's address dictionary. Writing skips absent parts and reading maps missing keys back to
 * absent, so the optional fields survive a round trip; Street and FormattedAddressLines are
 * derived when writing and ignored when reading.
 */
#include "platform/location/placemark.h"

namespace location {

namespace {

void put(foundation::Value& dict, const char* key, const std::optional<std::string>& text) {
  if (text) dict[key] = *text;
}

std::optional<std::string> textAt(const foundation::Value& dict, const char* key) {
  // A missing key gives nullopt rather than an empty string, keeping absent distinct from empty.
  if (!foundation::hasValue(dict, key)) return std::nullopt;
  return foundation::textOf(foundation::valueAt(dict, key));
}

}  // namespace

Location Placemark::location() const {
  return Location(coordinate.latitude, coordinate.longitude);
}

foundation::Value Placemark::addressDictionary() const {
  foundation::Value dict = foundation::Value::object();
  put(dict, "Name", name);
  put(dict, "Thoroughfare", thoroughfare);
  put(dict, "SubThoroughfare", subThoroughfare);
  put(dict, "SubLocality", subLocality);
  put(dict, "City", locality);
  put(dict, "State", administrativeArea);
  put(dict, "Country", country);
  put(dict, "CountryCode", isoCountryCode);
  // The two parts are joined with no separator; with only a number present, Street is the number
  // alone.
  std::string street = thoroughfare.value_or("") + subThoroughfare.value_or("");
  if (!street.empty()) dict["Street"] = street;
  std::string line;
  for (const auto* part : {&country, &administrativeArea, &locality, &subLocality})
    line += part->value_or("");
  line += street;
  // An address with no parts at all gives an empty array rather than one empty line.
  dict["FormattedAddressLines"] =
      line.empty() ? foundation::Value::array() : foundation::Value::array({line});
  return dict;
}

foundation::Value Placemark::toValue() const {
  foundation::Value v = addressDictionary();
  v["latitude"] = coordinate.latitude;
  v["longitude"] = coordinate.longitude;
  return v;
}

std::optional<Placemark> Placemark::fromValue(const foundation::Value& v) {
  if (!v.is_object()) return std::nullopt;
  Placemark p;
  p.name = textAt(v, "Name");
  p.thoroughfare = textAt(v, "Thoroughfare");
  p.subThoroughfare = textAt(v, "SubThoroughfare");
  p.subLocality = textAt(v, "SubLocality");
  p.locality = textAt(v, "City");
  p.administrativeArea = textAt(v, "State");
  p.country = textAt(v, "Country");
  p.isoCountryCode = textAt(v, "CountryCode");
  // The coordinate is read whether or not the keys are present, taking whatever numberOf gives for
  // a missing one.
  p.coordinate = {foundation::numberOf(foundation::valueAt(v, "latitude")),
                  foundation::numberOf(foundation::valueAt(v, "longitude"))};
  return p;
}

}  // namespace location
