/*
 * Calls the sandbox AppServer the way the app does, through handle for the JSON paths and respond
 * for the web pages and payment notifications, and checks each reply's envelope (success,
 * error_code, data) along with what the shared Store holds afterwards. AppServerTest gives each
 * test a VirtualClock, a Store dated at that clock's start and a server holding both, and signs
 * the demo customer in before the test body runs. Its call helper puts the current token and the
 * last created order's id into the parameters and records new order ids, so cases written as
 * tables can refer to orders made earlier in the same table. Tests set up states by writing the
 * store directly, then read them back through the paths. The last test builds a Store twice on one
 * directory to check that a payment cut short while being written is completed by the repeated
 * notification.
 */
#include "sandbox/app_server.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/clock.h"
#include "platform/foundation/random.h"
#include "sandbox/wallet_services.h"
#include "sandbox/wechat_pay.h"
#include "support/temp_home.h"

namespace {

using foundation::Value;
using sandbox::AppServer;
using sandbox::Store;

// A path, its parameters, and what the reply must carry. In parameters, "<token>" stands for the demo
// customer's current token, "<new>" for the id of the last order created.
struct RequestCase {
  // Shown by SCOPED_TRACE, so a failing assertion names the case.
  std::string title;
  std::string path;
  AppServer::Params params;
  // Each pointer must exist in the reply and its kind, as kind() reports it, must equal the type;
  // an empty list checks the envelope alone.
  std::vector<std::pair<std::string, Value::value_t>> nodes;  // JSON pointer and type
};

// A change to a path's sound request ("<drop>" removes a parameter) and the error it brings.
struct BadCase {
  std::string title;
  std::string path;
  // Applied over the path's sound request: a value replaces that parameter, "<drop>" erases it.
  AppServer::Params params;
  // The error_code the reply must carry, with success 0.
  int errorCode;
};

// Members are built in declaration order before SetUp runs, so the store is dated by the clock and
// the server holds both by the time the first login goes out.
class AppServerTest : public ::testing::Test {
 protected:
  // Every test starts signed in; a test that logs in again must store the new token itself, since
  // the older one is refused afterwards.
  void SetUp() override { token = login(); }

  // 2026-01-01 00:00:00 UTC, 08:00 in China.
  std::shared_ptr<foundation::VirtualClock> clock = std::make_shared<foundation::VirtualClock>();
  // Made at the clock's start: its demo data dated as a script's.
  std::shared_ptr<Store> store = std::make_shared<Store>("", clock->now());
  AppServer server{store, clock};
  // Empty when the login failed; call substitutes it for "<token>".
  std::string token;
  // Zero until call sees an order created, so "<new>" before any creation becomes "0".
  long long lastOrder = 0;

  // Takes the parameters by value: the substitutions change this copy, not the caller's map.
  Value call(const std::string& path, AppServer::Params params) {
    for (auto& [key, value] : params) {
      for (auto [mark, text] :
           {std::pair<std::string, std::string>{"<token>", token}, {"<new>", std::to_string(lastOrder)}}) {
        // Only the first occurrence of each mark in a value is replaced; "<token>x" becomes the
        // token followed by x, which the stale-token cases rely on.
        if (auto at = value.find(mark); at != std::string::npos) value.replace(at, mark.size(), text);
      }
    }
    Value reply = server.handle(path, params);
    // Both creation paths contain "created" and return the order under data, while detail replies,
    // which also hold data.order, leave lastOrder alone because their path lacks the word; a
    // failed creation keeps the previous id.
    if (reply["success"] == 1 && reply["data"].contains("order") && reply["data"]["order"].is_object() &&
        path.find("created") != std::string::npos) {
      lastOrder = reply["data"]["order"]["id"];
    }
    return reply;
  }
  // A request of the signed-in demo customer.
  Value as57(const std::string& path, AppServer::Params params = {}) {
    // emplace keeps any owner_id or token the caller passed, so a case can name another customer
    // or a stale token through as57.
    params.emplace("owner_id", "57");
    params.emplace("token", "<token>");
    return call(path, std::move(params));
  }
  // An empty string means the login failed: the reply then has no owner object, and tests check
  // emptiness to tell a refused password.
  std::string login(const std::string& phone = Store::kDemoPhone,
                    const std::string& password = Store::kDemoPassword) {
    Value reply = call("owner/login", {{"phone", phone}, {"password", password}, {"device_type", "ios"}});
    const Value& owner = reply["data"]["owner"];
    // value() falls back to "" when the owner object has no token.
    return owner.is_object() ? owner.value("token", "") : "";
  }
  // The taxi form: type 7, distance in kilometres, total_price the distance cost plus the 10 tip.
  long long createTaxiOrder() {
    Value reply = as57("owner/order-created", {{"start_place", "深圳市福田区"},
                                               {"latitude", "22.54"},
                                               {"longitude", "114.06"},
                                               {"dest_place", "深圳市南山区"},
                                               {"D_latitude", "22.53"},
                                               {"D_longitude", "113.95"},
                                               {"type", "7"},
                                               {"other_fee", "10"},
                                               {"message", ""},
                                               {"distance", "11.40"},
                                               {"distance_cost", "34.40"},
                                               {"total_price", "44.40"},
                                               {"city_name", "深圳市"},
                                               {"payment", "before_trip"}});
    EXPECT_EQ(reply["success"], 1) << reply.dump();
    // The id call recorded; if the creation failed this is the previous order's id, or 0, and the
    // expectation above has already failed.
    return lastOrder;
  }
  // Writes the status straight into the stored record, so a test reaches any state without the
  // paths that would move the order there.
  void setStatus(long long orderId, int status) {
    store->updateOrder(orderId, [&](Value& o) {
      o["status"] = status;
      return true;
    });
  }
};

// Two stops written in the app's form, every value a string and the stop numbered 2 listed first,
// so tests can see the server put them in sequence order, stop 1 being the second entry here.
const std::string kBatch =
    R"([{"sequence":"2","starting_latitude":"22.531456","starting_longitude":"113.946832",
         "starting_address":"南山","destination_latitude":"22.548389","destination_longitude":"114.118521",
         "destination_address":"罗湖","distance":"17.500000","receiver_name":"刘女士",
         "receiver_phone":"13600000002","remark":""},
        {"sequence":"1","starting_latitude":"22.543096","starting_longitude":"114.057865",
         "starting_address":"福田","destination_latitude":"22.531456","destination_longitude":"113.946832",
         "destination_address":"南山","distance":"11.400000","receiver_name":"陈先生",
         "receiver_phone":"13600000001","remark":""}])";

using T = Value::value_t;

// The JSON type, whole numbers as number_integer whatever their sign.
T kind(const Value& v) {
  // A non-negative whole number may be held signed or unsigned; folding unsigned into
  // number_integer lets a case name number_integer for either, while fractions keep number_float.
  return v.is_number_unsigned() ? T::number_integer : v.type();
}

// One sound request per path as the app sends it; each must succeed with a null error_code, an
// object under data and every listed pointer present with its type.
TEST_F(AppServerTest, EveryPathTakesWhatTheAppSendsAndAnswersWhatItsReadersRead) {
  // The cases run in order on one store: the three creations set lastOrder in turn, so the
  // waiting-screen poll and the reasoned cancel both act on the multi-stop order, and "cancel
  // while waiting" cancels seeded order 104 for good.
  const std::vector<RequestCase> cases = {
      {"login",
       "owner/login",
       {{"phone", "13800000000"}, {"password", "123456"}, {"device_type", "ios"}, {"version", "1.0"}},
       {{"/data/owner/token", T::string}, {"/data/owner/id", T::number_integer}, {"/data/orders", T::array}}},
      {"guest car types",
       "owner/walker-types",
       {{"longitude", "0"}, {"latitude", "0"}},
       {{"/data/walker_types", T::array}}},
      {"car types of the car-type tab", "owner/walker-types", {{"owner_id", "57"}, {"token", "<token>"}}, {}},
      {"nearby drivers",
       "owner/nearby-walkers",
       {{"latitude", "22.543096"}, {"longitude", "114.057865"}, {"type", "1"}},
       {{"/data/walkers/0/latitude", T::number_float}, {"/data/walkers/0/car_num", T::string}}},
      {"taxi order",
       "owner/order-created",
       {{"owner_id", "57"},
        {"token", "<token>"},
        {"start_place", "福田"},
        {"latitude", "22.54"},
        {"longitude", "114.06"},
        {"dest_place", "南山"},
        {"D_latitude", "22.53"},
        {"D_longitude", "113.95"},
        {"type", "7"},
        {"other_fee", "0"},
        {"message", ""},
        {"distance", "11.40"},
        {"distance_cost", "34.40"},
        {"total_price", "34.40"},
        {"city_name", "深圳市"},
        {"payment", "before_trip"}},
       {{"/data/order/order_id", T::number_integer},
        {"/data/order/order_start_time", T::string},
        {"/data/order/created_at", T::string},
        {"/data/order/status", T::number_integer},
        {"/data/order/current_time/date", T::string}}},
      {"single-destination cargo order",
       "owner/order-created",
       {{"owner_id", "57"},
        {"token", "<token>"},
        {"latitude", "22.543096"},
        {"longitude", "114.057865"},
        {"D_latitude", "22.548389"},
        {"D_longitude", "114.118521"},
        {"type", "1"},
        {"other_fee", "20"},
        {"message", "小心轻放"},
        {"start_place", "福田"},
        {"dest_place", "罗湖"},
        {"distance", "6300"},
        {"distance_price", "3"},
        {"time", "0"},
        {"time_price", "0.5"},
        {"total_price", "54.5"},
        {"base_price", "30"},
        {"payment", "after_trip"}},
       {{"/data/order/order_id", T::number_integer},
        {"/data/order/starting_address", T::string},
        {"/data/order/estimate_distance", T::number_float}}},
      {"multi-stop cargo order",
       "owner/batch-order-created",
       {{"owner_id", "57"},
        {"token", "<token>"},
        {"latitude", "22.543096"},
        {"longitude", "114.057865"},
        {"D_latitude", "22.543096"},
        {"D_longitude", "114.057865"},
        {"type", "2"},
        {"other_fee", "20"},
        {"message", ""},
        {"start_place", "福田"},
        {"dest_place", "罗湖"},
        {"distance", "28.9"},
        {"city_name", "深圳市"},
        {"distance_cost", "30.50元"},
        {"total_price", "90.5"},
        {"batch_orders", kBatch},
        {"payment", "before_trip"}},
       {{"/data/order/order_id", T::number_integer},
        {"/data/order/order_start_time", T::string},
        {"/data/order/starting_address", T::string},
        {"/data/order/destination_address", T::string},
        {"/data/order/batch_orders/1/receiver_phone", T::number_integer}}},
      {"waiting screen poll",
       "owner/order-detail",
       {{"owner_id", "57"}, {"token", "<token>"}, {"order_id", "<new>"}},
       {{"/data/order/status", T::number_integer}}},
      {"orders in progress",
       "owner/order-in-progress",
       {{"owner_id", "57"}, {"token", "<token>"}},
       {{"/data/order", T::array},
        {"/order/status", T::number_integer},
        {"/pagination/total", T::number_integer}}},
      {"order detail",
       "owner/order-detail",
       {{"owner_id", "57"}, {"token", "<token>"}, {"order_id", "101"}},
       {{"/data/order/bill/total", T::number_float},
        {"/data/order/walker/name", T::string},
        {"/data/order/owner/name", T::string},
        {"/data/order/walk_locations", T::array},
        {"/data/order/batch_orders", T::array},
        {"/data/order/current_time/timezone_type", T::number_integer}}},
      {"track",
       "owner/track",
       {{"owner_id", "57"}, {"token", "<token>"}, {"order_id", "102"}},
       {{"/data/locations/0/distance", T::number_integer}, {"/data/locations/1/latitude", T::number_float}}},
      {"confirmation",
       "owner/owner-confirmed",
       {{"owner_id", "57"}, {"token", "<token>"}, {"order_id", "102"}},
       {{"/data/order/owner_confirmed", T::number_integer}}},
      {"history",
       "owner/history",
       {{"owner_id", "57"}, {"token", "<token>"}},
       {{"/data/orders/0/id", T::number_integer}}},
      {"ride figures",
       "taxi/running-detail",
       {{"order_id", "103"}, {"longitude", "114.057865"}, {"latitude", "22.543096"}},
       {{"/data/distance", T::number_float},
        {"/data/running_time", T::number_float},
        {"/data/distance_cost", T::number_float}}},
      {"coupon list",
       "coupon/coupon-list",
       {{"owner_id", "57"}, {"token", "<token>"}, {"phone", "13800000000"}, {"running_type", "train"}},
       {{"/data/coupons/0/coupon_name", T::string}, {"/data/coupons/0/walker_type", T::string}}},
      {"ride coupons of the pay screen",
       "coupon/coupon-list",
       {{"owner_id", "57"}, {"token", "<token>"}, {"phone", "13800000000"}, {"running_type", "taxi"}},
       {{"/data/coupons/0/end_time", T::string}}},
      {"coupon use",
       "coupon/coupon-used",
       {{"owner_id", "57"}, {"token", "<token>"}, {"coupon_id", "5"}, {"order_id", "103"}, {"type", "1"}},
       {{"/data/total", T::number_float}}},
      {"promotions",
       "promotion/promotion-list",
       {},
       {{"/data/promotions/0/url", T::string}, {"/data/promotions/0/share_img", T::string}}},
      {"SMS code",
       "owner/message-verify",
       {{"phone", "13500000000"}, {"token", "121212121212121212"}},
       {{"/data/verify_id", T::number_integer}}},
      {"profile",
       "/owner/update-profile",
       {{"phone", "13800000000"},
        {"name", "新名字"},
        {"email", "new@tlvo.test"},
        {"owner_id", "57"},
        {"token", "<token>"},
        {"portrait", ""}},
       {{"/data/owner/name", T::string}}},
      {"cancel while waiting",
       "owner/order-cancelled",
       {{"owner_id", "57"}, {"token", "<token>"}, {"order_id", "104"}},
       {}},
      {"cancel with a reason",
       "owner/order-terminated",
       {{"owner_id", "57"}, {"token", "<token>"}, {"order_id", "<new>"}, {"remark", "不需要了"}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Value reply = call(c.path, c.params);
    // ASSERT leaves the whole test body, so a case that fails here stops every later case from
    // running.
    ASSERT_EQ(reply["success"], 1) << reply.dump();
    EXPECT_TRUE(reply["error_code"].is_null());
    EXPECT_TRUE(reply["data"].is_object());
    for (const auto& [pointer, type] : c.nodes) {
      Value::json_pointer at(pointer);
      // Only the first 400 characters of the reply go into the failure text.
      ASSERT_TRUE(reply.contains(at)) << pointer << " in " << reply.dump().substr(0, 400);
      EXPECT_EQ(kind(reply[at]), type) << pointer << " = " << reply[at].dump();
    }
    // The first case logs in: without taking its token, every later "<token>" would carry the one
    // from SetUp, which that login replaced.
    if (c.path == "owner/login") token = reply["data"]["owner"]["token"];  // a login renews it
  }
}

// Each case takes the sound request of its path, changes it and expects an error envelope with its
// code, empty data and a message; afterwards the store is checked untouched and each sound request
// is sent unchanged, showing that the changes alone caused the errors.
TEST_F(AppServerTest, BadInputGetsAnErrorEnvelopeOnEveryPath) {
  // A second waiting order (106), and a paid ride waiting for the customer's rating (107).
  for (auto [id, from, status, paid] : {std::tuple{106, 104, 1, 0}, std::tuple{107, 103, 8, 1}}) {
    // Copies seeded records: 106 is 104 again but waiting (status 1), the order the sound
    // terminate request names; 107 is 103 paid and in state 8, the one the sound rating request
    // names.
    Value copy = *store->orderRecord(from);
    copy["id"] = id;
    copy["status"] = status;
    copy["payment_status"] = paid;
    // putOrder stores the copy under its new id, leaving the seeded order as it was.
    store->putOrder(copy);
  }
  // A sound request per path, signed in as the demo customer where the path wants it; each case changes it.
  const AppServer::Params id = {{"owner_id", "57"}, {"token", "<token>"}};
  // Unlike as57's emplace, this overwrites: each key in more replaces the base's.
  auto with = [](AppServer::Params base, const AppServer::Params& more) {
    for (const auto& [key, value] : more) base[key] = value;
    return base;
  };
  // The sound taxi order; the batch request reuses it with type 1 and the stops.
  const AppServer::Params taxi = with(id, {{"type", "7"},
                                           {"latitude", "22.54"},
                                           {"longitude", "114.06"},
                                           {"start_place", "福田"},
                                           {"dest_place", "南山"},
                                           {"D_latitude", "22.53"},
                                           {"D_longitude", "113.95"}});
  // One accepted request per path. The register and reset requests carry made-up codes, so they
  // serve only as a base for changes and are left out of the final check.
  const std::map<std::string, AppServer::Params> sound = {
      {"owner/login", {{"phone", "13800000000"}, {"password", "123456"}}},
      {"owner/register",
       {{"phone", "13500000000"},
        {"password", "pw"},
        {"name", "x"},
        {"verify_id", "1"},
        {"verify_code", "1"}}},
      {"owner/message-verify", {{"phone", "13500000000"}, {"token", "121212121212121212"}}},
      {"owner/reset-password",
       {{"phone", "13800000000"}, {"password", "pw"}, {"verify_id", "1"}, {"verify_code", "1"}}},
      {"/owner/update-profile", with(id, {{"name", "x"}})},
      {"owner/walker-types", {{"longitude", "114.06"}, {"latitude", "22.54"}}},
      {"owner/nearby-walkers", {{"latitude", "22.54"}, {"longitude", "114.06"}, {"type", "1"}}},
      {"owner/order-created", taxi},
      {"owner/batch-order-created", with(taxi, {{"type", "1"}, {"batch_orders", kBatch}})},
      {"owner/order-cancelled", with(id, {{"order_id", "104"}})},
      {"owner/order-in-progress", id},
      {"owner/order-detail", with(id, {{"order_id", "101"}})},
      {"owner/track", with(id, {{"order_id", "101"}})},
      {"owner/order-terminated", with(id, {{"order_id", "106"}, {"remark", "x"}})},
      {"owner/owner-confirmed", with(id, {{"order_id", "102"}})},
      {"owner/set-walker-rating", with(id, {{"order_id", "107"}, {"rating", "5"}})},
      {"owner/history", id},
      {"taxi/running-detail", {{"order_id", "103"}}},
      {"coupon/coupon-list", with(id, {{"running_type", "taxi"}})},
      {"coupon/coupon-used", with(id, {{"order_id", "103"}, {"coupon_id", "5"}, {"type", "1"}})},
      {"promotion/promotion-list", {}},
  };
  // Not a value any parameter takes; the loop below erases the key instead of writing it.
  const std::string drop = "<drop>";
  // Cases lean on the seeded store: 201 is the other customer's order, 101 finished, 102 under
  // way, 103 a billed unpaid ride, 104 and 106 waiting, 105 cancelled, 107 paid and awaiting
  // rating; coupon 5 is unused cash, 7 used, 8 expired, 1 a cargo coupon and 9 another customer's.
  // The deeply nested stop must be refused with 4001 like any other malformed list. "unknown path"
  // has no sound request and starts empty.
  const std::vector<BadCase> cases = {
      {"unknown path", "owner/unknown", {}, 4000},
      {"login without phone", "owner/login", {{"phone", drop}}, 4001},
      {"login without password", "owner/login", {{"password", drop}}, 4001},
      {"wrong password", "owner/login", {{"password", "12345"}}, 4007},
      {"unknown phone", "owner/login", {{"phone", "13811111111"}}, 4005},
      {"register without code", "owner/register", {{"verify_code", drop}}, 4001},
      {"register a known phone", "owner/register", {{"phone", "13800000000"}}, 4002},
      {"register with an unknown code", "owner/register", {}, 4008},
      {"register before any code was asked for", "owner/register", {{"verify_id", drop}}, 4008},
      {"register with a text id", "owner/register", {{"verify_id", "a"}}, 4001},
      {"register without name", "owner/register", {{"name", ""}}, 4001},
      {"SMS without phone", "owner/message-verify", {{"phone", drop}}, 4001},
      {"SMS to a text", "owner/message-verify", {{"phone", "call me"}}, 4001},
      {"reset of an unknown phone", "owner/reset-password", {{"phone", "13511111111"}}, 4005},
      {"reset with an empty password", "owner/reset-password", {{"password", ""}}, 4001},
      {"reset with a wrong code", "owner/reset-password", {}, 4008},
      {"reset before any code was asked for", "owner/reset-password", {{"verify_id", drop}}, 4008},
      {"profile without identity", "/owner/update-profile", {{"owner_id", drop}, {"token", drop}}, 4003},
      {"profile of another customer", "/owner/update-profile", {{"owner_id", "58"}}, 4003},
      {"car types with a bad token", "owner/walker-types", {{"owner_id", "57"}, {"token", "nope"}}, 4003},
      {"car types with a token alone", "owner/walker-types", {{"token", "<token>"}}, 4003},
      {"car types with a text position", "owner/walker-types", {{"longitude", "east"}}, 4001},
      {"drivers without type", "owner/nearby-walkers", {{"type", drop}}, 4001},
      {"drivers of an unknown type", "owner/nearby-walkers", {{"type", "99"}}, 4001},
      {"drivers at latitude 91", "owner/nearby-walkers", {{"latitude", "91"}}, 4001},
      {"order without identity", "owner/order-created", {{"owner_id", drop}}, 4003},
      {"order without destination", "owner/order-created", {{"D_longitude", drop}}, 4001},
      {"order without start", "owner/order-created", {{"start_place", drop}}, 4001},
      {"order of an unknown car type", "owner/order-created", {{"type", "9"}}, 4001},
      {"order with an unknown payment", "owner/order-created", {{"payment", "later"}}, 4001},
      {"order with a text tip", "owner/order-created", {{"other_fee", "10元"}}, 4001},
      {"order with a negative tip", "owner/order-created", {{"other_fee", "-10"}}, 4001},
      {"a distance beyond reason", "owner/order-created", {{"distance", "1e300"}}, 4001},
      {"stops that are no list", "owner/batch-order-created", {{"batch_orders", "{\"sequence\":1}"}}, 4001},
      {"stops that are no JSON", "owner/batch-order-created", {{"batch_orders", "[{"}}, 4001},
      {"no stops", "owner/batch-order-created", {{"batch_orders", drop}}, 4001},
      {"a stop without coordinates",
       "owner/batch-order-created",
       {{"batch_orders", "[{\"sequence\":\"1\"}]"}},
       4001},
      {"a stop numbered beyond reason",
       "owner/batch-order-created",
       {{"batch_orders",
         R"([{"sequence":"9223372036854775807","starting_latitude":"22","starting_longitude":"114",
              "destination_latitude":"22.1","destination_longitude":"114.1"}])"}},
       4001},
      {"a stop holding lists nested beyond reason",
       "owner/batch-order-created",
       {{"batch_orders", R"([{"sequence":"1","starting_latitude":"22","starting_longitude":"114",
                              "destination_latitude":"22.1","destination_longitude":"114.1",
                              "distance":"12","x":)" +
                             std::string(1000, '[') + std::string(1000, ']') + "}]"}},
       4001},
      {"cancel without order", "owner/order-cancelled", {{"order_id", drop}}, 4001},
      {"cancel of another's order", "owner/order-cancelled", {{"order_id", "201"}}, 4010},
      {"cancel of a running order", "owner/order-cancelled", {{"order_id", "102"}}, 4011},
      {"cancel of a cancelled order", "owner/order-cancelled", {{"order_id", "105"}}, 4011},
      {"in progress with a stale token", "owner/order-in-progress", {{"token", "<token>x"}}, 4003},
      {"detail of an unknown order", "owner/order-detail", {{"order_id", "999"}}, 4010},
      {"detail of another's order", "owner/order-detail", {{"order_id", "201"}}, 4010},
      {"detail with a text id", "owner/order-detail", {{"order_id", "10a"}}, 4001},
      {"detail with a fraction", "owner/order-detail", {{"order_id", "101.5"}}, 4001},
      {"detail without identity", "owner/order-detail", {{"owner_id", drop}, {"token", drop}}, 4003},
      {"track of another's order", "owner/track", {{"order_id", "201"}}, 4010},
      {"track without order", "owner/track", {{"order_id", drop}}, 4001},
      {"terminating a finished order", "owner/order-terminated", {{"order_id", "101"}}, 4011},
      {"terminating under way", "owner/order-terminated", {{"order_id", "102"}}, 4011},
      {"terminating another's order", "owner/order-terminated", {{"order_id", "201"}}, 4010},
      {"confirming a finished order", "owner/owner-confirmed", {{"order_id", "101"}}, 4011},
      {"confirming another's order", "owner/owner-confirmed", {{"order_id", "201"}}, 4010},
      {"rating an unpaid order", "owner/set-walker-rating", {{"order_id", "103"}}, 4011},
      {"rating of 6 stars", "owner/set-walker-rating", {{"rating", "6"}}, 4001},
      {"rating without rating", "owner/set-walker-rating", {{"rating", drop}}, 4001},
      {"history of nobody", "owner/history", {{"owner_id", "0"}}, 4003},
      {"ride figures of an unknown order", "taxi/running-detail", {{"order_id", "999"}}, 4010},
      {"ride figures of another's order", "taxi/running-detail", with(id, {{"order_id", "201"}}), 4010},
      {"coupons of an unknown kind", "coupon/coupon-list", {{"running_type", "ship"}}, 4001},
      {"coupons of a guest", "coupon/coupon-list", {{"owner_id", drop}, {"token", drop}}, 4003},
      {"coupon on an unbilled order", "coupon/coupon-used", {{"order_id", "102"}, {"coupon_id", "1"}}, 4011},
      {"coupon on another's order", "coupon/coupon-used", {{"order_id", "201"}}, 4010},
      {"used coupon", "coupon/coupon-used", {{"coupon_id", "7"}}, 4012},
      {"expired coupon", "coupon/coupon-used", {{"coupon_id", "8"}}, 4012},
      {"cargo coupon on a ride", "coupon/coupon-used", {{"coupon_id", "1"}}, 4012},
      {"another customer's coupon", "coupon/coupon-used", {{"coupon_id", "9"}}, 4012},
      {"cash coupon as a discount", "coupon/coupon-used", {{"type", "2"}}, 4012},
      {"coupon of a strange kind", "coupon/coupon-used", {{"type", "3"}}, 4001},
      {"no coupon named", "coupon/coupon-used", {{"coupon_id", ""}}, 4001},
      {"a coupon named twice", "coupon/coupon-used", {{"coupon_id", "5,5"}}, 4012},
      {"promotions with a bad token", "promotion/promotion-list", {{"owner_id", "57"}, {"token", "x"}}, 4003},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Paths without a sound request, such as the unknown one, start from no parameters.
    auto base = sound.find(c.path);
    AppServer::Params params = base == sound.end() ? AppServer::Params() : base->second;
    for (const auto& [key, value] : c.params) {
      // "<drop>" erases the key; any other value overwrites or adds it.
      if (value == drop) {
        params.erase(key);
      } else {
        params[key] = value;
      }
    }
    // Goes through call, so "<token>" in a value, as in "<token>x", is replaced first.
    Value reply = call(c.path, params);
    EXPECT_EQ(reply["success"], 0);
    EXPECT_EQ(reply["error_code"], c.errorCode) << reply.dump();
    // An error reply still carries data, as an empty object, so readers that open data find one.
    EXPECT_EQ(reply["data"], Value::object()) << "no data with an error";
    // value() gives "" when message is missing, which fails too.
    EXPECT_FALSE(reply.value("message", "").empty());
  }
  // 103 was named by every refused coupon case and coupon 5 by the sound request they changed, so
  // neither may show a use.
  EXPECT_EQ((*store->order(103))["payment_status"], 0) << "refused coupons change nothing";
  // Status 1 is the unused state; a use turns it to 2.
  EXPECT_EQ((*store->coupon(5))["status"], 1);
  // Several cases named 201; it stays in its state 2.
  EXPECT_EQ((*store->order(201))["status"], 2) << "another customer's order is untouched";
  // std::map visits paths in key order: "/owner/update-profile" first, since '/' sorts before
  // letters, and owner/login before the order, track and rating paths that need the token it
  // renews.
  for (const auto& [path, params] : sound) {
    if (path == "owner/register" || path == "owner/reset-password") continue;  // their codes are made up
    SCOPED_TRACE(path);
    Value reply = call(path, params);
    EXPECT_EQ(reply["success"], 1) << "the sound request itself is accepted";
    // The sound login renews the token, so later requests must carry the new one.
    if (path == "owner/login") token = reply["data"]["owner"]["token"];
  }
}

// ASSERT here leaves only this helper, so a record that is no object skips its key checks and the
// caller goes on.
void expectKeys(const Value& record, const std::vector<std::string>& keys, const std::string& what) {
  ASSERT_TRUE(record.is_object()) << what;
  for (const auto& key : keys) EXPECT_TRUE(record.contains(key)) << what << " lacks " << key;
}

// The login reply carries the owner's public fields and every order of the demo customer, none
// showing a token or a password.
TEST_F(AppServerTest, LoginReplyCarriesTheCustomerAndTheOrders) {
  Value reply = call("owner/login", {{"phone", "13800000000"}, {"password", "123456"}});
  const Value& owner = reply["data"]["owner"];
  expectKeys(owner, {"id", "name", "phone", "email", "portrait", "token", "token_expiry"}, "owner");
  EXPECT_EQ(owner["id"], 57);
  EXPECT_EQ(owner["phone"], "13800000000");
  // Thirty days after the clock's start, written in the same time zone as the other times.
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
  // Exactly the five seeded orders; a set, so the reply's order is not checked here.
  EXPECT_EQ(ids, (std::set<long long>{101, 102, 103, 104, 105}));
}

// The login writes its orders as text: each must read back as the order the store composes, with
// one server time beside it, newest first, whatever its driver.
TEST_F(AppServerTest, LoginOrdersReadAsTheStoreComposesThem) {
  struct Case {
    std::string title;
    std::optional<Value> walkerId;  // nullopt: no "walker_id" at all
  };
  // The forms walker_id can take in a record: a known driver, a known id held as text, an id no
  // driver has, null, and none at all; each must compose without breaking the list.
  const std::vector<Case> cases = {
      {"a known driver", Value(302)},    {"a driver's id sent as text", Value("301")},
      {"an unknown driver", Value(999)}, {"a null driver", Value()},
      {"no driver", std::nullopt},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Each case one day after the one before it, so the last case made is the newest.
    Value order = {
        {"owner_id", 57}, {"status", 10}, {"created_at", "2026-01-0" + std::to_string(i + 2) + " 09:00:00"}};
    if (cases[i].walkerId) order["walker_id"] = *cases[i].walkerId;
    store->createOrder(order);
  }
  // Stored as given, with an early creation time and an owner and current_time already inside; the
  // checks at the end show the reply replaces both.
  store->putOrder({{"id", 990},
                   {"owner_id", 57},
                   {"status", 1},
                   {"created_at", "2025-01-01 00:00:00"},
                   {"owner", {{"name", "stale"}}},
                   {"current_time", "stale"}});

  Value orders = call("owner/login", {{"phone", "13800000000"}, {"password", "123456"}})["data"]["orders"];
  // The store's own composition is the reference, so the test holds whatever fields it adds.
  std::vector<Value> composed = store->ordersOfOwner(57);
  ASSERT_EQ(orders.size(), composed.size());
  // Taken from the first order; every other order must carry the same value, since expected uses
  // it for all.
  const Value time = orders[0]["current_time"];
  EXPECT_EQ(time["date"], "2026-01-01 08:00:00");
  for (size_t i = 0; i < composed.size(); ++i) {
    SCOPED_TRACE(composed[i]["id"].dump());
    Value expected = composed[i];
    // Lists leave the track out and add the server's time, so the composed order is adjusted the
    // same way before whole objects are compared.
    expected.erase("walk_locations");
    expected["current_time"] = time;
    EXPECT_EQ(orders[i], expected);
  }
  // The fifth case, created last among the new orders.
  EXPECT_EQ(orders[0]["created_at"], "2026-01-06 09:00:00") << "newest first";
  // 990 has the oldest creation time, so it comes last.
  EXPECT_EQ(orders.back()["id"], 990);
  // The stored "stale" owner name is replaced in the reply by the owner the store composes.
  EXPECT_EQ(orders.back()["owner"]["name"], "演示用户") << "what replies add is not kept with the order";
}

// The lists of orders (the login's, the history, the orders in progress) are written as text and leave
// each order's track out: no screen reads one from a list; an order's detail and its track reply carry
// it. The rest of each order reads back as the store composes it, whatever the record holds.
TEST_F(AppServerTest, ListsOfOrdersLeaveTheTrackOutAndShowTheRestAsTheStoreComposesIt) {
  // Two points; the last one's distance is the track's total.
  const Value track = {{{"latitude", 22.54}, {"longitude", 114.06}, {"distance", 0}},
                       {{"latitude", 22.53}, {"longitude", 114.0}, {"distance", 6.5}}};
  // Records that put walk_locations where a text writer could misread it: among other members, as
  // null, as a text, inside another member's string, nested below bill, or absent. Only the
  // top-level member may go; the remark string and the bill member must come back as stored.
  const std::vector<Value> records = {
      {{"status", 10}, {"walk_locations", track}},                     // the track last
      {{"status", 3}, {"walk_locations", track}, {"zone", "]}\\\""}},  // before another member
      {{"status", -3}, {"walk_locations", nullptr}},                   // a null one
      {{"status", 1}, {"walk_locations", "[]"}},                       // a text in its place
      {{"status", 10}, {"remark", R"(,"walk_locations":[1]})"}},       // its name in a text
      {{"status", 5}, {"bill", {{"walk_locations", 1}}}},              // its name deeper down
      {{"status", 9}},                                                 // none
  };
  // std::set keeps the new ids sorted.
  std::set<long long> added;
  for (size_t i = 0; i < records.size(); ++i) {
    Value order = records[i];
    order["owner_id"] = 57;
    order["created_at"] = "2026-01-0" + std::to_string(i + 2) + " 09:00:00";
    // createOrder returns the id it gave the order.
    added.insert(store->createOrder(order));
  }
  struct ListCase {
    std::string path;
    std::string node;
    std::function<bool(int)> holds;  // by state
  };
  // Each list with the states it holds: the history finished ones (10 or below 0), the in-progress
  // list states 1 to 9, the login every order.
  const std::vector<ListCase> lists = {
      {"owner/history", "orders", [](int status) { return status == 10 || status < 0; }},
      {"owner/order-in-progress", "order", [](int status) { return status >= 1 && status <= 9; }},
      {"owner/login", "orders", [](int) { return true; }},  // last: it gives a new token
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.path);
    Value reply = list.path == "owner/login"
                      ? call(list.path, {{"phone", "13800000000"}, {"password", "123456"}})
                      : as57(list.path);
    const Value& orders = reply["data"][list.node];
    ASSERT_TRUE(orders.is_array()) << reply.dump();
    std::vector<Value> expected;
    for (auto& order : store->ordersOfOwner(57)) {
      // The same filter each path is expected to apply, over the store's composition of every
      // order the customer has, seeded ones included.
      if (!list.holds(order["status"].get<int>())) continue;
      order.erase("walk_locations");
      // Replaced by the reply's time, so only the rest of the order is compared.
      order["current_time"] = orders[0]["current_time"];
      expected.push_back(std::move(order));
    }
    EXPECT_EQ(orders, Value(expected));
    // The login list has no pagination; the other two count every order they hold.
    if (list.path != "owner/login") EXPECT_EQ(reply["pagination"]["total"], expected.size());
    // The in-progress reply repeats its first, newest order at the top level under "order".
    if (list.node == "order") EXPECT_EQ(reply["order"], expected.front()) << "the newest at the top level";
    // Implied by the equality above, but names the offending order on failure.
    for (const auto& order : orders) EXPECT_FALSE(order.contains("walk_locations")) << order["id"];
  }
  // The login list call renewed the token, so the detail and track calls need the new one.
  token = login();
  // The smallest new id; the checks below take it for the first record, whose track was stored
  // with it.
  const std::string first = std::to_string(*added.begin());
  // The detail still carries the track the lists dropped, and the track path returns the same
  // points.
  EXPECT_EQ(as57("owner/order-detail", {{"order_id", first}})["data"]["order"]["walk_locations"], track);
  EXPECT_EQ(as57("owner/track", {{"order_id", first}})["data"]["locations"], track);
}

TEST_F(AppServerTest, CarTypesIncludeTheTaxiWithTariffs) {
  // No parameters: the guest's request.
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
    // Prices are texts here, unlike the figures of a bill.
    EXPECT_TRUE(type["base_price"].is_string());
    EXPECT_TRUE(type["price_per_kilometer"].is_string());
    // Id 7 is the type the taxi forms send.
    if (type["id"] == 7) {
      taxi = true;
      EXPECT_EQ(type["name"], "出租车");
    }
  }
  EXPECT_TRUE(taxi);
}

TEST_F(AppServerTest, OrderDetailHasTheNestedRecordsTheAppReads) {
  // Passes the token directly, so no "<token>" mark is needed.
  auto detail = [&](const std::string& id) {
    return call("owner/order-detail",
                {{"owner_id", "57"}, {"token", token}, {"order_id", id}})["data"]["order"];
  };

  Value done = detail("101");
  // Every member the detail screen may read for a finished order, nested records and stops
  // included.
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
  // The five parts of the bill must add up to its total within half a cent, to allow for rounding.
  double sum = 0;
  for (const char* part : {"base_price", "distance_cost", "loading_cost", "time_cost", "other_fee"}) {
    sum += done["bill"][part].get<double>();
  }
  EXPECT_NEAR(done["bill"]["total"].get<double>(), sum, 0.005);
  expectKeys(done["walker"],
             {"id", "name", "phone", "car_num", "portrait", "rating", "latitude", "longitude", "type"},
             "walker");
  // Stops come sorted by sequence, 1 then 2.
  ASSERT_EQ(done["batch_orders"].size(), 2u);
  EXPECT_EQ(done["batch_orders"][0]["sequence"], 1);
  EXPECT_EQ(done["batch_orders"][1]["sequence"], 2);
  expectKeys(done["batch_orders"][0], {"receiver_name", "receiver_phone", "destination_address", "status"},
             "stop");
  // Composed from the clock, with the zone name and a zone type of 3.
  EXPECT_EQ(done["current_time"],
            Value({{"date", "2026-01-01 08:00:00"}, {"timezone", "Asia/Shanghai"}, {"timezone_type", 3}}));

  // 90 seconds on the clock move the reply's time by one and a half minutes, so current_time is
  // read at request time and not stored.
  clock->set(clock->now() + 90);
  EXPECT_EQ(detail("101")["current_time"]["date"], "2026-01-01 08:01:30");

  // Ride 103 is a taxi order whose driver has arrived.
  Value ride = detail("103");
  EXPECT_EQ(ride["type"], 7);
  EXPECT_TRUE(ride.contains("walker_arrived_at"));
  // A ride's time is charged as waiting: its 31 minutes at 0.5.
  EXPECT_EQ(ride["bill"]["loading_cost"].dump(), "15.5");
  // 104 is waiting: no driver has it, so neither the walker nor the bill is present.
  Value waiting = detail("104");
  EXPECT_EQ(waiting["status"], 1);
  EXPECT_FALSE(waiting.contains("walker")) << "no driver yet";
  EXPECT_FALSE(waiting.contains("bill"));
}

// Every parameter of every path set to the same odd value at once, signed in as the demo customer:
// each call must return an envelope with success 0 or 1, an object under data and, on failure, a
// numeric error_code, and must not throw.
TEST_F(AppServerTest, OddValuesInEveryParameterOfEveryPathGetAnEnvelope) {
  // The profile path appears here without the leading slash the other tests use.
  const char* paths[] = {"owner/login",
                         "owner/register",
                         "owner/update-profile",
                         "owner/message-verify",
                         "owner/reset-password",
                         "owner/walker-types",
                         "owner/nearby-walkers",
                         "owner/order-created",
                         "owner/batch-order-created",
                         "owner/order-cancelled",
                         "owner/order-in-progress",
                         "owner/order-detail",
                         "owner/track",
                         "owner/order-terminated",
                         "owner/owner-confirmed",
                         "owner/set-walker-rating",
                         "owner/history",
                         "taxi/running-detail",
                         "coupon/coupon-list",
                         "coupon/coupon-used",
                         "promotion/promotion-list"};
  const char* keys[] = {"phone",          "password",    "device_type", "version",      "name",
                        "verify_id",      "verify_code", "portrait",    "email",        "longitude",
                        "latitude",       "type",        "start_place", "dest_place",   "D_latitude",
                        "D_longitude",    "other_fee",   "message",     "distance",     "distance_cost",
                        "total_price",    "city_name",   "payment",     "batch_orders", "order_id",
                        "remark",         "rating",      "comment",     "running_type", "coupon_id",
                        "distance_price", "time",        "time_price",  "base_price"};
  // Empty, a word, a negative, zero, a number too large for any field, one beyond the range of a
  // double, "nan", JSON lists, one with an out-of-range sequence, and bare commas.
  const char* odd[] = {"", "abc", "-1", "0", "1e30", "-1e309", "nan", "[{}]", "[{\"sequence\":1e300}]", ",,"};
  for (const char* path : paths) {
    for (const char* value : odd) {
      // owner_id and token stay sound so each path passes sign-in and reaches its own parameter
      // checks.
      AppServer::Params params = {{"owner_id", "57"}, {"token", token}};
      for (const char* key : keys) params[key] = value;
      SCOPED_TRACE(std::string(path) + " with " + value);
      Value reply;
      // If handle throws, reply stays null and the checks below fail too.
      EXPECT_NO_THROW(reply = server.handle(path, params));
      EXPECT_TRUE(reply["success"] == 0 || reply["success"] == 1);
      EXPECT_TRUE(reply["data"].is_object());
      EXPECT_TRUE(reply["success"] == 1 || reply["error_code"].is_number()) << reply.dump();
    }
  }
  // Nothing sent under owner 57 reaches order 201.
  EXPECT_EQ((*store->order(201))["status"], 2) << "another customer's order is untouched";
}

TEST_F(AppServerTest, ALoginRenewsTheTokenWhichExpiresAfterThirtyDays) {
  std::string first = token;
  std::string second = login();
  EXPECT_NE(first, second);
  // 32 characters per token.
  EXPECT_EQ(second.size(), 32u);
  // The token from SetUp's login is refused with 4003 once another login replaced it.
  EXPECT_EQ(call("owner/history", {{"owner_id", "57"}, {"token", first}})["error_code"], 4003);
  EXPECT_EQ(call("owner/history", {{"owner_id", "57"}, {"token", second}})["success"], 1);
  Value owner = call("owner/login", {{"phone", "13800000000"}, {"password", "123456"}})["data"]["owner"];
  // Thirty days from the clock's time.
  EXPECT_EQ(owner["token_expiry"], "2026-01-31 08:00:00");
  // One second past thirty days: the token is expired, answered with 4004 rather than the 4003 of
  // a token the server does not hold.
  clock->set(clock->now() + 30 * 24 * 3600 + 1);
  EXPECT_EQ(call("owner/history", {{"owner_id", "57"}, {"token", owner["token"]}})["error_code"], 4004);
}

TEST_F(AppServerTest, OrdersInProgressServeTheListUnderDataAndTheNewestAtTheTop) {
  clock->set(clock->now() + 3600);  // after the seeded orders
  // Made an hour after the clock's start, so newer than any seeded order.
  long long created = createTaxiOrder();
  Value reply = as57("owner/order-in-progress");
  std::set<long long> ids;
  for (const auto& order : reply["data"]["order"]) {
    ids.insert(order["id"].get<long long>());
    EXPECT_TRUE(order.contains("current_time"));
  }
  // 101 and 105 are finished, so they stay out.
  EXPECT_EQ(ids, (std::set<long long>{102, 103, 104, created})) << "states 1 to 9 only";
  EXPECT_EQ(reply["order"]["id"], created);
  // One page holding all four.
  EXPECT_EQ(reply["pagination"], Value({{"page", 1}, {"rows", 4}, {"total", 4}, {"totalPage", 1}}));

  // Logs owner 58 in so the store holds a current token for it.
  call("owner/login",
       {{"phone", "13900000000"}, {"password", "654321"}});  // the other customer: nothing open
  Value other =
      server.handle("owner/order-in-progress",
                    {{"owner_id", "58"}, {"token", (*store->owner(58))["token"].get<std::string>()}});
  ASSERT_EQ(other["success"], 1);
  // Owner 58's seeded orders 201 to 205 are all open.
  EXPECT_EQ(other["data"]["order"].size(), 5u);
  // Finished straight in the store.
  for (long long id : {201, 202, 203, 204, 205}) setStatus(id, 10);
  other = server.handle("owner/order-in-progress",
                        {{"owner_id", "58"}, {"token", (*store->owner(58))["token"].get<std::string>()}});
  // With nothing open, data still holds an empty list and the top-level order is left out.
  EXPECT_EQ(other["data"]["order"], Value::array());
  EXPECT_FALSE(other.contains("order"));
}

// The history holds the finished orders only, newest first: completed (10) or cancelled by anyone (below
// 0). An order in states 1 to 9 is the in-progress list's, and moves to the history as it finishes.
TEST_F(AppServerTest, TheHistoryHoldsTheFinishedOrdersNewestFirst) {
  // Fetches the history ids in reply order and checks the pagination total against their count.
  auto historyIds = [&] {
    std::vector<long long> ids;
    Value reply = as57("owner/history");
    EXPECT_EQ(reply["success"], 1) << reply.dump();
    for (const auto& order : reply["data"]["orders"]) ids.push_back(order["id"].get<long long>());
    EXPECT_EQ(reply["pagination"]["total"], ids.size());
    return ids;
  };
  // Seeded 105 and 101, newest first.
  EXPECT_EQ(historyIds(), (std::vector<long long>{105, 101})) << "102 to 104 are under way or waiting";

  clock->set(clock->now() + 3600);  // after the seeded orders
  // An hour after the seeded orders, so it sorts first whenever it is in the history.
  long long ride = createTaxiOrder();
  // Every state the ride passes through, set in turn: 1 to 9 keep it out of the history, 10 and
  // the negatives put it in.
  const struct {
    int status;
    bool finished;
  } states[] = {{1, false}, {2, false}, {5, false}, {7, false}, {8, false},
                {9, false}, {10, true}, {-1, true}, {-2, true}, {-3, true}};
  for (const auto& state : states) {
    SCOPED_TRACE(state.status);
    // Each state replaces the last, so the ride moves in and out of the history.
    setStatus(ride, state.status);
    const std::vector<long long> expected =
        state.finished ? std::vector<long long>{ride, 105, 101} : std::vector<long long>{105, 101};
    EXPECT_EQ(historyIds(), expected);
  }
}

TEST_F(AppServerTest, ANewOrderIsWaitingWithItsEstimateAndItsStopsInSequence) {
  // No payment parameter is sent, so the order takes the default mode.
  Value reply = as57("owner/batch-order-created", {{"latitude", "22.543096"},
                                                   {"longitude", "114.057865"},
                                                   {"D_latitude", "22.543096"},
                                                   {"D_longitude", "114.057865"},
                                                   {"type", "2"},
                                                   {"other_fee", "20"},
                                                   {"start_place", "福田"},
                                                   {"dest_place", "罗湖"},
                                                   {"distance", "28.9"},
                                                   {"batch_orders", kBatch}});
  ASSERT_EQ(reply["success"], 1) << reply.dump();
  Value order = reply["data"]["order"];
  EXPECT_EQ(order["status"], 1);
  // order_id repeats id.
  EXPECT_EQ(order["order_id"], order["id"]);
  EXPECT_EQ(order["payment_mode"], 2) << "before_trip when the form sends no payment";
  EXPECT_EQ(order["order_start_time"], "2026-01-01 08:00:00");
  // 22.548389 is the destination of stop 2, the stop with the higher sequence, while D_latitude
  // sent the start's latitude.
  EXPECT_EQ(order["destination_latitude"], 22.548389) << "the last stop, not D_latitude";
  // 28.9 from the batch form, kept as given in kilometres.
  EXPECT_EQ(order["estimate_distance"], 28.9);
  EXPECT_EQ(order["other_fee"], 20);
  ASSERT_EQ(order["batch_orders"].size(), 2u);
  EXPECT_EQ(order["batch_orders"][0]["sequence"], 1);
  EXPECT_EQ(order["batch_orders"][0]["receiver_name"], "陈先生");
  // Each stop records its order's id.
  EXPECT_EQ(order["batch_orders"][1]["order_id"], order["id"]);
  // 40 + (28.9 - 5) km x 4 + the tip: cargo is not charged by the minute of driving.
  EXPECT_DOUBLE_EQ(order["estimate_bill"]["total"].get<double>(), 155.6);
  EXPECT_FALSE(order.contains("walker"));
  EXPECT_FALSE(order.contains("bill"));

  // The single-destination cargo form sends distance in metres and a per-unit distance price.
  Value single = as57("owner/order-created", {{"latitude", "22.543096"},
                                              {"longitude", "114.057865"},
                                              {"D_latitude", "22.548389"},
                                              {"D_longitude", "114.118521"},
                                              {"type", "1"},
                                              {"start_place", "福田"},
                                              {"dest_place", "罗湖"},
                                              {"distance", "6300"},
                                              {"distance_price", "3"},
                                              {"payment", "after_trip"}})["data"]["order"];
  // 6300 metres become 6.3.
  EXPECT_EQ(single["estimate_distance"], 6.3) << "that form counts in metres";
  // after_trip maps to mode 1, the default before_trip to mode 2.
  EXPECT_EQ(single["payment_mode"], 1);

  long long taxi = createTaxiOrder();
  Value ride = *store->order(taxi);
  EXPECT_EQ(ride["estimate_distance"], 11.4) << "the taxi form counts in kilometres";
  EXPECT_EQ(ride["type"], 7);
  EXPECT_EQ(ride["order_type"], 2);
  // 44.4 is total_price: the 34.40 distance cost plus the 10 tip.
  EXPECT_EQ(ride["total_cost"], 44.4) << "the price the form showed";
  // The empty message becomes the empty remark.
  EXPECT_EQ(ride["remark"], "");
  EXPECT_EQ(ride["city_name"], "深圳市");
}

TEST_F(AppServerTest, CancellingFollowsTheOrderState) {
  // A new taxi order starts waiting.
  long long waiting = createTaxiOrder();
  auto cancel = [&](const char* path, long long id) {
    return as57(path, {{"order_id", std::to_string(id)}, {"remark", "等太久了"}})["error_code"];
  };
  // A null error_code: the cancel succeeded and the order is now -3.
  EXPECT_TRUE(cancel("owner/order-cancelled", waiting).is_null());
  EXPECT_EQ((*store->order(waiting))["status"], -3);
  // Cancelling an already cancelled order is refused with 4011.
  EXPECT_EQ(cancel("owner/order-cancelled", waiting), 4011);

  long long accepted = createTaxiOrder();
  // Put straight into state 3 with driver 311.
  store->updateOrder(accepted, [](Value& o) {
    o["status"] = 3;
    o["walker_id"] = 311;
    return true;
  });
  // Marks 311 busy so the final check can show that terminating frees it.
  store->putWalker([&] {
    Value w = *store->walker(311);
    w["is_available"] = 0;
    return w;
  }());
  EXPECT_EQ(cancel("owner/order-cancelled", accepted), 4011) << "a driver has it: cancel with a reason";
  // order-terminated accepts it and keeps the remark as cancel_remark.
  EXPECT_TRUE(cancel("owner/order-terminated", accepted).is_null());
  Value order = *store->order(accepted);
  EXPECT_EQ(order["status"], -3);
  EXPECT_EQ(order["cancel_remark"], "等太久了");
  EXPECT_EQ((*store->walker(311))["is_available"], 1) << "the driver is free again";
}

TEST_F(AppServerTest, RidesShowTheirFiguresOnceUnderWay) {
  long long ride = createTaxiOrder();
  auto figures = [&] { return call("taxi/running-detail", {{"order_id", std::to_string(ride)}})["data"]; };
  // A waiting ride has covered nothing yet.
  EXPECT_EQ(figures()["distance"], 0);
  EXPECT_EQ(figures()["distance_cost"], 0);
  // Started ten minutes before the clock's time, with a track whose last point is 6.5 km along.
  store->updateOrder(ride, [](Value& o) {
    o["status"] = 5;
    o["walk_started_at"] = "2026-01-01 07:50:00";
    o["walk_locations"] = {{{"latitude", 22.54}, {"longitude", 114.06}, {"distance", 0}},
                           {{"latitude", 22.53}, {"longitude", 114.0}, {"distance", 6.5}}};
    return true;
  });
  Value now = figures();
  // The distance is the last track point's.
  EXPECT_EQ(now["distance"], 6.5);
  // Minutes from walk_started_at to the clock's time.
  EXPECT_EQ(now["running_time"], 10.0);
  // The flag fall and 4.5 km beyond the 2 it covers at 2.6, and 10 minutes at 0.5: the bill so far.
  EXPECT_DOUBLE_EQ(now["distance_cost"].get<double>(), 26.7);
}

TEST_F(AppServerTest, CouponsLowerWhatIsLeftToPayAndCanPayTheWholeBill) {
  // Ride 103: the bill is 10 + 11.5 km x 2.6 + 31 min x 0.5 = 55.40.
  EXPECT_EQ((*store->order(103))["bill"]["total"], 55.4);
  // Coupon 5, used as cash (type 1), takes 5 off the 55.40.
  Value cash = as57("coupon/coupon-used", {{"coupon_id", "5"}, {"order_id", "103"}, {"type", "1"}});
  ASSERT_EQ(cash["success"], 1) << cash.dump();
  EXPECT_EQ(cash["data"]["total"], 50.4);
  // Status 2 marks it used, and order_id ties it to 103.
  EXPECT_EQ((*store->coupon(5))["status"], 2);
  EXPECT_EQ((*store->coupon(5))["order_id"], 103);
  EXPECT_EQ(
      as57("coupon/coupon-used", {{"coupon_id", "6"}, {"order_id", "103"}, {"type", "2"}})["error_code"],
      4011)
      << "one round of coupons per order";
  // The same report again (a payment given up, then retried) answers the same rest.
  Value again = as57("coupon/coupon-used", {{"coupon_id", "5"}, {"order_id", "103"}, {"type", "1"}});
  ASSERT_EQ(again["success"], 1) << again.dump();
  EXPECT_EQ(again["data"]["total"], 50.4);
  // A set holding coupon 5 and another differs from the round already taken, so it is refused.
  EXPECT_EQ(
      as57("coupon/coupon-used", {{"coupon_id", "5,6"}, {"order_id", "103"}, {"type", "1"}})["error_code"],
      4011);

  // A fresh billed cargo order: the discount is capped by max_fee.
  Value done = *store->orderRecord(101);
  // A copy of 101 as unpaid order 150 in state 7, billed 200 with 200 due.
  done["id"] = 150;
  done["payment_status"] = 0;
  done["status"] = 7;
  done["bill"]["total"] = 200;
  store->putOrder(done);
  store->setAmountDue(150, 200);
  // Coupon 2 as a discount (type 2): 20% of 200 would be 40, max_fee caps it at 20, leaving 180.
  Value discount = as57("coupon/coupon-used", {{"coupon_id", "2"}, {"order_id", "150"}, {"type", "2"}});
  ASSERT_EQ(discount["success"], 1) << discount.dump();
  EXPECT_EQ(discount["data"]["total"], 180) << "20% off, at most 20";

  // Coupons covering the bill pay it.
  store->putOrder([&] {
    // A copy of 150 as order 151, billed 8.
    Value small = done;
    small["id"] = 151;
    small["bill"]["total"] = 8;
    return small;
  }());
  store->setAmountDue(151, 8);
  // Coupon 1 as cash covers all 8: the rest is 0, the order is marked paid and moves to state 8.
  Value covered = as57("coupon/coupon-used", {{"coupon_id", "1"}, {"order_id", "151"}, {"type", "1"}});
  EXPECT_EQ(covered["data"]["total"], 0);
  Value paid = *store->order(151);
  EXPECT_EQ(paid["payment_status"], 1);
  EXPECT_EQ(paid["status"], 8);
}

TEST_F(AppServerTest, PaymentNotificationsPayTheAmountDueOnce) {
  const std::string aliKey = "alipay-partner-key", wxKey = "wechat-merchant-key";
  // The keys the two notification checks verify against.
  server.setNotificationKeys(aliKey, wxKey);
  // As Alipay sends it: signed with the partner key.
  auto aliSigned = [&](AppServer::Params params, const std::string& key) {
    params["sign_type"] = "MD5";
    params["sign"] = sandbox::alipayNotifySign(params, key);
    return params;
  };
  // Posted as form parameters with an empty body, on the path with a leading slash.
  auto post = [&](AppServer::Params params) {
    return server.respond({"POST", "/payment/ali-notify-result", std::move(params), ""});
  };
  auto ali = [&](AppServer::Params params) { return post(aliSigned(std::move(params), aliKey)); };
  // 55.00 against the 55.40 due.
  AppServer::Params wrongAmount = {{"out_trade_no", "103"},
                                   {"trade_no", "2026010122001"},
                                   {"trade_status", "TRADE_SUCCESS"},
                                   {"total_fee", "55.00"}};
  AppServer::Params right = wrongAmount;
  right["total_fee"] = "55.40";

  // Only what Alipay signed pays: nothing else marks the order paid.
  AppServer::Params otherOrder = aliSigned(right, aliKey);
  // Changed after signing, so the signature no longer matches the fields.
  otherOrder["out_trade_no"] = "104";
  AppServer::Params otherSignType = aliSigned(right, aliKey);
  // Signed as MD5 but labelled RSA.
  otherSignType["sign_type"] = "RSA";
  // MD5 named, with an empty sign.
  AppServer::Params emptySign = right;
  emptySign["sign_type"] = "MD5";
  emptySign["sign"] = "";
  const std::vector<std::pair<const char*, AppServer::Params>> forged = {
      {"unsigned", right},
      {"an empty signature", emptySign},
      {"signed with another key", aliSigned(right, "another key")},
      {"changed after signing", otherOrder},
      {"another sign type", otherSignType},
  };
  for (const auto& [what, params] : forged) {
    SCOPED_TRACE(what);
    // "fail" for each, and order 103 stays unpaid.
    EXPECT_EQ(post(params).body, "fail");
    EXPECT_EQ((*store->order(103))["payment_status"], 0);
  }
  // A server on the same store with no keys set: even a notification signed with the empty key
  // fails.
  AppServer unkeyed{store, clock};
  EXPECT_EQ(unkeyed.respond({"POST", "payment/ali-notify-result", aliSigned(right, ""), ""}).body, "fail")
      << "without a key nothing verifies";

  // Correctly signed but for the wrong amount.
  EXPECT_EQ(ali(wrongAmount).body, "fail");
  // A status other than success is acknowledged with "success" but pays nothing.
  EXPECT_EQ(ali({{"out_trade_no", "103"},
                 {"trade_status", "WAIT_BUYER_PAY"},
                 {"trade_no", "1"},
                 {"total_fee", "55.40"}})
                .body,
            "success")
      << "acknowledged, nothing paid";
  EXPECT_EQ((*store->order(103))["payment_status"], 0);
  AppServer::Response reply = ali(right);
  // The notification reply is plain text, not the JSON envelope.
  EXPECT_EQ(reply.contentType, "text/plain");
  EXPECT_EQ(reply.body, "success");
  Value order = *store->order(103);
  EXPECT_EQ(order["payment_status"], 1);
  // Paid: state 8, awaiting the rating.
  EXPECT_EQ(order["status"], 8);
  // The same trade again is answered "success" without recording a second payment.
  EXPECT_EQ(ali(right).body, "success") << "the service repeats itself";
  EXPECT_EQ(store->payments(103).size(), 1u);
  // A different trade for the paid order is refused.
  EXPECT_EQ(ali({{"out_trade_no", "103"},
                 {"trade_no", "other"},
                 {"trade_status", "TRADE_SUCCESS"},
                 {"total_fee", "55.40"}})
                .body,
            "fail")
      << "paid already";
  // No order named.
  EXPECT_EQ(ali({{"trade_status", "TRADE_SUCCESS"}}).body, "fail");

  // WeChat Pay: "<seconds>-<order id>", in fen, signed with the merchant key.
  Value done = *store->orderRecord(101);
  // Order 150 unpaid in state 7 with 12.34 due, 1234 in fen.
  done["id"] = 150;
  done["payment_status"] = 0;
  done["status"] = 7;
  store->putOrder(done);
  store->setAmountDue(150, 12.34);
  // The fields of a successful payment result.
  auto wxFields = [](const std::string& fee, const std::string& tradeNo) {
    return std::map<std::string, std::string>{{"return_code", "SUCCESS"},
                                              {"result_code", "SUCCESS"},
                                              {"out_trade_no", tradeNo},
                                              {"transaction_id", "4200001"},
                                              {"total_fee", fee}};
  };
  auto wxPost = [&](const std::string& body) {
    return server.respond({"POST", "payment/wx-notify-result", {}, body});
  };
  // The default trade number names order 150.
  auto wx = [&](const std::string& fee, const std::string& tradeNo = "1767225600-150") {
    return wxPost(sandbox::signedWeChatPayXml(wxFields(fee, tradeNo), wxKey));
  };
  // Without a prepay record for the trade number, even a signed notification fails.
  EXPECT_NE(wx("1234").body.find("FAIL"), std::string::npos) << "no prepay for the trade";
  // Records the prepay for the trade, with the amount in fen.
  store->addPrepay({{"prepay_id", "wx1"},
                    {"out_trade_no", "1767225600-150"},
                    {"order_id", 150},
                    {"total_fee", 1234},
                    {"created_at", "2026-01-01 08:00:00"}});
  // A trade number naming order 103, which has no prepay.
  EXPECT_NE(wx("1234", "1767225600-103").body.find("FAIL"), std::string::npos) << "another trade";
  // One fen short.
  EXPECT_NE(wx("1233").body.find("FAIL"), std::string::npos);
  // The same fields as XML with no sign element.
  std::string unsignedXml = "<xml>";
  for (const auto& [name, value] : wxFields("1234", "1767225600-150"))
    unsignedXml += "<" + name + ">" + value + "</" + name + ">";
  unsignedXml += "</xml>";
  std::string changed = sandbox::signedWeChatPayXml(wxFields("1234", "1767225600-150"), wxKey);
  // Alters the transaction id after signing.
  changed.replace(changed.find("4200001"), 7, "4200002");
  const std::vector<std::pair<const char*, std::string>> wxForged = {
      {"unsigned", unsignedXml},
      {"signed with another key", sandbox::signedWeChatPayXml(wxFields("1234", "1767225600-150"), "another")},
      {"changed after signing", changed},
  };
  for (const auto& [what, body] : wxForged) {
    SCOPED_TRACE(what);
    // Each forged body fails and 150 stays unpaid.
    EXPECT_NE(wxPost(body).body.find("FAIL"), std::string::npos);
    EXPECT_EQ((*store->order(150))["payment_status"], 0);
  }
  AppServer::Response ok = wx("1234");
  EXPECT_EQ(ok.contentType, "application/xml");
  // The XML reply marks success inside CDATA.
  EXPECT_NE(ok.body.find("<return_code><![CDATA[SUCCESS]]></return_code>"), std::string::npos);
  EXPECT_EQ((*store->order(150))["payment_status"], 1);
  // A body that is no XML fails the same way.
  EXPECT_NE(wxPost("not xml").body.find("FAIL"), std::string::npos);
}

TEST_F(AppServerTest, RatingAPaidOrderWaitsForTheDriversRating) {
  AppServer::Params rate = {{"order_id", "103"}, {"rating", "4"}, {"comment", "准时"}};
  // 103 is billed but unpaid, so rating is refused with 4011.
  EXPECT_EQ(as57("owner/set-walker-rating", rate)["error_code"], 4011);
  // Paid and in state 8, the state a rating needs.
  store->updateOrder(103, [](Value& o) {
    o["payment_status"] = 1;
    o["status"] = 8;
    return true;
  });
  Value reply = as57("owner/set-walker-rating", rate);
  ASSERT_EQ(reply["success"], 1) << reply.dump();
  // Rating moves the order to state 9 and keeps the rating and the comment.
  EXPECT_EQ(reply["data"]["order"]["status"], 9);
  EXPECT_EQ(reply["data"]["order"]["rating"], 4);
  EXPECT_EQ(reply["data"]["order"]["comment"], "准时");
}

TEST_F(AppServerTest, RegistrationAndPasswordResetTakeTheCodeFromTheSmsLog) {
  // Seeds the shared random source so codes and ids repeat from run to run; reset to nullptr at
  // the end.
  foundation::Random::setShared(std::make_shared<foundation::Random>(7));
  // "... SMS to <phone>: 您的验证码是<code> (verify_id <id>)"
  auto lastCode = [&](const std::string& phone) {
    // The code ends one space before "(verify_id " and the id runs to the closing parenthesis. For
    // "...123456 (verify_id 42)" with the parenthesis at index id, the code is the six characters
    // from id - 7 and the id the text from id + 11 without its last character.
    std::string line = server.log().lines().back();
    EXPECT_NE(line.find("SMS to " + phone + ": "), std::string::npos) << line;
    size_t id = line.rfind("(verify_id ");
    EXPECT_NE(id, std::string::npos) << line;
    std::string code = line.substr(id - 7, 6);
    // Six digits, or the parse went wrong.
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << line;
    return std::pair<std::string, std::string>{code, line.substr(id + 11, line.size() - id - 12)};
  };
  Value sent = call("owner/message-verify", {{"phone", "13500000000"}, {"token", "121212121212121212"}});
  auto [code, verifyId] = lastCode("13500000000");
  // The reply's numeric verify_id equals the one in the log.
  EXPECT_EQ(sent["data"]["verify_id"], std::stoll(verifyId));

  AppServer::Params form = {{"phone", "13500000000"},
                            {"password", "pw1"},
                            {"name", "新用户"},
                            {"verify_id", verifyId},
                            {"verify_code", code == "000000" ? "111111" : "000000"},
                            {"portrait", ""}};
  EXPECT_EQ(call("owner/register", form)["error_code"], 4008);
  form["verify_code"] = code;
  // Right code, other phone: the code belongs to the phone it was sent to.
  form["phone"] = "13500000001";
  EXPECT_EQ(call("owner/register", form)["error_code"], 4008) << "the code is the phone's";
  form["phone"] = "13500000000";
  Value registered = call("owner/register", form);
  ASSERT_EQ(registered["success"], 1) << registered.dump();
  EXPECT_EQ(registered["name"], "新用户");
  // Registering gives no token; a login does.
  EXPECT_FALSE(registered["data"]["owner"].contains("token"));
  EXPECT_EQ(call("owner/register", form)["error_code"], 4002);
  // A non-empty token: the new account logs in.
  EXPECT_FALSE(login("13500000000", "pw1").empty());

  // Sent without a device token this time.
  call("owner/message-verify", {{"phone", "13500000000"}});
  auto [code2, verifyId2] = lastCode("13500000000");
  // 601 seconds is one past ten minutes.
  clock->set(clock->now() + 601);
  AppServer::Params reset = {
      {"phone", "13500000000"}, {"password", "pw2"}, {"verify_id", verifyId2}, {"verify_code", code2}};
  EXPECT_EQ(call("owner/reset-password", reset)["error_code"], 4008) << "ten minutes at most";
  // A fresh code for the reset.
  call("owner/message-verify", {{"phone", "13500000000"}});
  auto [code3, verifyId3] = lastCode("13500000000");
  reset["verify_id"] = verifyId3;
  reset["verify_code"] = code3;
  EXPECT_EQ(call("owner/reset-password", reset)["success"], 1);
  // The code just used is refused.
  EXPECT_EQ(call("owner/reset-password", reset)["error_code"], 4008) << "a code is used once";
  EXPECT_TRUE(login("13500000000", "pw1").empty());
  EXPECT_FALSE(login("13500000000", "pw2").empty());
  // Neither password, both starting with "pw", reached the log.
  for (const auto& line : server.log().lines()) EXPECT_EQ(line.find("pw"), std::string::npos) << line;
  foundation::Random::setShared(nullptr);
}

TEST_F(AppServerTest, WebPagesAndPromotionAddresses) {
  // With a trailing slash; the promotion addresses join it with their path.
  server.setBaseUrl("http://127.0.0.1:8080/");
  Value promotions = call("promotion/promotion-list", {})["data"]["promotions"];
  ASSERT_FALSE(promotions.empty());
  EXPECT_EQ(promotions[0]["url"], "http://127.0.0.1:8080/promotion/page/1");
  EXPECT_EQ(promotions[0]["share_img"], "http://127.0.0.1:8080/promotion/image/1.png");

  // Served over GET as an HTML page.
  AppServer::Response rules = server.respond({"GET", "coupon/explain", {}, ""});
  EXPECT_EQ(rules.status, 200);
  EXPECT_EQ(rules.contentType, "text/html; charset=utf-8");
  EXPECT_NE(rules.body.find("优惠券使用规则"), std::string::npos);
  AppServer::Response page = server.respond({"GET", "/promotion/page/1", {}, ""});
  // The page shows the promotion's title.
  EXPECT_NE(page.body.find(promotions[0]["title"].get<std::string>()), std::string::npos);
  AppServer::Response image = server.respond({"GET", "promotion/image/1.png", {}, ""});
  EXPECT_EQ(image.contentType, "image/png");
  // Bytes 1 to 3 of a PNG file spell "PNG".
  EXPECT_EQ(image.body.substr(1, 3), "PNG");
  for (const char* missing : {"promotion/page/99", "promotion/image/99.png"}) {
    // An unknown promotion id answers 404.
    EXPECT_EQ(server.respond({"GET", missing, {}, ""}).status, 404) << missing;
  }
  // A page path without an id gets the JSON envelope with 4000, as an unknown path does.
  EXPECT_EQ(Value::parse(server.respond({"GET", "promotion/page/", {}, ""}).body)["error_code"], 4000);
}

TEST_F(AppServerTest, ProfileUpdateKeepsThePhone) {
  // The phone sent differs from the stored one.
  Value reply = as57("/owner/update-profile", {{"phone", "13999999999"},
                                               {"name", "新名字"},
                                               {"email", "n@tlvo.test"},
                                               {"portrait", "http://x/1.png"}});
  ASSERT_EQ(reply["success"], 1);
  Value owner = *store->owner(57);
  EXPECT_EQ(owner["name"], "新名字");
  EXPECT_EQ(owner["email"], "n@tlvo.test");
  EXPECT_EQ(owner["portrait"], "http://x/1.png");
  // The stored phone is kept: the form's phone does not change it.
  EXPECT_EQ(owner["phone"], "13800000000");
  // The profile reply shows no token.
  EXPECT_FALSE(reply["data"]["owner"].contains("token"));
}

TEST_F(AppServerTest, NearbyDriversAreFreeOnesOfTheTypeNearestFirst) {
  Value walkers =
      call("owner/nearby-walkers",
           {{"latitude", "22.543096"}, {"longitude", "114.057865"}, {"type", "7"}})["data"]["walkers"];
  ASSERT_GE(walkers.size(), 2u);
  std::set<std::string> ids;
  for (const auto& w : walkers) {
    EXPECT_EQ(w["type"], 7);
    EXPECT_EQ(w["is_available"], 1);
    // Driver ids come as strings here.
    ids.insert(w["id"]);
  }
  EXPECT_FALSE(ids.count("315")) << "Nanshan is further than 10 km";
  // 311 is the nearest free taxi.
  EXPECT_EQ(walkers[0]["id"], "311");
  Value vans =
      call("owner/nearby-walkers",
           {{"latitude", "22.543096"}, {"longitude", "114.057865"}, {"type", "1"}})["data"]["walkers"];
  for (const auto& w : vans) EXPECT_NE(w["id"], "301") << "301 is on an order";
}

// Alipay's notification for order 103 (55.40 due), paid by its trade `tradeNo`, after the sandbox was
// stopped in the middle of recording it. Restarted on the same file, the repeated notification pays the
// order, and no other trade is taken for it.
TEST(PaymentRecordingTest, APaymentCutShortIsCompletedByItsRepeatedNotificationAndTakenOnce) {
  const std::string key = "alipay-partner-key";
  auto clock = std::make_shared<foundation::VirtualClock>();
  // A new server on the given store per notification, like a restarted sandbox, all sharing one
  // clock.
  auto notify = [&](std::shared_ptr<Store> store, const std::string& tradeNo) {
    AppServer server{std::move(store), clock};
    // Only the Alipay key is set.
    server.setNotificationKeys(key, "");
    AppServer::Params params = {{"out_trade_no", "103"},
                                {"trade_no", tradeNo},
                                {"trade_status", "TRADE_SUCCESS"},
                                {"total_fee", "55.40"},
                                {"sign_type", "MD5"}};
    params["sign"] = sandbox::alipayNotifySign(params, key);
    return server.respond({"POST", "payment/ali-notify-result", params, ""}).body;
  };
  // Two ways a payment can be left half-recorded on disk.
  const std::vector<std::pair<const char*, std::function<void(std::shared_ptr<Store>)>>> cutShort = {
      {"a fault in the store after the payment's first write",
       [&](std::shared_ptr<Store> store) {
         // The store fails after one write, so the notification stops partway and its exception
         // reaches the test.
         store->failAfterWrites(1);
         EXPECT_THROW(notify(store, "2026010122001"), std::runtime_error);
       }},
      {"the payment written without its order (by a sandbox that wrote them apart)",
       [](std::shared_ptr<Store> store) {
         // A payment record for the trade with no change to the order.
         store->addPayment({{"order_id", 103},
                            {"channel", "alipay"},
                            {"trade_no", "2026010122001"},
                            {"amount", 55.4},
                            {"paid_at", "2026-01-01 08:00:00"}});
       }},
  };
  for (const auto& [what, cut] : cutShort) {
    SCOPED_TRACE(what);
    // A fresh directory per scenario.
    testsupport::TempHome home;
    // The store built on that directory is dropped once cut returns.
    cut(std::make_shared<Store>(home.dir()));

    // A second store on the same directory reads what the first wrote.
    auto restarted = std::make_shared<Store>(home.dir());
    // The repeated notification completes the payment.
    EXPECT_EQ(notify(restarted, "2026010122001"), "success");
    Value order = *restarted->order(103);
    EXPECT_EQ(order["payment_status"], 1);
    EXPECT_EQ(order["status"], 8);
    // Nothing left due.
    EXPECT_EQ(restarted->amountDue(103), 0.0);
    // Another trade for the same order is refused.
    EXPECT_EQ(notify(restarted, "2026010122002"), "fail") << "a second payment of the order";
    EXPECT_EQ(notify(restarted, "2026010122001"), "success") << "the service repeats itself";
    // One payment record, whichever way it was cut short.
    EXPECT_EQ(restarted->payments(103).size(), 1u);
  }
}

}  // namespace
