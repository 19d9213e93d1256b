/*
 * Drives the coupon list, the expired-coupon screen and the rules page over the promotions
 * fixture, mostly against the sandbox after signIn. On push, the coupon list sends a cargo
 * (running_type=train) and a ride (running_type=taxi) request together under one HUD. It fills a
 * usable and a set-aside list for each kind. moreTicketButton opens the expired screen, which
 * shares the set-aside list objects, and popping the list posts them under the notification noti
 * as CouponListHandles values. rowsOf and namesOf reduce cells and coupons to strings so whole
 * lists can be compared.
 */
#include "promotions/ticket_view_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/coupon_ticket.h"
#include "navigation/storyboard_screen_ids.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen_registry.h"
#include "promotions/activity_detail_view_controller.h"
#include "promotions/activity_view_controller.h"
#include "promotions/disable_ticket_view_controller.h"
#include "promotions/discount_table_view_cell.h"
#include "promotions/use_rules_view_controller.h"
#include "src/promotions/promotions_fixture.h"

namespace {

using testing::HasSubstr;
using tlvo::CouponList;
using tlvo::DisableTicketViewController;
using tlvo::DiscountTableViewCell;
using tlvo::HeaderView;
using tlvo::TicketViewController;
using tlvo::UseRulesViewController;

// What a row shows: name, kind, value, kind picture.
struct Shown {
  std::string name, kind, number, image;
  // Compared field by field, so row lists compare with a plain ==.
  bool operator==(const Shown&) const = default;
};
// Lets gtest print Shown values, so a failed comparison shows the rows themselves.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
  return out << s.name << " " << s.kind << " " << s.number << " " << s.image;
}

// Reads every row of section 0 as a DiscountTableViewCell, taking name, kind, value text and the
// picture's name.
std::vector<Shown> rowsOf(ui::TableView& table) {
  std::vector<Shown> rows;
  for (int i = 0; i < table.numberOfRowsInSection(0); ++i) {
    auto cell = std::dynamic_pointer_cast<DiscountTableViewCell>(table.cellForRowAtIndexPath({0, i}));
    rows.push_back({cell->ticketNameLabel->text(), cell->ticketTypeLabel->text(), cell->numberLabel->text(),
                    cell->ticketTypeImage->imageName()});
  }
  return rows;
}

// Joins each coupon's name, fee and discount with spaces, as in "货运九折券 0 0.9". All three fields
// are read as strings.
std::vector<std::string> namesOf(const CouponList& list) {
  std::vector<std::string> names;
  for (const auto& c : list)
    names.push_back(c->coupon_name.get<std::string>() + " " + c->fee.get<std::string>() + " " +
                    c->discount.get<std::string>());
  return names;
}

class TicketScreensTest : public testsupport::PromotionsScreenTest {
 protected:
  // The coupon list pushed as the side menu does, with both replies in.
  std::shared_ptr<TicketViewController> openLoaded() {
    auto list = std::make_shared<TicketViewController>();
    push(list);
    // Waits until each of the two requests has put at least one coupon in either of its lists, so
    // both replies have been sorted.
    EXPECT_TRUE(loop().runUntil([&] {
      return list->trainViableArr->size() + list->disableTrainArr->size() > 0 &&
             list->taxiViableArr->size() + list->disableTaxiArr->size() > 0;
    }));
    // drain runs whatever the replies queued before the screen is returned.
    loop().drain();
    return list;
  }
};

// After the storyboard placeholders are registered, instantiateClass still returns each real
// screen class. A detail screen made this way has no promotion, so it loads no page, leaves no
// HUD, and its share button opens nothing.
TEST_F(TicketScreensTest, ScreensComeFromTheRegistryByClassNameNotAsPlaceholders) {
  tlvo::StoryboardScreenIds::registerPlaceholders();
  auto& registry = ui::ScreenRegistry::shared();
  EXPECT_NE(
      std::dynamic_pointer_cast<TicketViewController>(registry.instantiateClass("TicketViewController")),
      nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<DisableTicketViewController>(
                registry.instantiateClass("DisableTicketViewController")),
            nullptr);
  EXPECT_NE(
      std::dynamic_pointer_cast<UseRulesViewController>(registry.instantiateClass("UseRulesViewController")),
      nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<tlvo::ActivityViewController>(
                registry.instantiateClass("ActivityViewController")),
            nullptr);
  auto detail = std::dynamic_pointer_cast<tlvo::ActivityDetailViewController>(
      registry.instantiateClass("ActivityDetailViewController"));
  ASSERT_NE(detail, nullptr);
  home->presentViewController(detail, false);
  ASSERT_TRUE(waitForHudDown()) << "without a promotion there is no page, and no HUD left up";
  driver.tap("shareBtn");
  EXPECT_EQ(driver.topPanel(), nullptr);
}

TEST_F(TicketScreensTest, UsableCargoAndRideCouponsBySegment) {
  signIn();
  std::vector<std::string> sent;
  // requestLog records each request as it is sent. Both lines are already there right after push,
  // cargo first, then ride.
  tlvo::AFNHelper::requestLog = [&](const std::string& line) { sent.push_back(line); };
  auto list = std::make_shared<TicketViewController>();
  push(list);
  EXPECT_TRUE(hudShowing());
  EXPECT_TRUE(delegate->mainNavigationController->isNavigationBarHidden());
  ASSERT_EQ(sent.size(), 2u) << "both requests go out together";
  EXPECT_THAT(sent[0], HasSubstr("running_type=train"));
  EXPECT_THAT(sent[1], HasSubstr("running_type=taxi"));
  tlvo::AFNHelper::requestLog = nullptr;
  // For the demo customer the sandbox gives two usable coupons of each kind. The same two replies
  // also take the HUD down.
  ASSERT_TRUE(
      loop().runUntil([&] { return list->trainViableArr->size() == 2 && list->taxiViableArr->size() == 2; }));
  EXPECT_FALSE(hudShowing());

  EXPECT_FALSE(list->ticketListTableView->isHidden());
  EXPECT_TRUE(list->ridingTicketTableView->isHidden());
  // Segment 0 shows the cargo table and hides the ride table; cash coupons read "10 元" and
  // discounts "8.0 折".
  EXPECT_EQ(rowsOf(*list->ticketListTableView),
            (std::vector<Shown>{{"货运现金券", "(现金券)", "10 元", "cargo"},
                                {"货运八折券", "(折扣券)", "8.0 折", "cargo"}}));
  // A non-empty usable list gets a HeaderView showing kLaidOutText, and the table draws no
  // separators.
  auto header = std::dynamic_pointer_cast<HeaderView>(list->ticketListTableView->headerViewForSection(0));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->label->text(), HeaderView::kLaidOutText);
  EXPECT_EQ(list->ticketListTableView->separatorStyle(), ui::SeparatorStyle::None);

  // Segment 1 swaps the tables and shows the ride coupons with the riding picture.
  list->ticketTypeSegment->tapSegment(1);
  EXPECT_TRUE(list->ticketListTableView->isHidden());
  EXPECT_FALSE(list->ridingTicketTableView->isHidden());
  EXPECT_EQ(rowsOf(*list->ridingTicketTableView),
            (std::vector<Shown>{{"打车现金券", "(现金券)", "5 元", "riding"},
                                {"通用九折券", "(折扣券)", "9.0 折", "riding"}}));
  list->ticketTypeSegment->tapSegment(0);
  EXPECT_FALSE(list->ticketListTableView->isHidden());

  // Set aside: the used coupon and the expired one of each kind.
  EXPECT_EQ(namesOf(*list->disableTrainArr),
            (std::vector<std::string>{"货运现金券 15 1", "货运九折券 0 0.9"}));
  EXPECT_EQ(namesOf(*list->disableTaxiArr), (std::vector<std::string>{"打车现金券 8 1", "打车现金券 3 1"}));
}

// The expired-coupon screen loads before the coupon list posts its lists (the platform's order of a
// presentation), and still shows the expired coupons on arrival.
TEST_F(TicketScreensTest, ExpiredScreenShowsTheSetAsideCouponsOnArrival) {
  signIn();
  auto list = openLoaded();
  auto& center = foundation::NotificationCenter::defaultCenter();
  // The observer count is taken before the expired screen exists, to check that the screen stops
  // observing once it is released.
  const size_t observersBefore = center.observerCount();
  driver.tap("moreTicketButton");
  auto expired = driver.visibleScreenAs<DisableTicketViewController>();
  ASSERT_NE(expired, nullptr);
  // The expired screen holds the very list object, so the used coupon it drops on arrival is gone
  // from the coupon list's list too.
  EXPECT_EQ(expired->trainArr, list->disableTrainArr) << "the same list object";
  EXPECT_EQ(rowsOf(*expired->disableTableView),
            (std::vector<Shown>{{"货运九折券", "(折扣券)", "9.0 折", "cargo"}}));
  auto cell = std::dynamic_pointer_cast<DiscountTableViewCell>(
      expired->disableTableView->cellForRowAtIndexPath({0, 0}));
  // Values on the expired screen are drawn in gray.
  EXPECT_EQ(cell->numberLabel->textColor(), ui::Color::gray());
  auto header = std::dynamic_pointer_cast<HeaderView>(expired->disableTableView->headerViewForSection(0));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->label->text(), "以下是您已过期的塔卢沃券");
  EXPECT_EQ(namesOf(*list->disableTrainArr), std::vector<std::string>{"货运九折券 0 0.9"})
      << "the coupon list's own list lost the used coupon too";

  // Segment 1 shows the ride set-aside list, which is cleaned the same way on that shared list.
  expired->ticketTypeSegment->tapSegment(1);
  EXPECT_EQ(rowsOf(*expired->disableTableView),
            (std::vector<Shown>{{"打车现金券", "(现金券)", "3 元", "riding"}}));
  EXPECT_EQ(namesOf(*list->disableTaxiArr), std::vector<std::string>{"打车现金券 3 1"});

  // The rules page loads with the HUD up; the test waits for it before backButton returns to the
  // expired screen.
  driver.tap("howToUseBtn");
  ASSERT_NE(driver.visibleScreenAs<UseRulesViewController>(), nullptr);
  ASSERT_TRUE(waitForHudDown());
  driver.tap("backButton");
  EXPECT_EQ(driver.visibleScreen(), expired);

  // Once the test drops its pointer, only the navigation stack holds the expired screen. Popping
  // it frees the screen and takes its observer with it.
  std::weak_ptr<DisableTicketViewController> weak = expired;
  expired.reset();
  driver.tap("backBtn");
  EXPECT_EQ(driver.visibleScreen(), list);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(center.observerCount(), observersBefore) << "released, it observes no more";
  list->viewWillDisappear(false);  // a later hand-over reaches nobody
}

// With empty replies the expired screen shows its empty message and no header. Popping the coupon
// list with backButton still posts noti. listFor turns the handles in its userInfo back into the
// list's own set-aside lists.
TEST_F(TicketScreensTest, EmptyExpiredListAndThePopStillPostsTheLists) {
  answerWith(R"({"success":1,"error_code":0,"data":{"coupons":[]}})");
  auto list = std::make_shared<TicketViewController>();
  push(list);
  ASSERT_TRUE(waitForHudDown());
  loop().drain();
  driver.tap("moreTicketButton");
  auto expired = driver.visibleScreenAs<DisableTicketViewController>();
  ASSERT_NE(expired, nullptr);
  EXPECT_TRUE(shows("没有过期的优惠券"));
  EXPECT_EQ(expired->disableTableView->headerViewForSection(0), nullptr);
  driver.tap("backBtn");

  foundation::Value posted;
  // The test observes noti only around the pop and removes the observer right after, so it does
  // not outlive the captured local.
  auto token = foundation::NotificationCenter::defaultCenter().addObserver(
      this, "noti", nullptr, [&](const foundation::Notification& n) { posted = n.userInfo; });
  driver.tap("backButton");
  foundation::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(driver.visibleScreen(), home);
  EXPECT_EQ(tlvo::CouponListHandles::listFor(posted["disableTrainArr"]), list->disableTrainArr);
  EXPECT_EQ(tlvo::CouponListHandles::listFor(posted["disableTaxiArr"]), list->disableTaxiArr);
}

// Whatever becomes of the two coupon requests, the HUD goes; the toast tells only of a reported
// failure (the request layer announces a lost reply itself), and a login that has expired is a
// failure like any other here.
TEST_F(TicketScreensTest, EveryOutcomeTakesTheHudDown) {
  // No reply gives two overlays, one per request. A reported failure shows the screen's toast, and
  // the empty list shows neither. In every case the empty message renders and the table has no
  // header view, though its header height is still 30.
  const ReplyCase cases[] = {
      {"empty list", R"({"success":1,"error_code":0,"data":{"coupons":[]}})", false, {}},
      {"reported failure", R"({"success":0,"error_code":4003,"data":{}})", true, {}},
      {"no reply", nullptr, false, {"数据请求失败", "数据请求失败"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c);
    auto list = std::make_shared<TicketViewController>();
    push(list);
    ASSERT_TRUE(waitForHudDown());
    EXPECT_EQ(shows("Toast \"优惠劵请求失败\""), c.toast);
    EXPECT_EQ(overlays, c.overlays);
    EXPECT_FALSE(shows("登陆失效"));
    EXPECT_TRUE(shows("您当前没有优惠券"));
    EXPECT_EQ(list->ticketListTableView->headerViewForSection(0), nullptr);
    EXPECT_EQ(list->tableViewHeightForHeaderInSection(*list->ticketListTableView, 0), 30);
    // Moves virtual time past the toast so it does not carry into the next case; backButton then
    // pops the list.
    advance(2.1);
    driver.tap("backButton");
  }
}

// One HUD serves both coupon requests: the first reply takes it down while the other still runs,
// and the later reply fills its own list without bringing it back.
TEST_F(TicketScreensTest, FirstReplyTakesTheSharedHudDown) {
  scripted = std::make_unique<testsupport::HttpTestServer>();
  // The taxi handler calls answers.pass() before answering, so while answers are held the ride
  // reply waits and the cargo reply returns at once.
  scripted->http.Post(".*", [server = scripted.get()](const httplib::Request& req, httplib::Response& res) {
    const bool taxi = req.get_param_value("running_type") == "taxi";
    if (taxi) server->answers.pass();
    res.set_content(std::string(R"({"success":1,"error_code":0,"data":{"coupons":[{"coupon_name":")") +
                        (taxi ? "打车券" : "货运券") +
                        R"(","type":1,"fee":"5","status":1,"end_time":"2099-01-01 00:00:00"}]}})",
                    "application/json");
  });
  scripted->answers.hold();
  scripted->start();
  pointAt(scripted->port);

  auto list = std::make_shared<TicketViewController>();
  push(list);
  // The cargo reply alone takes the shared HUD down while one request is still in flight.
  ASSERT_TRUE(loop().runUntil([&] { return !list->trainViableArr->empty(); }));
  EXPECT_FALSE(hudShowing());
  EXPECT_EQ(net::HttpClient::shared().inFlight(), 1u) << "the ride coupons are still on their way";

  // Releasing lets the ride reply through. It fills the ride table, and the HUD stays down.
  scripted->answers.release();
  ASSERT_TRUE(waitForHudDown());
  EXPECT_EQ(rowsOf(*list->ridingTicketTableView),
            (std::vector<Shown>{{"打车券", "(现金券)", "5 元", "riding"}}));
  EXPECT_FALSE(hudShowing());
}

// The rules page comes from its setting; the HUD stays until the page has loaded or failed.
TEST_F(TicketScreensTest, RulesPageWithTheHudUntilItEnds) {
  // A server that is started and stopped at once gives an address where nothing answers.
  testsupport::HttpTestServer gone;
  gone.start();
  gone.stop();
  struct Case {
    const char* name;
    std::string address;
    bool shown;
  };
  const Case cases[] = {
      {"the sandbox's page", server->baseUrl() + "coupon/explain", true},
      {"no reply", gone.baseUrl() + "coupon/explain", false},
  };
  signIn();
  auto list = openLoaded();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // useButton opens the rules screen, which requests exactly this setting's address with the HUD
    // up. didFail is set only when nothing answers.
    foundation::Settings::shared().set(UseRulesViewController::kRulesPageSetting, c.address);
    driver.tap("useButton");
    auto rules = driver.visibleScreenAs<UseRulesViewController>();
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->useRulesWeb->requestedURLs(), std::vector<std::string>{c.address});
    EXPECT_TRUE(hudShowing());
    ASSERT_TRUE(waitForHudDown());
    EXPECT_EQ(rules->useRulesWeb->didFail(), !c.shown);
    driver.tap("backButton");
    EXPECT_EQ(driver.visibleScreen(), list);
  }
  // The setting is removed so it does not reach later tests.
  foundation::Settings::shared().remove(UseRulesViewController::kRulesPageSetting);
}

}  // namespace
