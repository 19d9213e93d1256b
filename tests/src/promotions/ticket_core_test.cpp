/*
 * Tests TicketCore's free-standing steps. sortReply splits a reply into usable and set-aside
 * coupon lists, and disposeArr then cleans the set-aside list in place. isTimeOut gives the
 * seconds from now to an end time read in the device's zone, and row formats one coupon for a
 * cell. The fixture sets the device zone to Asia/Shanghai before parsing kNow into now, so string
 * times in the cases compare against a known instant; TearDown restores the zone.
 * CouponListHandles, which maps a live list to a Value and back, is tested without the fixture.
 */
#include "promotions/ticket_core.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/coupon_ticket.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/time_zone.h"

namespace {

using foundation::Value;
using tlvo::CouponList;
using tlvo::CouponListKind;
using tlvo::CouponTicket;
using tlvo::TicketCore;

constexpr const char* kNow = "2026-01-15 12:00:00";

// Builds a cash coupon (type 1, fee "5") with the given name, status and times. startTime defaults
// to null, meaning no start.
std::shared_ptr<CouponTicket> coupon(const std::string& name, int status, Value endTime,
                                     Value startTime = nullptr) {
  return CouponTicket::initWithAttribute({{"coupon_name", name},
                                          {"status", status},
                                          {"type", 1},
                                          {"fee", "5"},
                                          {"start_time", std::move(startTime)},
                                          {"end_time", std::move(endTime)}});
}

// Collects coupon names in list order so lists compare as plain string vectors.
std::vector<std::string> names(const CouponList& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c->coupon_name.get<std::string>());
  return out;
}

class TicketCoreTest : public ::testing::Test {
 protected:
  // The zone is set before kNow is parsed, so now is noon Shanghai time. The ASSERT stops the test
  // if the zone cannot be set.
  void SetUp() override {
    ASSERT_TRUE(foundation::setDeviceTimeZone("Asia/Shanghai"));
    now = *foundation::parseDateTime(kNow);
  }
  void TearDown() override { foundation::resetDeviceTimeZone(); }
  double now = 0;
};

// After sortReply and disposeArr, a status-2 coupon is in neither list, whether or not its end has
// passed. A status-1 coupon whose end lies before now is shown as expired, even by one second. An
// end equal to now, an end that does not parse (the T form), no end at all, and a start still in
// the future all leave the coupon usable. Status 3 with a future end is usable too.
TEST_F(TicketCoreTest, EachCouponLandsInOneListOrNone) {
  struct Case {
    const char* name;
    int status;
    Value endTime;
    bool usable;
    bool expired;  // shown among the expired coupons, after their clean-up
    Value startTime = nullptr;
  };
  const Case cases[] = {
      {"no longer usable, still valid", 2, "2030-01-01 00:00:00", false, false},
      {"no longer usable and past", 2, "2025-01-01 00:00:00", false, false},
      {"past its end, usable status", 1, "2025-01-01 00:00:00", false, true},
      {"one second past", 1, "2026-01-15 11:59:59", false, true},
      {"status 3, future end", 3, "2030-01-01 00:00:00", true, false},
      {"end that does not read", 1, "2026-01-15T11:00:00", true, false},
      {"end equal to now", 1, kNow, true, false},
      {"no end at all", 1, nullptr, true, false},
      {"not started yet", 1, "2030-01-01 00:00:00", true, false, "2029-01-01 00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CouponList usable, setAside;
    // Each case sorts a single coupon into fresh lists, then cleans the set-aside list before the
    // counts are checked.
    TicketCore::sortReply({coupon(c.name, c.status, c.endTime, c.startTime)}, usable, setAside, now);
    TicketCore::disposeArr(setAside);
    EXPECT_EQ(usable.size(), c.usable ? 1u : 0u);
    EXPECT_EQ(setAside.size(), c.expired ? 1u : 0u);
  }
}

// isTimeOut returns end minus now in seconds, so it is positive while time remains. In UTC, the
// string 12:00:10 is 20:00:10 Shanghai time, which gives 8*3600+10. An end given as a number
// yields 0.
TEST_F(TicketCoreTest, TimeLeftIsReadInTheDevicesZone) {
  EXPECT_EQ(TicketCore::isTimeOut("2026-01-15 12:00:10", now), 10);
  EXPECT_EQ(TicketCore::isTimeOut("2026-01-15 11:00:00", now), -3600);
  ASSERT_TRUE(foundation::setDeviceTimeZone("UTC"));
  EXPECT_EQ(TicketCore::isTimeOut("2026-01-15 12:00:10", now), 8 * 3600 + 10);
  EXPECT_EQ(TicketCore::isTimeOut(Value(20260115), now), 0);
}

// Usable coupons keep the reply's order. Set-aside ones are appended after what the list already
// held ("earlier"), in reply order. The callback runs four times for four coupons and never for an
// empty reply.
TEST_F(TicketCoreTest, ReplyKeepsItsOrderAndSetAsideCouponsJoinTheEnd) {
  CouponList usable, setAside = {coupon("earlier", 1, "2020-01-01 00:00:00")};
  int lookedAt = 0;
  const CouponList reply = {coupon("a", 1, "2030-01-01 00:00:00"), coupon("old", 1, "2025-01-01 00:00:00"),
                            coupon("b", 3, "2030-01-01 00:00:00"), coupon("used", 2, "2030-01-01 00:00:00")};
  TicketCore::sortReply(reply, usable, setAside, now, [&] { ++lookedAt; });
  EXPECT_EQ(names(usable), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(names(setAside), (std::vector<std::string>{"earlier", "old", "used"}));
  EXPECT_EQ(lookedAt, 4);

  lookedAt = 0;
  TicketCore::sortReply({}, usable, setAside, now, [&] { ++lookedAt; });
  EXPECT_EQ(lookedAt, 0) << "an empty reply reloads nothing";
}

// disposeArr edits the list it is given, not a copy, so every holder of the shared list sees the
// status-2 coupon gone.
TEST_F(TicketCoreTest, CleanUpChangesTheSharedListItself) {
  auto shared = std::make_shared<CouponList>(
      CouponList{coupon("used", 2, "2025-01-01 00:00:00"), coupon("old", 1, "2025-01-01 00:00:00")});
  auto seenElsewhere = shared;
  TicketCore::disposeArr(*shared);
  EXPECT_EQ(names(*seenElsewhere), std::vector<std::string>{"old"});
}

// handleFor gives one stable Value per list and a different one for another list, and an empty
// Value for a null list. listFor returns null once the list is freed, and for an empty, string,
// fractional or negative value.
TEST(CouponListHandlesTest, HandleGivesBackTheSameListWhileItLives) {
  using tlvo::CouponListHandles;
  auto list = std::make_shared<CouponList>();
  const Value handle = CouponListHandles::handleFor(list);
  EXPECT_EQ(CouponListHandles::handleFor(list), handle) << "one list, one handle";
  EXPECT_EQ(CouponListHandles::listFor(handle), list);
  auto other = std::make_shared<CouponList>();
  EXPECT_NE(CouponListHandles::handleFor(other), handle);
  list.reset();
  EXPECT_EQ(CouponListHandles::listFor(handle), nullptr) << "a list that is gone";
  EXPECT_EQ(CouponListHandles::handleFor(nullptr), Value());
  for (const Value& bad : {Value(), Value("1"), Value(1.5), Value(-7)})
    EXPECT_EQ(CouponListHandles::listFor(bad), nullptr);
}

// row picks the picture from the list kind ("cargo" or "riding"). Type 1 is shown as a cash coupon
// with fee as written plus 元. Types 2 and 3 are discounts, shown as discount times ten to one
// decimal plus 折: 0.85 gives 8.5 and 0.8 gives 8.0, and fee is ignored. Dates in full or
// yyyy-MM-dd form show as yyyy/MM/dd, other forms unchanged, missing ones empty.
TEST_F(TicketCoreTest, RowShowsKindValueAndDates) {
  struct Case {
    const char* name;
    Value fields;
    CouponListKind kind;
    TicketCore::Row expected;
  };
  const Case cases[] = {
      {"discount 0.85",
       {{"coupon_name", "八五折"},
        {"type", 2},
        {"discount", "0.85"},
        {"start_time", "2016-03-01 10:00:00"},
        {"end_time", "2016-12-31 23:59:59"}},
       CouponListKind::Cargo,
       {"cargo", "八五折", "(折扣券)", "8.5 折", "2016/03/01", "2016/12/31"}},
      {"cash coupon of fee 10",
       {{"coupon_name", "现金券"}, {"type", 1}, {"fee", "10"}, {"discount", "1"}},
       CouponListKind::Ride,
       {"riding", "现金券", "(现金券)", "10 元", "", ""}},
      {"fee as the server wrote it",
       {{"type", 1}, {"fee", "10.50"}},
       CouponListKind::Cargo,
       {"cargo", "", "(现金券)", "10.50 元", "", ""}},
      {"type 3 is a discount coupon",
       {{"type", 3}, {"discount", "0.8"}, {"fee", "10"}},
       CouponListKind::Ride,
       {"riding", "", "(折扣券)", "8.0 折", "", ""}},
      {"short date shows unchanged",
       {{"type", 2}, {"discount", "0.9"}, {"start_time", "2016-3-1"}, {"end_time", "2016-03-01"}},
       CouponListKind::Cargo,
       {"cargo", "", "(折扣券)", "9.0 折", "2016-3-1", "2016/03/01"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each field is compared on its own so a failure names the one that differs.
    const auto row = TicketCore::row(*CouponTicket::initWithAttribute(c.fields), c.kind);
    EXPECT_EQ(row.typeImage, c.expected.typeImage);
    EXPECT_EQ(row.name, c.expected.name);
    EXPECT_EQ(row.typeLabel, c.expected.typeLabel);
    EXPECT_EQ(row.number, c.expected.number);
    EXPECT_EQ(row.startTime, c.expected.startTime);
    EXPECT_EQ(row.endTime, c.expected.endTime);
  }
}

}  // namespace
