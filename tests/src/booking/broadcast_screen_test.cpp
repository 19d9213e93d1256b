// The waiting screens on virtual time against a scripted app server: the clock and the 30-minute
// cancel, the poll, the events, the cancel, going back and home, and what happens to the screen
// when it is dropped.

#include "booking/broadcast_view_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "model/order.h"
#include "navigation/order_carrying.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/random.h"
#include "platform/foundation/settings.h"
#include "platform/net/reachability.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/render.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "src/app/app_test_support.h"
#include "support/scripted_app_server.h"

namespace {

using foundation::Value;
using testing::HasSubstr;
using testing::Not;
using tlvo::broadcast::Kind;
using Ids = tlvo::StoryboardScreenIds;

// Numbers the screens draw, in order; 0 once they run out.
class ScriptedRandom : public foundation::Random {
 public:
  // The numbers are taken by value and moved in, and they are handed out front first.
  explicit ScriptedRandom(std::deque<uint32_t> numbers) : numbers_(std::move(numbers)) {}
  // Each call removes the number it returns, so each scripted number is drawn once. An empty deque
  // yields 0, so a screen that draws more numbers than were scripted sees zeros rather than
  // failing.
  uint32_t nextUInt32() override {
    if (numbers_.empty()) return 0;
    uint32_t n = numbers_.front();
    numbers_.pop_front();
    return n;
  }

 private:
  // The numbers not yet drawn, front first.
  std::deque<uint32_t> numbers_;
};

// A progress screen that keeps the order it is handed.
class ProgressScreen : public ui::ViewController, public tlvo::OrderCarrying {
 public:
  // The order is kept as the same shared pointer, so tests compare it by identity with the waiting
  // screen's order and the delegate's order.
  void setOrder(std::shared_ptr<tlvo::Order> order) override { this->order = std::move(order); }
  std::shared_ptr<tlvo::Order> order;
};

using testsupport::ScriptedAppServer;
const auto success = ScriptedAppServer::success;
const auto failure = ScriptedAppServer::failure;
// Wraps an order whose id is 41, the id that order() gives and that the events carry, in a success
// body with the given status. In PollAnswersOnEachScreen, 1 keeps the screen waiting, 2 shows the
// progress screen, -1 raises alert 10011 and -3 raises alert 200.
Value orderReply(int status) {
  return success({{"order", {{"id", 41}, {"status", status}}}});
}

// Each test runs against the app delegate and loop of the base fixture. SetUp registers the
// screens, the signed-in user, the server's default answers and the request log. TearDown undoes
// all of these.
class BroadcastScreenTest : public testsupport::AppDelegateTest {
 protected:
  void SetUp() override {
    AppDelegateTest::SetUp();
    // Polls and cancels are sent only while the network is reachable. Tests that go offline set
    // this back themselves, because the status is shared.
    net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
    // The registry is cleared before anything is registered. visibleProgress casts to
    // ProgressScreen, so the progress screens that are shown must come from the factories
    // registered here.
    ui::ScreenRegistry::shared().reset();
    tlvo::registerStartupScreens();
    for (auto [storyboard, identifier] :
         {std::pair{Ids::kMainIPhone, Ids::kOrderProgressVC},
          std::pair{Ids::kPassengerCarProgressOrder, Ids::kPassengerCarOrderProgressVC}}) {
      ui::ScreenRegistry::shared().registerScreen(storyboard, identifier,
                                                  [] { return std::make_shared<ProgressScreen>(); });
    }
    // A bare home map: the real one asks the server for car types and alerts when it gets none.
    ui::ScreenRegistry::shared().registerScreen(Ids::kOrderMapStoryboard, Ids::kOrderMapVC,
                                                [] { return std::make_shared<ui::ViewController>(); });
    // The poll test expects owner_id=57, and it expects the token to appear as *** in the logged
    // line.
    auto& preferences = foundation::Preferences::standard();
    preferences.setObjectForKey(57, "userid");
    preferences.setObjectForKey("tok", "usertoken");

    // Each test gets a fresh server. By default a poll answers status 1, so the screen keeps
    // waiting, and a cancel succeeds.
    server = std::make_unique<ScriptedAppServer>();
    reply("owner/order-detail", orderReply(1));
    reply("owner/order-cancelled", success(Value::object()));
    // Each request line is stored with the seconds elapsed since start, and sentTo filters this
    // list. The lambda captures this, so TearDown clears the hook before anything else.
    tlvo::AFNHelper::requestLog = [this](const std::string& line) {
      sent.push_back({loop().now() - start, line});
    };
    // openPushed and openAsBareRoot reset start again, so request times count from the moment the
    // screen opened.
    start = loop().now();
  }
  // Pending work is settled first, then every strong reference to the screen is dropped: the
  // test's, the delegate's and the window's. The loop is then drained while the server still
  // exists, so queued callbacks run before the server is reset.
  void TearDown() override {
    tlvo::AFNHelper::requestLog = nullptr;
    foundation::Random::setShared(nullptr);
    settle();
    screen.reset();
    delegate->order = nullptr;
    delegate->mainNavigationController = nullptr;
    window()->setRootViewController(nullptr);
    loop().drain();
    server.reset();
    auto& preferences = foundation::Preferences::standard();
    preferences.removeObjectForKey("userid");
    preferences.removeObjectForKey("usertoken");
    ui::ScreenRegistry::shared().reset();
    AppDelegateTest::TearDown();
  }

  // Sets the body the server returns for a path. Tests call this again mid-test to change an
  // answer, for example from failure to success.
  void reply(const std::string& path, const Value& body) { server->reply(path, body); }

  static void settle() { loop().settle(); }
  // wait moves the virtual clock and settles. Tests that hold answers back use the base's advance
  // instead.
  void wait(double seconds) { loop().advanceSettled(seconds); }

  // id and order_id are both 41. A null created_at is the "absent" case of the clock test, in
  // which the clock counts from the opening.
  static std::shared_ptr<tlvo::Order> order(const Value& createdAt = nullptr) {
    auto o = std::make_shared<tlvo::Order>();
    o->id = 41;
    o->order_id = 41;
    o->status = 1;
    o->created_at = createdAt;
    return o;
  }

  // The home map (a placeholder here) as the root of the main stack, and the waiting screen pushed
  // on it, as the estimate screen and the taxi form open it.
  void openPushed(Kind kind, std::shared_ptr<tlvo::Order> o = order()) {
    // With the home map as the root, the stack is [home map, waiting screen]. A pushed progress
    // screen then makes three entries.
    delegate->setNavigationControllerRootViewController(
        ui::ScreenRegistry::shared().instantiate(Ids::kOrderMapStoryboard, Ids::kOrderMapVC));
    screen = make(kind, std::move(o));
    delegate->mainNavigationController->pushViewController(screen, true);
    // start is reset after the push. This keeps the clock test's cancel tick and the poll times
    // relative to the opening.
    start = loop().now();
  }
  // The waiting screen as the window's root outside any stack, as a launch from a push makes it.
  void openAsBareRoot(Kind kind, std::shared_ptr<tlvo::Order> o = order()) {
    // There is no navigation stack here. Both bare-root tests then expect mainNavigationController
    // to become the window's root.
    screen = make(kind, std::move(o));
    window()->setRootViewController(screen);
    start = loop().now();
  }
  static std::shared_ptr<tlvo::BroadcastingScreen> make(Kind kind, std::shared_ptr<tlvo::Order> o) {
    // The storyboard and identifier come from the kind's traits, so the cargo and taxi screens
    // share this path. If the registry returns another type, the cast yields null and EXPECT_NE
    // records the failure.
    const auto& t = tlvo::broadcast::traits(kind);
    auto made = std::dynamic_pointer_cast<tlvo::BroadcastingScreen>(
        ui::ScreenRegistry::shared().instantiate(t.storyboard, t.identifier));
    EXPECT_NE(made, nullptr);
    made->setOrder(std::move(o));
    return made;
  }

  // The requests sent to the path: (seconds since the screen opened, the request's line).
  std::vector<std::pair<double, std::string>> sentTo(const std::string& path) const {
    // The match is on "/path " with a leading slash and a trailing space. A longer path that
    // merely starts with the same text is therefore not counted.
    std::vector<std::pair<double, std::string>> out;
    for (const auto& s : sent)
      if (s.second.find("/" + path + " ") != std::string::npos) out.push_back(s);
    return out;
  }
  std::shared_ptr<ui::AlertView> alert() const {
    // Returns the top panel only when it is an AlertView. Any other panel gives null, just as no
    // panel does.
    return std::dynamic_pointer_cast<ui::AlertView>(window()->topPanel());
  }
  std::shared_ptr<ProgressScreen> visibleProgress() const {
    return std::dynamic_pointer_cast<ProgressScreen>(window()->visibleViewController());
  }
  bool visibleIsHomeMap() const {
    // The check compares the storyboard identifier, so any home map counts, new or old.
    // AlertsLeadHomeAsEachScreenDoes checks instance identity separately.
    auto shown = window()->visibleViewController();
    return shown && shown->storyboardIdentifier() == Ids::kOrderMapVC;
  }
  void postEvent(Kind kind, Value info) {
    // The notification name comes from the kind's traits, and the delegate is the sender.
    foundation::NotificationCenter::defaultCenter().post(tlvo::broadcast::traits(kind).notification, delegate,
                                                         std::move(info));
  }

  std::unique_ptr<ScriptedAppServer> server;
  // Pairs of (seconds since start, request line), filled by requestLog.
  std::vector<std::pair<double, std::string>> sent;
  double start = 0;
  // The test's strong reference. ADroppedScreenStopsAndGoesAway releases it to check that the
  // screen is freed.
  std::shared_ptr<tlvo::BroadcastingScreen> screen;
};

TEST_F(BroadcastScreenTest, LoadsWithItsAnimationCountAndNoNavigationBar) {
  // With 5 as the first draw the maximum becomes 15. By the count test's rule, the maximum is 10
  // plus the first draw.
  foundation::Random::setShared(std::make_shared<ScriptedRandom>(std::deque<uint32_t>{5}));
  // A prior value is set so the test can see that loading the screen clears it to an empty string.
  delegate->strCurrentVC_name = "TaxiInfoViewController";
  openPushed(Kind::Taxi);
  EXPECT_EQ(
      screen->imageRun->animationImages(),
      (std::vector<std::string>{"taluvoRun1.png", "taluvoRun2.png", "taluvoRun3.png", "taluvoRun4.png",
                                "taluvoRun5.png", "taluvoRun6.png", "taluvoRun7.png", "taluvoRun8.png"}));
  EXPECT_DOUBLE_EQ(screen->imageRun->animationDuration(), 0.5);
  EXPECT_EQ(screen->imageRun->animationRepeatCount(), 0);
  EXPECT_TRUE(screen->imageRun->isAnimating());
  // The count starts at 0 drivers before any tick.
  EXPECT_EQ(screen->txtWalkerNum->text(), "已通知附近司机0位，请等待回复");
  EXPECT_EQ(screen->session().drivers().max, 15);
  EXPECT_EQ(delegate->strCurrentVC_name, "");
  EXPECT_TRUE(delegate->mainNavigationController->isNavigationBarHidden());
  EXPECT_TRUE(screen->cancelBtn->isUserInteractionEnabled());
}

// The clock from "created_at" (device time) on the virtual clock: the label after the first tick,
// and the tick at which the 30-minute cancel goes out, once.
TEST_F(BroadcastScreenTest, ClockCountsFromCreationAndCancelsOnceAtThirtyMinutes) {
  // offset and text are the two ways to set created_at. firstLabel is the clock after one second,
  // and cancelTick is the second after opening at which the cancel is sent.
  struct Case {
    const char* name;
    std::optional<double> offset;  // created this many seconds from now; nullopt: no "created_at"
    const char* text;              // or this text
    const char* firstLabel;
    int cancelTick;
  };
  // The cancel goes out when elapsed time reaches 1801 s. Elapsed time is the created_at age plus
  // the ticks. For "61 s ago", 61 + 1740 = 1801 and the first label reads 01 : 02. For "90 s
  // ahead", -90 + 1891 = 1801 and the label shows 00 : 00. Ages already past the limit cancel on
  // tick 1.
  const std::vector<Case> cases = {
      {"absent", std::nullopt, nullptr, "00 : 01", 1801},
      {"unparsable", std::nullopt, "yesterday", "00 : 01", 1801},
      {"now", 0, nullptr, "00 : 01", 1801},
      {"61 s ago", -61, nullptr, "01 : 02", 1740},
      {"29 min 59 s ago", -(29 * 60 + 59), nullptr, "30 : 00", 2},
      {"31 min ago", -31 * 60, nullptr, "00 : 00", 1},
      {"65 min ago", -65 * 60, nullptr, "00 : 00", 1},
      {"90 s ahead", 90, nullptr, "00 : 00", 1891},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sent.clear();
    Value createdAt = nullptr;
    // created_at is the device-time string of the virtual clock shifted by the offset.
    if (c.offset) createdAt = foundation::formatDateTime(loop().now() + *c.offset);
    if (c.text) createdAt = c.text;
    openPushed(Kind::Cargo, order(createdAt));

    // This is the first one-second tick, after which the label is read.
    advance(1);
    EXPECT_EQ(screen->txtTime->text(), c.firstLabel);
    // The clock advances one second at a time and stops as soon as a cancel appears, so the logged
    // time is the exact tick. The bound of 1900 covers the latest case, 1891. Settling every tenth
    // tick lets polls answer along the way.
    for (int tick = 2; tick <= 1900 && sentTo("owner/order-cancelled").empty(); ++tick) {
      advance(1);
      if (tick % 10 == 0) settle();
    }
    // A further minute checks that the cancel is sent only once.
    wait(60);
    auto cancels = sentTo("owner/order-cancelled");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].first, c.cancelTick);
    EXPECT_THAT(cancels[0].second, HasSubstr("order_id=41"));
    ASSERT_NE(alert(), nullptr);
    // Tag 200 is the order-cancelled alert, the same one a successful cancel button press shows.
    EXPECT_EQ(alert()->tag(), 200);
    // Pressing the alert's button leads to the home map, and the next case opens a fresh screen on
    // a new stack.
    driver.pressAlertButton(0);
    EXPECT_TRUE(visibleIsHomeMap());
  }
}

TEST_F(BroadcastScreenTest, AThirtyMinuteCancelThatFailsIsSentAgainAtEachPollUntilAnswered) {
  // Every cancel fails with 4011 until the reply is changed later on.
  reply("owner/order-cancelled", failure(4011));
  openPushed(Kind::Taxi, order(foundation::formatDateTime(loop().now() - (29 * 60 + 59))));
  wait(1);
  EXPECT_EQ(screen->txtTime->text(), "30 : 00");
  // The order was created 29 min 59 s ago, so the second tick reaches the limit.
  wait(1);  // the limit: the cancel fails
  EXPECT_EQ(sentTo("owner/order-cancelled").size(), 1u);
  EXPECT_THAT(driver.render(), HasSubstr("取消失败,稍后再试。"));

  // The failure started the poll again, 10 s on. Offline: the poll's alert, and nothing is sent.
  net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
  // The poll comes 10 s after the failure. Offline it shows its alert and sends neither the poll
  // nor the cancel.
  wait(10);
  EXPECT_EQ(sentTo("owner/order-cancelled").size(), 1u);
  ASSERT_NE(alert(), nullptr);
  driver.pressAlertButton(0);
  net::Reachability::shared().setStatus(net::Reachability::Status::reachable);

  // At 22 s the poll resends the cancel along with the order-detail request.
  wait(10);  // the next poll sends it again; it fails again
  EXPECT_EQ(sentTo("owner/order-cancelled").size(), 2u);
  reply("owner/order-cancelled", success(Value::object()));
  wait(10);
  // At 32 s the third cancel succeeds and raises alert 200.
  EXPECT_EQ(sentTo("owner/order-cancelled").size(), 3u);
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->tag(), 200);
  // The clock stays at 30 : 00 after the limit.
  EXPECT_EQ(screen->txtTime->text(), "30 : 00");
  // After the successful cancel, a minute passes with no further cancel or poll.
  wait(60);
  EXPECT_EQ(sentTo("owner/order-cancelled").size(), 3u);
  EXPECT_EQ(sentTo("owner/order-detail").size(), 2u);  // at 22 and 32 s; at 12 s it was offline
}

TEST_F(BroadcastScreenTest, NoPollFromTheThirtyMinuteTickWhileItsCancelIsOut) {
  // The case runs for both kinds because each screen has its own poll.
  for (Kind kind : {Kind::Cargo, Kind::Taxi}) {
    sent.clear();
    openPushed(kind, order(foundation::formatDateTime(loop().now() - (29 * 60 + 59))));
    // This is 0, because openPushed has just reset start. Polls logged before 2 s, the limit tick,
    // are allowed.
    const double opened = loop().now() - start;
    wait(1);
    EXPECT_EQ(screen->txtTime->text(), "30 : 00");
    // Holding answers keeps the cancel outstanding through 30 s, longer than the 10 s poll
    // interval.
    server->server.answers.hold();
    advance(1);  // the limit: the cancel goes out, its answer held back
    advance(30);
    EXPECT_EQ(sentTo("owner/order-cancelled").size(), 1u);
    for (const auto& [at, line] : sentTo("owner/order-detail")) EXPECT_LT(at, opened + 2) << line;
    // Once released and settled, the cancel's answer ends the wait with alert 200.
    server->server.answers.release();
    settle();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->tag(), 200);
    driver.pressAlertButton(0);
    EXPECT_TRUE(visibleIsHomeMap());
  }
}

// What the poll sends, and what its answer does on each screen.
TEST_F(BroadcastScreenTest, PollSendsTheOrderByTheScreensRule) {
  struct Case {
    Kind kind;
    const char* expected;
  };
  for (const auto& c : {Case{Kind::Cargo, "order_id=5&owner_id=57&token=***"},
                        Case{Kind::Taxi, "order_id=9&owner_id=57&token=***"}}) {
    sent.clear();
    auto o = order();
    // id and order_id differ so the sent line shows which field each kind uses. Cargo sends
    // order_id (5) and taxi sends id (9).
    o->id = 9;
    o->order_id = 5;
    openPushed(c.kind, o);
    // Nothing is sent at 9.5 s, and exactly one poll is sent at 10 s.
    wait(9.5);
    EXPECT_TRUE(sentTo("owner/order-detail").empty());
    wait(0.5);
    auto polls = sentTo("owner/order-detail");
    ASSERT_EQ(polls.size(), 1u);
    EXPECT_THAT(polls[0].second, HasSubstr(c.expected));
  }
}

TEST_F(BroadcastScreenTest, PollAnswersOnEachScreen) {
  // Shows is what is visible after the first poll, tag is the alert's tag (0 where none is
  // checked), and keepsPolling tells whether a second poll follows at 20 s.
  enum class Shows { Waiting, Progress, Alert };
  struct Case {
    const char* name;
    Value reply;
    bool offline;
    Shows shows;
    int tag;
    bool keepsPolling;
  };
  // 4003 raises its alert and keeps polling, 9999 is ignored, and any reply works for offline
  // because nothing is sent. The offline alert has tag 0.
  const std::vector<Case> cases = {
      {"status 1", orderReply(1), false, Shows::Waiting, 0, true},
      {"status 2", orderReply(2), false, Shows::Progress, 0, false},
      {"status -1", orderReply(-1), false, Shows::Alert, 10011, false},
      {"status -3", orderReply(-3), false, Shows::Alert, 200, false},
      {"4003", failure(4003), false, Shows::Alert, 4003, true},
      {"9999", failure(9999), false, Shows::Waiting, 0, true},
      {"offline", orderReply(2), true, Shows::Alert, 0, true},
  };
  for (Kind kind : {Kind::Cargo, Kind::Taxi}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind == Kind::Cargo ? "cargo " : "taxi ") + c.name);
      sent.clear();
      reply("owner/order-detail", c.reply);
      // Reachability is set in every case, so an offline case does not carry over into the next
      // one.
      net::Reachability::shared().setStatus(c.offline ? net::Reachability::Status::notReachable
                                                      : net::Reachability::Status::reachable);
      // Each case opens a new stack, which replaces the previous case's screens.
      openPushed(kind);
      wait(10);
      EXPECT_EQ(sentTo("owner/order-detail").size(), c.offline ? 0u : 1u);
      switch (c.shows) {
        case Shows::Waiting:
          EXPECT_EQ(window()->visibleViewController(), screen);
          EXPECT_EQ(alert(), nullptr);
          break;
        case Shows::Progress: {
          auto progress = visibleProgress();
          ASSERT_NE(progress, nullptr);
          EXPECT_EQ(progress->order, screen->order);
          EXPECT_EQ(delegate->order, screen->order);
          // Cargo pushes it on the main stack; taxi makes it the root of a new one.
          const auto& stack = delegate->mainNavigationController->viewControllers();
          // For cargo the stack is home map, waiting screen and progress screen.
          EXPECT_EQ(stack.size(), kind == Kind::Cargo ? 3u : 1u);
          break;
        }
        case Shows::Alert:
          ASSERT_NE(alert(), nullptr);
          EXPECT_EQ(alert()->tag(), c.tag);
          break;
      }
      if (c.offline) {
        const auto& look = tlvo::broadcast::traits(kind).offline;
        EXPECT_EQ(alert()->title(), look.title);
        EXPECT_EQ(alert()->message(), "网络繁忙，请稍后再试.");
        EXPECT_EQ(alert()->buttonTitleAtIndex(0), look.button);
        // Only the cargo offline alert has a delegate.
        EXPECT_EQ(alert()->delegate() != nullptr, kind == Kind::Cargo);
      }
      while (window()->topPanel()) window()->topPanel()->dismissWithClickedButtonIndex(0);
      wait(10);
      // An offline screen keeps trying, so a new alert appears at 20 s, while still nothing has
      // been sent.
      EXPECT_EQ(sentTo("owner/order-detail").size(), c.offline ? 0u : c.keepsPolling ? 2u : 1u);
      if (c.offline) {
        EXPECT_NE(alert(), nullptr);
      }
      while (window()->topPanel()) window()->topPanel()->dismissWithClickedButtonIndex(0);
    }
  }
}

TEST_F(BroadcastScreenTest, APollAnswerAfterGoingBackDoesNothing) {
  for (Kind kind : {Kind::Cargo, Kind::Taxi}) {
    // Status 2 would show the progress screen if the answer were still handled.
    reply("owner/order-detail", orderReply(2));
    openPushed(kind);
    server->server.answers.hold();
    // advance reaches the 10 s poll, but the held answer is not delivered.
    advance(10);  // the poll is out, its answer held back
    driver.tap("btnBack");
    server->server.answers.release();
    settle();
    EXPECT_TRUE(visibleIsHomeMap());
    EXPECT_EQ(visibleProgress(), nullptr);
    // Going back shows the home map together with this notice.
    EXPECT_THAT(driver.render(), HasSubstr("请在菜单中的订单管理查看此订单"));
    // The clock moves on before the next kind opens.
    wait(2);
  }
}

TEST_F(BroadcastScreenTest, AScreenOutsideAnyStackMakesTheProgressScreenTheRoot) {
  for (bool byEvent : {false, true}) {
    SCOPED_TRACE(byEvent ? "event" : "poll");
    // In the event case the poll answers 1, so only the event can move the screen on.
    reply("owner/order-detail", orderReply(byEvent ? 1 : 2));
    openAsBareRoot(Kind::Cargo);
    if (byEvent) {
      postEvent(Kind::Cargo, {{"orderState", 2}, {"orderId", 41}});
    } else {
      wait(10);
    }
    auto progress = visibleProgress();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->order, screen->order);
    // The bare root is replaced by the main stack, which holds only the progress screen.
    EXPECT_EQ(window()->rootViewController(), delegate->mainNavigationController);
    EXPECT_EQ(delegate->mainNavigationController->viewControllers().size(), 1u);
  }
}

TEST_F(BroadcastScreenTest, AScreenOutsideAnyStackGoesHomeAsTheRoot) {
  openAsBareRoot(Kind::Cargo);
  // Going back from a bare root makes the home map the single root of the stack.
  driver.tap("btnBack");
  EXPECT_TRUE(visibleIsHomeMap());
  EXPECT_EQ(delegate->mainNavigationController->viewControllers().size(), 1u);
  EXPECT_THAT(driver.render(), HasSubstr("请在菜单中的订单管理查看此订单"));
}

// The accepted-or-not event: the screen's own accepted value pushes the progress screen on the main
// stack, -1 ends the wait with its alert, another order's event is not the screen's.
TEST_F(BroadcastScreenTest, EventsOfTheOwnOrderMoveOnOthersAreIgnored) {
  for (Kind kind : {Kind::Cargo, Kind::Taxi}) {
    SCOPED_TRACE(kind == Kind::Cargo ? "cargo" : "taxi");
    // Cargo takes 2 as accepted and taxi takes 3. Each value is the other kind's non-accepted
    // state in this test.
    const int accepted = kind == Kind::Cargo ? 2 : 3;
    delegate->order = nullptr;
    openPushed(kind);
    // An event for order 42 neither moves the screen nor touches the delegate's order.
    postEvent(kind, {{"orderState", accepted}, {"orderId", 42}});
    EXPECT_EQ(window()->visibleViewController(), screen);
    EXPECT_EQ(delegate->order, nullptr);
    // The own order with the other kind's value leaves the screen in place but sets the delegate's
    // order.
    postEvent(kind, {{"orderState", accepted == 2 ? 3 : 2}, {"orderId", 41}});
    EXPECT_EQ(window()->visibleViewController(), screen);
    EXPECT_EQ(delegate->order, screen->order);

    postEvent(kind, {{"orderState", accepted}, {"orderId", 41}});
    auto progress = visibleProgress();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->order, screen->order);
    // The accepted event pushes the progress screen with animation onto the main stack.
    EXPECT_TRUE(progress->lastTransitionAnimated());
    EXPECT_EQ(delegate->mainNavigationController->viewControllers().size(), 3u);
    // No poll runs after the screen has moved on.
    wait(20);
    EXPECT_TRUE(sentTo("owner/order-detail").empty());

    sent.clear();
    openPushed(kind);
    // -1 without an orderId still ends the wait, and all three timers are cleared.
    postEvent(kind, {{"orderState", -1}});
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->tag(), 10011);
    EXPECT_EQ(alert()->title(), "单子没有被接到，请重新发单！");
    EXPECT_EQ(alert()->message(), "");
    EXPECT_EQ(delegate->order, screen->order);
    EXPECT_EQ(screen->requestWalkerTimer, nullptr);
    EXPECT_EQ(screen->checkOrderProgressTimer, nullptr);
    EXPECT_EQ(screen->m_walkerNumAddTimer, nullptr);
    // After -1 the screen stops observing, so an accepted event no longer moves it.
    postEvent(kind, {{"orderState", accepted}});  // no longer observed
    EXPECT_EQ(visibleProgress(), nullptr);
    driver.pressAlertButton(0);
    EXPECT_TRUE(visibleIsHomeMap());
    sent.clear();
  }
}

// The cancel button and each answer of the cancel.
TEST_F(BroadcastScreenTest, CancelAnswers) {
  struct Case {
    const char* name;
    Value reply;
    bool offline;
    // buttonOn is the button's state after the answer. A success or 4003 keeps it off, and the two
    // failure cases turn it back on.
    int tag;  // the alert shown, 0 for none
    const char* toast;
    bool buttonOn;
  };
  // 4003 shows both the toast and alert 4003, whose button leads to login. Offline sends nothing
  // and shows the network toast.
  const std::vector<Case> cases = {
      {"success", success(Value::object()), false, 200, nullptr, false},
      {"4003", failure(4003), false, 4003, "取消失败,稍后再试。", false},
      {"other", failure(4011), false, 0, "取消失败,稍后再试。", true},
      {"offline", success(Value::object()), true, 0, "网络繁忙，请稍后再试.", true},
  };
  for (Kind kind : {Kind::Cargo, Kind::Taxi}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind == Kind::Cargo ? "cargo " : "taxi ") + c.name);
      sent.clear();
      reply("owner/order-cancelled", c.reply);
      openPushed(kind);
      if (c.offline) net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
      driver.tap("cancelBtn");
      // Read before settling: the tap disables the button unless the tap sends nothing because the
      // network is offline.
      EXPECT_EQ(screen->cancelBtn->isUserInteractionEnabled(), c.offline);
      settle();
      EXPECT_EQ(sentTo("owner/order-cancelled").size(), c.offline ? 0u : 1u);
      if (c.tag) {
        ASSERT_NE(alert(), nullptr);
        EXPECT_EQ(alert()->tag(), c.tag);
      } else {
        EXPECT_EQ(alert(), nullptr);
      }
      if (c.toast) {
        EXPECT_THAT(driver.render(), HasSubstr(c.toast));
      }
      EXPECT_EQ(screen->cancelBtn->isUserInteractionEnabled(), c.buttonOn);
      // Reachability is restored before each answer's follow-up, so the waits and presses run
      // online.
      net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
      if (c.tag == 200) {
        EXPECT_EQ(alert()->message(), "订单已取消");
        // The alert's button title differs by kind.
        EXPECT_EQ(alert()->buttonTitleAtIndex(0), kind == Kind::Cargo ? "OK" : "确定");
        // No poll is sent in the next 10 s.
        wait(10);
        EXPECT_TRUE(sentTo("owner/order-detail").empty());  // the wait ended with the cancel
        driver.pressAlertButton(0);
        EXPECT_TRUE(visibleIsHomeMap());
      }
      if (c.tag == 4003) {
        driver.pressAlertButton(0);
        EXPECT_EQ(window()->visibleViewController()->storyboardIdentifier(), Ids::kLoginVC);
      }
      // The clock moves on before the next case opens its own stack.
      wait(2);
    }
  }
}

// Going home: the cargo screen returns to a home map on the main stack when there is one, the
// taxi screen always makes a new one the root.
TEST_F(BroadcastScreenTest, AlertsLeadHomeAsEachScreenDoes) {
  struct Case {
    Kind kind;
    // homeMapOnStack picks whether the stack's root is the home map or a plain screen. sameHomeMap
    // tells whether the home map shown afterwards is that root itself.
    bool homeMapOnStack;
    size_t stackAfter;
    bool sameHomeMap;
  };
  for (const auto& c : {Case{Kind::Cargo, true, 1, true}, Case{Kind::Cargo, false, 1, false},
                        Case{Kind::Taxi, true, 1, false}}) {
    SCOPED_TRACE(std::string(c.kind == Kind::Cargo ? "cargo" : "taxi") + (c.homeMapOnStack ? " on" : " off"));
    if (c.homeMapOnStack) {
      openPushed(c.kind);
    } else {
      // The order manager's list below, no home map.
      delegate->setNavigationControllerRootViewController(std::make_shared<ui::ViewController>());
      screen = make(c.kind, order());
      delegate->mainNavigationController->pushViewController(screen, true);
    }
    // The bottom of the stack is saved so its identity can be compared after the alert.
    auto before = delegate->mainNavigationController->viewControllers().front();
    // Event -1 of the own order raises the alert whose button leads home.
    postEvent(c.kind, {{"orderState", -1}, {"orderId", 41}});
    driver.pressAlertButton(0);
    EXPECT_TRUE(visibleIsHomeMap());
    EXPECT_EQ(delegate->mainNavigationController->viewControllers().size(), c.stackAfter);
    EXPECT_EQ(delegate->mainNavigationController->viewControllers().front() == before, c.sameHomeMap);
  }
}

TEST_F(BroadcastScreenTest, TheDriverCountStopsAtTheMaximumOrOnePast) {
  // max 10 + 3 = 13; then +2 per tick (5 % 3): 2 4 ... 12 14.
  foundation::Random::setShared(
      std::make_shared<ScriptedRandom>(std::deque<uint32_t>{3, 5, 5, 5, 5, 5, 5, 5, 5, 5}));
  // The count advances every 2.5 s, so six ticks take it to 2 × 6 = 12.
  openPushed(Kind::Cargo);
  wait(2.5 * 6);
  EXPECT_EQ(screen->txtWalkerNum->text(), "已通知附近司机12位，请等待回复");
  EXPECT_NE(screen->m_walkerNumAddTimer, nullptr);
  // The seventh tick reaches 14, one past the maximum of 13, and clears the timer.
  wait(2.5);
  EXPECT_EQ(screen->txtWalkerNum->text(), "已通知附近司机14位，请等待回复");
  EXPECT_EQ(screen->m_walkerNumAddTimer, nullptr);
  // With the timer gone, the count stays at 14.
  wait(10);
  EXPECT_EQ(screen->txtWalkerNum->text(), "已通知附近司机14位，请等待回复");
}

// A screen the router drops stops its timers and observer and goes away; a poll answer that was
// in flight still takes its steps.
TEST_F(BroadcastScreenTest, ADroppedScreenStopsAndGoesAway) {
  // Status 3 is taxi's accepted value, so the answer of the poll shows a progress screen.
  reply("owner/order-detail", orderReply(3));
  openPushed(Kind::Taxi);
  // advance reaches the 10 s poll without settling, so its answer is still pending.
  advance(10);  // a poll is out
  std::weak_ptr<tlvo::BroadcastingScreen> weak = screen;
  screen.reset();
  // Replacing the stack's root releases the stack's hold on the screen, leaving only the weak
  // pointer.
  delegate->setNavigationControllerRootViewController(std::make_shared<ui::ViewController>());
  // All timers stop as soon as the screen is dropped, before any settling.
  EXPECT_EQ(loop().validTimerCount(), 0u);
  // Without an observer, event -1 raises no alert.
  postEvent(Kind::Taxi, {{"orderState", -1}});
  EXPECT_EQ(alert(), nullptr);
  // Settling delivers the pending answer, which still shows the progress screen.
  settle();
  EXPECT_NE(visibleProgress(), nullptr);
  wait(30);
  // After 30 s the screen has been freed, and only the one poll was ever sent.
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(sentTo("owner/order-detail").size(), 1u);
}

}  // namespace
