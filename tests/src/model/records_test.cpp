/*
 * Checks how each record type describes its fields and how it fills them from a reply dictionary.
 * CommonTools::getPropertys returns a Value holding two parallel arrays: "names", and
 * "attributes", whose entry at a name's index gives that field's kind. The first two tests check
 * those tables. The mapping tests pass dictionaries to initWithAttribute and check how loosely
 * typed values land in fields: numbers sent as text, text sent as numbers, nulls, and values of
 * the wrong shape, in nested records and lists too. The last tests cover requestOrderID's choice
 * between two identifiers and the building of TLOrderManagerEntity from a table row or from an
 * Order, under a UTC device time zone.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/common_tools.h"
#include "model/coupon_ticket.h"
#include "model/locales.h"
#include "model/order.h"
#include "model/share_list_model.h"
#include "model/tl_order_manager_entity.h"
#include "model/used_route.h"
#include "model/walker_type.h"
#include "platform/foundation/time_zone.h"

namespace tlvo {
namespace {

using foundation::Value;

// One expected table: the record's name for the trace, its property Value, how many names it must
// list, and which names must come first and last.
struct TableShape {
  const char* record;
  Value properties;
  size_t count;
  const char* first;
  const char* last;
};

// Every record lists each of its fields once, all of them, in declaration order.
TEST(RecordTables, EveryRecordListsAllItsFields) {
  const TableShape shapes[] = {
      {"Order", CommonTools::getPropertys<Order>(), 42, "base_price", "owner_confirmed"},
      {"Bill", CommonTools::getPropertys<Bill>(), 23, "base_miles", "goods_price"},
      {"BatchOrder", CommonTools::getPropertys<BatchOrder>(), 16, "created_at", "updated_at"},
      {"WalkLocation", CommonTools::getPropertys<WalkLocation>(), 3, "distance", "longitude"},
      {"CurrentTime", CommonTools::getPropertys<CurrentTime>(), 3, "date", "timezone_type"},
      {"Owner", CommonTools::getPropertys<Owner>(), 23, "name", "rating"},
      {"Walker", CommonTools::getPropertys<Walker>(), 35, "latitude", "updated_at"},
      {"WalkerType", CommonTools::getPropertys<WalkerType>(), 17, "base_miles", "weight"},
      {"CouponTicket", CommonTools::getPropertys<CouponTicket>(), 19, "couponsIdentifier", "collect_time"},
      {"ShareListModel", CommonTools::getPropertys<ShareListModel>(), 11, "status", "url"},
      {"UsedRoute", CommonTools::getPropertys<UsedRoute>(), 9, "routeID", "owner_id"},
      {"Locales", CommonTools::getPropertys<Locales>(), 5, "id", "city_pinyin_abbr"},
  };
  for (const auto& s : shapes) {
    SCOPED_TRACE(s.record);
    // Only the "names" array is read here, so the attributes array is not checked for length in
    // this test.
    const Value& names = s.properties["names"];
    // ASSERT inside the loop returns from the whole test, so a wrong count stops the records after
    // this one as well, not only this iteration.
    ASSERT_EQ(names.size(), s.count);
    EXPECT_EQ(names.front(), s.first);
    EXPECT_EQ(names.back(), s.last);
    // Duplicates collapse in a std::set, so a set as large as the expected count shows that no
    // name appears twice.
    EXPECT_EQ(std::set<Value>(names.begin(), names.end()).size(), s.count);
  }
}

// The kinds that differ from what the key suggests.
TEST(RecordTables, FieldsHaveTheirDeclaredKinds) {
  // Each case picks one table, one field, and the kind text expected at that field's position in
  // "attributes".
  struct Case {
    Value properties;
    const char* field;
    const char* kind;
  } cases[] = {
      {CommonTools::getPropertys<Walker>(), "id", "text"},
      {CommonTools::getPropertys<Walker>(), "type", "number"},
      {CommonTools::getPropertys<WalkerType>(), "base_price", "text"},
      {CommonTools::getPropertys<WalkerType>(), "id", "number"},
      {CommonTools::getPropertys<Owner>(), "ownerId", "text"},
      {CommonTools::getPropertys<BatchOrder>(), "receiver_phone", "number"},
      {CommonTools::getPropertys<CouponTicket>(), "type", "real"},
      {CommonTools::getPropertys<CouponTicket>(), "fee", "text"},
      {CommonTools::getPropertys<ShareListModel>(), "status", "real"},
      {CommonTools::getPropertys<Order>(), "bill", "record"},
      {CommonTools::getPropertys<Order>(), "walk_locations", "list"},
      {CommonTools::getPropertys<Order>(), "batch_orders", "list"},
      {CommonTools::getPropertys<Order>(), "current_time", "record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const Value& names = c.properties["names"];
    // The field is wrapped in a Value so it compares against the Value elements of the names
    // array.
    auto it = std::find(names.begin(), names.end(), Value(c.field));
    // A missing name must stop the test before its iterator is turned into an index.
    ASSERT_NE(it, names.end());
    // The offset of the name in "names" indexes "attributes", which relies on the two arrays being
    // parallel.
    EXPECT_EQ(c.properties["attributes"][it - names.begin()], c.kind);
  }
}

// A reply that reaches each mapping path. It has numbers sent as text ("0", "7", "12.5"), a number
// where text belongs (remark), four nested records, two lists, a stop list that mixes number and
// text sequences, and a key "unknown" that no field takes.
Value fullOrder() {
  return {{"id", 31},
          {"order_id", "0"},
          {"status", "7"},
          {"total_cost", "12.5"},
          {"remark", 404},
          {"bill", {{"total", "20.00"}, {"distance", 3.2}}},
          {"estimate_bill", {{"total", 18}}},
          {"walker", {{"id", 8}, {"name", "Wang"}, {"rating", "4.5"}}},
          {"owner", {{"id", 57}, {"phone", "138"}}},
          {"walk_locations", {{{"latitude", 31.2}, {"longitude", 121.5}, {"distance", 0}}}},
          {"batch_orders",
           {{{"sequence", 1}, {"receiver_phone", "13900000001"}},
            {{"sequence", "2"}, {"receiver_name", "B"}},
            {{"sequence", 3}}}},
          {"current_time", {{"date", "2026-01-01 08:00:00"}, {"timezone", "PRC"}, {"timezone_type", 3}}},
          {"unknown", 1}};
}

TEST(OrderMapping, MapsFlatFieldsAndNestedRecords) {
  auto order = Order::initWithAttribute(fullOrder());
  EXPECT_EQ(order->id, 31);
  // The text "0" becomes the number 0.
  EXPECT_EQ(order->order_id, 0);
  EXPECT_EQ(order->status, 7);
  EXPECT_EQ(order->total_cost, 12.5);
  // The number 404 is kept so that it reads back as the text "404".
  EXPECT_EQ(foundation::textOf(order->remark), "404");
  ASSERT_TRUE(order->bill);
  // "20.00" sent as text converts to the number 20.
  EXPECT_EQ(order->bill->total, 20);
  EXPECT_EQ(order->bill->distance, 3.2);
  ASSERT_TRUE(order->estimate_bill);
  // bill and estimate_bill are built as separate objects from their own dictionaries.
  EXPECT_NE(order->bill, order->estimate_bill);
  ASSERT_TRUE(order->walker);
  // Walker's id has the kind "text", so the number 8 reads back as "8".
  EXPECT_EQ(foundation::textOf(order->walker->id), "8");
  EXPECT_EQ(order->walker->rating, 4.5);
  ASSERT_TRUE(order->owner);
  EXPECT_EQ(order->owner->id, 57);
  ASSERT_EQ(order->walk_locations.size(), 1u);
  EXPECT_EQ(order->walk_locations[0]->latitude, 31.2);
  ASSERT_EQ(order->batch_orders.size(), 3u);
  // The second stop sent its sequence as the text "2", and it still maps to 2.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(order->batch_orders[i]->sequence, i + 1);
  // receiver_phone has the kind "number", so the digit string converts to a double.
  EXPECT_EQ(order->batch_orders[0]->receiver_phone, 13900000001.0);
  ASSERT_TRUE(order->current_time);
  EXPECT_EQ(order->current_time->date, "2026-01-01 08:00:00");
}

TEST(OrderMapping, NestedFieldsByWhatTheReplySent) {
  // A record field is filled only from a dictionary: null, a list, text or a number leave it
  // empty. A list field takes a lone dictionary as a one-element list and keeps only dictionary
  // elements, so {dict, "x", null} gives one stop. A null or empty list gives none.
  struct Case {
    const char* name;
    Value order;
    bool hasBill;
    bool hasWalker;
    size_t stops;
  } cases[] = {
      {"nothing nested", {{"id", 1}}, false, false, 0},
      {"null walker and stops", {{"walker", nullptr}, {"batch_orders", nullptr}}, false, false, 0},
      {"empty stop list", {{"batch_orders", Value::array()}}, false, false, 0},
      {"one stop as a dictionary", {{"batch_orders", {{"sequence", 1}}}}, false, false, 1},
      {"stops with non-dictionary elements",
       {{"batch_orders", {{{"sequence", 1}}, "x", nullptr}}},
       false,
       false,
       1},
      {"a list where one record belongs",
       {{"bill", {{{"total", 1}}}}, {"walker", Value::array()}},
       false,
       false,
       0},
      {"a text where one record belongs", {{"bill", "none"}, {"walker", 3}}, false, false, 0},
      {"bill and walker", {{"bill", Value::object()}, {"walker", Value::object()}}, true, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto order = Order::initWithAttribute(c.order);
    EXPECT_EQ(static_cast<bool>(order->bill), c.hasBill);
    EXPECT_EQ(static_cast<bool>(order->walker), c.hasWalker);
    EXPECT_EQ(order->batch_orders.size(), c.stops);
  }
}

// Copying the shared_ptr aliases one Order, so a status written through other is seen through
// held; the test expects TLOrderStatusCompleted to equal 10.
TEST(OrderMapping, OrdersAreSharedObjects) {
  std::shared_ptr<Order> held = Order::initWithAttribute(fullOrder());
  std::shared_ptr<Order> other = held;
  other->status = TLOrderStatusCompleted;
  EXPECT_EQ(held->status, 10);
}

// With OrderId the order_id is tried first, and with Id the id is tried first. The preferred value
// gives way when it is 0, null, "0" or 0.5. The winner comes back as sent, so "12" stays text.
// When both are null the result is a null Value.
TEST(RequestOrderID, TakesTheFirstNonZeroIdentifier) {
  struct Case {
    Value order_id;
    Value id;
    RequestOrderIdFirst first;
    Value expected;
  } cases[] = {
      {5, 9, RequestOrderIdFirst::OrderId, 5},
      {0, 9, RequestOrderIdFirst::OrderId, 9},
      {Value(), 9, RequestOrderIdFirst::OrderId, 9},
      {"0", 9, RequestOrderIdFirst::OrderId, 9},
      {"12", 9, RequestOrderIdFirst::OrderId, "12"},
      {0.5, 9, RequestOrderIdFirst::OrderId, 9},
      {5, 9, RequestOrderIdFirst::Id, 9},
      {5, 0, RequestOrderIdFirst::Id, 5},
      {5, Value(), RequestOrderIdFirst::Id, 5},
      {Value(), Value(), RequestOrderIdFirst::OrderId, Value()},
  };
  for (const auto& c : cases) {
    // A testing::Message is used so the two Values can be streamed into the trace label.
    SCOPED_TRACE(::testing::Message() << c.order_id << " / " << c.id);
    Order order;
    order.order_id = c.order_id;
    order.id = c.id;
    EXPECT_EQ(requestOrderID(order, c.first), c.expected);
  }
}

TEST(OtherRecords, MapFromTheirReplies) {
  auto type = WalkerType::initWithAttribute({{"id", "7"}, {"base_price", 10}, {"price_per_minute", "0.5"}});
  // The text "7" converts to the integer that TLCarTypeTaxi is expected to equal.
  EXPECT_EQ(foundation::integerOf(type->id), TLCarTypeTaxi);
  // base_price has the kind "text", so the number 10 reads back as "10".
  EXPECT_EQ(foundation::textOf(type->base_price), "10");
  EXPECT_EQ(type->price_per_minute, "0.5");

  // CouponTicket's type has the kind "real", and the text "2" still maps to TLCouponKindDiscount.
  auto coupon = CouponTicket::initWithAttribute({{"type", "2"}, {"discount", 0.85}, {"status", 1}});
  EXPECT_EQ(coupon->type, TLCouponKindDiscount);
  EXPECT_EQ(coupon->status, TLCouponStatusUsable);
  // The reply has no key that fills couponsIdentifier, so it stays 0.
  EXPECT_EQ(coupon->couponsIdentifier, 0);
  EXPECT_EQ(foundation::textOf(coupon->discount), "0.85");

  // The keys "name" and "startAddress" leave routeName and beginAddress null, so those fields read
  // other keys.
  auto route = UsedRoute::initWithAttribute({{"owner_id", "57"}, {"name", "home"}, {"startAddress", "A"}});
  EXPECT_EQ(route->owner_id, 57);
  EXPECT_TRUE(route->routeName.is_null());
  EXPECT_TRUE(route->beginAddress.is_null());

  // The "id" key does not fill promotionsIdentifier, which stays 0.
  auto promotion = ShareListModel::initWithAttribute({{"status", "1"}, {"url", "http://x/1"}, {"id", 3}});
  EXPECT_EQ(promotion->status, 1);
  EXPECT_EQ(promotion->promotionsIdentifier, 0);
  EXPECT_EQ(promotion->url, "http://x/1");

  auto city = Locales::initWithAttribute({{"id", "21"}, {"city", "上海"}});
  EXPECT_EQ(city->id, 21);
  EXPECT_EQ(city->city, "上海");
}

// createDate is parsed from wall-clock text, so fixing the zone at UTC makes the expected epoch
// seconds exact. TearDown restores the device zone, and a failed ASSERT in SetUp skips the test
// body.
class OrderManagerEntityTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(foundation::setDeviceTimeZone("UTC")); }
  void TearDown() override { foundation::resetDeviceTimeZone(); }
};

TEST_F(OrderManagerEntityTest, FromATableRow) {
  auto entity = TLOrderManagerEntity::orderWithDict({{"order_id", "88"},
                                                     {"startAddress", "A"},
                                                     {"destination_address", "B"},
                                                     {"order_created_at", "2026-01-02 03:04:05"},
                                                     {"owner_id", "57"},
                                                     {"walker_phone", "139"},
                                                     {"status", "1"}});
  // The text "88" converts to the number 88.
  EXPECT_EQ(entity->orderID, 88);
  EXPECT_EQ(entity->startAddress, "A");
  // destination_address maps to endAddress.
  EXPECT_EQ(entity->endAddress, "B");
  ASSERT_TRUE(entity->createDate);
  // The created-at text is read as UTC and stored as seconds since the epoch.
  EXPECT_EQ(*entity->createDate, 1767323045.0);
  EXPECT_EQ(entity->ownerID, 57);
  EXPECT_EQ(entity->walkerPhone, "139");
  EXPECT_EQ(entity->status, 1);
  // An entity built from a row carries no Order.
  EXPECT_FALSE(entity->order);
}

TEST_F(OrderManagerEntityTest, MissingCellsGiveZeroOrAbsent) {
  // Both an empty row and an unparsable time leave createDate absent. Numbers fall back to 0 and
  // text stays null.
  for (const Value& row : {Value::object(), Value{{"order_created_at", "not a time"}}}) {
    auto entity = TLOrderManagerEntity::initWithDict(row);
    EXPECT_FALSE(entity->createDate);
    EXPECT_EQ(entity->orderID, 0);
    EXPECT_EQ(entity->status, 0);
    EXPECT_TRUE(entity->startAddress.is_null());
    EXPECT_TRUE(entity->walkerPhone.is_null());
  }
}

TEST_F(OrderManagerEntityTest, FromAnOrder) {
  auto order = Order::initWithAttribute({{"id", "31"},
                                         {"owner_id", 57},
                                         {"starting_address", "A"},
                                         {"owner", {{"phone", "138"}}},
                                         {"status", 5}});
  auto entity = TLOrderManagerEntity::initWithOrder(order);
  EXPECT_EQ(entity->orderID, 31);
  EXPECT_EQ(entity->ownerID, 57);
  EXPECT_EQ(entity->startAddress, "A");
  // The order has no destination, so endAddress stays null.
  EXPECT_TRUE(entity->endAddress.is_null());
  // walkerPhone is taken from the nested owner's phone.
  EXPECT_EQ(entity->walkerPhone, "138");
  // The entity's status is not taken from the order's status of 5.
  EXPECT_EQ(entity->status, 0);
  // createDate is set even though the order sent no creation time.
  EXPECT_TRUE(entity->createDate);
  // The entity holds the same Order object it was built from.
  EXPECT_EQ(entity->order, order);
}

}  // namespace
}  // namespace tlvo
