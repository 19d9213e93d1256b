/*
 * Checks the plain helpers in tlvo::feedback that the rating and receipt screens rely on, with no
 * UI or server involved. The helpers pick which order id to send, build the rating parameters and
 * choose a star's image. They map a rating answer to an alert and say whether its button goes
 * home. They also format trip minutes, trip distance, the scroll offset used while editing and the
 * receipt lines. Each test runs a table of cases and names the failing case in its message.
 */
#include "tracking/feedback_core.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/bill.h"
#include "model/order.h"

namespace {

namespace feedback = tlvo::feedback;
using foundation::Value;

TEST(FeedbackOrderId, OrderIdFromOneElseId) {
  struct Case {
    Value orderId;
    Value expected;
  };
  // order_id values 0, null and -1 fall back to the id 9. A positive value above 32 bits and the
  // text "6" are kept as given.
  const Case cases[] = {{0, 9}, {Value(), 9}, {-1, 9}, {5, 5}, {4294967297LL, 4294967297LL}, {"6", "6"}};
  for (const auto& c : cases) {
    tlvo::Order order;
    order.id = 9;
    order.order_id = c.orderId;
    EXPECT_EQ(feedback::requestOrderId(order), c.expected) << c.orderId.dump();
  }
}

TEST(FeedbackRating, ParametersCarryTheStarsAndTheComment) {
  tlvo::Order order;
  order.id = 9;
  EXPECT_EQ(feedback::ratingParams(order, 58, "t", 0, ""),
            (Value{{"owner_id", 58}, {"token", "t"}, {"order_id", 9}, {"rating", 0}, {"comment", ""}}));
  // Absent owner and token still give a parameter object; only the rating is checked.
  EXPECT_EQ(feedback::ratingParams(order, Value(), Value(), 4, "准时")["rating"], 4);
}

TEST(FeedbackRating, StarImages) {
  // Star i is filled exactly when i ≤ rating, so rating 0 leaves all five stars empty.
  for (int rating = 0; rating <= 5; ++rating)
    for (int i = 1; i <= 5; ++i)
      EXPECT_STREQ(feedback::starImage(i, rating), i <= rating ? "fill_star" : "empty_star")
          << rating << " " << i;
}

TEST(FeedbackRating, AnswersAndWhereTheirButtonLeads) {
  struct Case {
    bool succeeded;
    tlvo::ErrorText error;
    feedback::Alert alert;
    bool home;
  };
  const Case cases[] = {
      {true, std::nullopt, {100, "", "评价成功！"}, true},
      {false, "4003", {4003, "", "登陆失效，请重新登陆"}, true},
      {false, "4004", {4003, "", "登陆失效，请重新登陆"}, true},
      {false, "4010", {0, "", "评价不成功！"}, false},
      {false, std::nullopt, {0, "", "评价不成功！"}, false},
  };
  for (const auto& c : cases) {
    const auto alert = feedback::ratingAnswer(c.succeeded, c.error);
    EXPECT_EQ(alert, c.alert) << c.error.value_or("none");
    // goesHome is true for tags 100 and 4003 when its second argument is 0, and false for every
    // tag when it is 1.
    EXPECT_EQ(feedback::goesHome(alert.tag, 0), c.home);
    EXPECT_FALSE(feedback::goesHome(alert.tag, 1));
  }
  EXPECT_EQ(feedback::offlineAlert(), (feedback::Alert{0, "网路状态", "网络繁忙，请稍后再试."}));
}

TEST(FeedbackTrip, MinutesOnlyWhenBothTimesParse) {
  struct Case {
    Value started, completed;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"2016-01-01 10:30:40", "2016-01-01 10:00:00", "31分钟"},
      {"2016-01-01 10:00:00", "2016-01-01 10:30:40", "31分钟"},  // the usual order of the two: negative
      {"2016-01-01 10:00:00", "2016-01-01 10:00:29", "0分钟"},
      {"2016-01-01 10:00:00", Value(), std::nullopt},
      {"not a date", "2016-01-01 10:00:00", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(feedback::tripMinutesText(c.started, c.completed), c.text) << c.started.dump();
}

TEST(FeedbackTrip, DistanceOfTheBill) {
  tlvo::Order order;
  // Without a bill the distance reads as zero with two decimals.
  EXPECT_EQ(feedback::tripDistanceText(order), "0.00公里");
  order.bill = std::make_shared<tlvo::Bill>();
  order.bill->distance = 13.456;
  EXPECT_EQ(feedback::tripDistanceText(order), "13.46公里");
}

TEST(FeedbackForm, EditingScrollsByScreenHeight) {
  // Editing scrolls the form by 200 on a 480 pt screen and by 130 on a 568 pt one; not editing
  // gives 0.
  EXPECT_EQ(feedback::editingOffset(true, 480), 200);
  EXPECT_EQ(feedback::editingOffset(true, 568), 130);
  EXPECT_EQ(feedback::editingOffset(false, 480), 0);
}

TEST(Receipt, LinesOfTheBill) {
  tlvo::Bill bill;
  bill.base_price = 10;
  bill.distance = 13.5;
  bill.price_per_kilometer = 2.5;
  bill.loading_time = 31;
  bill.price_per_loading_time_unit = 0.5;
  bill.total = 12.5;
  // The amounts print in their shortest form; only the total has two decimals. With no bill each
  // value reads "(null)", yet the total reads "0.00  元".
  EXPECT_EQ(feedback::receiptLines(&bill),
            (feedback::ReceiptLines{"10", "13.5公里", "2.5元/公里", "31分钟", "0.5元/分钟", "12.50  元"}));
  // Without a bill every value reads as an absent one.
  EXPECT_EQ(feedback::receiptLines(nullptr),
            (feedback::ReceiptLines{"(null)", "(null)公里", "(null)元/公里", "(null)分钟", "(null)元/分钟",
                                    "0.00  元"}));
}

}  // namespace
