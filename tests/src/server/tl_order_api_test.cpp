/*
 * Drives each TLOrderAPI and TLPayAPI operation against a local sandbox server, checking the exact
 * request each sends, what its callbacks receive, and how it behaves offline or when nothing
 * answers. A table of Case entries pairs each call with its expected signed-in and guest request
 * lines, a check on the delivered Outcome, its offline behaviour and its transport-failure text.
 * The fixture starts the sandbox, points the app_server settings at its port, and routes
 * AFNHelper's request log and failure overlay into vectors the tests read. signIn logs in through
 * the sandbox and stores the login in Preferences. callAndWait runs one case on the event loop and
 * requires its single callback to arrive later, never inside the call.
 */
#include "server/tl_order_api.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/coupon_ticket.h"
#include "model/order.h"
#include "model/share_list_model.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/settings.h"
#include "platform/net/reachability.h"
#include "platform/ui/render.h"
#include "sandbox/server.h"
#include "server/request_params.h"
#include "src/app/app_test_support.h"

namespace {

using foundation::Preferences;
using foundation::Settings;
using foundation::Value;
using testing::HasSubstr;
using testing::Not;
using tlvo::ErrorText;
using tlvo::MappedNode;
using tlvo::Order;
using tlvo::TLOrderAPI;
using tlvo::TLPayAPI;

// What the callbacks of one call received.
struct Outcome {
  // Counts of each callback kind; calls() is the total the tests wait on and require to be one.
  int successes = 0;
  int failures = 0;
  Value reply;
  std::vector<MappedNode> nodes;
  ErrorText error;
  int calls() const { return successes + failures; }
};
using Record = std::shared_ptr<Outcome>;

// Success callback for operations that deliver mapped nodes; it stores the latest vector.
TLOrderAPI::NodesBlock nodesInto(const Record& o) {
  return [o](const std::vector<MappedNode>& nodes) {
    ++o->successes;
    o->nodes = nodes;
  };
}
// Success callback for operations that deliver the raw reply.
TLOrderAPI::ReplyBlock replyInto(const Record& o) {
  return [o](const Value& reply) {
    ++o->successes;
    o->reply = reply;
  };
}
// Failure callback; it stores the error text, which may be empty.
TLOrderAPI::ErrorBlock errorInto(const Record& o) {
  return [o](const ErrorText& error) {
    ++o->failures;
    o->error = error;
  };
}

// The ids of the orders of the single node, or of the one order.
std::vector<long long> orderIds(const Outcome& o) {
  // Yields nothing unless exactly one node was delivered. Both record() and records() are tried
  // because, depending on the node kind, one of them comes back empty.
  std::vector<long long> ids;
  if (o.nodes.size() != 1) return ids;
  if (auto order = o.nodes[0].record<Order>()) ids.push_back(foundation::numberOf(order->id));
  for (const auto& order : o.nodes[0].records<Order>()) ids.push_back(foundation::numberOf(order->id));
  return ids;
}

// sends: the request still goes out while offline. toastOnly: nothing is sent and a toast is
// shown. silent: nothing is sent and nothing is shown.
enum class Offline { sends, toastOnly, silent };

// One operation and everything the tests expect of it.
struct Case {
  std::string name;
  // Calls the operation; `identity` is what a caller that builds its own dictionary adds.
  std::function<void(const Record&, const Value& identity)> call;
  std::string request;                            // method, path and form when signed in (the token masked)
  std::string guestRequest;                       // the same without a signed-in customer
  std::function<void(const Outcome&)> delivered;  // the sandbox's reply as the caller gets it
  Offline offline;
  ErrorText transportFailure;  // the failure text when nothing answers
};

// Built once and shared by every test, which all run the cases in this order.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"batch order",
       [](const Record& o, const Value& identity) {
         // Starting from the identity puts owner_id and token in the form; a guest is given an
         // empty object and so sends neither.
         Value params = identity;
         params["batch_orders"] = "[]";
         // The expected lines list form keys in sorted order with the token masked, and "[]"
         // appears URL-encoded as %5B%5D.
         TLOrderAPI::orderRequestAndWithSuccessBlockAndRequestErrorBlock(params, replyInto(o), errorInto(o));
       },
       "POST owner/batch-order-created batch_orders=%5B%5D&owner_id=57&token=***",
       "POST owner/batch-order-created batch_orders=%5B%5D",
       [](const Outcome& o) {
         EXPECT_EQ(o.failures, 1);
         // The sandbox rejects this batch with code "4001", so a failure is what is expected.
         EXPECT_EQ(o.error, "4001");
       },
       Offline::sends, std::nullopt},
      {"coupon list",
       [](const Record& o, const Value&) {
         // This operation builds its own form: owner_id and token from the stored login, phone
         // from preferences, and running_type from runningTypeText. The guest test keeps the
         // phone, so the guest line still carries it.
         TLOrderAPI::couponRequestWithRuningTypeAndWithSuccessBlockAndRequestErrorBlock(
             tlvo::TLRunningType::Train, nodesInto(o), errorInto(o));
       },
       "POST coupon/coupon-list owner_id=57&phone=13800000000&running_type=train&token=***",
       "POST coupon/coupon-list phone=13800000000&running_type=train",
       [](const Outcome& o) {
         ASSERT_EQ(o.successes, 1);
         ASSERT_EQ(o.nodes.size(), 1u);
         auto coupons = o.nodes[0].records<tlvo::CouponTicket>();
         EXPECT_FALSE(coupons.empty());
         // Every list entry must map to a CouponTicket.
         EXPECT_EQ(coupons.size(), o.nodes[0].list().size());
       },
       Offline::sends, std::nullopt},
      {"promotions",
       [](const Record& o, const Value&) {
         // A GET with no form, so the signed-in and guest lines are the same.
         TLOrderAPI::requestShareActivityAndRequestErrorBlock(nodesInto(o), errorInto(o));
       },
       "GET promotion/promotion-list", "GET promotion/promotion-list",
       [](const Outcome& o) {
         ASSERT_EQ(o.successes, 1);
         ASSERT_EQ(o.nodes.size(), 1u);
         EXPECT_FALSE(o.nodes[0].records<tlvo::ShareListModel>().empty());
       },
       Offline::sends, std::nullopt},
      {"taxi order",
       [](const Record& o, const Value& identity) {
         Value params = identity;
         // update merges these fields into the identity. The type is sent as text "7" and comes
         // back as order type 7 with status 1.
         params.update({{"start_place", "A"},
                        {"latitude", "22.54"},
                        {"longitude", "114.06"},
                        {"dest_place", "B"},
                        {"D_latitude", "22.53"},
                        {"D_longitude", "113.95"},
                        {"type", "7"}});
         TLOrderAPI::createTaxiOrderWithParamDataSuccessBlockAndRequestErrorBlock(params, nodesInto(o),
                                                                                  errorInto(o));
       },
       "POST owner/order-created D_latitude=22.53&D_longitude=113.95&dest_place=B&latitude=22.54&"
       "longitude=114.06&owner_id=57&start_place=A&token=***&type=7",
       "POST owner/order-created D_latitude=22.53&D_longitude=113.95&dest_place=B&latitude=22.54&"
       "longitude=114.06&start_place=A&type=7",
       [](const Outcome& o) {
         ASSERT_EQ(o.successes, 1);
         ASSERT_EQ(o.nodes.size(), 1u);
         auto order = o.nodes[0].record<Order>();
         ASSERT_NE(order, nullptr);
         EXPECT_EQ(order->type, 7);
         EXPECT_EQ(order->status, 1);
       },
       Offline::toastOnly, std::nullopt},
      {"ride detail",
       [](const Record& o, const Value& identity) {
         Value params = identity;
         // A numeric order id; the form shows it as order_id=102.
         params["order_id"] = 102;
         TLOrderAPI::runingTaxiStateRequestAndWithSuccessBlockAndRequestErrorBlock(params, replyInto(o),
                                                                                   errorInto(o));
       },
       "POST taxi/running-detail order_id=102&owner_id=57&token=***", "POST taxi/running-detail order_id=102",
       [](const Outcome& o) {
         ASSERT_EQ(o.successes, 1);
         EXPECT_EQ(o.reply["data"]["order_id"], 102);
         EXPECT_TRUE(o.reply["data"].contains("distance_cost"));
       },
       Offline::sends, std::nullopt},
      {"order detail",
       [](const Record& o, const Value&) {
         // Takes the id as a number; the next case passes the text "102", and both must send the
         // same line.
         TLOrderAPI::orderDetailWithOrderIDOnSuccessOnFailure(102, nodesInto(o), errorInto(o));
       },
       "POST owner/order-detail order_id=102&owner_id=57&token=***", "POST owner/order-detail order_id=102",
       [](const Outcome& o) {
         ASSERT_EQ(o.successes, 1);
         EXPECT_EQ(orderIds(o), std::vector<long long>{102});
         // The delivered order carries its three batch orders.
         EXPECT_EQ(o.nodes[0].record<Order>()->batch_orders.size(), 3u);
       },
       Offline::sends, "暂无数据"},
      {"order detail, the id as an order holds it",
       [](const Record& o, const Value&) {
         TLOrderAPI::orderDetailWithOrderIDOnSuccessOnFailure("102", nodesInto(o), errorInto(o));
       },
       "POST owner/order-detail order_id=102&owner_id=57&token=***", "POST owner/order-detail order_id=102",
       [](const Outcome& o) {
         ASSERT_EQ(o.successes, 1);
         EXPECT_EQ(orderIds(o), std::vector<long long>{102});
       },
       Offline::sends, "暂无数据"},
      {"orders in progress",
       [](const Record& o, const Value&) {
         TLOrderAPI::orderInProgressSuccessWithAnd(nodesInto(o), errorInto(o));
       },
       "POST owner/order-in-progress owner_id=57&token=***", "POST owner/order-in-progress",
       [](const Outcome& o) {
         ASSERT_EQ(o.successes, 1);
         ASSERT_EQ(o.nodes.size(), 1u);
         EXPECT_TRUE(o.nodes[0].isList());  // "data"/"order", not the single "order" beside it
         EXPECT_THAT(orderIds(o), testing::IsSupersetOf({102LL, 103LL, 104LL}));
         EXPECT_THAT(orderIds(o), Not(testing::Contains(101LL)));
       },
       Offline::sends, "暂无数据"},
      {"history",
       [](const Record& o, const Value&) { TLOrderAPI::orderHistoryWithAnd(nodesInto(o), errorInto(o)); },
       "POST owner/history owner_id=57&token=***", "POST owner/history",
       [](const Outcome& o) {
         ASSERT_EQ(o.successes, 1);
         EXPECT_THAT(orderIds(o), testing::IsSupersetOf({101LL, 105LL}));  // the finished ones only
         for (long long open : {102LL, 103LL, 104LL}) EXPECT_THAT(orderIds(o), Not(testing::Contains(open)));
       },
       Offline::sends, std::nullopt},
      {"cancel",
       [](const Record& o, const Value&) {
         // Order 104 is the one the sandbox reports as cancelled, with status -3.
         TLOrderAPI::orderCancelWithOrderIDOnSuccessOnFailure(104, replyInto(o), errorInto(o));
       },
       "POST owner/order-cancelled order_id=104&owner_id=57&token=***",
       "POST owner/order-cancelled order_id=104",
       [](const Outcome& o) {
         ASSERT_EQ(o.successes, 1);
         EXPECT_EQ(o.reply["data"]["order"]["status"], -3);
       },
       Offline::toastOnly, "暂无数据"},
      {"terminate",
       [](const Record& o, const Value&) {
         // The remark's space is percent-encoded as %20 in the form.
         TLOrderAPI::terminateOrdeWithIDAndRemarkWithAnd(102, "no need", replyInto(o), errorInto(o));
       },
       "POST owner/order-terminated order_id=102&owner_id=57&remark=no%20need&token=***",
       "POST owner/order-terminated order_id=102&remark=no%20need",
       [](const Outcome& o) {
         EXPECT_EQ(o.failures, 1);
         EXPECT_EQ(o.error, "4011");  // under way: no longer the customer's to end
       },
       Offline::sends, "暂无数据"},
      {"owner confirmation",
       [](const Record& o, const Value&) {
         // The id is given as text here.
         TLOrderAPI::ownerConfirmedRequestWithOrderIDSuccessBlockAndRequestErrorBlock("102", nodesInto(o),
                                                                                      errorInto(o));
       },
       "POST owner/owner-confirmed order_id=102&owner_id=57&token=***",
       "POST owner/owner-confirmed order_id=102",
       [](const Outcome& o) {
         ASSERT_EQ(o.successes, 1);
         EXPECT_EQ(orderIds(o), std::vector<long long>{102});
       },
       Offline::silent, std::nullopt},
      {"pay: coupon list",
       [](const Record& o, const Value& identity) {
         Value params = identity;
         params["running_type"] = "taxi";
         TLPayAPI::queryCouponRequestAndWithSuccessBlockAndRequestErrorBlock(params, replyInto(o),
                                                                             errorInto(o));
       },
       "POST coupon/coupon-list owner_id=57&running_type=taxi&token=***",
       "POST coupon/coupon-list running_type=taxi",
       [](const Outcome& o) {
         ASSERT_EQ(o.successes, 1);
         EXPECT_FALSE(o.reply["data"]["coupons"].empty());
       },
       Offline::sends, std::nullopt},
      {"pay: use coupons",
       [](const Record& o, const Value& identity) {
         Value params = identity;
         // Coupon "999999" makes the sandbox answer with failure code "4012".
         params.update({{"order_id", 103}, {"type", 1}, {"coupon_id", "999999"}});
         TLPayAPI::useCouponRequestAndWithSuccessBlockAndRequestErrorBlock(params, replyInto(o),
                                                                           errorInto(o));
       },
       "POST coupon/coupon-used coupon_id=999999&order_id=103&owner_id=57&token=***&type=1",
       "POST coupon/coupon-used coupon_id=999999&order_id=103&type=1",
       [](const Outcome& o) {
         EXPECT_EQ(o.failures, 1);
         EXPECT_EQ(o.error, "4012");
       },
       Offline::sends, std::nullopt},
  };
  return table;
}

class TLOrderAPITest : public testsupport::AppDelegateTest {
 protected:
  // The fixture owns the hooks' captured `this`, so TearDown clears the request log before the
  // fixture goes away.
  void SetUp() override {
    AppDelegateTest::SetUp();
    delegate->setNavigationControllerRootViewController(std::make_shared<ui::ViewController>());
    tlvo::AFNHelper::showFailureOverlay = [this](const std::string& text) { overlays.push_back(text); };
    tlvo::AFNHelper::requestLog = [this](const std::string& line) { logged.push_back(line); };
    sandbox::Server::Options options;
    options.autopilot.enabled = false;
    // The sandbox must start before its port can be written into the settings.
    server = std::make_unique<sandbox::Server>(options);
    ASSERT_TRUE(server->start());
    pointAt(server->port());
  }
  void TearDown() override {
    tlvo::AFNHelper::requestLog = nullptr;
    // Removes the server address and the stored login so the next test starts unpointed and signed
    // out.
    for (const char* key : {"app_server.host", "app_server.port"}) Settings::shared().remove(key);
    for (const char* key : {"userid", "usertoken", "phoneNumber"})
      Preferences::standard().removeObjectForKey(key);
    // The server is stopped before the base fixture tears down the app.
    server.reset();
    AppDelegateTest::TearDown();
  }

  // base is kept so that sentLine can cut the address out of each logged line.
  void pointAt(int port) {
    base = "http://127.0.0.1:" + std::to_string(port) + "/";
    Settings::shared().set("app_server.host", "127.0.0.1");
    Settings::shared().set("app_server.port", port);
  }

  // Signs the demo customer in at the sandbox and stores the login as the app does.
  Value signIn() {
    auto done = std::make_shared<Value>();
    tlvo::AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
        "owner/login", {{"phone", "13800000000"}, {"password", "123456"}, {"device_type", "ios"}},
        [done](const Value& reply, const auto&) { *done = reply; });
    // Waits on the event loop until the login reply arrives.
    EXPECT_TRUE(loop().runUntil([&] { return !done->is_null(); }));
    const Value& owner = (*done)["data"]["owner"];
    auto& preferences = Preferences::standard();
    preferences.setObjectForKey(owner["id"], "userid");
    preferences.setObjectForKey(owner["token"], "usertoken");
    preferences.setObjectForKey("13800000000", "phoneNumber");
    // Clears the log so the login request is not counted as an operation's request.
    logged.clear();
    // The identity that callers building their own form merge in.
    return {{"owner_id", owner["id"]}, {"token", owner["token"]}};
  }

  // Calls the operation and waits for its one callback; the request line it sent, base URL cut off.
  Outcome callAndWait(const Case& c, const Value& identity, std::string* request = nullptr) {
    logged.clear();
    auto o = std::make_shared<Outcome>();
    c.call(o, identity);
    // A callback run synchronously would break callers that set up their HUD after the call
    // returns.
    EXPECT_EQ(o->calls(), 0) << "a callback ran inside the call";
    EXPECT_TRUE(loop().runUntil([&] { return o->calls() > 0; }));
    // Draining after the first callback lets a second, unwanted callback show up before the count
    // is checked.
    loop().drain();
    EXPECT_EQ(o->calls(), 1);
    if (request) *request = sentLine();
    return *o;
  }

  std::string sentLine() {
    // Anything other than exactly one request becomes a marker such as "<0 requests>", which then
    // shows up in the mismatch.
    if (logged.size() != 1) return "<" + std::to_string(logged.size()) + " requests>";
    std::string line = logged[0];
    auto at = line.find(base);
    if (at != std::string::npos) line.erase(at, base.size());
    return line;
  }

  std::unique_ptr<sandbox::Server> server;
  std::string base;
  std::vector<std::string> overlays;
  std::vector<std::string> logged;
};

// All cases run with one signed-in identity, and none may show the failure overlay.
TEST_F(TLOrderAPITest, EveryOperationSendsItsRequestAndDeliversTheReply) {
  Value identity = signIn();
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    std::string request;
    Outcome o = callAndWait(c, identity, &request);
    EXPECT_EQ(request, c.request);
    c.delivered(o);
  }
  EXPECT_TRUE(overlays.empty());
}

// The id and token are removed but the phone is kept, so operations reading the stored login send
// no identity, and callers building their own form are given an empty one.
TEST_F(TLOrderAPITest, AGuestSendsNoIdentity) {
  signIn();
  Preferences::standard().removeObjectForKey("userid");
  Preferences::standard().removeObjectForKey("usertoken");
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    std::string request;
    Outcome o = callAndWait(c, Value::object(), &request);
    EXPECT_EQ(request, c.guestRequest);
  }
}

TEST_F(TLOrderAPITest, OfflineSomeOperationsOnlyToastAndOneStaysSilent) {
  Value identity = signIn();
  // Draining delivers the reachability change before any case runs.
  net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
  loop().drain();
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    // These go out anyway and must neither toast nor miss their callback.
    if (c.offline == Offline::sends) {
      callAndWait(c, identity);
      EXPECT_EQ(logged.size(), 1u);
      EXPECT_THAT(ui::renderWindow(), Not(HasSubstr("Toast")));
      continue;
    }
    logged.clear();
    auto o = std::make_shared<Outcome>();
    c.call(o, identity);
    loop().drain();
    EXPECT_TRUE(logged.empty()) << "sent while offline";
    if (c.offline == Offline::toastOnly) {
      // The toast is still up after 1.9 seconds and gone after 2.1, so it lasts about two seconds.
      EXPECT_THAT(ui::renderWindow(), HasSubstr("Toast \"网络繁忙，请稍后再试.\""));
      advance(1.9);
      EXPECT_THAT(ui::renderWindow(), HasSubstr("Toast"));
      advance(0.2);
    }
    EXPECT_THAT(ui::renderWindow(), Not(HasSubstr("Toast")));
    // An hour of simulated seconds is not needed; 60 suffices to show that a request skipped
    // offline never gets a late callback.
    advance(60);
    EXPECT_EQ(o->calls(), 0);
  }
}

// Every operation answers a request that got no reply, so that its caller can take its HUD down: with
// "暂无数据" where the envelope reader reports the missing reply, with no text otherwise.
TEST_F(TLOrderAPITest, ATransportFailureReachesEveryCaller) {
  Value identity = signIn();
  // Reuses the port of the stopped server so that connections are refused instead of reaching
  // another server.
  int closedPort = server->port();
  server.reset();
  pointAt(closedPort);
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    overlays.clear();
    Outcome o = callAndWait(c, identity);
    EXPECT_EQ(o.failures, 1);
    // transportFailure is kNoData's text for operations that read the envelope and no text for the
    // others.
    EXPECT_EQ(o.error, c.transportFailure);
    // Each failure shows the overlay exactly once.
    EXPECT_EQ(overlays, std::vector<std::string>{"数据请求失败"});
  }
}

// Order id 0 makes the call return false, send nothing, show no toast and never call back, whether
// online or offline.
TEST_F(TLOrderAPITest, CancellingOrderZeroDoesNothingEvenOffline) {
  signIn();
  auto o = std::make_shared<Outcome>();
  for (auto status : {net::Reachability::Status::reachable, net::Reachability::Status::notReachable}) {
    net::Reachability::shared().setStatus(status);
    EXPECT_FALSE(TLOrderAPI::orderCancelWithOrderIDOnSuccessOnFailure(0, replyInto(o), errorInto(o)));
    advance(30);
    EXPECT_TRUE(logged.empty());
    EXPECT_THAT(ui::renderWindow(), Not(HasSubstr("Toast")));
    EXPECT_EQ(o->calls(), 0);
  }
}

// A cancel and a taxi order say whether they went out, so that their caller waits for an answer only
// when one will come: online they do, and are answered; offline they do not, and nothing answers.
TEST_F(TLOrderAPITest, ACancelOrATaxiOrderSaysWhetherItWentOut) {
  signIn();
  const std::function<bool(const Record&)> calls[] = {
      [](const Record& o) {
        return TLOrderAPI::orderCancelWithOrderIDOnSuccessOnFailure(104, replyInto(o), errorInto(o));
      },
      [](const Record& o) {
        // The stored identity serves as the whole form.
        return TLOrderAPI::createTaxiOrderWithParamDataSuccessBlockAndRequestErrorBlock(
            tlvo::RequestParams::storedIdentity(), nodesInto(o), errorInto(o));
      },
  };
  for (const auto& call : calls)
    for (auto status : {net::Reachability::Status::notReachable, net::Reachability::Status::reachable}) {
      const bool online = status == net::Reachability::Status::reachable;
      net::Reachability::shared().setStatus(status);
      auto o = std::make_shared<Outcome>();
      EXPECT_EQ(call(o), online);
      EXPECT_EQ(o->calls(), 0);  // never within the call
      if (online) {
        // Online, a true return must be followed by exactly this callback arriving.
        EXPECT_TRUE(loop().runUntil([&] { return o->calls() > 0; }));
      } else {
        advance(30);
        EXPECT_EQ(o->calls(), 0);
      }
    }
}

TEST_F(TLOrderAPITest, OrderIdsBeyondThirtyTwoBitsAreSentWhole) {
  signIn();
  // The id must survive the round trip whole, so the form must carry all ten digits.
  static constexpr long long kId = 4294967398;  // 2^32 + 102: cut to 32 bits it would name order 102
  const std::function<void(const Record&)> calls[] = {
      [](const Record& o) {
        TLOrderAPI::orderDetailWithOrderIDOnSuccessOnFailure(kId, nodesInto(o), errorInto(o));
      },
      [](const Record& o) {
        TLOrderAPI::orderCancelWithOrderIDOnSuccessOnFailure(kId, replyInto(o), errorInto(o));
      },
      [](const Record& o) {
        TLOrderAPI::terminateOrdeWithIDAndRemarkWithAnd(kId, "x", replyInto(o), errorInto(o));
      },
  };
  for (const auto& call : calls) {
    logged.clear();
    auto o = std::make_shared<Outcome>();
    call(o);
    EXPECT_TRUE(loop().runUntil([&] { return o->calls() > 0; }));
    // The trailing "&" shows that the value ends right after the full id.
    EXPECT_THAT(sentLine(), HasSubstr("order_id=4294967398&"));
    // The sandbox has no order with this id, so any success would mean it was read as order 102.
    EXPECT_EQ(o->successes, 0) << "order 102 must not answer for it";
  }
}

// These texts go into the running_type form field, as in the coupon-list cases.
TEST(TLRunningTypeTest, TextsAreTheServersNames) {
  EXPECT_STREQ(tlvo::runningTypeText(tlvo::TLRunningType::Train), "train");
  EXPECT_STREQ(tlvo::runningTypeText(tlvo::TLRunningType::Taxi), "taxi");
}

}  // namespace
