#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace foundation {

// A time zone: a fixed offset from UTC, or the rules of a zone of the system's time-zone
// database (read from its zoneinfo files; nothing process-global such as TZ or the C
// library's local time is touched). Cheap to copy.
class TimeZone {
 public:
  // "UTC", "GMT", a fixed offset "UTC+08:00", "GMT-5", "UTC+0530", or a zone name of the
  // database ("Asia/Shanghai", "America/New_York") looked up under TZDIR, else
  // /usr/share/zoneinfo. nullopt when the name is neither.
  static std::optional<TimeZone> named(const std::string& name);
  // A fixed offset, in seconds east of UTC; named "UTC+hh:mm" ("UTC" for 0).
  static TimeZone fixed(int secondsEastOfUtc);
  static TimeZone utc() { return fixed(0); }
  // A zone from a zoneinfo file, or from a rule text in the TZ form such as
  // "EST5EDT,M3.2.0,M11.1.0", under the given name; nullopt when unreadable or malformed.
  static std::optional<TimeZone> fromZoneinfoFile(const std::string& path, const std::string& name);
  static std::optional<TimeZone> fromRuleText(const std::string& rule, const std::string& name);

  const std::string& name() const;
  // The offset in force at the instant (seconds since 1970), in seconds east of UTC.
  int offsetAt(double date) const;
  // The instants whose wall-clock reading in this zone is the given local time (seconds
  // since 1970 counted as if the wall clock were UTC): none when the clocks skip it, two
  // (earlier first) when they pass it twice, else one.
  std::vector<int64_t> instantsForLocalTime(int64_t localSeconds) const;

  struct Rules;

 private:
  explicit TimeZone(std::shared_ptr<const Rules> rules) : rules_(std::move(rules)) {}
  static TimeZone fixedNamed(int secondsEastOfUtc, std::string name);
  std::shared_ptr<const Rules> rules_;
};

// The device's time zone, in which dates are read and written unless a formatter is given
// another. By default the zone of the environment: TZ when set and readable, else
// /etc/localtime, else UTC. Tests set it per case.
TimeZone deviceTimeZone();
void setDeviceTimeZone(const TimeZone& zone);
// False (and the zone unchanged) when the name is not a known zone.
bool setDeviceTimeZone(const std::string& name);
// Back to the zone of the environment.
void resetDeviceTimeZone();

}  // namespace foundation
