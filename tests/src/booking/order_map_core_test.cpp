/*
 * Tests the home map's screen-free helpers in tlvo::order_map. They cover trimming a geocoder
 * placemark (a Value with Country, State, City, Name, Street and FormattedAddressLines keys) into
 * the address field, turning list rows into car types, the texts for a car type, the nearby-driver
 * request, and what the order button does. The order button's decision has two entry points:
 * orderGateAfterReply takes the orders from the in-progress check, and orderGateAfterFailure takes
 * its error text. orderForm then picks the form from the selected type and the text in the address
 * field.
 */
#include "booking/order_map_core.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/order.h"
#include "model/walker_type.h"

namespace {

using foundation::Value;
namespace order_map = tlvo::order_map;
using tlvo::Order;
using tlvo::WalkerType;

// addressLine takes only the first formatted line and removes every occurrence of Country, State
// and City from it. A part missing from the placemark stays in the text, as 广东省 does without
// State. No lines, or an empty list, gives nullopt.
TEST(OrderMapAddress, TheAddressLineLosesCountryProvinceAndCity) {
  struct Case {
    const char* what;
    Value placemark;
    std::optional<std::string> address;
  } cases[] = {
      {"country, province, city and a street",
       {{"Country", "中国"},
        {"State", "广东省"},
        {"City", "深圳市"},
        {"FormattedAddressLines", {"中国广东省深圳市福田区深南大道6008号"}}},
       "福田区深南大道6008号"},
      {"no State: the province stays",
       {{"Country", "中国"}, {"City", "深圳市"}, {"FormattedAddressLines", {"中国广东省深圳市福田区"}}},
       "广东省福田区"},
      {"every occurrence goes",
       {{"City", "深圳市"}, {"FormattedAddressLines", {"深圳市深圳市民中心", "second line"}}},
       "民中心"},
      {"no city: country and province only",
       {{"Country", "中国"}, {"State", "广东省"}, {"FormattedAddressLines", {"中国广东省深圳市"}}},
       "深圳市"},
      {"no address line", {{"Country", "中国"}, {"City", "深圳市"}}, std::nullopt},
      {"an empty list of lines", {{"FormattedAddressLines", Value::array()}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(order_map::addressLine(c.placemark), c.address);
  }
}

// firstAddress joins Name and Street and spells a missing part as "(null)". fieldTextAfterAppend
// leaves the field's old text when handed such a text, and otherwise replaces it, even with an
// empty one.
TEST(OrderMapAddress, FirstAddressIsNameAndStreetAndANullPartNeverReachesTheField) {
  EXPECT_EQ(order_map::firstAddress({{"Name", "市民中心"}, {"Street", "福中三路1号"}}),
            "市民中心福中三路1号");
  const std::string missing = order_map::firstAddress({{"Name", "市民中心"}});
  EXPECT_EQ(missing, "市民中心(null)");
  EXPECT_EQ(order_map::fieldTextAfterAppend("old", missing), "old");
  EXPECT_EQ(order_map::fieldTextAfterAppend("old", "福田区"), "福田区");
  EXPECT_EQ(order_map::fieldTextAfterAppend("old", ""), "");
}

// The locality wins over the province; with neither, there is no city.
TEST(OrderMapAddress, TheSearchedCityIsTheLocalityElseTheProvince) {
  EXPECT_EQ(order_map::cityOfSearchPlace("深圳市", "广东省"), "深圳市");
  EXPECT_EQ(order_map::cityOfSearchPlace(std::nullopt, "广东省"), "广东省");
  EXPECT_EQ(order_map::cityOfSearchPlace(std::nullopt, std::nullopt), std::nullopt);
}

std::shared_ptr<WalkerType> type(int id, const char* name) {
  auto t = std::make_shared<WalkerType>();
  t->id = id;
  t->name = name;
  t->base_price = "40";
  t->base_miles = 5;
  t->price_per_kilometer = "4";
  t->weight = "1吨";
  t->size = "2.7米";
  return t;
}

// Each row has 18 columns. The cases show column 1 as base_miles ("2.5" truncated to 2), column 6
// as id and column 10 as name. Output keeps row order, and no rows gives no types.
TEST(OrderMapCarTypes, RowsBecomeTypesInOrderWithIntegerColumnsTruncated) {
  const tlvo::ListRow van = {"1", "2.5",      "30", "c", "30",  "",  "1", "1",     "10",
                             "1", "小面包车", "3",  "5", "0.5", "1", "u", "1.8米", "0.6吨"};
  tlvo::ListRow taxi = van;
  taxi[6] = "7";
  taxi[10] = "出租车";
  auto types = order_map::carTypesFromRows({van, taxi});
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[0]->base_miles, Value(2));
  EXPECT_EQ(types[0]->name, Value("小面包车"));
  EXPECT_EQ(types[1]->id, Value(7));
  EXPECT_TRUE(order_map::carTypesFromRows({}).empty());
}

TEST(OrderMapCarTypes, SelectionAndInfoTexts) {
  // A stored type of 1 stays 1, while 2 and 5 both start on 2.
  EXPECT_EQ(order_map::initialWaType(1), 1);
  EXPECT_EQ(order_map::initialWaType(2), 2);
  EXPECT_EQ(order_map::initialWaType(5), 2);

  const std::vector<std::shared_ptr<WalkerType>> types = {type(1, "小面包车"), type(2, "中面包车")};
  // typeAt counts from 1, so 2 is the second type. 0, a number past the end, a negative number and
  // an empty list all give null.
  EXPECT_EQ(order_map::typeAt(types, 2), types[1]);
  for (int outside : {0, 3, -1}) EXPECT_EQ(order_map::typeAt(types, outside), nullptr) << outside;
  EXPECT_EQ(order_map::typeAt({}, 2), nullptr);

  // The start price reads "base元(miles公里)". A type with no values shows "(null)" in each slot.
  EXPECT_EQ(order_map::carInfo(*types[1]), (order_map::CarInfo{"40元(5公里)", "4元", "1吨", "2.7米"}));
  EXPECT_EQ(order_map::carInfo(WalkerType{}).startPrice, "(null)元((null)公里)");
}

TEST(OrderMapDrivers, RequestParametersAndPinImages) {
  // The request carries the coordinates as floating numbers and the type id, but no owner id or
  // token.
  auto params = order_map::nearbyWalkersParams({22.5431, 114.0579}, *type(3, "小货车"));
  EXPECT_EQ(params, (Value{{"latitude", 22.5431}, {"longitude", 114.0579}, {"type", 3}}));
  EXPECT_TRUE(params["latitude"].is_number_float());
  EXPECT_FALSE(params.contains("owner_id"));
  EXPECT_FALSE(params.contains("token"));

  EXPECT_EQ(order_map::driverPinImage(0), "annotation_car_Icon0");
  EXPECT_EQ(order_map::driverPinImage(3), "annotation_car_Icon3");
}

// Only "4003" and "4004" mean an expired login. Any other code, any text and no error at all give
// CannotLocate.
TEST(OrderMapDrivers, FailuresSplitIntoExpiredLoginAndTheRest) {
  using F = order_map::WalkersFailure;
  const std::pair<tlvo::ErrorText, F> cases[] = {{"4003", F::LoginExpired},
                                                 {"4004", F::LoginExpired},
                                                 {"4001", F::CannotLocate},
                                                 {"暂无数据", F::CannotLocate},
                                                 {std::nullopt, F::CannotLocate}};
  for (const auto& [error, failure] : cases) EXPECT_EQ(order_map::walkersFailure(error), failure);
}

// Keeps status and payment status as raw Values, so cases can use numbers, texts or null.
std::shared_ptr<Order> order(Value status, Value paymentStatus) {
  auto o = std::make_shared<Order>();
  o->status = std::move(status);
  o->payment_status = std::move(paymentStatus);
  return o;
}

// Here an order with status 6, 7, 9 or 10 blocks unless its payment_status is 1, and null counts
// as unpaid. Status 3 or 5 never blocks. Numbers sent as texts are read as numbers. A single
// blocking order among several is enough.
TEST(OrderMapOrderButton, AnArrivedUnpaidOrderBlocksANewOne) {
  using G = order_map::OrderGate;
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<Order>> orders;
    G gate;
  } cases[] = {
      {"no order", {}, G::Proceed},
      {"arrived, unpaid", {order(6, 0)}, G::UnpaidToast},
      {"arrived, paid", {order(6, 1)}, G::Proceed},
      {"under way, unpaid", {order(5, 0)}, G::Proceed},
      {"status and payment as texts", {order("7", "0")}, G::UnpaidToast},
      {"completed without a payment status", {order(10, nullptr)}, G::UnpaidToast},
      {"one of several", {order(3, 0), order(8, 1), order(9, 0)}, G::UnpaidToast},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(order_map::orderGateAfterReply(c.orders), c.gate);
  }
  // The two login codes force a new login; any other code, or none, shows the network toast.
  EXPECT_EQ(order_map::orderGateAfterFailure("4003"), G::LoginExpired);
  EXPECT_EQ(order_map::orderGateAfterFailure("4004"), G::LoginExpired);
  EXPECT_EQ(order_map::orderGateAfterFailure("4010"), G::NetworkToast);
  EXPECT_EQ(order_map::orderGateAfterFailure(std::nullopt), G::NetworkToast);
}

// The in-progress node may hold one order, a list or nothing, and always comes back as a vector.
TEST(OrderMapOrderButton, TheInProgressNodeIsAListOneOrderOrNothing) {
  auto one = order(6, 0);
  auto several = std::vector<std::shared_ptr<tlvo::BaseDomain>>{order(1, 0), order(2, 0)};
  EXPECT_EQ(order_map::inProgressOrders({tlvo::MappedNode(one)}), std::vector<std::shared_ptr<Order>>{one});
  EXPECT_EQ(order_map::inProgressOrders({tlvo::MappedNode(several)}).size(), 2u);
  EXPECT_TRUE(order_map::inProgressOrders({tlvo::MappedNode()}).empty());
  EXPECT_TRUE(order_map::inProgressOrders({}).empty());
}

// With no type nothing opens. An empty address field waits, even for the taxi. After that, type id
// 7 picks the taxi form and any other id the cargo form.
TEST(OrderMapOrderButton, TheSelectedTypeChoosesTheForm) {
  using F = order_map::OrderForm;
  EXPECT_EQ(order_map::orderForm(nullptr, "福田区"), F::None);
  EXPECT_EQ(order_map::orderForm(type(2, "中面包车"), ""), F::WaitAddress);
  EXPECT_EQ(order_map::orderForm(type(7, "出租车"), ""), F::WaitAddress);
  EXPECT_EQ(order_map::orderForm(type(7, "出租车"), "福田区"), F::Taxi);
  EXPECT_EQ(order_map::orderForm(type(2, "中面包车"), "福田区"), F::Cargo);
}

}  // namespace
