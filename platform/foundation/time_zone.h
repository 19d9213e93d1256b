#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace foundation {

// A time zone as ICU serves it: a zone of its database ("Asia/Shanghai", "America/New_York") or
// a fixed offset from UTC. Nothing process-global (TZ, /etc/localtime, ICU's default zone) is
// read or changed. Cheap to copy; safe to share between threads.
class TimeZone {
 public:
  // "UTC", "GMT", a fixed offset "UTC+08:00", "GMT-5", "UTC+0530" (hours up to 18, minutes
  // in two digits), or a zone name of ICU's database. nullopt when the name is neither.
  static std::optional<TimeZone> named(const std::string& name);
  // A fixed offset, in seconds east of UTC; named "UTC+hh:mm" ("UTC" for 0).
  static TimeZone fixed(int secondsEastOfUtc);
  static TimeZone utc() { return fixed(0); }

  // The name it was made with.
  const std::string& name() const;
  // The offset in force at the instant (seconds since 1970), in seconds east of UTC.
  int offsetAt(double date) const;
  // The instants whose wall-clock reading in this zone is the given local time (seconds
  // since 1970 counted as if the wall clock were UTC): none when the clocks skip it, two
  // (earlier first) when they pass it twice, else one.
  std::vector<int64_t> instantsForLocalTime(int64_t localSeconds) const;

  // The ICU zone underneath (time_zone_icu.h), for the toolkit's formatters.
  struct Rules;
  const Rules& rules() const { return *rules_; }

 private:
  explicit TimeZone(std::shared_ptr<const Rules> rules) : rules_(std::move(rules)) {}
  std::shared_ptr<const Rules> rules_;
};

// The settings that describe the device, with their defaults: its time zone (the demo city's)
// and its locale, in which dates are written (month and day names, AM/PM, zone names).
inline constexpr const char* kDeviceTimeZoneSetting = "device.time_zone";
inline constexpr const char* kDefaultDeviceTimeZone = "Asia/Shanghai";
inline constexpr const char* kDeviceLocaleSetting = "device.locale";
inline constexpr const char* kDefaultDeviceLocale = "en_US";

// The device's time zone, in which dates are read and written unless a formatter is given
// another: the zone the setting names, read at each call (a name that is no zone gives the
// default). The process's environment plays no part, so a machine in any zone reads the
// server's times the same.
TimeZone deviceTimeZone();
// Sets the setting to the zone's name.
void setDeviceTimeZone(const TimeZone& zone);
// False (and the setting unchanged) when the name is not a known zone.
bool setDeviceTimeZone(const std::string& name);
// Back to the default zone.
void resetDeviceTimeZone();
// The device's locale identifier ("en_US", "zh_CN"), from the setting.
std::string deviceLocale();

}  // namespace foundation
