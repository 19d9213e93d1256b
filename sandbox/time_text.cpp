/*
 * Formats and parses the server's time texts with a formatter built anew on each call, in the zone
 * the time-zone setting names. A changed setting therefore holds from the next call on, and an
 * unknown zone name falls back to the default zone.
 */
#include "sandbox/time_text.h"

#include "platform/foundation/date_formatter.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/time_zone.h"

namespace sandbox {

namespace {

// The formatter of the server's times, in its zone (an unknown name gives the default).
foundation::DateFormatter formatter() {
  foundation::DateFormatter f(foundation::kDateTimePattern);
  auto zone = foundation::TimeZone::named(serverTimeZoneName());
  if (!zone) zone = foundation::TimeZone::named(kDefaultTimeZone);
  f.setTimeZone(*zone);
  return f;
}

}  // namespace

std::string serverTimeZoneName() {
  // The setting is checked against the known zones, so the name reported beside times is one the
  // zone lookup accepts, or the default.
  const std::string name = foundation::Settings::shared().text(kTimeZoneSetting, kDefaultTimeZone);
  return foundation::TimeZone::named(name) ? name : std::string(kDefaultTimeZone);
}

std::string serverTime(double epochSeconds) {
  return formatter().stringFromDate(epochSeconds);
}

std::optional<double> parseServerTime(const std::string& text) {
  return formatter().dateFromString(text);
}

}  // namespace sandbox
