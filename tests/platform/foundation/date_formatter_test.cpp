/*
 * Checks the foundation date helpers against the C library, whose strptime and timegm serve as a
 * UTC oracle. parseDateTime and formatDateTime read and write in the device zone, which
 * setDeviceTimeZone selects. A DateFormatter follows that device zone unless setTimeZone gives it
 * one, and the device locale setting decides how its names are written. DeviceZoneTest resets the
 * zone and the locale after each test, so no setting leaks into the next.
 */
#include "platform/foundation/date_formatter.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/settings.h"
#include "platform/foundation/time_zone.h"

namespace {

using foundation::DateFormatter;
using foundation::TimeZone;

// The instant of a UTC "yyyy-MM-dd HH:mm:ss" text, read by the C library as the oracle.
double utc(const std::string& text) {
  // The tm is zeroed so that fields strptime leaves untouched count as zero. timegm reads the
  // fields as UTC; for example, "1970-01-01 00:00:01" gives 1.
  std::tm tm{};
  EXPECT_NE(strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &tm), nullptr) << text;
  return static_cast<double>(timegm(&tm));
}

TimeZone zone(const std::string& name) {
  // An unknown name records a failure and falls back to UTC, so the case loop still runs.
  auto z = TimeZone::named(name);
  EXPECT_TRUE(z.has_value()) << name;
  return z ? *z : TimeZone::utc();
}

class DeviceZoneTest : public ::testing::Test {
 protected:
  void TearDown() override {
    foundation::resetDeviceTimeZone();
    foundation::Settings::shared().remove(foundation::kDeviceLocaleSetting);
  }
};

struct ParseCase {
  std::string zone;
  std::string text;
  // When present, this is the same instant written in UTC.
  std::optional<std::string> utcText;  // nullopt: must not parse
};

TEST_F(DeviceZoneTest, StrictDateTimeReadingAcrossZones) {
  // The New York overlap cases show which reading wins. 00:59:59 is read as daylight time, 4 hours
  // behind UTC, giving 04:59:59. From 01:00 on, the later standard reading at 5 hours applies, so
  // 01:30 becomes 06:30 rather than 05:30. Spring-gap times from 02:00 through 02:59:59 are
  // rejected.
  const std::vector<ParseCase> cases = {
      // the form itself
      {"UTC", "2026-01-01 00:00:00", "2026-01-01 00:00:00"},
      {"UTC", "1970-01-01 00:00:00", "1970-01-01 00:00:00"},
      {"UTC", "2026-12-31 23:59:59", "2026-12-31 23:59:59"},
      {"UTC", "2026-1-01 00:00:00", std::nullopt},
      {"UTC", "2026-01-1 00:00:00", std::nullopt},
      {"UTC", "2026-01-01 0:00:00", std::nullopt},
      {"UTC", "26-01-01 00:00:00", std::nullopt},
      {"UTC", "02026-01-01 00:00:00", std::nullopt},
      {"UTC", " 2026-01-01 00:00:00", std::nullopt},
      {"UTC", "2026-01-01 00:00:00 ", std::nullopt},
      {"UTC", "2026-01-01 00:00:00.5", std::nullopt},
      {"UTC", "2026-01-01T00:00:00", std::nullopt},
      {"UTC", "2026-01-01  00:00:00", std::nullopt},
      {"UTC", "2026-01-01 00:00", std::nullopt},
      {"UTC", "2026-01-01", std::nullopt},
      {"UTC", "+026-01-01 00:00:00", std::nullopt},
      {"UTC", "2026-01-01 00:00:0a", std::nullopt},
      {"UTC", "", std::nullopt},
      // ranges and the Gregorian calendar
      {"UTC", "0000-00-00 00:00:00", std::nullopt},
      {"UTC", "2026-00-10 00:00:00", std::nullopt},
      {"UTC", "2026-13-01 00:00:00", std::nullopt},
      {"UTC", "2026-01-00 00:00:00", std::nullopt},
      {"UTC", "2026-04-31 00:00:00", std::nullopt},
      {"UTC", "2026-01-01 24:00:00", std::nullopt},
      {"UTC", "2026-01-01 23:60:00", std::nullopt},
      {"UTC", "2026-01-01 23:59:60", std::nullopt},
      {"UTC", "2024-02-29 12:00:00", "2024-02-29 12:00:00"},
      {"UTC", "2000-02-29 12:00:00", "2000-02-29 12:00:00"},
      {"UTC", "2023-02-29 12:00:00", std::nullopt},
      {"UTC", "1900-02-29 12:00:00", std::nullopt},
      // fixed offsets
      {"UTC+08:00", "2026-01-01 08:00:00", "2026-01-01 00:00:00"},
      {"GMT-03:30", "2026-01-01 00:00:00", "2026-01-01 03:30:00"},
      // Asia/Shanghai, including the daylight saving it kept from 1986 to 1991
      {"Asia/Shanghai", "2026-01-01 08:00:00", "2026-01-01 00:00:00"},
      {"Asia/Shanghai", "2026-07-01 00:00:00", "2026-06-30 16:00:00"},
      {"Asia/Shanghai", "1988-04-17 02:30:00", std::nullopt},
      {"Asia/Shanghai", "1988-07-01 12:00:00", "1988-07-01 03:00:00"},
      {"Asia/Shanghai", "1988-09-11 01:30:00", "1988-09-10 17:30:00"},
      // America/New_York: winter, summer, the spring gap, the autumn overlap
      {"America/New_York", "2026-01-15 12:00:00", "2026-01-15 17:00:00"},
      {"America/New_York", "2026-07-04 12:00:00", "2026-07-04 16:00:00"},
      {"America/New_York", "2026-03-08 01:59:59", "2026-03-08 06:59:59"},
      {"America/New_York", "2026-03-08 02:00:00", std::nullopt},
      {"America/New_York", "2026-03-08 02:30:00", std::nullopt},
      {"America/New_York", "2026-03-08 02:59:59", std::nullopt},
      {"America/New_York", "2026-03-08 03:00:00", "2026-03-08 07:00:00"},
      {"America/New_York", "2026-11-01 00:59:59", "2026-11-01 04:59:59"},
      {"America/New_York", "2026-11-01 01:00:00", "2026-11-01 06:00:00"},
      {"America/New_York", "2026-11-01 01:30:00", "2026-11-01 06:30:00"},
      {"America/New_York", "2026-11-01 02:00:00", "2026-11-01 07:00:00"},
      // far ahead, under the zone's lasting rule
      {"America/New_York", "2040-03-11 02:30:00", std::nullopt},
      {"America/New_York", "2040-07-01 12:00:00", "2040-07-01 16:00:00"},
      {"America/New_York", "2040-11-04 01:30:00", "2040-11-04 06:30:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone + " \"" + c.text + "\"");
    // Each case sets its own zone, so the cases do not depend on their order.
    ASSERT_TRUE(foundation::setDeviceTimeZone(c.zone));
    std::optional<double> date = foundation::parseDateTime(c.text);
    if (!c.utcText) {
      EXPECT_FALSE(date.has_value());
      continue;
    }
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(*date, utc(*c.utcText));
    // Writing the parsed instant back in the same zone must give the text that was read.
    EXPECT_EQ(foundation::formatDateTime(*date), c.text) << "reads back as written";
  }
}

struct FormatCase {
  std::string zone;
  std::string pattern;
  double date;
  std::string expected;
};

TEST(DateFormatter, WritesThePatternsInTheZone) {
  const double newYear = utc("2026-01-01 00:00:00");
  // Fractions are dropped toward the earlier second: newYear + 59.999 writes 00:00:59, and -0.5
  // writes 23:59:59 of the day before. In Shanghai, newYear - 1 is 07:59:59 on Jan 1, so the date
  // stays 2026-01-01. Quoted text is written literally, and two single quotes write one quote.
  // Both 05:30 and 06:30 UTC on 2026-11-01 show 01:30 in New York.
  const std::vector<FormatCase> cases = {
      {"Asia/Shanghai", "yyyy-MM-dd HH:mm:ss", newYear, "2026-01-01 08:00:00"},
      {"Asia/Shanghai", "yyyy-MM-dd", newYear - 1, "2026-01-01"},
      {"America/New_York", "yyyy-MM-dd", newYear, "2025-12-31"},
      {"Asia/Shanghai", "HH:mm", utc("2026-05-04 01:02:03"), "09:02"},
      {"Asia/Shanghai", "MM-dd HH:mm", utc("2026-05-04 20:02:03"), "05-05 04:02"},
      {"UTC", "yyyy-MM-dd HH:mm:ss", newYear + 59.999, "2026-01-01 00:00:59"},
      {"UTC", "yyyy-MM-dd HH:mm:ss", -0.5, "1969-12-31 23:59:59"},
      {"UTC", "y/M/d H:m:s", utc("2026-03-04 05:06:07"), "2026/3/4 5:6:7"},
      {"UTC", "yyyy-MM-dd'T'HH:mm 'o''clock'", newYear, "2026-01-01T00:00 o'clock"},
      {"America/New_York", "HH:mm", utc("2026-11-01 05:30:00"), "01:30"},
      {"America/New_York", "HH:mm", utc("2026-11-01 06:30:00"), "01:30"},
      {"America/New_York", "HH:mm", utc("2026-03-08 07:00:00"), "03:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone + " " + c.pattern);
    DateFormatter f(c.pattern);
    f.setTimeZone(zone(c.zone));
    EXPECT_EQ(f.stringFromDate(c.date), c.expected);
  }
}

TEST(DateFormatter, ReadsOtherPatternsStrictly) {
  DateFormatter time("HH:mm");
  time.setTimeZone(TimeZone::utc());
  // A time-only pattern falls on 1970-01-01, so "08:30" is 8.5 × 3600 = 30600. Two-letter fields
  // need exactly two digits, and leftover text fails.
  EXPECT_EQ(time.dateFromString("08:30"), 8.5 * 3600) << "the date defaults to 1970-01-01";
  EXPECT_FALSE(time.dateFromString("8:30"));
  EXPECT_FALSE(time.dateFromString("08:30:00"));

  // A one-letter M or d accepts one or two digits, but not three.
  DateFormatter loose("y-M-d");
  loose.setTimeZone(TimeZone::utc());
  EXPECT_EQ(loose.dateFromString("2026-3-4"), utc("2026-03-04 00:00:00"));
  EXPECT_EQ(loose.dateFromString("2026-03-04"), utc("2026-03-04 00:00:00"));
  EXPECT_FALSE(loose.dateFromString("2026-003-4"));
}

TEST(DateFormatter, LettersThatArePatternLettersNowhereMakeThePatternInvalid) {
  // Each pattern holds either an unquoted letter the formatter does not know (t, j) or an unclosed
  // quote. An invalid formatter writes "" and reads nothing.
  for (const char* pattern : {"yyyy-MM-dd 'T", "ddst MMMM", "jj:mm", "yyyy-MM-dd tt"}) {
    SCOPED_TRACE(pattern);
    DateFormatter f(pattern);
    EXPECT_FALSE(f.isValid());
    EXPECT_EQ(f.stringFromDate(0), "");
    EXPECT_FALSE(f.dateFromString(""));
  }
}

// Every pattern letter is written as the platform writes it for the device's locale and zone.
TEST_F(DeviceZoneTest, NamesAndZonesAreWrittenForTheDevicesLocale) {
  struct Case {
    const char* locale;
    const char* zone;
    const char* pattern;
    const char* date;  // UTC
    const char* expected;
  };
  // Shanghai is UTC+8, so 07:04:05 UTC writes as 15:04:05, which is 03:04 PM. In New York, 16:00
  // UTC in July is 12:00 EDT -0400, and 17:00 UTC in January is 12:00 EST -0500.
  const Case cases[] = {
      {"en_US", "Asia/Shanghai", "EEEE, MMMM d, yyyy hh:mm a", "2026-12-22 07:04:05",
       "Tuesday, December 22, 2026 03:04 PM"},
      {"en_US", "Asia/Shanghai", "EEE MMM dd Z zzz", "2026-12-22 07:04:05", "Tue Dec 22 +0800 GMT+8"},
      {"en_US", "America/New_York", "HH:mm zzz Z", "2026-07-04 16:00:00", "12:00 EDT -0400"},
      {"en_US", "America/New_York", "HH:mm zzz Z", "2026-01-15 17:00:00", "12:00 EST -0500"},
      {"en_US", "UTC", "h a", "2026-01-01 00:00:00", "12 AM"},
      {"zh_CN", "Asia/Shanghai", "EEEE a h:mm", "2026-12-22 07:04:05", "星期二 下午 3:04"},
      {"zh_CN", "Asia/Shanghai", "yyyy-MM-dd HH:mm:ss", "2026-12-22 07:04:05", "2026-12-22 15:04:05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.zone + " " + c.pattern);
    foundation::Settings::shared().set(foundation::kDeviceLocaleSetting, c.locale);
    ASSERT_TRUE(foundation::setDeviceTimeZone(c.zone));
    DateFormatter f(c.pattern);
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(f.stringFromDate(utc(c.date)), c.expected);
  }
  foundation::Settings::shared().remove(foundation::kDeviceLocaleSetting);
}

TEST_F(DeviceZoneTest, FormatterFollowsTheDeviceZoneUnlessGivenOne) {
  // `device` was built before any zone was set, yet it follows each later change, so the zone is
  // read when formatting. Epoch 0 writes 08:00 in Shanghai and 19:00 of the day before in New
  // York.
  DateFormatter device(foundation::kDateTimePattern);
  DateFormatter fixed(foundation::kDateTimePattern);
  fixed.setTimeZone(TimeZone::utc());
  ASSERT_TRUE(foundation::setDeviceTimeZone("Asia/Shanghai"));
  EXPECT_EQ(device.stringFromDate(0), "1970-01-01 08:00:00");
  ASSERT_TRUE(foundation::setDeviceTimeZone("America/New_York"));
  EXPECT_EQ(device.stringFromDate(0), "1969-12-31 19:00:00");
  EXPECT_EQ(fixed.stringFromDate(0), "1970-01-01 00:00:00");
  // An unknown name returns false and leaves New York in place.
  EXPECT_FALSE(foundation::setDeviceTimeZone("Nowhere/Atlantis"));
  EXPECT_EQ(foundation::deviceTimeZone().name(), "America/New_York") << "an unknown name changes nothing";
}

}  // namespace
