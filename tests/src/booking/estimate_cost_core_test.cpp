/*
 * Tests the logic behind the cost-estimate screen and its order request. It covers each stop row's
 * image, key and label, and how much the layout grows with more stops. It also covers the travel
 * time and mileage texts, the price labels built from an order and a tariff, and the remark
 * field's return-key rule. On the request side, it checks the pretty-printed batch_orders JSON of
 * route legs, the request parameters, the login and network gate, and how a failed or successful
 * reply is read. tariff gives a base price of 30 and 3 per kilometre. stops builds numbered stops
 * whose every field ends in the stop's index, so legs can be checked by position.
 */
#include "booking/estimate_cost_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/order.h"
#include "model/walker_type.h"

namespace {

using foundation::Value;
using tlvo::CargoStop;
namespace estimate = tlvo::estimate_cost;

tlvo::WalkerType tariff() {
  tlvo::WalkerType t;
  t.id = 2;
  t.name = "小面包车";
  t.base_price = "30";
  t.price_per_kilometer = "3";
  return t;
}

std::vector<CargoStop> stops(int count) {
  std::vector<CargoStop> out;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    // Coordinates are texts with the index appended: stop 2 sits at "22.500002", "114.000002".
    out.push_back({"addr" + n, "22.50000" + n, "114.00000" + n, "name" + n, "phone" + n});
  }
  return out;
}

TEST(EstimateCostScreen, StopRowsAndLayout) {
  using Row = estimate::StopRow;
  const Row start{"estimateCostCellImage1", "address_start", "(发货地)"};
  const Row way{"estimateCostCellImage2", "address_way", "(途经地)"};
  const Row end{"estimateCostCellImage2", "address_distance", "(目的地)"};
  struct Case {
    int stops;
    std::vector<Row> rows;
    double growth;
  };
  // The first stop is always the start row and the last is always the destination. Each stop
  // beyond two adds a waypoint row and 30 to the layout growth: 2 stops give 0 and 4 stops give
  // 60.
  for (const auto& c :
       std::vector<Case>{{2, {start, end}, 0}, {3, {start, way, end}, 30}, {4, {start, way, way, end}, 60}}) {
    std::vector<Row> rows;
    for (int r = 0; r < c.stops; ++r) rows.push_back(estimate::stopRow(r, c.stops));
    EXPECT_EQ(rows, c.rows) << c.stops;
    EXPECT_EQ(estimate::layoutGrowth(c.stops), c.growth) << c.stops;
  }
}

TEST(EstimateCostScreen, MileageAndTravelTimeTexts) {
  struct Case {
    double seconds;
    const char* text;
  };
  // 1500 s is exactly 25 minutes. The halfway values 1530 s and 1470 s read 26 and 24 minutes, and
  // 0 s reads 0 minutes.
  for (const auto& c : std::vector<Case>{{1500, "预估时间25分钟"},
                                         {1530, "预估时间26分钟"},
                                         {1470, "预估时间24分钟"},
                                         {0, "预估时间0分钟"}})
    EXPECT_EQ(estimate::travelTimeText(c.seconds), c.text) << c.seconds;
  tlvo::Order order;
  order.estimate_distance = 6.01;
  // The estimated distance is printed with two decimals between the mileage prefix and "km".
  EXPECT_EQ(estimate::mileageText(order), "里程6.01km");
}

TEST(EstimateCostScreen, PriceLabels) {
  tlvo::Order order;
  order.other_fee = 20;
  order.total_cost = foundation::floatValue(80.5f);
  // The labels are the tariff name, the base price, the other fee, the distance cost and the
  // total, each with two decimals. The distance cost 30.50 is the total 80.50 less the base 30 and
  // the other fee 20.
  EXPECT_EQ(estimate::labels(order, tariff()),
            (estimate::Labels{"小面包车", "30.00元", "20.00元", "30.50元", "80.50元"}));
}

TEST(EstimateCostScreen, RemarkRefusesOnlyTheReturnKey) {
  // Only a replacement that is exactly a newline is refused; ordinary text and an empty
  // replacement are both taken.
  EXPECT_FALSE(estimate::remarkTakesReplacement("\n"));
  EXPECT_TRUE(estimate::remarkTakesReplacement("a"));
  EXPECT_TRUE(estimate::remarkTakesReplacement(""));
}

// Leg i runs from stop i to stop i+1 and names that stop's receiver; every value a text.
TEST(EstimateCostRequest, OneLegPerDistanceTextInRouteOrder) {
  for (int count : {2, 4}) {
    const auto s = stops(count);
    std::vector<std::string> distances;
    // One distance text per leg, so n stops get n-1 texts.
    for (int i = 0; i + 1 < count; ++i) distances.push_back(std::to_string(i + 1) + ".500000");
    // The text is parsed back so legs are compared as values, independent of key order or
    // indentation.
    const Value legs = Value::parse(estimate::batchOrdersText(s, distances));
    ASSERT_EQ(legs.size(), static_cast<size_t>(count - 1));
    for (int i = 0; i + 1 < count; ++i) {
      const std::string a = std::to_string(i), b = std::to_string(i + 1);
      // "sequence" is the destination stop's index as text, so the legs are numbered from 1.
      EXPECT_EQ(legs[i], (Value{{"sequence", b},
                                {"starting_latitude", "22.50000" + a},
                                {"starting_longitude", "114.00000" + a},
                                {"starting_address", "addr" + a},
                                {"destination_latitude", "22.50000" + b},
                                {"destination_longitude", "114.00000" + b},
                                {"destination_address", "addr" + b},
                                {"distance", distances[i]},
                                {"receiver_name", "name" + b},
                                {"receiver_phone", "phone" + b},
                                {"remark", ""}}));
    }
  }
  // Pretty-printed.
  EXPECT_NE(estimate::batchOrdersText(stops(2), {"1.000000"}).find('\n'), std::string::npos);
}

TEST(EstimateCostRequest, ParametersOfTheOrder) {
  tlvo::Order order;
  order.starting_latitude = foundation::floatValue(22.543096f);
  order.starting_longitude = foundation::floatValue(114.057865f);
  order.type = 2;
  order.other_fee = 20;
  order.payment_mode = 2;
  order.estimate_distance = 21.84;
  order.total_cost = foundation::floatValue(80.5f);
  const auto s = stops(3);
  const std::vector<std::string> distances = {"10.920000", "10.920000"};

  // The start point fills both latitude/longitude and D_latitude/D_longitude. start_place is the
  // first stop's address and dest_place the last one's. distance_cost is the same 30.50 text as
  // the price label, and "before_trip" follows from payment mode 2.
  const Value full = estimate::requestParams(order, tariff(), s, distances, {58, "tok", "深圳市", "轻放"});
  EXPECT_EQ(full, (Value{{"owner_id", 58},
                         {"token", "tok"},
                         {"latitude", foundation::floatValue(22.543096f)},
                         {"longitude", foundation::floatValue(114.057865f)},
                         {"D_latitude", foundation::floatValue(22.543096f)},
                         {"D_longitude", foundation::floatValue(114.057865f)},
                         {"type", 2},
                         {"other_fee", 20},
                         {"message", "轻放"},
                         {"start_place", "addr0"},
                         {"dest_place", "addr2"},
                         {"distance", 21.84},
                         {"city_name", "深圳市"},
                         {"distance_cost", "30.50元"},
                         {"total_price", foundation::floatValue(80.5f)},
                         {"batch_orders", estimate::batchOrdersText(s, distances)},
                         {"payment", "before_trip"}}));
  EXPECT_EQ(foundation::textOf(full["latitude"]), "22.5431");  // the float's seven digits

  // Absent preferences are left out; the payment follows the mode.
  order.payment_mode = 1;
  // Preferences given as nullptr are left out of the parameters rather than sent as null.
  Value bare = estimate::requestParams(order, tariff(), s, distances, {nullptr, nullptr, nullptr, ""});
  EXPECT_FALSE(bare.contains("owner_id"));
  EXPECT_FALSE(bare.contains("token"));
  EXPECT_FALSE(bare.contains("city_name"));
  EXPECT_EQ(bare["payment"], "after_trip");
  // With no payment mode the "payment" key is left out entirely. Mode 1 gives "after_trip".
  order.payment_mode = nullptr;
  EXPECT_FALSE(estimate::requestParams(order, tariff(), s, distances, {}).contains("payment"));
}

TEST(EstimateCostRequest, GateAndReply) {
  // The login check comes first, so a missing login is reported whatever the network state.
  EXPECT_EQ(estimate::gate(false, true), estimate::Gate::NotLoggedIn);
  EXPECT_EQ(estimate::gate(false, false), estimate::Gate::NotLoggedIn);
  EXPECT_EQ(estimate::gate(true, false), estimate::Gate::Offline);
  EXPECT_EQ(estimate::gate(true, true), estimate::Gate::Send);

  struct Case {
    tlvo::ErrorText error;
    estimate::Failure failure;
  };
  // Only the error texts "4003" and "4004" mean an expired login. Any other text, or no error at
  // all, is a send failure.
  for (const auto& c : std::vector<Case>{{"4003", estimate::Failure::LoginExpired},
                                         {"4004", estimate::Failure::LoginExpired},
                                         {"4001", estimate::Failure::SendFailed},
                                         {"暂无数据", estimate::Failure::SendFailed},
                                         {std::nullopt, estimate::Failure::SendFailed}})
    EXPECT_EQ(estimate::failure(c.error), c.failure);

  // A success without the "order" node leads nowhere.
  EXPECT_EQ(estimate::sentOrder({}), nullptr);
  // A list whose only node is empty still gives no order.
  EXPECT_EQ(estimate::sentOrder({tlvo::MappedNode{}}), nullptr);

  // Only the start time and the order id come from the reply.
  tlvo::Order order;
  order.total_cost = 80.5;
  tlvo::Order reply;
  reply.order_start_time = "2026-12-12 20:00:00";
  reply.order_id = 1042;
  reply.total_cost = 99;
  reply.id = 7;
  // Only the start time and the order id are copied from the reply. The order keeps its own total
  // of 80.5, and its id stays null despite the reply's 7.
  estimate::takeReply(order, reply);
  EXPECT_EQ(order.order_start_time, "2026-12-12 20:00:00");
  EXPECT_EQ(order.order_id, 1042);
  EXPECT_EQ(order.total_cost, 80.5);
  EXPECT_TRUE(order.id.is_null());
}

}  // namespace
