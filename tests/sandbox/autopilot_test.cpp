/*
 * Drives a sandbox server on virtual time and checks how its autopilot moves customer orders
 * through their states, which pushes it sends, how it bills and settles, and how the admin
 * controls step orders by hand. AutopilotTest builds a server in SetUp, logs the demo customer in,
 * and places orders through the same app-server calls a client would make. followToTheEnd advances
 * the clock a second at a time and pays or rates whenever the order reaches the state that waits
 * for the customer. AdminTest switches the autopilot off so that each step is caused only by an
 * admin call. RestartTest keeps the data directory across two servers.
 */
#include "sandbox/autopilot.h"

#include <httplib.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "sandbox/server.h"
#include "sandbox/time_text.h"
#include "support/main_loop.h"
#include "support/temp_home.h"

namespace {

using foundation::Value;
using sandbox::AppServer;
using sandbox::Store;

// Two stops as the batch endpoint expects them, with every value as a string. The second stop
// starts where the first ends, and its destination matches the taxi destination that send uses, so
// both kinds of order finish at the same point.
const std::string kTwoStops =
    R"([{"sequence":"1","starting_latitude":"22.543096","starting_longitude":"114.057865","starting_address":"福田",
         "destination_latitude":"22.548389","destination_longitude":"114.068521","destination_address":"华强北",
         "distance":"1.2","receiver_name":"陈先生","receiver_phone":"13600000001","remark":""},
        {"sequence":"2","starting_latitude":"22.548389","starting_longitude":"114.068521","starting_address":"华强北",
         "destination_latitude":"22.552000","destination_longitude":"114.080000","destination_address":"罗湖",
         "distance":"1.3","receiver_name":"刘女士","receiver_phone":"13600000002","remark":""}])";

// An amount of a bill in fen, as the pay screen shows it.
long long fen(const Value& yuan) {
  // Rounding to whole fen keeps amounts such as 0.29 from comparing as 28 after floating-point
  // multiplication. For example, 10.0 yuan gives 1000.
  return std::llround(yuan.get<double>() * 100);
}

// Each test gets a fresh server that shares the base class's virtual clock, so its timed steps
// only run when a test calls advance.
class AutopilotTest : public testsupport::VirtualTimeTest {
 protected:
  void SetUp() override {
    VirtualTimeTest::SetUp();
    // options() is virtual and is called here, so AdminTest's override, which disables the
    // autopilot, takes effect before any order exists.
    server = std::make_unique<sandbox::Server>(options());
    Value reply = call("owner/login", {{"phone", Store::kDemoPhone}, {"password", Store::kDemoPassword}});
    // Every call made through as57 reuses this token.
    token = reply["data"]["owner"]["token"];
  }
  void TearDown() override {
    // The server is destroyed before the virtual-time base is torn down, because its clock and its
    // planned steps belong to that base.
    server.reset();
    VirtualTimeTest::TearDown();
  }
  virtual sandbox::Server::Options options() {
    sandbox::Server::Options o;
    o.clock = clock;
    o.autopilot.acceptDelay = 8;
    o.autopilot.setOutDelay = 5;
    o.autopilot.moveInterval = 5;
    // 36 km/h is 10 m/s, so one move every 5 s covers 50 m. That is the 0.05 km the position push
    // test expects after the first step.
    o.autopilot.speedKmh = 36;  // 50 m a step
    // 60 s at the pick-up point shows up on the bill as a loading_time of 1.0 minute.
    o.autopilot.loadingDelay = 60;
    o.autopilot.settleDelay = 3;
    o.autopilot.driverRatingDelay = 20;
    return o;
  }

  Value call(const std::string& path, AppServer::Params params) {
    return server->appServer().handle(path, params);
  }
  // Fills in the demo customer's id and session token, overwriting any values already in params.
  Value as57(const std::string& path, AppServer::Params params = {}) {
    params["owner_id"] = "57";
    params["token"] = token;
    return call(path, std::move(params));
  }
  // A type of "7" goes to the single-order endpoint with an explicit destination and ignores
  // stops. Any other type is sent as a batch of stops. The tip travels as other_fee.
  long long send(const std::string& type, const std::string& stops = kTwoStops,
                 const std::string& tip = "0") {
    AppServer::Params params = {{"latitude", "22.543096"}, {"longitude", "114.057865"}, {"type", type},
                                {"start_place", "福田"},   {"dest_place", "罗湖"},      {"other_fee", tip}};
    Value reply;
    if (type == "7") {
      params["D_latitude"] = "22.552000";
      params["D_longitude"] = "114.080000";
      reply = as57("owner/order-created", params);
    } else {
      params["batch_orders"] = stops;
      reply = as57("owner/batch-order-created", params);
    }
    // The check does not stop the test, so a failed creation still returns whatever the missing id
    // converts to, and later checks fail with it.
    EXPECT_EQ(reply["success"], 1) << reply.dump();
    return reply["data"]["order"]["id"];
  }
  Value order(long long id) { return *server->store().order(id); }
  int status(long long id) { return order(id)["status"]; }

  // The message codes pushed for the order, runs of 1001 shown once.
  std::vector<int> pushCodes(long long orderId) {
    std::vector<int> codes;
    for (const auto& p : server->outbox().sent(Store::kDemoOwnerId)) {
      const Value& event = p["taluvo-content"];
      // Pushes about other orders, such as the seeded ones, are skipped by comparing the order id
      // inside the content.
      if (event["msgContent"]["order"]["id"] != orderId) continue;
      int code = event["msgCode"];
      if (code == 1001 && !codes.empty() && codes.back() == 1001) continue;
      codes.push_back(code);
    }
    return codes;
  }

  // Lets time pass a second at a time, paying and rating when the order asks the customer to, and
  // gives the states in the order they were seen.
  std::vector<int> followToTheEnd(long long id, double limitSeconds = 3600) {
    std::vector<int> seen = {status(id)};
    for (double t = 0; t < limitSeconds && seen.back() != 10; ++t) {
      advance(1);
      int now = status(id);
      // In state 7 the order waits for payment. The test builds the notification the payment
      // service would send, for the amount the store says is due, formatted to two decimals and
      // signed with the merchant key from the settings.
      if (now == 7) {
        double due = *server->store().amountDue(id);
        char fee[32];
        std::snprintf(fee, sizeof fee, "%.2f", due);
        sandbox::AppServer::Params notification = {{"out_trade_no", std::to_string(id)},
                                                   {"trade_no", "ali-" + std::to_string(id)},
                                                   {"trade_status", "TRADE_SUCCESS"},
                                                   {"total_fee", fee},
                                                   {"sign_type", "MD5"}};
        notification["sign"] = sandbox::alipayNotifySign(
            notification, sandbox::WalletServices::AlipayMerchant::fromSettings().key);
        // The notification goes through respond rather than handle, so it takes the HTTP path with
        // its plain "success" body.
        auto paid = server->appServer().respond({"POST", "payment/ali-notify-result", notification, ""});
        EXPECT_EQ(paid.body, "success");
      }
      // In state 8 the order waits for the customer to rate the driver, and a 5 is given.
      if (now == 8) {
        EXPECT_EQ(
            as57("owner/set-walker-rating", {{"order_id", std::to_string(id)}, {"rating", "5"}})["success"],
            1);
      }
      if (now != seen.back()) seen.push_back(now);
    }
    return seen;
  }

  std::unique_ptr<sandbox::Server> server;
  std::string token;
};

TEST_F(AutopilotTest, ACargoOrderGoesFromSentToCompletedWithItsPushesInOrder) {
  // A cargo order with a tip of 10 yuan, which is checked as 1000 fen below.
  long long id = send("1", kTwoStops, "10");
  EXPECT_EQ(followToTheEnd(id), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // The taxi test below lacks 1003, so 1003 is the set-out push. The two 1001 entries are the runs
  // of position pushes before and after the middle of the trip.
  EXPECT_EQ(pushCodes(id), (std::vector<int>{1002, 1003, 1001, 1004, 1005, 1001, 1006}));

  Value done = order(id);
  long long walker = done["walker_id"];
  // Driver 301 is already on a seeded order, so the autopilot has to choose someone else.
  EXPECT_NE(walker, 301) << "301 is busy with another order";
  Value driver = *server->store().walker(walker);
  EXPECT_EQ(driver["type"], 1);
  EXPECT_EQ(driver["is_available"], 1) << "free again";
  // Every stop of the batch ends in state 6 once the order completes.
  for (const auto& stop : done["batch_orders"]) EXPECT_EQ(stop["status"], 6);
  EXPECT_EQ(done["payment_status"], 1);
  EXPECT_EQ(done["rating"], 5);

  // The trip: the driver's track ends at the last stop, the bill charges the distance driven.
  const Value& track = done["walk_locations"];
  ASSERT_GT(track.size(), 10u);
  // The last tracked point is the second stop's destination, so the simulated drive reached the
  // end of the route.
  EXPECT_NEAR(track.back()["latitude"].get<double>(), 22.552, 1e-6);
  EXPECT_NEAR(track.back()["longitude"].get<double>(), 114.08, 1e-6);
  double legs = sandbox::distanceKm({22.543096, 114.057865}, {22.548389, 114.068521}) +
                sandbox::distanceKm({22.548389, 114.068521}, {22.552, 114.08});
  // The bill's distance must be within 0.1 km of the straight-line length of the two legs that
  // sandbox::distanceKm computes.
  EXPECT_NEAR(done["bill"]["distance"].get<double>(), legs, 0.1);
  EXPECT_EQ(done["bill"]["loading_time"], 1.0) << "a minute at the pick-up point";
  EXPECT_EQ(done["total_cost"], done["bill"]["total"]);
  // Within the base distance and the free loading minutes, the pay screen's 里程费 (what is left of the
  // total after the base price and the tip) is 0: the minutes of driving are not charged.
  const Value& bill = done["bill"];
  // This precondition is what makes a zero distance charge expected. If the trip ever exceeds the
  // base distance, the check below would no longer hold.
  ASSERT_LT(bill["distance"].get<double>(), bill["base_miles"].get<double>());
  EXPECT_GT(bill["walking_time"].get<double>(), 1);
  EXPECT_EQ(fen(bill["total"]) - fen(bill["base_price"]) - fen(bill["other_fee"]), 0) << bill.dump();
  EXPECT_EQ(fen(bill["other_fee"]), 1000);
  EXPECT_EQ(bill["loading_cost"].dump(), "0.0");
  EXPECT_EQ(server->store().payments(id).size(), 1u);
  // Once the order is done, the autopilot has no steps left planned for any order.
  EXPECT_EQ(server->autopilot().plannedOrders(), 0u);
}

TEST_F(AutopilotTest, PushPayloadsCarryTheEventUnderTheContentKey) {
  long long id = send("1");
  // Accept after 8 s, set out 5 s later, then the first move 5 s after that, for three pushes in
  // all.
  advance(8);
  advance(5);
  advance(5);
  auto pushes = server->outbox().sent(Store::kDemoOwnerId);
  ASSERT_EQ(pushes.size(), 3u);
  const Value& accepted = pushes[0]["taluvo-content"];
  EXPECT_EQ(accepted["msgCode"], 1002);
  EXPECT_EQ(accepted["msgContent"]["driver_accepted"], 1);
  EXPECT_EQ(accepted["msgContent"]["walker_type"], 1);
  EXPECT_EQ(accepted["msgContent"]["order"]["id"], id);
  // The push time is the virtual clock's reading eight seconds after the test started.
  EXPECT_EQ(accepted["time"], "2026-01-01 08:00:08");
  EXPECT_TRUE(pushes[0]["aps"]["alert"].is_string());
  EXPECT_EQ(pushes[1]["taluvo-content"]["msgCode"], 1003);
  const Value& position = pushes[2]["taluvo-content"];
  EXPECT_EQ(position["msgCode"], 1001);
  // The first position push comes at 18 s, which is 8 + 5 + 5.
  EXPECT_EQ(position["time"], "2026-01-01 08:00:18");
  EXPECT_TRUE(position["msgContent"]["latitude"].is_number());
  EXPECT_NEAR(position["msgContent"]["distance"].get<double>(), 0.05, 1e-3) << "km driven so far";
  Value track = as57("owner/track", {{"order_id", std::to_string(id)}})["data"]["locations"];
  // The track endpoint holds the accepting position and then one point per move, and its latest
  // point is the one the push carried.
  ASSERT_EQ(track.size(), 2u) << "where the driver accepted, then the step";
  EXPECT_EQ(track[1]["latitude"], position["msgContent"]["latitude"]);
}

// A taxi skips state 2 and the set-out push. Its acceptance moves it straight into state 3.
TEST_F(AutopilotTest, ATaxiIsAcceptedStraightIntoStartedAndHasNoSetOutPush) {
  long long id = send("7", kTwoStops, "10");
  // With state 2 skipped, the path begins 1, 3.
  EXPECT_EQ(followToTheEnd(id), (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(pushCodes(id), (std::vector<int>{1002, 1001, 1004, 1005, 1001, 1006}));
  Value done = order(id);
  EXPECT_EQ(done["walker"]["type"], 7);
  EXPECT_TRUE(done.contains("bill"));

  // The pay screen's 里程费, 等候费 and 小费 add up to its 合计.
  const Value& bill = done["bill"];
  // For a taxi the three parts must add up to the total exactly in fen, so no rounding may be lost
  // between them.
  EXPECT_EQ(fen(bill["distance_cost"]) + fen(bill["loading_cost"]) + fen(bill["other_fee"]),
            fen(bill["total"]))
      << bill.dump();
  EXPECT_EQ(fen(bill["other_fee"]), 1000);
  // The ride's minutes are charged as waiting, as the receipt states them (时长 at its price a minute).
  EXPECT_GT(bill["loading_time"].get<double>(), 1);
  EXPECT_EQ(bill["loading_time"], bill["walking_time"]);
  // For example, 4 minutes at 2 yuan a minute gives 8 yuan, which is 800 fen.
  EXPECT_EQ(fen(bill["loading_cost"]), std::llround(bill["loading_time"].get<double>() *
                                                    bill["price_per_loading_time_unit"].get<double>() * 100));
  // The ride screen's fare, counted to the destination, is the total less the tip.
  Value fare = as57("taxi/running-detail", {{"order_id", std::to_string(id)}})["data"];
  // The running fare leaves out the tip, so it equals the total less other_fee.
  EXPECT_EQ(fen(fare["distance_cost"]), fen(bill["total"]) - fen(bill["other_fee"]));
}

TEST_F(AutopilotTest, WithoutAFreeDriverTheOrderIsTakenByNobody) {
  // Every driver is marked busy, so when the accept delay ends, nobody is free to take the order.
  for (auto walker : server->store().walkers()) {
    walker["is_available"] = 0;
    server->store().putWalker(walker);
  }
  long long id = send("4");
  advance(7);
  // One second before the accept delay, the order is still in the sending state.
  EXPECT_EQ(status(id), 1);
  advance(1);
  // When nobody is found, the order goes to state -1 and a single 1002 push with driver_accepted 0
  // is sent.
  EXPECT_EQ(status(id), -1);
  auto pushes = server->outbox().sent(Store::kDemoOwnerId);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0]["taluvo-content"]["msgCode"], 1002);
  EXPECT_EQ(pushes[0]["taluvo-content"]["msgContent"]["driver_accepted"], 0);
}

TEST_F(AutopilotTest, ACustomerCancelStopsTheDriver) {
  long long id = send("7");
  // That is 8 s to accept, straight into state 3 because it is a taxi, then three move intervals
  // while driving.
  advance(8 + 5 * 3);
  ASSERT_EQ(status(id), 3);
  long long walker = order(id)["walker_id"];
  EXPECT_EQ((*server->store().walker(walker))["is_available"], 0);
  EXPECT_EQ(
      as57("owner/order-terminated", {{"order_id", std::to_string(id)}, {"remark", "不去了"}})["success"], 1);
  size_t pushed = server->outbox().sent(Store::kDemoOwnerId).size();
  // Ten minutes after the cancel, the order is in state -3, no push has been added, the driver is
  // free again and nothing is planned, so the cancel dropped the order's remaining steps.
  advance(600);
  EXPECT_EQ(status(id), -3);
  EXPECT_EQ(server->outbox().sent(Store::kDemoOwnerId).size(), pushed);
  EXPECT_EQ((*server->store().walker(walker))["is_available"], 1);
  EXPECT_EQ(server->autopilot().plannedOrders(), 0u);
}

struct AnswerCase {
  const char* what;
  sandbox::Autopilot::Answer answer;
  double delay;
  // before is always less than or equal to delay. Where they are equal, the second advance is zero
  // seconds long.
  double before;  // seconds after the change when the order is still sent
  int status;     // at `delay` seconds after the change
  std::vector<int> pushes;
};

TEST_F(AutopilotTest, TheDriversAnswerAsSetAndAChangeReplansTheOrdersStillSending) {
  using Answer = sandbox::Autopilot::Answer;
  const std::vector<AnswerCase> cases = {
      {"accept after 20 s", Answer::accept, 20, 19.9, 2, {1002}},
      {"refuse after 45 s", Answer::refuse, 45, 44.9, -1, {1002}},
      {"nobody answers", Answer::none, 3600, 3600, 1, {}},
  };
  // The seeded order still sending would be planned too (below); the customer cancels it.
  ASSERT_EQ(as57("owner/order-terminated", {{"order_id", "104"}, {"remark", "x"}})["success"], 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    long long id = send("2");
    // Advancing 5 s first shows that setAnswer replans an order already waiting, with the new
    // delay counted from the change rather than from when the order was sent.
    advance(5);  // the answer it was sent under is on its way
    server->autopilot().setAnswer(c.answer, c.delay);
    advance(c.before);
    EXPECT_EQ(status(id), 1);
    advance(c.delay - c.before);
    EXPECT_EQ(status(id), c.status);
    EXPECT_EQ(pushCodes(id), c.pushes);
    // Each case cancels its own order and resets the answer to none, so the next case starts with
    // nothing planned.
    as57("owner/order-terminated", {{"order_id", std::to_string(id)}, {"remark", "x"}});
    server->autopilot().setAnswer(Answer::none);
  }
}

TEST_F(AutopilotTest, TheSeededOrderStillSendingWaitsForAChangeOfAnswer) {
  // An hour passes and the seeded order in state 1 is still untouched. Only a change of answer
  // plans it.
  advance(3600);
  EXPECT_EQ(status(104), 1);
  server->autopilot().setAnswer(sandbox::Autopilot::Answer::accept, 20);
  advance(19);
  EXPECT_EQ(status(104), 1);
  // With accept after 20 s, the order is still sending at 19 s and accepted at 20 s.
  advance(1);
  EXPECT_EQ(status(104), 2);
}

TEST(AutopilotSettings, TheAnswerAndItsDelaysAreSettings) {
  using Answer = sandbox::Autopilot::Answer;
  auto& settings = foundation::Settings::shared();
  // With no setting stored, the answer is accept.
  EXPECT_EQ(sandbox::Autopilot::Settings::fromSettings().answer, Answer::accept);
  for (const auto& [text, answer] : {std::pair{"refuse", Answer::refuse}, std::pair{"none", Answer::none},
                                     std::pair{"sometimes", Answer::accept}}) {
    SCOPED_TRACE(text);
    settings.set("sandbox.autopilot.answer", text);
    settings.set("sandbox.autopilot.refuseDelay", 12);
    auto read = sandbox::Autopilot::Settings::fromSettings();
    EXPECT_EQ(read.answer, answer);
    EXPECT_EQ(read.refuseDelay, 12);
  }
  // The keys are removed because the settings object is shared, and leaving them would change the
  // defaults that other tests read.
  settings.remove("sandbox.autopilot.answer");
  settings.remove("sandbox.autopilot.refuseDelay");
}

class AdminTest : public AutopilotTest {
 protected:
  sandbox::Server::Options options() override {
    sandbox::Server::Options o = AutopilotTest::options();
    // With the autopilot disabled, only the admin calls below change an order.
    o.autopilot.enabled = false;  // every step by hand
    return o;
  }
  Value admin(const std::string& name, AppServer::Params params) {
    return server->admin().handle("/admin/" + name, params);
  }
};

TEST_F(AdminTest, TheControlsMoveAnOrderStepByStep) {
  long long id = send("1");
  std::string orderId = std::to_string(id);
  advance(3600);
  // An hour of virtual time changes nothing, which shows no timer acts on its own.
  EXPECT_EQ(status(id), 1) << "nobody acts by himself";

  struct Step {
    std::string name;
    AppServer::Params params;
    // 4011 is returned for a step the order's state does not allow, 4001 for missing or malformed
    // parameters, 4010 for an unknown order, and 4000 for an unknown control.
    Value errorCode;  // null: done
    int status;
  };
  // Refusals are mixed with successes so that each row also checks that a refusal left the state
  // as it was, as the status check after it shows.
  const std::vector<Step> steps = {
      {"advance", {{"order_id", orderId}, {"status", "1"}}, 4011, 1},
      {"move", {{"order_id", orderId}, {"latitude", "22.5"}, {"longitude", "114"}}, 4011, 1},
      {"accept", {{"order_id", orderId}, {"walker_id", "303"}}, 4011, 1},  // a taxi
      {"accept", {{"order_id", orderId}, {"walker_id", "314"}}, nullptr, 2},
      {"accept", {{"order_id", orderId}}, 4011, 2},
      {"move", {{"order_id", orderId}, {"latitude", "22.545"}, {"longitude", "114.1"}}, nullptr, 2},
      {"advance", {{"order_id", orderId}, {"status", "4"}}, nullptr, 4},
      {"advance", {{"order_id", orderId}, {"status", "3"}}, 4011, 4},
      {"advance", {{"order_id", orderId}, {"status", "11"}}, 4011, 4},
      {"cancel", {{"order_id", orderId}}, 4001, 4},
      {"cancel", {{"order_id", "999"}, {"remark", "x"}}, 4010, 4},
      {"advance", {{"order_id", orderId}, {"status", "five"}}, 4001, 4},
      {"cancel", {{"order_id", orderId}, {"remark", "车坏了"}}, nullptr, -2},
      {"advance", {{"order_id", orderId}, {"status", "5"}}, 4011, -2},
      {"unknown", {{"order_id", orderId}}, 4000, -2},
  };
  // The push sequence checked after the loop comes only from the successful rows: accept (1002),
  // the move (1001), the advance to 4 (1003, 1001, 1004) and the cancel (1007).
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name + " " + Value(s.params).dump());
    Value reply = admin(s.name, s.params);
    EXPECT_EQ(reply["error_code"], s.errorCode) << reply.dump();
    if (s.errorCode.is_null()) {
      EXPECT_EQ(reply["data"]["order"]["status"], s.status);
    }
    EXPECT_EQ(status(id), s.status);
  }
  EXPECT_EQ(pushCodes(id), (std::vector<int>{1002, 1001, 1003, 1001, 1004, 1007}));
  Value cancelled = server->outbox().sent(Store::kDemoOwnerId).back()["taluvo-content"]["msgContent"];
  EXPECT_EQ(cancelled["order"]["remark"], "车坏了");
  EXPECT_EQ(order(id)["remark"], "车坏了");
  // The advance to state 4 stamps the arrival with the virtual clock, which by then is an hour
  // past the start.
  EXPECT_EQ(order(id)["walker_arrived_at"], "2026-01-01 09:00:00");
  // Cancelling frees driver 314.
  EXPECT_EQ((*server->store().walker(314))["is_available"], 1);
}

TEST_F(AdminTest, ADriverOnAnOrderUnderWayIsGivenNoOther) {
  // The seeded orders under way (102 and the second customer's 201 to 205) have a driver each.
  std::map<long long, long long> orderOf;  // by driver
  std::map<int, std::vector<long long>> busyOfType;
  // Collects every seeded order in states 2 to 6. The emplace fails if one driver appears on two
  // orders.
  for (long long id : server->store().orderIdsWithStatus(2, 6)) {
    long long walker = order(id)["walker_id"];
    auto [at, added] = orderOf.emplace(walker, id);
    EXPECT_TRUE(added) << "driver " << walker << " on " << at->second << " and " << id;
    busyOfType[(*server->store().walker(walker))["type"].get<int>()].push_back(walker);
  }
  // Six busy drivers, one per order under way.
  EXPECT_EQ(orderOf.size(), 6u);
  // A new order of each of their car types: none of them takes it, asked for by name or as the nearest,
  // even when his free flag says otherwise (as in a store seeded before a driver was kept to one order).
  for (const auto& [type, walkers] : busyOfType) {
    std::string orderId = std::to_string(send(std::to_string(type)));
    for (long long walker : walkers) {
      SCOPED_TRACE("driver " + std::to_string(walker));
      Value driver = *server->store().walker(walker);
      EXPECT_EQ(driver["is_available"], 0);
      // Setting the free flag to 1 must not make a busy driver acceptable, so the check cannot
      // rely on that flag alone.
      for (int flag : {0, 1}) {
        driver["is_available"] = flag;
        server->store().putWalker(driver);
        EXPECT_EQ(
            admin("accept", {{"order_id", orderId}, {"walker_id", std::to_string(walker)}})["error_code"],
            4011);
      }
    }
    // An accept with no driver named may fail if no free driver of that type exists. When it
    // succeeds, the chosen driver must not be one of the busy ones.
    if (admin("accept", {{"order_id", orderId}})["success"] == 1) {
      EXPECT_FALSE(orderOf.count(order(std::stoll(orderId))["walker_id"])) << "car type " << type;
    }
  }
}

// Each named driver step only works from the state just before its target. Done in the wrong
// order, it returns 4011 and leaves the state alone.
TEST_F(AdminTest, EachDriverStepActsOnlyFromTheStateBeforeIt) {
  long long id = send("1");
  std::string orderId = std::to_string(id);
  struct Step {
    std::string name;
    Value errorCode;  // null: done
    int status;
  };
  // After finish, pay takes the order from 6 to 8. A second pay is accepted and makes no second
  // payment, as the count after the loop shows.
  const std::vector<Step> steps = {
      {"start", 4011, 1},  {"accept", nullptr, 2},
      {"arrive", 4011, 2}, {"start", nullptr, 3},
      {"load", 4011, 3},   {"arrive", nullptr, 4},
      {"finish", 4011, 4}, {"load", nullptr, 5},
      {"pay", 4011, 5},    {"finish", nullptr, 6},
      {"pay", nullptr, 8}, {"pay", nullptr, 8},  // the payment service repeating its notification
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name + " at " + std::to_string(status(id)));
    Value reply = admin(s.name, {{"order_id", orderId}});
    EXPECT_EQ(reply["error_code"], s.errorCode) << reply.dump();
    EXPECT_EQ(status(id), s.status);
  }
  EXPECT_EQ(pushCodes(id), (std::vector<int>{1002, 1003, 1001, 1004, 1005, 1001, 1006}));
  Value paid = order(id);
  EXPECT_EQ(paid["payment_status"], 1);
  // Nothing is left to pay, and the single payment equals the bill's total.
  EXPECT_EQ(server->store().amountDue(id), 0);
  ASSERT_EQ(server->store().payments(id).size(), 1u);
  EXPECT_EQ(server->store().payments(id)[0]["amount"], paid["bill"]["total"]);

  for (const char* name : {"start", "arrive", "load", "finish", "pay"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(admin(name, {{"order_id", "999"}})["error_code"], 4010);
    // An unknown order gives 4010, and an empty request gives 4001, for each step.
    EXPECT_EQ(admin(name, {})["error_code"], 4001);
  }
  long long taxi = send("7");
  ASSERT_EQ(admin("accept", {{"order_id", std::to_string(taxi)}})["success"], 1);
  EXPECT_EQ(admin("start", {{"order_id", std::to_string(taxi)}})["error_code"], 4011)
      << "a taxi is on its way";
  // Because a taxi is already in state 3 after accept, arrive takes it to 4 directly.
  EXPECT_EQ(admin("arrive", {{"order_id", std::to_string(taxi)}})["data"]["order"]["status"], 4);
}

TEST_F(AdminTest, AGivenPushAboutAnOrderGoesToItsCustomerAndChangesNothing) {
  struct PushCase {
    AppServer::Params params;
    // The expected content is built from the order's walker type, id and, for a cancel, its
    // remark. A remark given in the request appears in the push without being written to the
    // order.
    Value content;  // null: refused with 4010 or 4011
  };
  const std::vector<PushCase> cases = {
      {{{"order_id", "102"}, {"msgCode", "1004"}}, {{"walker_type", 3}, {"order", {{"id", 102}}}}},
      {{{"order_id", "102"}, {"msgCode", "1001"}},
       {{"walker_type", 3},
        {"latitude", 22.555125},
        {"longitude", 113.883762},
        {"distance", 10.2},
        {"order", {{"id", 102}}}}},
      {{{"order_id", "102"}, {"msgCode", "1002"}},
       {{"walker_type", 3}, {"driver_accepted", 1}, {"order", {{"id", 102}}}}},
      {{{"order_id", "102"}, {"msgCode", "1007"}, {"remark", "车坏了"}},
       {{"walker_type", 3}, {"order", {{"id", 102}, {"remark", "车坏了"}}}}},
      {{{"order_id", "104"}, {"msgCode", "1007"}},
       {{"walker_type", 2}, {"order", {{"id", 104}, {"remark", ""}}}}},
      {{{"order_id", "104"}, {"msgCode", "1001"}}, nullptr},  // no driver yet
      {{{"order_id", "999"}, {"msgCode", "1004"}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Value(c.params).dump());
    // The outbox is cleared so that each case sees only its own push, or none.
    server->outbox().clear();
    Value before = order(102);
    Value reply = admin("push", c.params);
    if (c.content.is_null()) {
      EXPECT_NE(reply["success"], 1);
      EXPECT_TRUE(server->outbox().sent(Store::kDemoOwnerId).empty());
      continue;
    }
    ASSERT_EQ(reply["success"], 1) << reply.dump();
    auto sent = server->outbox().sent(Store::kDemoOwnerId);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["taluvo-content"]["msgCode"], std::stoi(c.params.at("msgCode")));
    EXPECT_EQ(sent[0]["taluvo-content"]["msgContent"], c.content);
    // Order 102 is compared whole before and after, so a push must not modify it.
    EXPECT_EQ(order(102), before);
  }
}

TEST_F(AdminTest, TheDriversAnswerCanBeSetOverTheControls) {
  long long id = send("2");
  Value reply = admin("drivers", {{"answer", "accept"}, {"delay", "20"}});
  ASSERT_EQ(reply["success"], 1) << reply.dump();
  // The delay comes back as a number although it was sent as text.
  EXPECT_EQ(reply["data"], (Value{{"answer", "accept"}, {"delay", 20}}));
  // The answer is stored, but with the autopilot off, no driver acts on it.
  EXPECT_EQ(status(id), 1) << "the drivers stay off while the autopilot is disabled";
  // An unknown answer, no parameters, a negative delay and a non-numeric delay are each rejected
  // with 4001.
  for (const AppServer::Params& bad : {AppServer::Params{{"answer", "maybe"}}, AppServer::Params{},
                                       AppServer::Params{{"answer", "refuse"}, {"delay", "-1"}},
                                       AppServer::Params{{"answer", "accept"}, {"delay", "soon"}}}) {
    SCOPED_TRACE(Value(bad).dump());
    EXPECT_EQ(admin("drivers", bad)["error_code"], 4001);
  }
}

TEST_F(AdminTest, AdvancingAllTheWayBillsAndSettlesTheOrder) {
  long long id = send("2");
  // One advance straight to state 10 runs every step in between, including billing and payment,
  // and sends the same pushes the autopilot would.
  Value reply = admin("advance", {{"order_id", std::to_string(id)}, {"status", "10"}});
  ASSERT_EQ(reply["success"], 1) << reply.dump();
  Value done = order(id);
  EXPECT_EQ(done["status"], 10);
  EXPECT_EQ(done["payment_status"], 1);
  EXPECT_TRUE(done["bill"]["total"].is_number());
  EXPECT_EQ(pushCodes(id), (std::vector<int>{1002, 1003, 1001, 1004, 1005, 1001, 1006}));
  for (const char* at : {"walker_accepted_at", "walker_arrived_at", "walk_started_at", "walk_completed_at"}) {
    // No virtual time passes during the advance, so every step is stamped with the starting time.
    EXPECT_EQ(done[at], "2026-01-01 08:00:00") << at;
  }
}

TEST_F(AdminTest, AnyPushAndTheOutboxAndLogCanBeRead) {
  std::vector<std::pair<long long, Value>> delivered;
  // The listener sees each payload as it is delivered, separately from the outbox's record.
  server->outbox().setListener(
      [&](long long owner, const Value& payload) { delivered.emplace_back(owner, payload); });
  // A push can be addressed to a customer by owner_id, with msgContent given as JSON text.
  Value reply =
      admin("push", {{"owner_id", "58"}, {"msgCode", "1004"}, {"msgContent", R"({"walker_type":7})"}});
  ASSERT_EQ(reply["success"], 1) << reply.dump();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].first, 58);
  EXPECT_EQ(delivered[0].second["taluvo-content"]["msgContent"]["walker_type"], 7);
  EXPECT_EQ(admin("pushes", {{"owner_id", "58"}})["data"]["pushes"].size(), 1u);
  EXPECT_EQ(admin("pushes", {{"owner_id", "57"}})["data"]["pushes"], Value::array());
  // msgContent must be a JSON object. An array is rejected with 4001, and so is a push naming
  // neither a customer nor an order.
  EXPECT_EQ(admin("push", {{"owner_id", "58"}, {"msgCode", "1004"}, {"msgContent", "[1]"}})["error_code"],
            4001);
  EXPECT_EQ(admin("push", {{"msgCode", "1004"}})["error_code"], 4001);
  // Asking for a verification code logs the phone number, which the last log line must contain.
  call("owner/message-verify", {{"phone", "13500000000"}});
  Value lines = admin("log", {})["data"]["lines"];
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().get<std::string>().find("13500000000"), std::string::npos);
}

TEST_F(AdminTest, TheControlsAnswerOverHttpOnLoopback) {
  // start opens a real listening port. The admin routes answer the same form-encoded requests over
  // HTTP that handle receives directly.
  ASSERT_TRUE(server->start());
  long long id = send("1");
  httplib::Client client("127.0.0.1", server->port());
  auto reply =
      client.Post("/admin/accept", "order_id=" + std::to_string(id), "application/x-www-form-urlencoded");
  ASSERT_TRUE(reply);
  EXPECT_EQ(Value::parse(reply->body)["data"]["order"]["status"], 2);
  auto pushes = client.Get("/admin/pushes?owner_id=57");
  ASSERT_TRUE(pushes);
  // The only push so far is the acceptance.
  EXPECT_EQ(Value::parse(pushes->body)["data"]["pushes"].size(), 1u);
}

class RestartTest : public testsupport::VirtualTimeTest {
 protected:
  // A temporary home directory, so the data written by the first server is kept for the second.
  testsupport::TempHome home;
};

TEST_F(RestartTest, TheDriversResumeTheOrdersSentBeforeARestart) {
  sandbox::Server::Options options;
  options.clock = clock;
  options.dataDir = home.dir() + "/sandbox";
  ASSERT_TRUE(foundation::Paths::ensureDirectory(options.dataDir));
  long long id = 0;
  {
    // The first server lives only inside this block. Its data is written to dataDir and it is
    // destroyed before the second server is created.
    sandbox::Server first(options);
    std::string token = first.appServer().handle(
        "owner/login",
        {{"phone", Store::kDemoPhone}, {"password", Store::kDemoPassword}})["data"]["owner"]["token"];
    Value reply = first.appServer().handle("owner/order-created", {{"owner_id", "57"},
                                                                   {"token", token},
                                                                   {"latitude", "22.54"},
                                                                   {"longitude", "114.06"},
                                                                   {"D_latitude", "22.55"},
                                                                   {"D_longitude", "114.07"},
                                                                   {"type", "7"},
                                                                   {"start_place", "福田"},
                                                                   {"dest_place", "罗湖"}});
    id = reply["data"]["order"]["id"];
  }
  // Resetting the loop drops the timers the first server planned, so any step that follows must
  // come from the second server's own planning.
  loop().reset();  // the first server's plans are gone with it
  sandbox::Server second(options);
  ASSERT_TRUE(second.start());
  // The second server uses the default options, and after their accept delay the taxi order sent
  // before the restart is in state 3, as acceptance puts a taxi straight into it.
  advance(options.autopilot.acceptDelay);
  EXPECT_EQ((*second.store().order(id))["status"], 3);
  // The seeded order 104 is still sending and stays untouched, so the restart did not plan it.
  EXPECT_EQ((*second.store().order(104))["status"], 1) << "the seeded orders stay as they are";
}

}  // namespace
