#include "platform/foundation/time_zone.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using foundation::TimeZone;

TEST(TimeZone, NamesOfFixedOffsetsAndDatabaseZones) {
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
    EXPECT_EQ(zone->name(), name);
    EXPECT_EQ(zone->offsetAt(1767225600), *offset);
  }
  EXPECT_EQ(TimeZone::fixed(-9000).name(), "UTC-02:30");
  EXPECT_EQ(TimeZone::fixed(0).name(), "UTC");
}

TEST(TimeZone, LocalTimesInGapsAndOverlaps) {
  auto ny = TimeZone::named("America/New_York");
  ASSERT_TRUE(ny);
  const int64_t springGap = 1772937000;    // 2026-03-08 02:30 as if UTC
  const int64_t autumnTwice = 1793496600;  // 2026-11-01 01:30 as if UTC
  const int64_t summerNoon = 1783166400;   // 2026-07-04 12:00 as if UTC
  EXPECT_TRUE(ny->instantsForLocalTime(springGap).empty());
  EXPECT_EQ(ny->instantsForLocalTime(autumnTwice),
            (std::vector<int64_t>{autumnTwice + 4 * 3600, autumnTwice + 5 * 3600}));
  EXPECT_EQ(ny->instantsForLocalTime(summerNoon), (std::vector<int64_t>{summerNoon + 4 * 3600}));
}

// The zone files list transitions up to 2037 and end with the rule that holds after; the
// rule alone must give the same offsets wherever both apply.
TEST(TimeZone, RuleTextAgreesWithTheZoneFile) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"America/New_York", "EST5EDT,M3.2.0,M11.1.0"},
      {"Australia/Sydney", "AEST-10AEDT,M10.1.0,M4.1.0/3"},
      {"Europe/London", "GMT0BST,M3.5.0/1,M10.5.0"},
  };
  const int64_t from = 1230768000;  // 2009-01-01
  const int64_t to = 2114380800;    // 2037-01-01
  for (const auto& [name, rule] : cases) {
    SCOPED_TRACE(name);
    auto file = TimeZone::named(name);
    auto text = TimeZone::fromRuleText(rule, name);
    ASSERT_TRUE(file && text);
    int mismatches = 0;
    for (int64_t t = from; t < to && mismatches < 5; t += 3600) {
      for (int64_t probe : {t - 1, t}) {
        if (file->offsetAt(static_cast<double>(probe)) != text->offsetAt(static_cast<double>(probe))) {
          ADD_FAILURE() << "at " << probe;
          ++mismatches;
        }
      }
    }
  }
  EXPECT_FALSE(TimeZone::fromRuleText("EST5EDT,M3.2.0", "bad"));
  EXPECT_FALSE(TimeZone::fromRuleText("5", "bad"));
}

// The device zone starts from TZ, which is read, never written.
TEST(TimeZone, DeviceZoneDefaultsToTheEnvironment) {
  const char* saved = std::getenv("TZ");
  std::optional<std::string> old = saved ? std::optional<std::string>(saved) : std::nullopt;
  const std::vector<std::tuple<std::string, std::string, int>> cases = {
      {":Asia/Shanghai", "Asia/Shanghai", 8 * 3600},
      {"America/New_York", "America/New_York", -5 * 3600},
      {"<+0330>-3:30", "<+0330>-3:30", 3 * 3600 + 1800},
      {"", "UTC", 0},
  };
  for (const auto& [tz, name, offset] : cases) {
    SCOPED_TRACE(tz);
    ::setenv("TZ", tz.c_str(), 1);
    foundation::resetDeviceTimeZone();
    EXPECT_EQ(foundation::deviceTimeZone().name(), name);
    EXPECT_EQ(foundation::deviceTimeZone().offsetAt(1767225600), offset);
  }
  if (old) {
    ::setenv("TZ", old->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  foundation::resetDeviceTimeZone();
}

}  // namespace
