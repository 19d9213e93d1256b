/*
 * Checks the shared utility object's email and password rules, trimming, null removal, unit
 * conversions, image sizing, date texts and table sizing against fixed cases. Table-driven tests
 * stream each case's text into the failure message, so a failing row names itself. The date tests
 * pin the device zone first, because their expected texts are local times.
 */
#include "util/utility_class.h"

#include <gtest/gtest.h>

#include "platform/foundation/time_zone.h"
#include "platform/ui/table_view.h"

namespace {

using tlvo::ImageInfo;
using tlvo::ImageOrientation;
using tlvo::UtilityClass;

// Every test reaches the same shared instance through this helper; no test builds a fresh object.
UtilityClass& u() {
  return UtilityClass::sharedObject();
}

TEST(UtilityClassTest, ValidatesEmailAddresses) {
  struct Case {
    const char* text;
    bool valid;
  };
  // The cases bound the top-level domain: the four-letter "info" passes, while the one-letter "c"
  // and the six-letter "museum" fail. An inner space, a trailing space or a missing "@" also
  // fails.
  for (const Case c : {Case{"li.lei@example.com", true}, Case{"a_b%c+d-e@mail-1.example.info", true},
                       Case{"x@y.museum", false}, Case{"x@y.c", false}, Case{"no-at.example.com", false},
                       Case{"li lei@example.com", false}, Case{"li@example.com ", false}, Case{"", false}}) {
    EXPECT_EQ(u().isValidEmailAddress(c.text), c.valid) << c.text;
  }
}

TEST(UtilityClassTest, ValidatesPasswords) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Of the punctuation tried, only "-", "_" and "." pass; "!", "@", "§" and "€" fail. "Abcde1😀"
  // passes at seven characters while "Abcd1😀" fails, so the eight-character minimum counts the
  // emoji as two units.
  for (const Case c :
       {Case{"Abcdefg1", true}, Case{"Abcdefg1!", false}, Case{"abcdefg1", false}, Case{"Abcd efg1", false},
        Case{"Abcdefgh", false}, Case{"Abcdef1", false}, Case{"Abcdefg1\n", false}, Case{"Abcdefg1€", false},
        Case{"Abcdefg1§", false}, Case{"Abcdefg1@", false}, Case{"Abcdefg1-_.", true},
        // capitals, digits, blanks and lengths as the platform counts them
        Case{"Ébcdefg1", true}, Case{"Ａbcdefg1", true}, Case{"Ωbcdefg1", true}, Case{"Abcdefg١", true},
        Case{"Abcdefg３", true}, Case{"Abc\u3000efg1", false}, Case{"Abc\u00A0efg1", false},
        Case{"Abcde1😀", true}, Case{"Abcd1😀", false}, Case{"ábcdefg1", false}}) {
    EXPECT_EQ(u().isvalidPassword(c.text), c.valid) << c.text;
  }
}

TEST(UtilityClassTest, TrimsTheUnicodeBlanksAndLineBreaks) {
  struct Case {
    const char* text;
    const char* trimmed;
  };
  // Ideographic, no-break, em and line-separator spaces, U+0085 and CR LF are cut from both ends.
  // A leading zero-width space stays, and inner blanks are kept.
  for (const Case c : {Case{"\u3000深圳市\u00A0", "深圳市"}, Case{"\u2028 a b \u0085\r\n", "a b"},
                       Case{"\t\u2003", ""}, Case{"\u200Bx", "\u200Bx"}, Case{"", ""}}) {
    EXPECT_EQ(u().trimString(c.text), c.trimmed) << c.text;
  }
}

TEST(UtilityClassTest, RemoveNullEmptiesNullsAndTextsWithNullAndTrimsTheRest) {
  EXPECT_EQ(u().removeNull(foundation::Value(" \n 深圳市 \t")), "深圳市");
  EXPECT_EQ(u().removeNull(foundation::Value("(null)")), "");
  // Any text that contains "null" empties, as "annulled" shows.
  EXPECT_EQ(u().removeNull(foundation::Value("annulled")), "");
  EXPECT_EQ(u().removeNull(foundation::Value()), "");
  EXPECT_EQ(u().removeNull(std::optional<foundation::Value>()), "");
  EXPECT_EQ(u().removeNull(foundation::Value(12)), "12");
}

TEST(UtilityClassTest, ConvertsUnits) {
  EXPECT_DOUBLE_EQ(u().meterToKilometer(1500), 1.5);
  EXPECT_DOUBLE_EQ(u().kilometerToMeter(1.5), 1500);
  EXPECT_NEAR(u().meterToMiles(1609.344), 1.0, 1e-6);
  EXPECT_NEAR(u().milesToMeter(u().meterToMiles(1234)), 1234, 1e-9);
  // Metres and miles convert by 1609.344, while kilometres and miles use the factor 0.62137, so 10
  // km comes out at 6.2137 miles within 1e-12.
  EXPECT_NEAR(u().kilometerToMiles(10), 6.2137, 1e-12);
  EXPECT_NEAR(u().milesToKilometer(6.2137), 10, 1e-12);
}

TEST(UtilityClassTest, ScalesAndRightsImages) {
  // A 1280 by 960 image is halved to 640 by 480, and a 100 by 100 image is unchanged. With the
  // Right orientation the halved sides are swapped to 480 by 640.
  EXPECT_EQ(u().scaleAndRotateImage({1280, 960}), (ImageInfo{640, 480}));
  EXPECT_EQ(u().scaleAndRotateImage({960, 1280}), (ImageInfo{480, 640}));
  EXPECT_EQ(u().scaleAndRotateImage({100, 100}), (ImageInfo{100, 100}));
  EXPECT_EQ(u().scaleAndRotateImage({1280, 960, ImageOrientation::Right}), (ImageInfo{480, 640}));
}

class UtilityDatesTest : public ::testing::Test {
 protected:
  // Pinning the zone makes the local-time texts hold on any machine; TearDown restores it for
  // later tests.
  void SetUp() override { foundation::setDeviceTimeZone("Asia/Shanghai"); }
  void TearDown() override { foundation::resetDeviceTimeZone(); }
  // 2026-12-22 15:04:05 in Shanghai.
  const double date = 1797923045;
};

TEST_F(UtilityDatesTest, ReadsAndWritesTheColonForm) {
  EXPECT_EQ(u().DateToString(date), "2026-12-22:15:04:05");
  EXPECT_EQ(u().stringToDate("2026-12-22:15:04:05"), date);
  EXPECT_FALSE(u().stringToDate("2026-12-22 15:04:05"));
}

TEST_F(UtilityDatesTest, WritesOrdinalDays) {
  EXPECT_EQ(u().DateToStringForScanQueue(date), "22nd December 2026, 03:04:05 PM");
  EXPECT_EQ(u().DateToStringForScanQueue(date + 86400), "23rd December 2026, 03:04:05 PM");
  // This form zero-pads days below ten before the suffix, so 1 December reads "01st".
  EXPECT_EQ(u().DateToStringForScanQueue(date - 21 * 86400), "01st December 2026, 03:04:05 PM");
  EXPECT_EQ(u().DateToStringWithFormateSufix(date, "d. MMMM yyyy"), "22nd December 2026");
  // A "d." in the pattern becomes the day with its ordinal suffix and no padding, so day 12 reads
  // "12th".
  EXPECT_EQ(u().DateToStringWithFormateSufix(date - 10 * 86400, "d. MMM"), "12th Dec");
}

TEST_F(UtilityDatesTest, CountsCalendarDays) {
  // Dates are read as day-month-year and the difference is signed. From 1 to 22 December is 21,
  // the reverse is -21, and unreadable text gives 0.
  EXPECT_EQ(u().dateDiffrenceFromDateInStringSecond("01-12-2026", "22-12-2026"), 21);
  EXPECT_EQ(u().dateDiffrenceFromDateInStringSecond("22-12-2026", "01-12-2026"), -21);
  EXPECT_EQ(u().dateDiffrenceFromDateInStringSecond("bad", "01-12-2026"), 0);
}

TEST(UtilityClassTest, TableShrinksToItsContentOnlyWhenTaller) {
  ui::TableView table(ui::Rect(0, 10, 320, 400));
  table.setContentSize({320, 150});
  u().setTableViewHeightWithNoLine(table);
  EXPECT_EQ(table.frame(), ui::Rect(0, 10, 320, 150));
  EXPECT_FALSE(table.isScrollEnabled());
  table.setContentSize({320, 900});
  // Taller content keeps the last height of 150 rather than restoring 400; it only turns scrolling
  // back on.
  u().setTableViewHeightWithNoLine(table);
  EXPECT_EQ(table.frame(), ui::Rect(0, 10, 320, 150));
  EXPECT_TRUE(table.isScrollEnabled());
}

}  // namespace
