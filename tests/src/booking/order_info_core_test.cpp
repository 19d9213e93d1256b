/*
 * Tests the order-info helpers in tlvo::order_info with no screen involved: the cargo stop list
 * and its edits, the completeness check, the tip picker, and the price estimate on an order.
 * makeStop stores coordinates as text. initialStops yields a pick-up and a blank destination, and
 * addStop and deleteStop edit only the stops between them. An order comes from newOrder. Each
 * estimate then runs startRun, measures the route leg by leg through a LegRun, and ends with
 * finishRun. finishRun writes the distance and the total of distance cost, base price and tip.
 */
#include "booking/order_info_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/order.h"
#include "model/walker_type.h"

namespace {

using foundation::Value;
using tlvo::CargoStop;
namespace info = tlvo::order_info;

// Builds a stop with every field non-empty, which stopsComplete requires, so a test can vary only
// the address or blank one field.
CargoStop stop(const std::string& address, double lat = 22.5, double lon = 114.0,
               const std::string& name = "n", const std::string& phone = "1") {
  return info::makeStop(address, {lat, lon}, name, phone);
}

// Reduces stops to their addresses, so the order after an insert or delete compares as one vector.
std::vector<std::string> addresses(const std::vector<CargoStop>& stops) {
  std::vector<std::string> out;
  for (const auto& s : stops) out.push_back(s.address);
  return out;
}

// A stop gets the customer's name and phone only when the customer is logged in and both are
// present. A guest gets empty strings even when a name is passed. The destination is always blank
// apart from "0.000000" coordinates.
TEST(OrderInfoStops, FirstStopsCarryTheCustomerOnlyWhenLoggedIn) {
  struct Case {
    bool loggedIn;
    std::optional<std::string> name, phone;
    const char* wantName;
    const char* wantPhone;
  };
  const std::vector<Case> cases = {
      {true, "王五", "13900000000", "王五", "13900000000"},
      {true, std::nullopt, std::nullopt, "", ""},
      {false, "王五", "13900000000", "", ""},
  };
  for (const auto& c : cases) {
    auto stops = info::initialStops("福田站", {22.53, 114.05}, c.loggedIn, c.name, c.phone);
    ASSERT_EQ(stops.size(), 2u);
    // Coordinates come out as text with six decimals: 22.53 becomes "22.530000".
    EXPECT_EQ(stops[0], (CargoStop{"福田站", "22.530000", "114.050000", c.wantName, c.wantPhone}));
    EXPECT_EQ(stops[1], (CargoStop{"", "0.000000", "0.000000", "", ""}));
  }
}

// The list starts with two stops, so nine adds bring it to eleven. addStop returns true only on
// the ninth add, when the list reaches eleven, which tells the screen to hide its add button. Each
// new stop goes just before the last, so "Z" stays at the end.
TEST(OrderInfoStops, AddingInsertsBeforeTheDestinationAndTheEleventhHidesAdd) {
  auto stops = info::initialStops("A", {1, 1}, false, {}, {});
  stops.back().address = "Z";
  std::vector<bool> hides;
  for (int i = 1; i <= 9; ++i) hides.push_back(info::addStop(stops, stop("w" + std::to_string(i))));
  EXPECT_EQ(addresses(stops),
            (std::vector<std::string>{"A", "w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9", "Z"}));
  EXPECT_EQ(hides, (std::vector<bool>{false, false, false, false, false, false, false, false, true}));

  // Ends stay; a stop on the way goes and brings the add button back.
  EXPECT_EQ(info::deleteStop(stops, 0), std::nullopt);
  EXPECT_EQ(info::deleteStop(stops, 10), std::nullopt);
  EXPECT_EQ(info::deleteStop(stops, 11), std::nullopt);
  EXPECT_EQ(info::deleteStop(stops, -1), std::nullopt);
  EXPECT_EQ(info::deleteStop(stops, 3), true);
  EXPECT_EQ(addresses(stops),
            (std::vector<std::string>{"A", "w1", "w2", "w4", "w5", "w6", "w7", "w8", "w9", "Z"}));
}

// In these cases a row is deletable only when it lies strictly between the first and the last.
// With 2 stops no row is deletable, with 3 only row 1 is. With 11 stops row 10 is the destination.
TEST(OrderInfoStops, OnlyRowsOnTheWayAreDeletable) {
  struct Case {
    int row, count;
    bool deletable;
  };
  for (const auto& c : std::vector<Case>{{0, 2, false},
                                         {1, 2, false},
                                         {0, 3, false},
                                         {1, 3, true},
                                         {2, 3, false},
                                         {5, 11, true},
                                         {10, 11, false}})
    EXPECT_EQ(info::canDelete(c.row, c.count), c.deletable) << c.row << "/" << c.count;
}

// nameAndPhone joins the two parts with two spaces and drops the separator when either part is
// empty.
TEST(OrderInfoStops, SecondLineOfARow) {
  struct Case {
    const char* name;
    const char* phone;
    const char* line;
  };
  for (const auto& c : std::vector<Case>{
           {"王五", "139", "王五  139"}, {"王五", "", "王五"}, {"", "139", "139"}, {"", "", ""}})
    EXPECT_EQ(info::nameAndPhone({"", "", "", c.name, c.phone}), c.line);
}

TEST(OrderInfoStops, EveryStopMustBeComplete) {
  const CargoStop full = stop("A");
  struct Case {
    const char* what;
    std::string CargoStop::*field;
  };
  EXPECT_TRUE(info::stopsComplete({full, full, full}));
  // The middle stop has one field blanked at a time, through a pointer to member, and each
  // blanking must fail the whole list.
  for (const auto& c : std::vector<Case>{{"address", &CargoStop::address},
                                         {"latitude", &CargoStop::starting_latitude},
                                         {"longitude", &CargoStop::starting_longitude},
                                         {"name", &CargoStop::name},
                                         {"phone", &CargoStop::phone}}) {
    CargoStop missing = full;
    missing.*c.field = "";
    EXPECT_FALSE(info::stopsComplete({full, missing, full})) << c.what;
  }
  // The destination as made: coordinates of 0, but no address.
  EXPECT_FALSE(info::stopsComplete(info::initialStops("A", {1, 1}, true, "n", "1")));
}

// tipRows runs from 0 to 100 yuan in steps of 5, which makes 21 rows, with row 7 at 35. tipOf
// reads the number back. An empty text gives nullopt, which startRun takes as "keep the tip".
TEST(OrderInfoTip, RowsAndTheirValues) {
  const auto rows = info::tipRows();
  ASSERT_EQ(rows.size(), 21u);
  EXPECT_EQ(rows.front(), "0元");
  EXPECT_EQ(rows[7], "35元");
  EXPECT_EQ(rows.back(), "100元");
  struct Case {
    const char* text;
    std::optional<long long> tip;
  };
  for (const auto& c : std::vector<Case>{{"35元", 35}, {"0元", 0}, {"100元", 100}, {"", std::nullopt}})
    EXPECT_EQ(info::tipOf(c.text), c.tip) << c.text;
}

// base_miles is deliberately set to 3: the 57 below comes out only if 5 km are included whatever
// this field says.
tlvo::WalkerType tariff() {
  tlvo::WalkerType t;
  t.id = 2;
  t.name = "小面包车";
  t.base_price = "30";
  t.base_miles = 3;  // never used: 5 km are included
  t.price_per_kilometer = "3.5";
  return t;
}

// newOrder stores the start as float values, so 22.543096 is compared after passing through float.
// distance_cost holds the price per kilometre. With a tip of 20 and 7 km: (7 - 5) x 3.5 + 30 + 20
// = 57.
TEST(OrderInfoOrder, NewOrderThenOneRunFillsTheEstimate) {
  const auto type = tariff();
  auto order = info::newOrder(type, {22.543096, 114.057865});
  EXPECT_EQ(order->starting_latitude, foundation::floatValue(22.543096f));
  EXPECT_EQ(order->starting_longitude, foundation::floatValue(114.057865f));
  EXPECT_EQ(order->type, 2);
  EXPECT_EQ(order->other_fee, 0);
  EXPECT_EQ(order->base_price, 30.0);
  EXPECT_EQ(order->distance_cost, 3.5);  // the price per kilometre

  info::startRun(*order, 20, std::nullopt);
  info::finishRun(*order, type, 7.0);
  EXPECT_EQ(order->payment_mode, 2);
  EXPECT_EQ(order->other_fee, 20);
  EXPECT_EQ(order->estimate_distance, 7.0);
  EXPECT_EQ(order->total_cost, 57.0);  // 2 x 3.5 + 30 + 20

  // A second OK with an empty tip field keeps the tip; the distance starts over.
  info::startRun(*order, std::nullopt, std::nullopt);
  // The tip stays 20 because tipOf gave nullopt, while estimate_distance is reset to null until
  // the next finishRun.
  EXPECT_EQ(order->other_fee, 20);
  EXPECT_TRUE(order->estimate_distance.is_null());
}

// The pick-up stop moved in the stop editor: the order's starting point follows it (floats).
TEST(OrderInfoOrder, MovedPickUpReplacesTheStartingCoordinate) {
  // A stop that differs from the one made at the start only by its name gives nullopt. One with a
  // new address and position yields its coordinates narrowed to float.
  const CargoStop asMade = info::makeStop("A", {22.5, 114.0}, "n", "1");
  EXPECT_EQ(info::movedPickUp(asMade, asMade), std::nullopt);
  CargoStop renamed = asMade;
  renamed.name = "other";
  EXPECT_EQ(info::movedPickUp(renamed, asMade), std::nullopt);

  const CargoStop moved = info::makeStop("B", {22.61, 114.12}, "n", "1");
  const auto point = info::movedPickUp(moved, asMade);
  ASSERT_TRUE(point);
  EXPECT_EQ(point->latitude, static_cast<double>(22.61f));
  EXPECT_EQ(point->longitude, static_cast<double>(114.12f));

  auto order = info::newOrder(tariff(), {22.5, 114.0});
  // Passing the moved point to startRun overwrites the order's starting coordinates, again as
  // floats.
  info::startRun(*order, 0, point);
  EXPECT_EQ(order->starting_latitude, foundation::floatValue(22.61f));
  EXPECT_EQ(order->starting_longitude, foundation::floatValue(114.12f));
}

// start(4) gives three legs, asked in order 0, 1, 2. The distance is 6010 m, which is 6.01 km, and
// the time is 300 + 200 + 1000 = 1500 s. The texts show each leg in kilometres at two decimals:
// 2005 m gives "2.010000" and 1005 m gives "1.000000".
TEST(OrderInfoLegs, LegsRunOneAfterAnotherAndARunStartsOver) {
  info::LegRun run;
  run.start(4);
  std::vector<int> asked;
  const std::vector<std::pair<double, double>> answers = {{2005, 300}, {1005, 200}, {3000, 1000}};
  for (const auto& [metres, seconds] : answers) {
    // nextLeg can be read twice without moving on; only legMeasured advances the run.
    ASSERT_TRUE(run.nextLeg());
    asked.push_back(*run.nextLeg());
    run.legMeasured(metres, seconds);
  }
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(run.finished());
  EXPECT_DOUBLE_EQ(run.distance(), 6.01);
  EXPECT_EQ(run.expectedTravelTime(), 1500);
  EXPECT_EQ(run.distanceTexts(), (std::vector<std::string>{"2.010000", "1.000000", "3.000000"}));

  // A failed second leg, then OK again: nothing of the first run is left.
  run.start(3);
  run.legMeasured(4000, 100);
  run.start(3);
  EXPECT_EQ(run.nextLeg(), 0);
  EXPECT_EQ(run.distance(), 0);
  EXPECT_EQ(run.expectedTravelTime(), 0);
  EXPECT_TRUE(run.distanceTexts().empty());
}

}  // namespace
