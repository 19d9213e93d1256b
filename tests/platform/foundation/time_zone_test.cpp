/*
 * Checks TimeZone parsing and offsets, and how the device's zone is chosen. named accepts UTC and
 * GMT, fixed offsets written with a sign and two-digit hours and minutes (GMT also takes a bare
 * hour), and zone-database names; it refuses malformed text, unknown zones and file paths.
 * instantsForLocalTime turns a wall-clock time, given as seconds as if it were UTC, into zero, one
 * or two instants. deviceTimeZone follows the shared Settings and not the process's TZ.
 */
#include "platform/foundation/time_zone.h"

#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/settings.h"

namespace {

using foundation::TimeZone;

TEST(TimeZone, NamesOfFixedOffsetsAndDatabaseZones) {
  // Each name is paired with its offset at one fixed instant, or nullopt when named must refuse
  // it. Refused names include a one-digit minute, hour 19, minute 60, a sign with no digits, a
  // blank in place of the sign, an unknown zone, paths and the empty name.
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {"UTC", 0},
      {"GMT", 0},
      {"UTC+08:00", 8 * 3600},
      {"GMT+8", 8 * 3600},
      {"GMT-5", -5 * 3600},
      {"UTC-03:30", -(3 * 3600 + 1800)},
      {"UTC+0530", 5 * 3600 + 1800},
      {"Asia/Shanghai", 8 * 3600},
      {"UTC+8:0", std::nullopt},
      {"UTC+19", std::nullopt},
      {"UTC+08:60", std::nullopt},
      {"UTC+", std::nullopt},
      {"UTC 8", std::nullopt},
      {"Nowhere/Atlantis", std::nullopt},
      {"../../etc/passwd", std::nullopt},
      {"/etc/localtime", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, offset] : cases) {
    SCOPED_TRACE(name);
    auto zone = TimeZone::named(name);
    ASSERT_EQ(zone.has_value(), offset.has_value());
    if (!zone) continue;
    // The name is the text as given, so "GMT+8" stays "GMT+8" and is not rewritten to another
    // form.
    EXPECT_EQ(zone->name(), name);
    EXPECT_EQ(zone->offsetAt(1767225600), *offset);
  }
  // fixed builds the name from seconds: -9000 is 2 h 30 min west, giving "UTC-02:30", and an
  // offset of zero gives plain "UTC".
  EXPECT_EQ(TimeZone::fixed(-9000).name(), "UTC-02:30");
  EXPECT_EQ(TimeZone::fixed(0).name(), "UTC");
}

TEST(TimeZone, LocalTimesInGapsAndOverlaps) {
  auto ny = TimeZone::named("America/New_York");
  ASSERT_TRUE(ny);
  const int64_t springGap = 1772937000;    // 2026-03-08 02:30 as if UTC
  const int64_t autumnTwice = 1793496600;  // 2026-11-01 01:30 as if UTC
  const int64_t summerNoon = 1783166400;   // 2026-07-04 12:00 as if UTC
  // A time skipped when clocks go forward has no instant. A time that happens twice when clocks go
  // back gives two instants, the earlier (+4 h) first. An ordinary summer time gives one instant.
  EXPECT_TRUE(ny->instantsForLocalTime(springGap).empty());
  EXPECT_EQ(ny->instantsForLocalTime(autumnTwice),
            (std::vector<int64_t>{autumnTwice + 4 * 3600, autumnTwice + 5 * 3600}));
  EXPECT_EQ(ny->instantsForLocalTime(summerNoon), (std::vector<int64_t>{summerNoon + 4 * 3600}));
}

// The device's zone is the setting's, whatever zone the machine or the process's TZ says, so a
// launch anywhere reads the server's times the same.
TEST(TimeZone, TheDeviceZoneIsTheSettingWhateverTheEnvironment) {
  // The value is copied into a string because a later setenv may invalidate the pointer getenv
  // returned; it is put back after the loop.
  const char* saved = std::getenv("TZ");
  const std::optional<std::string> old = saved ? std::optional<std::string>(saved) : std::nullopt;
  struct Case {
    const char* tz;       // the process's TZ
    const char* setting;  // nullptr: not set
    const char* name;
    int offset;
  };
  const Case cases[] = {
      {"America/New_York", nullptr, "Asia/Shanghai", 8 * 3600},
      {"UTC", nullptr, "Asia/Shanghai", 8 * 3600},
      {"UTC", "America/New_York", "America/New_York", -5 * 3600},
      {"Asia/Shanghai", "UTC+0530", "UTC+0530", 5 * 3600 + 1800},
      {"UTC", "Nowhere/Atlantis", "Asia/Shanghai", 8 * 3600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " / " + (c.setting ? c.setting : "unset"));
    ::setenv("TZ", c.tz, 1);
    ::tzset();
    // Each case either stores a setting or resets the zone. The expected names show that an unset
    // or unknown setting gives Asia/Shanghai, never the TZ value.
    if (c.setting) {
      foundation::Settings::shared().set(foundation::kDeviceTimeZoneSetting, c.setting);
    } else {
      foundation::resetDeviceTimeZone();
    }
    EXPECT_EQ(foundation::deviceTimeZone().name(), c.name);
    EXPECT_EQ(foundation::deviceTimeZone().offsetAt(1767225600), c.offset);
  }
  if (old) {
    ::setenv("TZ", old->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
  // Resetting after the loop keeps the zone picked in the last case out of later tests.
  foundation::resetDeviceTimeZone();
}

}  // namespace
