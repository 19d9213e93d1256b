// The sandbox's replies read through the app's own reply envelope and records: each path gives the records
// the app's readers take, with the fields they use filled and of the kind the record declares.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/order.h"
#include "model/owner.h"
#include "model/walker_type.h"
#include "platform/foundation/clock.h"
#include "sandbox/app_server.h"
#include "server/response_model.h"

namespace {

using foundation::Value;
using sandbox::AppServer;
using sandbox::Store;
using tlvo::MappedNode;
using tlvo::RecordClass;
using tlvo::ResponseModel;

// Which JSON kind expectFilled demands of every field it is handed; each record field is checked
// as one or the other.
enum class Kind { kNumber, kText };

// The named fields are filled, numbers as numbers and texts as texts.
void expectFilled(const std::vector<std::pair<const char*, const Value*>>& fields, Kind kind,
                  const std::string& where) {
  for (const auto& [name, value] : fields) {
    // A null or absent field fails either way; kNumber accepts any JSON number, whole or
    // fractional, while kText accepts strings only, so a price sent as "34.40" passes only under
    // kText.
    EXPECT_TRUE(kind == Kind::kNumber ? value->is_number() : value->is_string())
        << where << "." << name << " = " << value->dump();
  }
}

// Each test gets its own clock, store and server, so whatever one test writes into the store is
// gone in the next.
class AppContractTest : public ::testing::Test {
 protected:
  std::shared_ptr<foundation::VirtualClock> clock = std::make_shared<foundation::VirtualClock>();
  std::shared_ptr<Store> store = std::make_shared<Store>();
  // Members are built in declaration order, so clock and store already exist when the server takes
  // them; declaring the server first would hand it two null pointers.
  AppServer server{store, clock};

  // The multi-node entry point; the failure text when the reply failed.
  std::vector<MappedNode> nodes(const Value& reply, const std::vector<RecordClass>& classes,
                                const std::vector<std::string>& names, tlvo::ErrorText* failure = nullptr) {
    std::vector<MappedNode> mapped;
    // The entry point calls one of the two blocks; the success block copies the mapped nodes out,
    // one per name, in the order of classes and names, and mapped stays empty if it never runs.
    bool ok = ResponseModel::
        initWithAttributesAndObjClsArrayAndObjectNamesAndRequestSuccessBlockAndRequestErrorBlock(
            reply, classes, names, [&](const std::vector<MappedNode>& n) { mapped = n; },
            [&](const tlvo::ErrorText& error) {
              if (failure) *failure = error;
            });
    // Passing a pointer states that the reply must fail, passing none that it must succeed; a
    // caller that asks for the failure text of a reply that then succeeds gets a test failure here
    // as well as an empty text.
    EXPECT_EQ(ok, failure == nullptr) << reply.dump();
    return mapped;
  }
  // The failure text of the plain entry point; nothing when the reply succeeded.
  tlvo::ErrorText plainFailure(const Value& reply) {
    tlvo::ErrorText failure;
    ResponseModel::initWithAttributesAndRequestSuccessBlockAndRequestErrorBlock(
        reply, nullptr, [&](const tlvo::ErrorText& error) { failure = error ? error : "(none)"; });
    return failure;
  }
  Value login(const std::string& phone = Store::kDemoPhone,
              const std::string& password = Store::kDemoPassword) {
    return server.handle(
        "owner/login",
        {{"phone", phone}, {"password", password}, {"device_type", "ios"}, {"version", "1.0"}});
  }
  // Names and classes go in pairs, so node 0 holds the orders and node 1 the owner; the tests
  // index by that order.
  std::vector<MappedNode> loginNodes(const Value& reply) {
    return nodes(reply, {RecordClass::of<tlvo::Order>(), RecordClass::of<tlvo::Owner>()},
                 {"orders", "owner"});
  }
  // Meant for replies that fail: nodes gets a pointer, so a successful login is flagged there and
  // this returns "(none)".
  std::string loginFailure(const Value& reply) {
    tlvo::ErrorText failure;
    nodes(reply, {RecordClass::of<tlvo::Order>(), RecordClass::of<tlvo::Owner>()}, {"orders", "owner"},
          &failure);
    return failure.value_or("(none)");
  }
};

// The fields each order screen reads, with more demanded as the order's status climbs: a driver
// from the accepted state on, a bill from the awaiting-payment state on.
void expectOrderFields(const tlvo::Order& o, const std::string& where) {
  expectFilled({{"destination_latitude", &o.destination_latitude},
                {"destination_longitude", &o.destination_longitude},
                {"starting_latitude", &o.starting_latitude},
                {"starting_longitude", &o.starting_longitude},
                {"base_price", &o.base_price},
                {"other_fee", &o.other_fee},
                {"owner_id", &o.owner_id},
                {"payment_mode", &o.payment_mode},
                {"payment_status", &o.payment_status},
                {"rating", &o.rating},
                {"status", &o.status},
                {"type", &o.type},
                {"id", &o.id},
                {"order_id", &o.order_id}},
               Kind::kNumber, where);
  expectFilled({{"starting_address", &o.starting_address},
                {"destination_address", &o.destination_address},
                {"created_at", &o.created_at},
                {"remark", &o.remark}},
               Kind::kText, where);
  // The status may arrive as any JSON number, so integerOf reads it as a whole number before the
  // threshold comparisons.
  int status = static_cast<int>(foundation::integerOf(o.status));
  if (status >= tlvo::TLOrderStatusAccepted) {
    // ASSERT in a helper returns from the helper only: an order without its driver skips its
    // remaining checks, and the calling test goes on to the next order.
    ASSERT_TRUE(o.walker) << where << " has a driver";
    expectFilled({{"car_num", &o.walker->car_num},
                  {"name", &o.walker->name},
                  {"phone", &o.walker->phone},
                  {"portrait", &o.walker->portrait}},
                 Kind::kText, where + ".walker");
    expectFilled({{"rating", &o.walker->rating}, {"latitude", &o.walker->latitude}}, Kind::kNumber,
                 where + ".walker");
    expectFilled({{"walker_id", &o.walker_id}}, Kind::kNumber, where);
    expectFilled({{"walker_accepted_at", &o.walker_accepted_at}}, Kind::kText, where);
  }
  // An order at or past this threshold is also checked for a driver whenever its status also meets
  // the accepted threshold, so both blocks can run for one order.
  if (status >= tlvo::TLOrderStatusAwaitingPayment) {
    ASSERT_TRUE(o.bill) << where << " is billed";
    const tlvo::Bill& b = *o.bill;
    expectFilled({{"base_miles", &b.base_miles},
                  {"distance", &b.distance},
                  {"free_loading_minute", &b.free_loading_minute},
                  {"id", &b.id},
                  {"loading_cost", &b.loading_cost},
                  {"loading_time", &b.loading_time},
                  {"loading_time_unit", &b.loading_time_unit},
                  {"price_per_kilometer", &b.price_per_kilometer},
                  {"price_per_loading_time_unit", &b.price_per_loading_time_unit},
                  {"price_per_minute", &b.price_per_minute},
                  {"total", &b.total},
                  {"walking_time", &b.walking_time}},
                 Kind::kNumber, where + ".bill");
    expectFilled({{"created_at", &b.created_at}}, Kind::kText, where + ".bill");
  }
}

TEST_F(AppContractTest, LoginGivesTheOrdersAndTheOwnerTheLoginStepsStore) {
  Value reply = login();
  auto mapped = loginNodes(reply);
  ASSERT_EQ(mapped.size(), 2u);
  auto orders = mapped[0].records<tlvo::Order>();
  // Five or more: the demo customer's seeded orders, each checked for the fields its state
  // requires and labelled by its dumped id.
  ASSERT_GE(orders.size(), 5u);
  for (const auto& order : orders) expectOrderFields(*order, "order " + order->id.dump());
  auto owner = mapped[1].record<tlvo::Owner>();
  ASSERT_TRUE(owner);
  expectFilled({{"name", &owner->name},
                {"phone", &owner->phone},
                {"token", &owner->token},
                {"portrait", &owner->portrait},
                {"email", &owner->email}},
               Kind::kText, "owner");
  EXPECT_EQ(owner->phone, Store::kDemoPhone);
  // get<std::string> reads the token as text, which the text check above already demanded; an
  // empty token fails.
  EXPECT_FALSE(owner->token.get<std::string>().empty());
  EXPECT_EQ(reply["data"]["owner"]["id"], Store::kDemoOwnerId) << "the raw id the app keeps as userid";

  // Error codes reach the app as the failure text: a known phone with a wrong password gives 4007,
  // an unknown phone 4005.
  EXPECT_EQ(loginFailure(login(Store::kDemoPhone, "wrong")), "4007");
  EXPECT_EQ(loginFailure(login("13700000000")), "4005");
}

TEST_F(AppContractTest, RegistrationAndProfileAnswerTheEnvelopeTheirStepsRead) {
  Value sent = server.handle("owner/message-verify", {{"phone", "13711112222"}, {"token", "device"}});
  ASSERT_EQ(sent["success"], 1);
  // dump turns a numeric verify_id into its decimal text; a string id would carry its quotes into
  // the form.
  std::string verifyId = sent["data"]["verify_id"].dump();
  // The last log line is the SMS just sent; the code is the six characters following the marker
  // text in it.
  std::string sms = server.log().lines().back();
  std::string code = sms.substr(sms.find("您的验证码是") + std::string("您的验证码是").size(), 6);
  AppServer::Params registration = {{"phone", "13711112222"}, {"password", "pw"},    {"name", "新用户"},
                                    {"verify_id", verifyId},  {"verify_code", code}, {"portrait", ""}};

  // A copy that differs only in its code, so the 4008 below comes from the code alone.
  AppServer::Params wrongCode = registration;
  wrongCode["verify_code"] = "x";
  EXPECT_EQ(plainFailure(server.handle("owner/register", wrongCode)), "4008");
  Value registered = server.handle("owner/register", registration);
  EXPECT_FALSE(plainFailure(registered));
  EXPECT_EQ(registered["name"], "新用户") << "the greeting reads the top-level name";
  EXPECT_EQ(plainFailure(server.handle("owner/register", registration)), "4002");

  // The profile: then the next login gives the owner the new values.
  auto owner = loginNodes(login("13711112222", "pw"))[1].record<tlvo::Owner>();
  ASSERT_TRUE(owner);
  // Stored as given; the final login compares the portrait with this text unchanged.
  std::string portrait = "http://127.0.0.1:1/storage/0cc175b9c0f1b6a831c399e269772661";
  AppServer::Params profile = {{"phone", "13711112222"},
                               {"name", "改名"},
                               {"email", "a@b.cn"},
                               {"owner_id", std::to_string(foundation::integerOf(owner->id))},
                               {"token", owner->token.get<std::string>()},
                               {"portrait", portrait}};
  // Sent with a leading slash, as the app's profile step sends it; the next call reuses the form
  // with a token the server never issued.
  EXPECT_FALSE(plainFailure(server.handle("/owner/update-profile", profile)));
  AppServer::Params stale = profile;
  stale["token"] = "stale";
  EXPECT_EQ(plainFailure(server.handle("/owner/update-profile", stale)), "4003");
  auto updated = loginNodes(login("13711112222", "pw"))[1].record<tlvo::Owner>();
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->name, "改名");
  EXPECT_EQ(updated->email, "a@b.cn");
  EXPECT_EQ(updated->portrait, portrait);
}

// Run once with a position and once as a guest with no parameters; both must serve the same
// columns.
TEST_F(AppContractTest, CarTypesFillEveryColumnOfTheCarTypeTable) {
  for (const AppServer::Params& params :
       {AppServer::Params{{"longitude", "114.05"}, {"latitude", "22.54"}}, AppServer::Params{}}) {
    auto mapped = nodes(server.handle("owner/walker-types", params), {RecordClass::of<tlvo::WalkerType>()},
                        {"walker_types"});
    ASSERT_EQ(mapped.size(), 1u);
    auto types = mapped[0].records<tlvo::WalkerType>();
    ASSERT_FALSE(types.empty());
    bool taxi = false;
    for (const auto& t : types) {
      std::string where = "car type " + t->id.dump();
      // Counts, ids and flags are numbers, while prices, times, size and weight come as texts.
      expectFilled({{"base_miles", &t->base_miles},
                    {"free_loading_minute", &t->free_loading_minute},
                    {"id", &t->id},
                    {"is_default", &t->is_default},
                    {"loading_time_unit", &t->loading_time_unit},
                    {"locale_id", &t->locale_id},
                    {"priority", &t->priority}},
                   Kind::kNumber, where);
      expectFilled({{"base_price", &t->base_price},
                    {"created_at", &t->created_at},
                    {"icon", &t->icon},
                    {"name", &t->name},
                    {"price_per_kilometer", &t->price_per_kilometer},
                    {"price_per_loading_time_unit", &t->price_per_loading_time_unit},
                    {"price_per_minute", &t->price_per_minute},
                    {"updated_at", &t->updated_at},
                    {"size", &t->size},
                    {"weight", &t->weight}},
                   Kind::kText, where);
      // Any car type whose id reads as the taxi constant counts; one is enough for each parameter
      // set.
      taxi = taxi || foundation::integerOf(t->id) == tlvo::TLCarTypeTaxi;
    }
    EXPECT_TRUE(taxi) << "the taxi car type is served";
  }
}

TEST_F(AppContractTest, OrderDetailGivesTheOrderOfEachStateWithWhatItsScreenShows) {
  Value reply = login();
  std::string token = reply["data"]["owner"]["token"];
  auto detail = [&](const std::string& orderId, const std::string& withToken) {
    return server.handle(
        "owner/order-detail",
        {{"owner_id", std::to_string(Store::kDemoOwnerId)}, {"token", withToken}, {"order_id", orderId}});
  };
  for (const char* id : {"101", "102", "103", "104", "105"}) {
    auto mapped = nodes(detail(id, token), {RecordClass::of<tlvo::Order>()}, {"order"});
    ASSERT_EQ(mapped.size(), 1u);
    auto order = mapped[0].record<tlvo::Order>();
    ASSERT_TRUE(order) << id;
    // dump of a JSON number gives bare digits, so "101" only matches if the id is a number; a
    // string id would dump with quotes.
    EXPECT_EQ(order->id.dump(), id);
    expectOrderFields(*order, std::string("order ") + id);
    // Every detail reply carries the server's time, here the virtual clock's start, which this
    // test never moves.
    ASSERT_TRUE(order->current_time) << id;
    EXPECT_EQ(order->current_time->date, "2026-01-01 08:00:00");
    // A missing owner compares Value() with Value() and passes; a present one must carry a null
    // token.
    EXPECT_EQ(order->owner ? order->owner->token : Value(), Value()) << "no login secret of the customer";
  }
  // One text reused: the second call overwrites what the first wrote, an unknown order giving 4010
  // and an unissued token 4003.
  tlvo::ErrorText failure;
  nodes(detail("999", token), {RecordClass::of<tlvo::Order>()}, {"order"}, &failure);
  EXPECT_EQ(failure, "4010");
  nodes(detail("101", "stale"), {RecordClass::of<tlvo::Order>()}, {"order"}, &failure);
  EXPECT_EQ(failure, "4003");
}

}  // namespace
