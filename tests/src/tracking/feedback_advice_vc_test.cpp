/*
 * Checks the FeedbackAdviceVC rating screen through the tracking-screen fixture. The driver taps
 * and types, settle() advances virtual time, and a scripted app server records requests and gives
 * canned replies. open() builds the screen from the storyboard registry, hands it an order and
 * makes it the navigation root. It then settles, so the order-detail request and its reply have
 * run before any assertion. The tests cover the loaded trip labels, the rating parameters sent,
 * each failure's alert and where its button leads, scrolling while editing the comment, and the
 * receipt screen's bill lines.
 */
#include "tracking/feedback_advice_vc.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "model/order.h"
#include "navigation/storyboard_screen_ids.h"
#include "platform/net/reachability.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "src/tracking/tracking_screen_fixture.h"

namespace {

using foundation::Value;
using testsupport::ScriptedAppServer;
using tlvo::FeedbackAdviceVC;
using Ids = tlvo::StoryboardScreenIds;
using Params = std::map<std::string, std::string>;

// The trip runs 30 min 40 s, shown as "31分钟", and the bill distance 13.456 shows as 13.46 here but
// in full on the receipt.
Value paidOrder() {
  return {{"id", 12},
          {"status", 8},
          {"walk_started_at", "2016-01-01 10:00:00"},
          {"walk_completed_at", "2016-01-01 10:30:40"},
          {"bill", {{"distance", 13.456}, {"total", 12.5}}},
          {"walker", {{"name", "王师傅"}, {"rating", 4.9}}}};
}

// The rating screen as the router shows it after a payment (the window's new root), on virtual
// time, against a scripted app server.
class FeedbackAdviceTest : public testsupport::TrackingScreenTest {
 protected:
  void SetUp() override {
    TrackingScreens::SetUp();
    // The customer 57 and token "tok" signed in here become owner_id and token in every request.
    signIn(57, "tok");
    server = std::make_unique<ScriptedAppServer>();
    // Each open() loads the order through this reply unless a test replaces it.
    server->reply("owner/order-detail", ScriptedAppServer::success({{"order", paidOrder()}}));
  }
  void TearDown() override {
    screen.reset();
    TrackingScreens::TearDown();
    server.reset();
  }

  void open(const Value& opener) {
    screen = std::dynamic_pointer_cast<FeedbackAdviceVC>(
        ui::ScreenRegistry::shared().instantiate(Ids::kMainIPhone, Ids::kFeedbackAdviceVC));
    ASSERT_NE(screen, nullptr);
    screen->setOrder(tlvo::Order::initWithAttribute(opener));
    delegate->setNavigationControllerRootViewController(screen);
    settle();
  }
  // Every failure case expects OK to be usable again, so the same rating can be sent once more.
  bool okUsable() const { return screen->btnOk->isUserInteractionEnabled(); }

  std::unique_ptr<ScriptedAppServer> server;
  std::shared_ptr<FeedbackAdviceVC> screen;
};

TEST_F(FeedbackAdviceTest, LoadsTheOrderAndShowsTheTrip) {
  // The opener's order_id 0 makes the request fall back to its id, 12.
  open({{"id", 12}, {"order_id", 0}});
  auto details = server->requests("owner/order-detail");
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(details[0].params, (Params{{"owner_id", "57"}, {"token", "tok"}, {"order_id", "12"}}));
  EXPECT_EQ(screen->lblOrderTime->text(), "31分钟");
  // The distance 13.456 is shown with two decimals.
  EXPECT_EQ(screen->lblOrdermiles->text(), "13.46公里");
  EXPECT_EQ(screen->lblDriverName->text(), "王师傅");
  EXPECT_EQ(screen->lblDriverScore->text(), "4.9");
  // The screen and the delegate share one order object.
  EXPECT_EQ(screen->order, delegate->order);
  EXPECT_EQ(screen->order->order_id, 12);
  EXPECT_EQ(delegate->strCurrentVC_name, "feedbackAdviceVC");
}

TEST_F(FeedbackAdviceTest, ATripWithoutItsEndKeepsTheLaidOutTime) {
  Value order = paidOrder();
  order.erase("walk_completed_at");
  server->reply("owner/order-detail", ScriptedAppServer::success({{"order", order}}));
  // With no completion time the minutes text is absent, so the label keeps its storyboard text.
  open({{"id", 12}});
  EXPECT_EQ(screen->lblOrderTime->text(), "0分钟");
}

TEST_F(FeedbackAdviceTest, SendsTheStarsLastTappedAndTheComment) {
  server->reply("owner/set-walker-rating", ScriptedAppServer::success(Value::object()));
  open({{"id", 12}, {"order_id", 5}});
  // The first send has no star tapped and no comment, so it carries rating 0 and an empty comment.
  driver.tap("btnOk");
  settle();
  // Dismisses the first success alert; its button leads away, so the second open() starts again.
  driver.pressAlertButton("OK");

  open({{"id", 12}, {"order_id", 5}});
  // Star 3 and then star 1 are tapped: the last tap sets the rating to 1.
  driver.tap("btnStar3");
  driver.tap("btnStar1");
  driver.typeText("txvFeedback", "准时");
  // Typing hides the placeholder label that lies over the comment field.
  EXPECT_TRUE(screen->lblFeedback->isHidden());
  driver.tap("btnOk");
  settle();
  auto ratings = server->requests("owner/set-walker-rating");
  ASSERT_EQ(ratings.size(), 2u);
  // The loaded order's id is its order_id from then on.
  EXPECT_EQ(
      ratings[0].params,
      (Params{{"owner_id", "57"}, {"token", "tok"}, {"order_id", "12"}, {"rating", "0"}, {"comment", ""}}));
  EXPECT_EQ(ratings[1].params.at("rating"), "1");
  EXPECT_EQ(ratings[1].params.at("comment"), "准时");
  // With rating 1 only the first star is filled.
  EXPECT_EQ(screen->btnStar[0]->currentImage(), "fill_star");
  EXPECT_EQ(screen->btnStar[1]->currentImage(), "empty_star");

  ASSERT_NE(alert(), nullptr);
  // Tag 100 marks success; its OK button returns to the order map.
  EXPECT_EQ(alert()->tag(), 100);
  EXPECT_EQ(alert()->message(), "评价成功！");
  driver.pressAlertButton("OK");
  EXPECT_EQ(topScreen()->storyboardIdentifier(), Ids::kOrderMapVC);
}

TEST_F(FeedbackAdviceTest, FailuresLeaveTheRatingToBeSentAgain) {
  struct Case {
    const char* what;
    bool offline;
    // An empty reply here also marks the transport case, whose expected tag is -1, so no alert is
    // expected for it.
    Value reply;  // null: no reply (the path answers 404)
    int tag;
    std::string title, message;
    bool home;
  };
  const Case cases[] = {
      {"offline", true, Value(), 0, "网路状态", "网络繁忙，请稍后再试.", false},
      {"transport", false, Value(), -1, "", "", false},
      {"4003", false, ScriptedAppServer::failure(4003), 4003, "", "登陆失效，请重新登陆", true},
      {"4004", false, ScriptedAppServer::failure(4004), 4003, "", "登陆失效，请重新登陆", true},
      {"other", false, ScriptedAppServer::failure(4010), 0, "", "评价不成功！", false},
  };
  for (const auto& c : cases) {
    // A fresh server per case: without a reply set the rating path answers 404.
    server.reset();
    server = std::make_unique<ScriptedAppServer>();
    server->reply("owner/order-detail", ScriptedAppServer::success({{"order", paidOrder()}}));
    if (!c.reply.is_null()) server->reply("owner/set-walker-rating", c.reply);
    open(paidOrder());
    // The status is set after open(), so the order detail still loads and only the rating tap sees
    // the offline state.
    net::Reachability::shared().setStatus(c.offline ? net::Reachability::Status::notReachable
                                                    : net::Reachability::Status::reachable);
    // Clearing the record means the count below covers only this tap.
    server->clear();
    driver.tap("btnOk");
    settle();
    EXPECT_EQ(server->requests("owner/set-walker-rating").size(), c.offline ? 0u : 1u) << c.what;
    EXPECT_TRUE(okUsable()) << c.what;
    if (c.tag < 0) {
      EXPECT_EQ(alert(), nullptr) << c.what;
      continue;
    }
    ASSERT_NE(alert(), nullptr) << c.what;
    EXPECT_EQ(alert()->tag(), c.tag) << c.what;
    EXPECT_EQ(alert()->title(), c.title) << c.what;
    EXPECT_EQ(alert()->message(), c.message) << c.what;
    driver.pressAlertButton("OK");
    // Only a lost login leaves the screen for the order map; the other failures stay on the rating
    // screen.
    EXPECT_EQ(topScreen()->storyboardIdentifier(), c.home ? Ids::kOrderMapVC : Ids::kFeedbackAdviceVC)
        << c.what;
  }
}

TEST_F(FeedbackAdviceTest, TheCommentScrollsTheFormAndReturnEndsIt) {
  open(paidOrder());
  driver.tap("txvFeedback");
  // editingOffset gives 200 for a 480 pt screen and 130 for a 568 pt one.
  EXPECT_EQ(screen->scrFeedbackAdvice->contentOffset().y, 130);  // the screen is taller than 480 pt
  // The newline ends editing instead of being kept, and the form scrolls back to 0.
  driver.typeText("txvFeedback", "好\n");
  EXPECT_EQ(screen->txvFeedback->text(), "好");
  EXPECT_FALSE(screen->txvFeedback->isFirstResponder());
  EXPECT_EQ(screen->scrFeedbackAdvice->contentOffset().y, 0);
  driver.tap("btnBack");
  EXPECT_EQ(topScreen()->storyboardIdentifier(), Ids::kOrderMapVC);
}

TEST_F(FeedbackAdviceTest, TheReceiptShowsTheBill) {
  // The receipt is presented over a plain root, so dismissing it can be checked on that root's
  // navigation controller.
  delegate->setNavigationControllerRootViewController(std::make_shared<ui::ViewController>());
  auto receipt = std::dynamic_pointer_cast<tlvo::ReceiptVC>(
      ui::ScreenRegistry::shared().instantiate(Ids::kMainIPhone, Ids::kReceiptVC));
  ASSERT_NE(receipt, nullptr);
  receipt->setOrder(tlvo::Order::initWithAttribute(paidOrder()));
  delegate->mainNavigationController->presentViewController(receipt, false, nullptr);
  // The total 12.5 is shown with two decimals, two spaces and the unit.
  EXPECT_EQ(receipt->lblAllPrice->text(), "12.50  元");
  EXPECT_EQ(receipt->lblTrip->text(), "13.456公里");
  driver.tap("btnBack");
  settle();
  EXPECT_EQ(delegate->mainNavigationController->presentedViewController(), nullptr);
}

}  // namespace
