/*
 * Drives the cargo order-progress screen against a scripted app server and a fake clock, then
 * checks the requests it sent, its labels, its layout and its map. Most tests script the next
 * detail reply with detail(), open the screen with an order, and step time with wait() or
 * advance() so the ten-second poll fires and the replies land. sent() and server->requests() count
 * and inspect the outgoing calls, and reposts collects the status notifications the screen
 * rebroadcasts. Events posted with post() carry an orderId, and the screen reacts only to its own
 * order or to events that name no order.
 */
#include "tracking/order_progress_vc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/order.h"
#include "model/walk_location.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/push_payload.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/map/overlay.h"
#include "platform/services/call_log.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/gesture.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "src/tracking/tracking_screen_fixture.h"
#include "tracking/reuse_annotation.h"

namespace {

using foundation::Value;
using testsupport::ScriptedAppServer;
using tlvo::OrderProgressVC;
using Ids = tlvo::StoryboardScreenIds;
namespace op = tlvo::order_progress;

// Screen height that the layout checks measure against: hidden panels sit at or below it, and
// shown ones are placed a panel's height above it.
constexpr double kH = 568;

// Driver fields for the driver card; the score label shows this rating (4.8), not the order's own
// rating.
Value walkerJson() {
  return {{"name", "王师傅"}, {"car_num", "粤B12345"}, {"rating", 4.8}, {"phone", "13912345678"}};
}

// An order as the detail reply sends it (no "order_id").
Value orderJson(int status, int pm, Value extra = Value::object()) {
  // The base order has id 12 and no order_id, so 12 is the id later requests and the pay screen
  // are expected to show.
  Value order = {{"id", 12},
                 {"status", status},
                 {"payment_mode", pm},
                 {"starting_address", "南山区科技园"},
                 {"destination_address", "福田区会展中心"},
                 {"starting_latitude", 22.54},
                 {"starting_longitude", 113.95},
                 {"rating", 5},
                 {"walker", walkerJson()}};
  // Extra keys add to the base or overwrite it, e.g. a remark, a bill or owner_confirmed.
  for (auto& [key, value] : extra.items()) order[key] = value;
  return order;
}

// Builds a track reply in point order; the drawing tests expect the driver pin at the last point.
Value trackJson(std::vector<std::pair<double, double>> points) {
  Value list = Value::array();
  for (auto [lat, lng] : points) list.push_back({{"latitude", lat}, {"longitude", lng}, {"distance", 0}});
  return list;
}

// The cargo progress screen as the waiting screen shows it.
class OrderProgressTest : public testsupport::ProgressScreenTest<OrderProgressVC> {
 protected:
  // The default opener is state 2 with payment mode 1, and the screen listens for order status
  // change notifications.
  OrderProgressTest()
      : ProgressScreenTest(Ids::kMainIPhone, Ids::kOrderProgressVC, tlvo::kNotificationOrderStatusChange,
                           orderJson(2, 1)) {}

  // Counts the progress-step images that show the lit image; the tests read 1 at state 2, 3 at
  // state 4 and 5 at settlement.
  int litSteps() {
    int lit = 0;
    for (const auto& image : screen->imgOrderProgress) lit += image->imageName() == op::kStepLitImage;
    return lit;
  }
};

// The opener carries order_id 34, and every detail and track request must send it even though the
// detail reply has no order_id.
TEST_F(OrderProgressTest, LoadingSendsTheDetailTwiceAndTheTrackAndShowsTheFirstDetail) {
  detail(orderJson(2, 1, {{"remark", "轻拿轻放"}}));
  open({{"id", 12}, {"order_id", 34}, {"status", 2}, {"payment_mode", 1}});

  auto details = server->requests("owner/order-detail");
  ASSERT_EQ(details.size(), 2u);  // the first detail and the first poll
  for (const auto& request : details)
    EXPECT_EQ(request.params,
              (std::map<std::string, std::string>{{"owner_id", "57"}, {"token", "tok"}, {"order_id", "34"}}));
  ASSERT_EQ(sent("owner/track"), 1u);
  EXPECT_EQ(server->requests("owner/track")[0].params.at("order_id"), "34");

  EXPECT_EQ(screen->lblDriverName->text(), "王师傅");
  EXPECT_EQ(screen->lblDriverCarNum->text(), "粤B12345");
  EXPECT_EQ(screen->lblDriverScore->text(), "4.8");
  EXPECT_EQ(screen->lblRemark->text(), "5");  // the order's own rating
  EXPECT_EQ(screen->lblStartRoute->text(), "南山区科技园");
  EXPECT_EQ(screen->lblEndRoute->text(), "福田区会展中心");
  EXPECT_EQ(delegate->strCurrentVC_name, "orderProgressVC");
  // Each handled detail is rebroadcast as one status notification built from the reply's status,
  // remark and id.
  EXPECT_EQ(reposts, (std::vector<Value>{{{"orderState", 2}, {"remark", "轻拿轻放"}, {"orderId", 12}}}));
  // Only the first detail copies its id into order_id: the next poll's order has none.
  wait(10);
  ASSERT_NE(delegate->order, nullptr);
  EXPECT_EQ(delegate->order->order_id, 12);
  // After the poll the screen holds the reply's order, which has no order_id, while the delegate
  // keeps the first copy with order_id 12; the two are separate objects.
  EXPECT_TRUE(screen->order->order_id.is_null());
  EXPECT_NE(screen->order, delegate->order);
  EXPECT_EQ(litSteps(), 1);

  // State 2 in mode 1 keeps the pay panel hidden and parks the confirm panel fully below the
  // screen, at 568 plus its height.
  EXPECT_TRUE(screen->payView->isHidden());
  EXPECT_EQ(screen->confirmView->frame().minY(), kH + OrderProgressVC::kConfirmViewHeight);
  EXPECT_EQ(screen->btnOrderState->currentImage(), "shouhuo");
  EXPECT_FALSE(screen->loadTimeView->isHidden());
  // The cancel button sits above the time-and-miles strip, at the screen height minus that strip's
  // height.
  EXPECT_EQ(screen->btnCancel->frame().minY(), kH - OrderProgressVC::kTimeAndMilesHeight);
}

// A background push with code 1004 builds the screen itself and makes it the window root instead
// of pushing it onto the main navigation stack.
TEST_F(OrderProgressTest, ALaunchFromAPushMakesItTheWindowsRootAndHandlesTheState) {
  delegate->pushReceivedWhenAPPisOnBackgroundAndOrderAndDictionary(
      1004, tlvo::Order::initWithAttribute(orderJson(2, 1)), Value::object());
  screen = std::dynamic_pointer_cast<OrderProgressVC>(window()->rootViewController());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(litSteps(), 3);  // the launch's own notification, before any reply
  EXPECT_NE(screen->loadGoodsTimer, nullptr);
  settle();
  // Neither on a navigation stack nor presented: back leaves it where it is.
  driver.tap("btnBack");
  EXPECT_EQ(window()->rootViewController(), screen);
}

// Opening sends one detail request, and each poll tick sends a detail and a track: after the first
// tick and one more ten-second wait, that makes 3 details and 2 tracks.
TEST_F(OrderProgressTest, PollsEveryTenSecondsUntilSettlementAndThePayViewShows) {
  open(orderJson(2, 2));
  wait(10);
  EXPECT_EQ(sent("owner/order-detail"), 3u);
  EXPECT_EQ(sent("owner/track"), 2u);
  EXPECT_EQ(reposts.size(), 2u);

  // State 6 in mode 2 is settlement: all five steps lit, pay panel shown, cancel hidden, driver
  // card grown to 200 and the poll timer cleared, so thirty more seconds send no detail.
  detail(orderJson(6, 2));
  wait(10);
  EXPECT_EQ(litSteps(), 5);
  EXPECT_FALSE(screen->payView->isHidden());
  EXPECT_TRUE(screen->btnCancel->isHidden());
  EXPECT_EQ(screen->driverInfoView->frame().height(), 200);
  EXPECT_EQ(screen->checkOrderProgressTimer, nullptr);
  const size_t polls = sent("owner/order-detail");
  wait(30);
  EXPECT_EQ(sent("owner/order-detail"), polls);

  // A late push of state 4 never moves the screen back from settlement.
  post(tlvo::kNotificationOrderStatusChange, {{"orderState", 4}, {"orderId", 12}});
  EXPECT_FALSE(screen->payView->isHidden());
}

// The loading counter starts on the first state-4 reply; later state-4 polls leave it running
// instead of restarting it.
TEST_F(OrderProgressTest, LoadingCounterRunsFromTheFirstStateFourUntilStateFive) {
  detail(orderJson(4, 1));
  open(orderJson(2, 1));
  EXPECT_EQ(litSteps(), 3);
  ASSERT_NE(screen->loadGoodsTimer, nullptr);
  advance(1);
  EXPECT_EQ(screen->lblLoadTime->text(), "装货时间：00 : 01");
  // Sixty seconds in total cross several poll ticks, so reading 01 : 00 shows those ticks kept the
  // count.
  for (int i = 0; i < 59; ++i) wait(1);
  EXPECT_EQ(screen->lblLoadTime->text(), "装货时间：01 : 00");  // polls in state 4 did not restart it

  // State 5 stops and clears the timer and hides the load-time strip; the time-and-miles strip's
  // top moves to the screen height minus the load-time height, and the label keeps its last text.
  detail(orderJson(5, 1));
  wait(10);
  EXPECT_EQ(screen->loadGoodsTimer, nullptr);
  const std::string stopped = screen->lblLoadTime->text();
  EXPECT_TRUE(screen->loadTimeView->isHidden());
  EXPECT_EQ(screen->timeAndMilesView->frame().minY(), kH - OrderProgressVC::kLoadTimeHeight);
  wait(5);
  EXPECT_EQ(screen->lblLoadTime->text(), stopped);
}

// A pushed state 6 shows the pay panel at once and sends exactly one extra detail request, which
// brings the bill; after that the poll stays stopped.
TEST_F(OrderProgressTest, APushedArrivalFetchesTheSettledOrderForThePayScreen) {
  detail(orderJson(5, 1));
  open(orderJson(2, 1));
  const size_t polls = sent("owner/order-detail");
  detail(orderJson(6, 1, {{"bill", {{"id", 7}, {"total", 68.5}}}}));
  post(tlvo::kNotificationOrderStatusChange, {{"orderState", 6}, {"orderId", 12}});
  EXPECT_FALSE(screen->payView->isHidden());
  settle();
  EXPECT_EQ(sent("owner/order-detail"), polls + 1);
  ASSERT_NE(screen->order->bill, nullptr);
  EXPECT_EQ(screen->order->status, 6);
  wait(30);
  EXPECT_EQ(sent("owner/order-detail"), polls + 1);  // the poll stays stopped

  // Pay opens on the order the fetch replaced, so the expected text is id 12 at state 6.
  driver.tap("btnPay");
  EXPECT_TRUE(driver.isShowing("order 12, state 6")) << driver.render();  // the pay screen's order
}

// In mode 2 at state 5 the confirm panel rises its full height above the bottom, and the cancel
// button stays hidden.
TEST_F(OrderProgressTest, ConfirmationSlidesInUntilConfirmedAndThenIsGone) {
  detail(orderJson(5, 2));
  open(orderJson(2, 2));
  EXPECT_EQ(screen->confirmView->frame().minY(), kH - OrderProgressVC::kConfirmViewHeight);
  EXPECT_TRUE(screen->btnCancel->isHidden());

  // The confirm reply carries owner_confirmed 1, which the delegate's order is expected to take.
  server->reply("owner/owner-confirmed",
                ScriptedAppServer::success({{"order", orderJson(5, 2, {{"owner_confirmed", 1}})}}));
  driver.tap("btnConfirm");
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->tag(), op::kConfirmTag);
  EXPECT_EQ(alert()->message(), "确认后开始计费，是否继续？");
  // Only the alert's confirm button sends the request, and it sends the order's id 12.
  driver.pressAlertButton("确定");
  settle();
  auto confirmations = server->requests("owner/owner-confirmed");
  ASSERT_EQ(confirmations.size(), 1u);
  EXPECT_EQ(confirmations[0].params.at("order_id"), "12");
  EXPECT_EQ(screen->confirmView->superview(), nullptr);
  EXPECT_TRUE(driver.isShowing("确认成功"));
  EXPECT_EQ(delegate->order->owner_confirmed, 1);
  // The success toast is gone after half a second.
  advance(0.5);
  EXPECT_FALSE(driver.isShowing("确认成功"));
  // Later polls do not bring the panel back, because the progress state records it as gone.
  wait(10);
  EXPECT_FALSE(screen->progress.confirmViewThere);
}

// Reaching state 6 unconfirmed removes the confirm panel, so the pay button can be tapped.
TEST_F(OrderProgressTest, ATripThatEndsUnconfirmedTakesThePanelAwayFromThePayButton) {
  detail(orderJson(5, 2));
  open(orderJson(2, 2));
  EXPECT_EQ(screen->confirmView->frame().minY(), kH - OrderProgressVC::kConfirmViewHeight);

  detail(orderJson(6, 2));
  wait(10);
  EXPECT_EQ(screen->confirmView->superview(), nullptr);
  EXPECT_FALSE(screen->payView->isHidden());
  driver.tap("btnPay");
  EXPECT_TRUE(driver.isShowing("order 12, state 6")) << driver.render();
}

// A failed reply leaves the panel in place and shows no toast; while the network is unreachable no
// request is sent at all, so the count stays at the single failed one.
TEST_F(OrderProgressTest, AFailedOrOfflineConfirmationDoesNothing) {
  detail(orderJson(5, 2));
  open(orderJson(2, 2));
  server->reply("owner/owner-confirmed", ScriptedAppServer::failure(4011));
  driver.tap("btnConfirm");
  driver.pressAlertButton("确定");
  settle();
  EXPECT_NE(screen->confirmView->superview(), nullptr);
  EXPECT_FALSE(driver.isShowing("确认成功"));

  net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
  driver.tap("btnConfirm");
  driver.pressAlertButton("确定");
  settle();
  EXPECT_EQ(sent("owner/owner-confirmed"), 1u);
  EXPECT_NE(screen->confirmView->superview(), nullptr);
}

// Runs twice, once with a typed reason and once with none; an empty reason is still sent as an
// empty remark, and success leads to the order map screen.
TEST_F(OrderProgressTest, CancelSendsTheReasonAndGoesHome) {
  for (const std::string reason : {"不需要了", ""}) {
    open(orderJson(2, 1));
    server->reply("owner/order-terminated", ScriptedAppServer::success(Value::object()));
    server->clear();
    driver.tap("btnCancel");
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->tag(), op::kCancelReasonTag);
    EXPECT_EQ(alert()->title(), "取消理由");
    if (!reason.empty()) driver.typeText("alertTextField", reason);
    driver.pressAlertButton("OK");
    settle();
    auto cancels = server->requests("owner/order-terminated");
    ASSERT_EQ(cancels.size(), 1u) << reason;
    EXPECT_EQ(cancels[0].params.at("order_id"), "12");
    EXPECT_EQ(cancels[0].params.at("remark"), reason);
    ASSERT_NE(topScreen(), nullptr);
    EXPECT_EQ(topScreen()->storyboardIdentifier(), Ids::kOrderMapVC) << reason;
  }
}

// Code 4011 shows a plain failure alert with tag 0 and keeps the screen; 4003 and 4004 both show
// the login-expiry alert with tag 4003, whose OK leads to login, so the screen is reopened before
// the next case.
TEST_F(OrderProgressTest, CancelFailures) {
  struct Case {
    int code;
    int tag;
    std::string message;
  };
  const Case cases[] = {{4011, 0, "取消订单不成功！"},
                        {4003, 4003, "登陆失效，请重新登陆"},
                        {4004, 4003, "登陆失效，请重新登陆"}};
  open(orderJson(2, 1));
  for (const auto& c : cases) {
    server->reply("owner/order-terminated", ScriptedAppServer::failure(c.code));
    driver.tap("btnCancel");
    driver.pressAlertButton("OK");
    settle();
    ASSERT_NE(alert(), nullptr) << c.code;
    EXPECT_EQ(alert()->tag(), c.tag);
    EXPECT_EQ(alert()->message(), c.message);
    EXPECT_EQ(topScreen(), screen) << c.code;
    driver.pressAlertButton("OK");
    if (c.tag == 4003) {
      EXPECT_EQ(topScreen()->storyboardIdentifier(), Ids::kLoginVC);
      open(orderJson(2, 1));
    }
  }
}

// Opens at state 3; the shared check expects a single alert for a driver cancel at state -2 with a
// remark, then the home screen.
TEST_F(OrderProgressTest, ADriverCancelShowsOneAlertAndGoesHome) {
  open(orderJson(3, 1));
  driverCancelShowsOneAlertAndGoesHome(tlvo::kNotificationDriverCancelOrder,
                                       orderJson(-2, 1, {{"remark", "车坏了"}}));
}

// Events for order 99 must leave the steps, pay panel, pins and track unchanged; the pin count is
// taken after a drawn track so there is something to compare.
TEST_F(OrderProgressTest, AnotherOrdersEventsChangeNothing) {
  open(orderJson(2, 1));
  track(trackJson({{22.50, 113.90}}));
  wait(10);
  const auto pins = screen->mapView->annotations().size();
  post(tlvo::kNotificationOrderStatusChange, {{"orderState", 6}, {"orderId", 99}});
  post(tlvo::kNotificationWalkerCoordChange, {{"walkerLoc", {22.51, 113.91, 0}}, {"orderId", 99}});
  EXPECT_TRUE(screen->payView->isHidden());
  EXPECT_EQ(litSteps(), 1);
  EXPECT_EQ(screen->mapView->annotations().size(), pins);
  EXPECT_EQ(screen->walkerTrack->size(), 1u);
  // An event naming no order is the screen's.
  post(tlvo::kNotificationOrderStatusChange, {{"orderState", 6}});
  EXPECT_FALSE(screen->payView->isHidden());
}

// The first track reply fails with 4010, so the screen has no track yet.
TEST_F(OrderProgressTest, TrackRepliesAndPositionsDrawThePinsAndTheLine) {
  server->reply("owner/track", ScriptedAppServer::failure(4010));
  open(orderJson(3, 1));
  // The first detail drew the pick-up pin alone: there is no track yet.
  ASSERT_EQ(screen->mapView->annotations().size(), 1u);
  EXPECT_EQ(screen->mapView->overlays().size(), 0u);
  // A position before the first track reply (the first one failed) is ignored.
  post(tlvo::kNotificationWalkerCoordChange, {{"walkerLoc", {22.51, 113.91, 0}}, {"orderId", 12}});
  EXPECT_EQ(screen->mapView->annotations().size(), 1u);

  track(trackJson({{22.50, 113.90}, {22.52, 113.92}}));
  wait(10);
  auto pins = screen->mapView->annotations();
  ASSERT_EQ(pins.size(), 2u);
  // The user pin comes first; the driver pin comes second and sits at the track's last point.
  auto user = std::dynamic_pointer_cast<tlvo::ReuseAnnotation>(pins[0]);
  auto walker = std::dynamic_pointer_cast<tlvo::ReuseAnnotation>(pins[1]);
  ASSERT_TRUE(user && walker);
  EXPECT_EQ(user->annoImage, "map_user_icon");
  EXPECT_EQ(walker->annoImage, "map_driver_icon");
  EXPECT_EQ(walker->coordinate().latitude, static_cast<float>(22.52));
  auto view = screen->mapView->viewForAnnotation(walker);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->reuseIdentifier(), "reuseAnnotation");
  EXPECT_EQ(view->image(), "map_driver_icon");
  ASSERT_EQ(screen->mapView->overlays().size(), 1u);
  auto line = std::dynamic_pointer_cast<map::Polyline>(screen->mapView->overlays()[0]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->pointCount(), 2u);
  auto renderer = screen->mapView->rendererForOverlay(line);
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->strokeColor(), ui::Color::blue());
  EXPECT_EQ(renderer->lineWidth(), 5);
  EXPECT_NEAR(screen->region.center.latitude, 22.52, 1e-6);  // moved to the driver

  // A position appends and draws without clearing the pins.
  post(tlvo::kNotificationWalkerCoordChange, {{"walkerLoc", {22.53, 113.93, 1500}}, {"orderId", 12}});
  EXPECT_EQ(screen->mapView->annotations().size(), 4u);
  ASSERT_EQ(screen->mapView->overlays().size(), 1u);
  EXPECT_EQ(std::dynamic_pointer_cast<map::Polyline>(screen->mapView->overlays()[0])->pointCount(), 3u);
  // An empty position is ignored, so the track stays at three points.
  post(tlvo::kNotificationWalkerCoordChange, {{"walkerLoc", Value::array()}, {"orderId", 12}});
  EXPECT_EQ(screen->walkerTrack->size(), 3u);

  // A last point at 1 or below replaces the track and draws nothing.
  track(trackJson({{22.50, 113.90}, {1.0, 113.90}}));
  wait(10);
  EXPECT_EQ(screen->walkerTrack->size(), 2u);
  EXPECT_EQ(screen->mapView->annotations().size(), 4u);
  EXPECT_EQ(std::dynamic_pointer_cast<map::Polyline>(screen->mapView->overlays()[0])->pointCount(), 3u);

  // An empty track: nothing to draw.
  track(Value::array());
  wait(10);
  EXPECT_TRUE(screen->walkerTrack->empty());
  EXPECT_EQ(screen->mapView->annotations().size(), 4u);

  // A drawn reply clears every pin first.
  track(trackJson({{22.55, 113.95}}));
  wait(10);
  EXPECT_EQ(screen->mapView->annotations().size(), 2u);
  EXPECT_EQ(std::dynamic_pointer_cast<map::Polyline>(screen->mapView->overlays()[0])->pointCount(), 1u);
}

// A 4003 on the track poll raises nothing; a 4004 on the detail poll raises the login-expiry alert
// with tag 4003, and its first button leads to login.
TEST_F(OrderProgressTest, LoginExpiryOnEachFailingDetailPollButNotOnTheTrack) {
  open(orderJson(2, 1));
  server->reply("owner/track", ScriptedAppServer::failure(4003));
  wait(10);
  EXPECT_EQ(alert(), nullptr);
  server->reply("owner/order-detail", ScriptedAppServer::failure(4004));
  wait(10);
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->tag(), 4003);
  EXPECT_EQ(alert()->message(), "登陆失效，请重新登陆");
  driver.pressAlertButton(0);
  EXPECT_EQ(topScreen()->storyboardIdentifier(), Ids::kLoginVC);
}

// A success reply without an order is not handled: nothing is rebroadcast and the screen keeps
// order id 12.
TEST_F(OrderProgressTest, AReplyWithoutAnOrderIsAFailure) {
  open(orderJson(2, 1));
  reposts.clear();
  server->reply("owner/order-detail", ScriptedAppServer::success(Value::object()));
  wait(10);
  EXPECT_TRUE(reposts.empty());
  ASSERT_NE(screen->order, nullptr);
  EXPECT_EQ(screen->order->id, 12);
}

// Once startPay presents the pay screen, status and driver-cancel events raise no alert and the
// poll sends nothing, and dismissing the pay screen does not start it again.
TEST_F(OrderProgressTest, OnceThePayScreenIsPresentedTheScreenIsInert) {
  open(orderJson(2, 1));
  screen->startPay();
  auto pay = screen->presentedViewController();
  ASSERT_NE(pay, nullptr);
  EXPECT_EQ(pay->storyboardName(), Ids::kTLPayViewController);
  EXPECT_EQ(pay->storyboardIdentifier(), Ids::kPayVC);

  server->clear();
  post(tlvo::kNotificationOrderStatusChange, {{"orderState", -2}, {"orderId", 12}});
  post(tlvo::kNotificationDriverCancelOrder, {{"remark", "x"}, {"orderId", 12}});
  EXPECT_EQ(alert(), nullptr);
  wait(30);
  EXPECT_EQ(sent("owner/order-detail") + sent("owner/track"), 0u);

  pay->dismissViewController(false);
  wait(30);
  EXPECT_EQ(sent("owner/order-detail") + sent("owner/track"), 0u);
  post(tlvo::kNotificationDriverCancelOrder, {{"remark", "x"}, {"orderId", 12}});
  EXPECT_EQ(alert(), nullptr);
}

// The loading timer is running when the screen is released during polling; the shared check
// expects no tick or reply to reach it.
TEST_F(OrderProgressTest, AReleasedScreenGetsNoTickAndNoAnswer) {
  detail(orderJson(4, 1));
  open(orderJson(2, 1));
  ASSERT_NE(screen->loadGoodsTimer, nullptr);
  releaseWhilePolling();
}

// Back pops the main stack to its root and shows a hint that is gone after two seconds.
TEST_F(OrderProgressTest, BackPopsToTheRootAndTellsWhereToFindTheOrder) {
  open(orderJson(2, 1));
  driver.tap("btnBack");
  EXPECT_EQ(delegate->mainNavigationController->viewControllers().size(), 1u);
  EXPECT_TRUE(driver.isShowing("请在菜单中的订单管理查看此订单"));
  advance(2);
  EXPECT_FALSE(driver.isShowing("请在菜单中的订单管理查看此订单"));
}

// The order is replaced after opening so the tapped order carries each case's phone; the plain
// number is dialled, while one with ';' and other text, or an empty one, places no call.
TEST_F(OrderProgressTest, CallsTheDriverOnlyAtAPhoneNumber) {
  struct Case {
    Value phone;
    std::vector<std::string> calls;
  };
  const Case cases[] = {{"13912345678", {"phone.call(number=13912345678)"}}, {"139;reboot", {}}, {"", {}}};
  for (const auto& c : cases) {
    Value opener = orderJson(2, 1);
    opener["walker"]["phone"] = c.phone;
    open(opener);
    screen->order = tlvo::Order::initWithAttribute(opener);
    services::CallLog::shared().clear();
    driver.tap("btnCall");
    std::vector<std::string> calls;
    for (const auto& call : services::CallLog::shared().callsOf("phone.")) calls.push_back(call.text());
    EXPECT_EQ(calls, c.calls) << c.phone;
  }
}

// With location services off, opening raises the alert and creates no location manager.
TEST_F(OrderProgressTest, LocationServicesOffRaiseTheirAlert) {
  location::Device::shared().setServicesEnabled(false);
  open(orderJson(2, 1));
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), "您的地图定位没有打开");
  EXPECT_EQ(screen->locationManager, nullptr);
}

// The manager runs with distance filter 200; the map centres on the pick-up latitude 22.54 with
// span 0.005, zoomAdd widens each span by 0.00001 and zoomMinus narrows it by as much, so one add
// and two minuses give 0.00499.
TEST_F(OrderProgressTest, LocationServicesOnStartAManagerAndTheMapShowsThePickUp) {
  open(orderJson(2, 1));
  ASSERT_NE(screen->locationManager, nullptr);
  EXPECT_TRUE(screen->locationManager->isUpdatingLocation());
  EXPECT_EQ(screen->locationManager->distanceFilter(), 200);
  EXPECT_EQ(screen->region.span.latitudeDelta, 0.005);
  EXPECT_NEAR(screen->region.center.latitude, 22.54, 1e-5);
  EXPECT_TRUE(screen->orderInfo->isHidden());

  screen->zoomAdd();
  EXPECT_DOUBLE_EQ(screen->region.span.latitudeDelta, 0.00501);
  screen->zoomMinus();
  screen->zoomMinus();
  EXPECT_DOUBLE_EQ(screen->region.span.longitudeDelta, 0.00499);
}

// A tap on the mask hides both the routes panel and the order info after 0.25 s.
TEST_F(OrderProgressTest, RoutePanelShowsAndTheMaskHidesIt) {
  open(orderJson(2, 1));
  driver.tap("btnShowRoutes");
  EXPECT_FALSE(screen->RoutesView->isHidden());
  EXPECT_FALSE(screen->orderInfo->isHidden());
  EXPECT_TRUE(driver.isShowing("南山区科技园"));
  std::dynamic_pointer_cast<ui::TapGestureRecognizer>(screen->maskView->gestureRecognizers()[0])->tap();
  advance(0.25);
  EXPECT_TRUE(screen->RoutesView->isHidden());
  EXPECT_TRUE(screen->orderInfo->isHidden());
}

// A portrait given as a file URL is not loaded, leaving no URL and no image, yet the view is still
// rounded to a circle at half its width.
TEST_F(OrderProgressTest, ThePortraitIsFetchedOnlyOverTheWeb) {
  Value opener = orderJson(2, 1);
  opener["walker"]["portrait"] = "file:///etc/passwd";
  open(opener);
  EXPECT_EQ(screen->imgDriverPhoto2->imageURL(), "");
  EXPECT_EQ(screen->imgDriverPhoto2->image(), nullptr);
  EXPECT_EQ(screen->imgDriverPhoto2->cornerRadius(), screen->imgDriverPhoto2->frame().width() / 2);
}

}  // namespace
