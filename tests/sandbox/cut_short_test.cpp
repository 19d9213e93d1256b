// The roads that write an order's money or state in several writes, stopped by a store fault after each of
// their writes in turn, then restarted on the same database: each one happened whole or not at all.
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/clock.h"
#include "sandbox/app_server.h"
#include "sandbox/dispatcher.h"
#include "sandbox/push_outbox.h"
#include "sandbox/sandbox_log.h"
#include "sandbox/store.h"
#include "support/temp_home.h"

namespace {

using foundation::Value;
using sandbox::AppServer;
using sandbox::Store;

// The sandbox on one data folder: the app's requests and the drivers' side.
struct Sandbox {
  // The server and the dispatcher share the one store, so the app's writes and the drivers' writes
  // land in the same database file.
  explicit Sandbox(const std::string& dir, std::shared_ptr<foundation::Clock> clock)
      : store(std::make_shared<Store>(dir)),
        server(store, clock),
        dispatcher(store, std::make_shared<sandbox::PushOutbox>(), clock,
                   std::make_shared<sandbox::SandboxLog>()) {}

  // A request of the demo customer; "" when it succeeded, else its reply.
  std::string as57(const std::string& path, AppServer::Params params) {
    // Overwrites whatever the road passed, so every call is made as owner 57 with the token that
    // open read from the store.
    params["owner_id"] = "57";
    params["token"] = token;
    Value reply = server.handle(path, params);
    // The whole reply is returned on failure so that a failed check prints it.
    return reply["success"] == 1 ? "" : reply.dump();
  }

  // Declared before server and dispatcher, which are built after it in declaration order and take
  // it in their constructors.
  std::shared_ptr<Store> store;
  AppServer server;
  sandbox::Dispatcher dispatcher;
  // Empty until open copies it from the stored owner record written by the login.
  std::string token;
};

// What the demo customer's app can see of orders, money and coupons, and the drivers.
Value seen(Store& store) {
  std::vector<Value> orders;
  store.ordersOfOwner(Store::kDemoOwnerId, [&](const Value& record) {
    orders.push_back(record);
    return false;  // the stored record alone
  });
  Value all = {{"orders", Value::object()}, {"coupons", Value::array()}, {"walkers", Value::array()}};
  for (auto& order : orders) {
    long long id = order["id"];
    // Orders without an amount due get a null there, so they compare equal rather than missing.
    auto due = store.amountDue(id);
    Value payments = Value::array();
    for (auto& payment : store.payments(id)) payments.push_back(std::move(payment));
    // Keyed by the order id as a string, so a diff points at the order that changed.
    all["orders"][std::to_string(id)] = {
        {"order", std::move(order)}, {"due", due ? Value(*due) : Value()}, {"payments", std::move(payments)}};
  }
  for (auto& coupon : store.coupons(Store::kDemoOwnerId)) all["coupons"].push_back(std::move(coupon));
  for (auto& walker : store.walkers()) all["walkers"].push_back(std::move(walker));
  return all;
}

struct Road {
  std::string title;
  std::function<void(Sandbox&)> prepare;     // before the road; its writes are not cut
  std::function<std::string(Sandbox&)> run;  // "" when done, else why not
};

// Two stops of a multi-stop order, as the app sends them.
std::string twoStops() {
  // Stops 1 and 2 start at longitudes 114.06 and 114.07, so the two stops differ.
  Value stops = Value::array();
  for (int n : {1, 2}) {
    stops.push_back({{"sequence", std::to_string(n)},
                     {"starting_latitude", 22.54},
                     {"starting_longitude", 114.05 + n / 100.0},
                     {"starting_address", "福田"},
                     {"destination_latitude", 22.55},
                     {"destination_longitude", 114.06 + n / 100.0},
                     {"destination_address", "罗湖"},
                     {"distance", 1.2},
                     {"receiver_name", "陈先生"},
                     {"receiver_phone", "13600000001"},
                     {"remark", ""}});
  }
  return stops.dump();
}

// For each road: build a prepared database once, run the road uncut on a copy for the whole
// result, then on fresh copies cut it after 0, 1, 2 and more writes until it runs through; after
// each cut the same file is reopened.
TEST(CutShortTest, EachRoadHappensWholeOrNotAtAllAcrossARestart) {
  auto clock = std::make_shared<foundation::VirtualClock>();
  auto nothing = [](Sandbox&) {};
  const std::vector<Road> roads = {
      {"coupons lowering what is left to pay", nothing,
       [](Sandbox& s) {
         return s.as57("coupon/coupon-used", {{"order_id", "103"}, {"coupon_id", "5"}, {"type", "1"}});
       }},
      {"coupons paying the whole bill",
       [](Sandbox& s) {
         // A copy of order 101 saved as 151 owing only 8, so one coupon can cover the whole bill.
         Value small = *s.store->orderRecord(101);
         small["id"] = 151;
         small["payment_status"] = 0;
         small["status"] = 7;
         small["bill"]["total"] = 8;
         s.store->putOrder(small);
         s.store->setAmountDue(151, 8);
       },
       [](Sandbox& s) {
         return s.as57("coupon/coupon-used", {{"order_id", "151"}, {"coupon_id", "1"}, {"type", "1"}});
       }},
      {"a multi-stop order sent", nothing,
       [](Sandbox& s) {
         return s.as57("owner/batch-order-created", {{"latitude", "22.543096"},
                                                     {"longitude", "114.057865"},
                                                     {"type", "1"},
                                                     {"start_place", "福田"},
                                                     {"dest_place", "罗湖"},
                                                     {"other_fee", "0"},
                                                     {"batch_orders", twoStops()}});
       }},
      {"an accepted order cancelled by its customer",
       [](Sandbox& s) { ASSERT_EQ(s.dispatcher.accept(104), ""); },
       [](Sandbox& s) {
         return s.as57("owner/order-terminated", {{"order_id", "104"}, {"remark", "不用了"}});
       }},
      {"a driver taking an order", nothing, [](Sandbox& s) { return s.dispatcher.accept(104); }},
      {"the bill at the destination", nothing, [](Sandbox& s) { return s.dispatcher.finish(102); }},
      {"the sandbox paying for a customer", [](Sandbox& s) { ASSERT_EQ(s.dispatcher.advance(102, 7), ""); },
       [](Sandbox& s) { return s.dispatcher.advance(102, 8); }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.title);
    // The database the road starts from, copied for each run.
    testsupport::TempHome prepared;
    {
      // The block ends the sandbox before its database file is copied, so each copy starts from
      // what it wrote.
      Sandbox s(prepared.dir(), clock);
      Value login = s.server.handle(
          "owner/login",
          {{"phone", Store::kDemoPhone}, {"password", Store::kDemoPassword}, {"device_type", "ios"}});
      ASSERT_EQ(login["success"], 1);
      // Runs with no fault set, so the road's preconditions are always fully written.
      road.prepare(s);
    }
    auto open = [&](const testsupport::TempHome& home) {
      auto s = std::make_unique<Sandbox>(home.dir(), clock);
      s->token = s->store->owner(Store::kDemoOwnerId)->value("token", "");
      return s;
    };
    auto start = [&](const testsupport::TempHome& home) {
      // Each run gets its own copy of the prepared file, so no run sees another's writes.
      std::filesystem::copy_file(prepared.dir() + "/" + Store::kFileName,
                                 home.dir() + "/" + Store::kFileName);
      return open(home);
    };
    Value whole;
    {
      testsupport::TempHome home;
      auto s = start(home);
      // The uncut run must succeed; its view is what every interrupted road must reach on its
      // second run.
      ASSERT_EQ(road.run(*s), "");
      whole = seen(*s->store);
    }
    for (int writes = 0;; ++writes) {
      SCOPED_TRACE("cut after " + std::to_string(writes) + " writes");
      testsupport::TempHome home;
      Value before;
      {
        auto s = start(home);
        before = seen(*s->store);
        // After this many writes the store throws std::runtime_error, which the catch below takes
        // as the road being cut.
        s->store->failAfterWrites(writes);
        try {
          road.run(*s);
          break;  // the road has fewer writes: every one was cut after
        } catch (const std::runtime_error&) {
        }
      }
      // open, not start: the cut run's own file is reopened as it was left, with no fresh copy.
      auto restarted = open(home);
      // An empty diff means the cut run left no partial change visible to the customer.
      EXPECT_EQ(Value::diff(before, seen(*restarted->store)), Value::array())
          << "a road cut short left a part";
      // The interrupted road must run through from the restored state and end where the uncut run
      // ended.
      EXPECT_EQ(road.run(*restarted), "") << "the road again, after the restart";
      EXPECT_EQ(Value::diff(whole, seen(*restarted->store)), Value::array());
    }
  }
}

}  // namespace
