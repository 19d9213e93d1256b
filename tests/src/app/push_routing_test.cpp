// Remote notifications while the app runs: each live event becomes one order notification,
// named by its message code and the order's kind; stale or unreadable events post nothing.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "navigation/push_payload.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/notification_center.h"
#include "src/app/app_test_support.h"

namespace {

using foundation::Value;

// Every order notification posted, in order.
class OrderNotificationLog {
 public:
  // Observes all eight order notification names with this as owner, and the destructor removes
  // them all in one call.
  OrderNotificationLog() {
    for (const char* name :
         {tlvo::kNotificationWalkerCoordChange, tlvo::kNotificationOrderAcceptedOrNot,
          tlvo::kNotificationOrderStatusChange, tlvo::kNotificationDriverCancelOrder,
          tlvo::kNotificationTaxiWalkerCoordChange, tlvo::kNotificationTaxiOrderAcceptedOrNot,
          tlvo::kNotificationTaxiOrderStatusChange, tlvo::kNotificationTaxiDriverCancelOrder})
      foundation::NotificationCenter::defaultCenter().addObserver(
          this, name, nullptr, [this](const foundation::Notification& n) { posted.push_back(n); });
  }
  ~OrderNotificationLog() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

  std::vector<foundation::Notification> posted;
};

class PushRoutingTest : public testsupport::AppDelegateTest {
 protected:
  // A payload whose "time" lies age seconds before now.
  Value payload(int code, Value content, double age = 0) {
    // "aps" holds the alert, and "taluvo-content" holds the message code, the content and the
    // formatted time.
    return {{"aps", {{"alert", "x"}}},
            {"taluvo-content",
             {{"msgCode", code},
              {"msgContent", std::move(content)},
              {"time", foundation::formatDateTime(loop().now() - age)}}}};
  }
  void receive(const Value& userInfo) { ui::Application::shared().receiveRemoteNotification(userInfo); }

  OrderNotificationLog log;
};

// A float as the app holds it in a notification: its shortest text.
Value f(double d) {
  return foundation::floatValue(static_cast<float>(d));
}

// One routing case: its label, message code and content, then the expected notification name and
// userInfo.
struct RouteCase {
  const char* what;
  int code;
  Value content;
  const char* name;  // nullptr: nothing posted
  Value userInfo;
};

TEST_F(PushRoutingTest, EachCodeAndCarTypePostsItsNotification) {
  const Value order = {{"id", 102}};
  const Value where = {{"latitude", 31.2}, {"longitude", 121.5}, {"distance", 1.5}, {"order", order}};
  Value taxiWhere = where;
  taxiWhere["walker_type"] = 7;
  // Copies the content and merges extra keys into the copy, so the shared bases stay unchanged.
  auto with = [&](Value content, const Value& extra) {
    content.update(extra);
    return content;
  };
  const Value cargo = {{"order", order}, {"walker_type", 2}};
  const Value taxi = {{"order", order}, {"walker_type", 7}};
  // For cargo the distance 1.5 becomes 1500.0, that is ×1000, while for taxi it stays 1.5.
  // Coordinates are compared as floats through f.
  const Value loc = Value::array({f(31.2), f(121.5), 1500.0});
  const Value taxiLoc = Value::array({f(31.2), f(121.5), 1.5});

  // A walker_type of 7, whether a number or the text "7", routes to the taxi names. For
  // acceptance, 1, "1" and true give state 2 for cargo and 3 for taxi, while 0, "0" or a missing
  // value give -1. Taxi 1003 posts nothing. Cancel carries the remark only when the order has one.
  // 1000 and 1008 post nothing.
  const std::vector<RouteCase> cases = {
      {"cargo position, distance x 1000",
       1001,
       where,
       "walkerCoordChange",
       {{"walkerLoc", loc}, {"orderId", 102}}},
      {"taxi position, distance as sent",
       1001,
       taxiWhere,
       "taxiwalkerCoordChange",
       {{"walkerLoc", taxiLoc}, {"orderId", 102}}},
      {"position without latitude",
       1001,
       {{"longitude", 121.5}, {"distance", 1}, {"order", order}},
       "walkerCoordChange",
       {{"walkerLoc", Value::array()}, {"orderId", 102}}},
      {"car type as text",
       1001,
       with(where, {{"walker_type", "7"}}),
       "taxiwalkerCoordChange",
       {{"walkerLoc", taxiLoc}, {"orderId", 102}}},
      {"accepted 1",
       1002,
       with(cargo, {{"driver_accepted", 1}}),
       "OrderAcceptedOrNot",
       {{"orderState", 2}, {"orderId", 102}}},
      {"accepted \"1\"",
       1002,
       with(cargo, {{"driver_accepted", "1"}}),
       "OrderAcceptedOrNot",
       {{"orderState", 2}, {"orderId", 102}}},
      {"accepted true",
       1002,
       with(cargo, {{"driver_accepted", true}}),
       "OrderAcceptedOrNot",
       {{"orderState", 2}, {"orderId", 102}}},
      {"refused 0",
       1002,
       with(cargo, {{"driver_accepted", 0}}),
       "OrderAcceptedOrNot",
       {{"orderState", -1}, {"orderId", 102}}},
      {"accepted missing", 1002, cargo, "OrderAcceptedOrNot", {{"orderState", -1}, {"orderId", 102}}},
      {"taxi accepted",
       1002,
       with(taxi, {{"driver_accepted", 1}}),
       "TaxiOrderAcceptedOrNot",
       {{"orderState", 3}, {"orderId", 102}}},
      {"taxi refused",
       1002,
       with(taxi, {{"driver_accepted", "0"}}),
       "TaxiOrderAcceptedOrNot",
       {{"orderState", -1}, {"orderId", 102}}},
      {"cargo set out", 1003, cargo, "OrderStatusChange", {{"orderState", 3}, {"orderId", 102}}},
      {"cargo at pick-up", 1004, cargo, "OrderStatusChange", {{"orderState", 4}, {"orderId", 102}}},
      {"cargo under way", 1005, cargo, "OrderStatusChange", {{"orderState", 5}, {"orderId", 102}}},
      {"cargo arrived", 1006, cargo, "OrderStatusChange", {{"orderState", 6}, {"orderId", 102}}},
      {"taxi set out posts nothing", 1003, taxi, nullptr, nullptr},
      {"taxi at pick-up", 1004, taxi, "TaxiOrderStatusChange", {{"orderState", 4}, {"orderId", 102}}},
      {"taxi arrived", 1006, taxi, "TaxiOrderStatusChange", {{"orderState", 6}, {"orderId", 102}}},
      {"cancel with remark",
       1007,
       {{"order", {{"id", 102}, {"remark", "车坏了"}}}},
       "DriverCancelOrder",
       {{"remark", "车坏了"}, {"orderId", 102}}},
      {"cancel without remark", 1007, cargo, "DriverCancelOrder", {{"orderId", 102}}},
      {"cancel without order", 1007, Value::object(), "DriverCancelOrder", Value::object()},
      {"taxi cancel",
       1007,
       {{"walker_type", 7}, {"order", {{"id", 9}, {"remark", "r"}}}},
       "TaxiDriverCancelOrder",
       {{"remark", "r"}, {"orderId", 9}}},
      {"unknown code", 1008, cargo, nullptr, nullptr},
      {"code below the range", 1000, cargo, nullptr, nullptr},
  };
  // The log is cleared for each case, so exactly one posting is expected per routed event.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log.posted.clear();
    receive(payload(c.code, c.content));
    if (!c.name) {
      EXPECT_TRUE(log.posted.empty());
      continue;
    }
    ASSERT_EQ(log.posted.size(), 1u);
    EXPECT_EQ(log.posted[0].name, c.name);
    EXPECT_EQ(log.posted[0].userInfo, c.userInfo);
    // The sender of every posted notification is the delegate.
    EXPECT_EQ(log.posted[0].sender, foundation::ObjectId(delegate));
  }
}

// An event is fresh while its age is below 1800 s. 1799 posts, 1800 does not, and a time 600 s
// ahead still posts.
TEST_F(PushRoutingTest, AnEventIsFreshBelow1800SecondsOnTheRunLoopsClock) {
  const Value content = {{"order", {{"id", 5}}}};
  receive(payload(1004, content, 1799));
  EXPECT_EQ(log.posted.size(), 1u);
  receive(payload(1004, content, 1800));
  EXPECT_EQ(log.posted.size(), 1u);
  receive(payload(1004, content, -600));  // from the future
  EXPECT_EQ(log.posted.size(), 2u);

  // One event, received as its age crosses the limit.
  const Value event = payload(1005, content);
  // The same payload is received at age 1799.9, which posts, and again at exactly 1800.0 after
  // advance, which does not.
  advance(1799.9);
  receive(event);
  EXPECT_EQ(log.posted.size(), 3u);
  advance(0.1);
  receive(event);
  EXPECT_EQ(log.posted.size(), 3u);
}

TEST_F(PushRoutingTest, UnreadableEventsAreDroppedQuietly) {
  const Value good = payload(1004, {{"order", {{"id", 5}}}});
  // A null value removes the key from the content, and any other value replaces it.
  auto changed = [&](const char* key, Value value) {
    Value p = good;
    if (value.is_null())
      p["taluvo-content"].erase(key);
    else
      p["taluvo-content"][key] = std::move(value);
    return p;
  };
  const std::vector<std::pair<const char*, Value>> drops = {
      {"no content", {{"aps", {{"alert", "x"}}}}},
      {"empty content", {{"taluvo-content", Value::object()}}},
      {"content not a dictionary", {{"taluvo-content", "1004"}}},
      {"no time", changed("time", nullptr)},
      {"time not a date", changed("time", "2026-13-01 00:00:00")},
      {"time in another form", changed("time", "2026/01/01 00:00:00")},
      {"time as a number", changed("time", 1767225600)},
      {"empty user info", Value::object()},
      {"null user info", Value()},
  };
  for (const auto& [what, userInfo] : drops) {
    SCOPED_TRACE(what);
    receive(userInfo);
    EXPECT_TRUE(log.posted.empty());
  }
  // A good payload still posts afterwards, which shows the dropped events did not stop routing.
  receive(good);
  EXPECT_EQ(log.posted.size(), 1u);
}

}  // namespace
