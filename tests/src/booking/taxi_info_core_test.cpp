/*
 * These tests check the form's rules as plain functions, with no view or server: the fare for a
 * distance and tariff, the tip steps and their button images, the total, the call gates, the next
 * step after a check or send failure, and the order parameters. Each function takes values and
 * returns text, an optional or an enum. The tip test feeds each returned tip into the next call,
 * as the form would.
 */
#include "booking/taxi_info_core.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/walker_type.h"

namespace {

using foundation::Value;
namespace taxi = tlvo::taxi_info;

// This is the same tariff the form test gives its taxi.
tlvo::WalkerType taxiTariff() {
  tlvo::WalkerType t;
  t.id = 7;
  t.base_price = "8";
  t.base_miles = 3;
  t.price_per_kilometer = "2";
  return t;
}

// Base price 8 for 3 km, then 2 a kilometre; the tip is added to the fare rounded to fen.
TEST(TaxiFare, BasePriceWithinTheBaseMilesThenPerKilometre) {
  struct Case {
    double km;
    long long tip;
    const char* mile;
    const char* fare;
    const char* total;
  };
  // At 5.456 km the fare is 8 + 2.456 × 2 = 12.912, rounded to "12.91", and a tip of 20 makes
  // "32.91". At 0 km and at exactly 3 km only the base 8 is charged.
  const std::vector<Case> cases = {
      {2.5, 0, "行驶里程:2.50公里", "8.00", "8.00"},      {2.5, 20, "行驶里程:2.50公里", "8.00", "28.00"},
      {3, 10, "行驶里程:3.00公里", "8.00", "18.00"},      {5.456, 0, "行驶里程:5.46公里", "12.91", "12.91"},
      {5.456, 20, "行驶里程:5.46公里", "12.91", "32.91"}, {0, 0, "行驶里程:0.00公里", "8.00", "8.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.km);
    auto f = taxi::fare(c.km, taxiTariff(), c.tip);
    EXPECT_EQ(f.mileText, c.mile);
    EXPECT_EQ(f.distanceCash, c.fare);
    EXPECT_EQ(f.totalCash, c.total);
  }
  EXPECT_EQ(taxi::priceText(taxi::fare(5.456, taxiTariff(), 20).totalCash), "预计支付:32.91元");
}

// Each tap moves the tip by 10 within 0 to 30, and the images of plus and minus follow.
TEST(TaxiTip, TapsStayWithinZeroAndThirty) {
  struct Step {
    bool add;
    long long tip;
    std::optional<std::string> addImage;
    std::optional<std::string> reduceImage;
  };
  // A nullopt image means the image is left as it was. From 10 to 20 the plus image is not set
  // again, and the minus image is set at every step shown.
  const std::vector<Step> steps = {
      {false, 0, "add", "reduce_disable"},  // minus at 0 keeps 0
      {true, 10, std::nullopt, "reduce"},  {true, 20, std::nullopt, "reduce"},
      {true, 30, "add_disable", "reduce"}, {true, 30, "add_disable", "reduce"},  // the fourth plus keeps 30
      {false, 20, "add", std::nullopt},    {false, 10, "add", std::nullopt},
      {false, 0, "add", "reduce_disable"},
  };
  // The tip returned by each step is the input to the next, so the cap at 30 and the floor at 0
  // come from the functions themselves.
  long long tip = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    auto change = steps[i].add ? taxi::addTip(tip) : taxi::reduceTip(tip);
    tip = change.tip;
    EXPECT_EQ(tip, steps[i].tip);
    EXPECT_EQ(change.addImage, steps[i].addImage);
    EXPECT_EQ(change.reduceImage, steps[i].reduceImage);
  }
  EXPECT_EQ(taxi::tipText(30), "30元");
}

TEST(TaxiTip, TheTotalIsTheTipPlusTheFareOrTheTipAlone) {
  // Without a measured fare the total is the tip alone, still with two decimals, even at 0.
  EXPECT_EQ(taxi::totalAfterTip(10, std::nullopt), "10.00");
  EXPECT_EQ(taxi::totalAfterTip(0, std::nullopt), "0.00");
  EXPECT_EQ(taxi::totalAfterTip(20, "12.91"), "32.91");
}

TEST(TaxiCall, GatesAndAnswers) {
  // Login is checked before the destination, so an empty destination when logged out still gives
  // NotLoggedIn.
  EXPECT_EQ(taxi::callGate(false, "福田区益田路"), taxi::CallGate::NotLoggedIn);
  EXPECT_EQ(taxi::callGate(false, ""), taxi::CallGate::NotLoggedIn);
  EXPECT_EQ(taxi::callGate(true, ""), taxi::CallGate::NoDestination);
  EXPECT_EQ(taxi::callGate(true, "福田区益田路"), taxi::CallGate::Check);

  EXPECT_EQ(taxi::afterCheck(true), taxi::Next::Unpaid);
  EXPECT_EQ(taxi::afterCheck(false), taxi::Next::Create);
  struct Failure {
    tlvo::ErrorText error;
    taxi::Next check;
    taxi::Next send;
  };
  // 4003 and 4004 mean an expired login in both phases. Any other error, or none at all, means a
  // retry after the check and a failure toast after the send.
  for (const auto& f : {Failure{"4003", taxi::Next::LoginExpired, taxi::Next::LoginExpired},
                        Failure{"4004", taxi::Next::LoginExpired, taxi::Next::LoginExpired},
                        Failure{"4001", taxi::Next::Retry, taxi::Next::FailedToast},
                        Failure{"暂无数据", taxi::Next::Retry, taxi::Next::FailedToast},
                        Failure{std::nullopt, taxi::Next::Retry, taxi::Next::FailedToast}}) {
    SCOPED_TRACE(f.error.value_or("(none)"));
    EXPECT_EQ(taxi::afterCheckFailure(f.error), f.check);
    EXPECT_EQ(taxi::afterSendFailure(f.error), f.send);
  }
}

TEST(TaxiRequest, ParametersAsTheServerReadsThem) {
  taxi::OrderRequest r;
  r.ownerId = 58;
  r.token = "tok";
  r.startAddress = "福田区福中三路";
  // 30.51234 and 114.30539 are sent as "30.51" and "114.31". The type stays an integer, while the
  // tip goes out as the text "20".
  r.start = {30.51234, 114.30539};
  r.endAddress = "南山区深南大道";
  r.end = {22.536949, 113.974149};
  r.type = 7;
  r.tip = 20;
  r.km = 5.456;
  r.distanceCash = "12.91";
  r.totalCash = "32.91";
  r.cityNow = "深圳市";
  EXPECT_EQ(taxi::requestData(r), (Value{{"owner_id", 58},
                                         {"token", "tok"},
                                         {"start_place", "福田区福中三路"},
                                         {"latitude", "30.51"},
                                         {"longitude", "114.31"},
                                         {"dest_place", "南山区深南大道"},
                                         {"D_latitude", "22.54"},
                                         {"D_longitude", "113.97"},
                                         {"type", 7},
                                         {"other_fee", "20"},
                                         {"message", ""},
                                         {"distance", "5.46"},
                                         {"distance_cost", "12.91"},
                                         {"total_price", "32.91"},
                                         {"city_name", "深圳市"},
                                         {"payment", "before_trip"}}));

  // No fare measured yet and no city stored: those are left out, the rest is sent.
  r.distanceCash.reset();
  // With no fare, the total is the tip alone. The missing fare and the null city drop their keys,
  // and distance is still sent as "0.00".
  r.totalCash = "20.00";
  r.cityNow = nullptr;
  r.km = 0;
  Value partial = taxi::requestData(r);
  for (const char* key : {"distance_cost", "total_price", "city_name"})
    EXPECT_FALSE(partial.contains(key)) << key;
  EXPECT_EQ(partial["distance"], "0.00");
  EXPECT_EQ(partial["other_fee"], "20");
}

}  // namespace
