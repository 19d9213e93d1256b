/*
 * Checks frame arithmetic, centring, ringed corners, the empty-table message, the style guide's
 * defaults, and the whole-second age of a date text in the device's zone. Every centring case
 * rounds half the size difference toward zero. The age test runs on the virtual clock, so "now" is
 * fixed.
 */
#include "util/view_helpers.h"

#include <gtest/gtest.h>

#include "platform/foundation/time_zone.h"
#include "platform/ui/views.h"
#include "support/main_loop.h"
#include "util/kivo_style_guide.h"
#include "util/tl_time_util.h"

namespace {

using tlvo::TLTimeUtil;

TEST(FrameHelpersTest, RightAndBottomSettersMoveTheViewAndKeepItsSize) {
  ui::View view(ui::Rect(10, 20, 100, 50));
  // A right edge of 300 with a width of 100 puts x at 200. A bottom of 80 with a height of 50 puts
  // y at 30. The size stays unchanged.
  tlvo::setFrameRight(view, 300);
  tlvo::setFrameBottom(view, 80);
  EXPECT_EQ(view.frame(), ui::Rect(200, 30, 100, 50));
  EXPECT_EQ(tlvo::frameRight(view), 300);
  EXPECT_EQ(tlvo::frameBottom(view), 80);
  tlvo::setFrameHeight(view, 10);
  tlvo::setFrameY(view, 5);
  EXPECT_EQ(view.frame(), ui::Rect(200, 5, 100, 10));
  // A bounds right of 40 on a width of 100 moves the bounds origin to 40 − 100 = −60.
  tlvo::setBoundsRight(view, 40);
  EXPECT_EQ(view.bounds().origin.x, -60);
}

TEST(FrameHelpersTest, CentringCutsHalfTheDifferenceTowardZero) {
  struct Case {
    double outer, inner, expected;
  };
  // Half of 100 − 51 is 24.5, cut to 24; half of 100 − 151 is −25.5, cut to −25. The cut goes
  // toward zero, and the child's starting origin of 7 is discarded.
  for (const Case c : {Case{100, 51, 24}, Case{100, 50, 25}, Case{100, 151, -25}, Case{100, 100, 0}}) {
    SCOPED_TRACE(c.inner);
    auto container = std::make_shared<ui::View>(ui::Rect(0, 0, c.outer, c.outer));
    auto child = std::make_shared<ui::View>(ui::Rect(7, 7, c.inner, c.inner));
    tlvo::addCenteredSubview(*container, child);
    EXPECT_EQ(child->superview(), container);
    EXPECT_EQ(child->frame(), ui::Rect(c.expected, c.expected, c.inner, c.inner));
  }
  auto parent = std::make_shared<ui::View>(ui::Rect(0, 0, 100, 200));
  auto child = std::make_shared<ui::View>(ui::Rect(3, 4, 51, 51));
  parent->addSubview(child);
  tlvo::centerHorizontallyInSuperview(*child);
  EXPECT_EQ(child->frame().origin, (ui::Point{24, 4}));
  // Vertical centring leaves x at 24: (200 − 51) / 2 = 74.5, which gives 74.
  tlvo::centerVerticallyInSuperview(*child);
  EXPECT_EQ(child->frame().origin, (ui::Point{24, 74}));
}

TEST(FrameHelpersTest, RingedCircleTakesHalfTheWidthAndATwoPointBorder) {
  ui::View avatar(ui::Rect(0, 0, 60, 60));
  tlvo::applyRoundedCornersFullWithColor(avatar, ui::Color::red());
  EXPECT_EQ(avatar.cornerRadius(), 30);
  EXPECT_EQ(avatar.borderWidth(), 2);
  EXPECT_EQ(avatar.borderColor(), ui::Color::red());
  EXPECT_TRUE(avatar.clipsToBounds());
}

TEST(EmptyDataTest, NoRowsShowTheMessageAndRowsTakeItAway) {
  ui::TableView table(ui::Rect(0, 0, 320, 400));
  // With no rows, the table shows the text as a centred label with unlimited lines and hides its
  // separators. A positive count removes the label and restores single-line separators.
  tlvo::tableViewDisplayWitMsgIfNecessaryForRowCount(table, "暂无优惠券", 0);
  auto label = std::dynamic_pointer_cast<ui::Label>(table.backgroundView());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "暂无优惠券");
  EXPECT_EQ(label->textAlignment(), ui::TextAlignment::Center);
  EXPECT_EQ(label->numberOfLines(), 0);
  EXPECT_EQ(table.separatorStyle(), ui::SeparatorStyle::None);
  tlvo::tableViewDisplayWitMsgIfNecessaryForRowCount(table, "暂无优惠券", 3);
  EXPECT_EQ(table.backgroundView(), nullptr);
  EXPECT_EQ(table.separatorStyle(), ui::SeparatorStyle::SingleLine);
}

TEST(StyleGuideTest, DefaultColourAndFonts) {
  EXPECT_EQ(tlvo::KivoStyleGuide::colorDefault(), ui::Color::rgb(1, 156 / 255.0, 62 / 255.0));
  EXPECT_EQ(tlvo::KivoStyleGuide::fontRegular(), ui::Font::named("Open Sans", 13));
  EXPECT_EQ(tlvo::KivoStyleGuide::fontSemiBold(20), ui::Font::named("OpenSans-Semibold", 20));
}

class TimeSinceNowTest : public testsupport::VirtualTimeTest {
 protected:
  void TearDown() override {
    foundation::resetDeviceTimeZone();
    VirtualTimeTest::TearDown();
  }
};

TEST_F(TimeSinceNowTest, CountsWholeSecondsInTheDevicesZone) {
  clock->set(1767225600.75);  // 2026-01-01 00:00:00.75 UTC
  struct Case {
    const char* zone;
    const char* text;
    long long expected;
  };
  // The clock sits 0.75 s past the second. A text 100.75 s back gives 100, and one 99.25 s ahead
  // gives −99, so the fraction is cut toward zero. Shanghai runs eight hours ahead, so 07:58:20
  // there is 23:58:20 UTC. A "T" separator, empty text or a month of 13 gives 0.
  for (const Case c :
       {Case{"UTC", "2025-12-31 23:58:20", 100}, Case{"UTC", "2026-01-01 00:01:40", -99},
        Case{"Asia/Shanghai", "2026-01-01 07:58:20", 100}, Case{"Asia/Shanghai", "2026-01-01 08:01:40", -99},
        Case{"UTC", "2025-12-31T23:58:20", 0}, Case{"Asia/Shanghai", "", 0},
        Case{"UTC", "2025-13-01 00:00:00", 0}}) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.text);
    ASSERT_TRUE(foundation::setDeviceTimeZone(c.zone));
    EXPECT_EQ(TLTimeUtil::createTimeSinceNow(c.text), c.expected);
  }
  // A date without a time part does not parse.
  EXPECT_FALSE(TLTimeUtil::dateFromString("2026-01-01"));
}

}  // namespace
