#include "sandbox/app_server.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/clock.h"

namespace {

using foundation::Value;
using sandbox::AppServer;
using sandbox::Store;

class AppServerTest : public ::testing::Test {
 protected:
  // 2026-01-01 00:00:00 UTC, 08:00 in China.
  std::shared_ptr<foundation::VirtualClock> clock = std::make_shared<foundation::VirtualClock>();
  AppServer server{std::make_shared<Store>(), clock};

  Value call(const std::string& path, const AppServer::Params& params) { return server.handle(path, params); }
  std::string login(const std::string& phone = Store::kDemoPhone,
                    const std::string& password = Store::kDemoPassword) {
    Value reply = call("owner/login", {{"phone", phone}, {"password", password}, {"device_type", "ios"}});
    return reply["data"]["owner"].value("token", "");
  }
};

struct RequestCase {
  std::string title;
  std::string path;
  AppServer::Params params;  // "<token>" stands for the demo customer's current token
  int success;
  Value errorCode;
};

TEST_F(AppServerTest, AnswersEveryRequestWithTheEnvelope) {
  const std::vector<RequestCase> cases = {
      {"login", "owner/login", {{"phone", "13800000000"}, {"password", "123456"}}, 1, nullptr},
      {"login with leading slashes",
       "//owner/login",
       {{"phone", "13800000000"}, {"password", "123456"}},
       1,
       nullptr},
      {"wrong password", "owner/login", {{"phone", "13800000000"}, {"password", "12345"}}, 0, 4007},
      {"unknown phone", "owner/login", {{"phone", "13811111111"}, {"password", "123456"}}, 0, 4005},
      {"no phone", "owner/login", {}, 0, 4005},
      {"guest car types", "owner/walker-types", {{"longitude", "114.05"}, {"latitude", "22.54"}}, 1, nullptr},
      {"signed-in car types", "owner/walker-types", {{"owner_id", "57"}, {"token", "<token>"}}, 1, nullptr},
      {"car types with a bad token", "owner/walker-types", {{"owner_id", "57"}, {"token", "nope"}}, 0, 4003},
      {"identity without token", "owner/walker-types", {{"owner_id", "57"}}, 0, 4003},
      {"token without identity", "owner/walker-types", {{"token", "<token>"}}, 0, 4003},
      {"another customer's id", "owner/walker-types", {{"owner_id", "58"}, {"token", "<token>"}}, 0, 4003},
      {"own order",
       "owner/order-detail",
       {{"owner_id", "57"}, {"token", "<token>"}, {"order_id", "101"}},
       1,
       nullptr},
      {"order id as a decimal",
       "owner/order-detail",
       {{"owner_id", "57"}, {"token", "<token>"}, {"order_id", "103.0"}},
       1,
       nullptr},
      {"order detail needs a customer", "owner/order-detail", {{"order_id", "101"}}, 0, 4003},
      {"order detail with a bad token",
       "owner/order-detail",
       {{"owner_id", "57"}, {"token", "<token>x"}, {"order_id", "101"}},
       0,
       4003},
      {"another customer's order",
       "owner/order-detail",
       {{"owner_id", "57"}, {"token", "<token>"}, {"order_id", "201"}},
       0,
       nullptr},
      {"no such order",
       "owner/order-detail",
       {{"owner_id", "57"}, {"token", "<token>"}, {"order_id", "999"}},
       0,
       nullptr},
      {"unknown path", "owner/unknown", {}, 0, 4000},
      {"unknown path with a bad token", "owner/unknown", {{"owner_id", "57"}, {"token", "x"}}, 0, 4003},
  };
  std::string token = login();
  ASSERT_FALSE(token.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    AppServer::Params params = c.params;
    for (auto& [key, value] : params) {
      if (auto at = value.find("<token>"); at != std::string::npos) value.replace(at, 7, token);
    }
    Value reply = call(c.path, params);
    EXPECT_EQ(reply["success"], c.success);
    EXPECT_EQ(reply["error_code"], c.errorCode);
    EXPECT_TRUE(reply["data"].is_object());
    if (c.path.find("owner/login") != std::string::npos && c.success)
      token = reply["data"]["owner"]["token"];  // a login renews it
  }
}

TEST_F(AppServerTest, ALoginRenewsTheTokenAndRetiresTheOldOne) {
  std::string first = login();
  std::string second = login();
  EXPECT_NE(first, second);
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(call("owner/walker-types", {{"owner_id", "57"}, {"token", first}})["error_code"], 4003);
  EXPECT_EQ(call("owner/walker-types", {{"owner_id", "57"}, {"token", second}})["success"], 1);
}

void expectKeys(const Value& record, const std::vector<std::string>& keys, const std::string& what) {
  ASSERT_TRUE(record.is_object()) << what;
  for (const auto& key : keys) EXPECT_TRUE(record.contains(key)) << what << " lacks " << key;
}

TEST_F(AppServerTest, LoginReplyCarriesTheCustomerAndTheOrders) {
  Value reply = call("owner/login", {{"phone", "13800000000"}, {"password", "123456"}});
  const Value& owner = reply["data"]["owner"];
  expectKeys(owner, {"id", "name", "phone", "email", "portrait", "token", "token_expiry"}, "owner");
  EXPECT_EQ(owner["id"], 57);
  EXPECT_EQ(owner["phone"], "13800000000");
  EXPECT_EQ(owner["token_expiry"], "2026-01-31 08:00:00");
  EXPECT_FALSE(owner.contains("password"));

  const Value& orders = reply["data"]["orders"];
  ASSERT_TRUE(orders.is_array());
  std::set<long long> ids;
  for (const auto& order : orders) {
    ids.insert(order["id"].get<long long>());
    EXPECT_EQ(order["owner_id"], 57);
    EXPECT_FALSE(order["owner"].contains("token")) << "an order shows no token";
  }
  EXPECT_EQ(ids, (std::set<long long>{101, 102, 103, 104, 105}));
}

TEST_F(AppServerTest, CarTypesIncludeTheTaxiWithTariffs) {
  Value types = call("owner/walker-types", {})["data"]["walker_types"];
  ASSERT_TRUE(types.is_array());
  ASSERT_GE(types.size(), 2u);
  bool taxi = false;
  for (const auto& type : types) {
    expectKeys(
        type,
        {"base_miles", "base_price", "created_at", "free_loading_minute", "icon", "id", "is_default",
         "loading_time_unit", "locale_id", "name", "price_per_kilometer", "price_per_loading_time_unit",
         "price_per_minute", "priority", "updated_at", "size", "weight"},
        type.dump());
    EXPECT_TRUE(type["base_price"].is_string());
    EXPECT_TRUE(type["price_per_kilometer"].is_string());
    if (type["id"] == 7) {
      taxi = true;
      EXPECT_EQ(type["name"], "出租车");
    }
  }
  EXPECT_TRUE(taxi);
}

TEST_F(AppServerTest, OrderDetailHasTheNestedRecordsTheAppReads) {
  std::string token = login();
  auto detail = [&](const std::string& id) {
    return call("owner/order-detail",
                {{"owner_id", "57"}, {"token", token}, {"order_id", id}})["data"]["order"];
  };

  Value done = detail("101");
  expectKeys(done,
             {"id",
              "status",
              "type",
              "payment_mode",
              "payment_status",
              "starting_address",
              "starting_latitude",
              "starting_longitude",
              "destination_address",
              "destination_latitude",
              "destination_longitude",
              "created_at",
              "bill",
              "estimate_bill",
              "walker",
              "owner",
              "batch_orders",
              "walk_locations",
              "current_time",
              "walker_id",
              "total_cost",
              "other_fee"},
             "order 101");
  EXPECT_EQ(done["status"], 10);
  expectKeys(done["bill"],
             {"base_price", "distance", "distance_cost", "loading_time", "loading_cost", "time_cost",
              "other_fee", "total", "walking_time", "price_per_kilometer"},
             "bill");
  double sum = 0;
  for (const char* part : {"base_price", "distance_cost", "loading_cost", "time_cost", "other_fee"}) {
    sum += done["bill"][part].get<double>();
  }
  EXPECT_NEAR(done["bill"]["total"].get<double>(), sum, 0.005);
  expectKeys(done["walker"],
             {"id", "name", "phone", "car_num", "portrait", "rating", "latitude", "longitude", "type"},
             "walker");
  ASSERT_EQ(done["batch_orders"].size(), 2u);
  EXPECT_EQ(done["batch_orders"][0]["sequence"], 1);
  EXPECT_EQ(done["batch_orders"][1]["sequence"], 2);
  expectKeys(done["batch_orders"][0], {"receiver_name", "receiver_phone", "destination_address", "status"},
             "stop");
  EXPECT_EQ(done["current_time"],
            Value({{"date", "2026-01-01 08:00:00"}, {"timezone", "Asia/Shanghai"}, {"timezone_type", 3}}));

  clock->set(clock->now() + 90);
  EXPECT_EQ(detail("101")["current_time"]["date"], "2026-01-01 08:01:30");

  Value ride = detail("103");
  EXPECT_EQ(ride["type"], 7);
  EXPECT_TRUE(ride.contains("walker_arrived_at"));
  Value waiting = detail("104");
  EXPECT_EQ(waiting["status"], 1);
  EXPECT_FALSE(waiting.contains("walker")) << "no driver yet";
  EXPECT_FALSE(waiting.contains("bill"));
}

}  // namespace
