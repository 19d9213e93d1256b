// The single-destination order form, presented over a bare home map on virtual time against a
// scripted app server: the destination, the tip, the price detail, the order request, the waiting
// overlay's count-down, the acceptance poll, the cancel, and the form going away mid-wait.

#include "booking/choose_pay_way_vc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "booking/choose_pay_way_core.h"
#include "model/order.h"
#include "model/walker_type.h"
#include "navigation/order_carrying.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/map/directions.h"
#include "platform/net/reachability.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "server/app_server_paths.h"
#include "src/app/app_test_support.h"
#include "store/user_defaults_keys.h"
#include "support/scripted_app_server.h"

namespace {

using foundation::Value;
using testsupport::ScriptedAppServer;
using Ids = tlvo::StoryboardScreenIds;
namespace cp = tlvo::choose_pay_way;
using Path = tlvo::AppServerPath;

// Pick-up and destination of every test; their coordinates reach the server as text, with trailing
// zeros dropped (113.9560 is sent as "113.956").
constexpr location::Coordinate2D kStart{22.53521, 113.93264};
constexpr location::Coordinate2D kEnd{22.5097, 113.9560};
// The id in the scripted creation reply; the cancel request must carry it as "104".
constexpr long long kOrderId = 104;

// A progress screen that keeps the order it is handed.
class ProgressScreen : public ui::ViewController, public tlvo::OrderCarrying {
 public:
  // Registered as the order-progress screen in SetUp, so a test can tell that the form handed over
  // the very order it was filling.
  void setOrder(std::shared_ptr<tlvo::Order> order) override { this->order = std::move(order); }
  std::shared_ptr<tlvo::Order> order;
};

// Both ids carry the same value; in the poll cases, status 1 leaves the order waiting and status 2
// counts as accepted.
Value orderEntry(long long id, int status) {
  return {{"id", id}, {"order_id", id}, {"status", status}};
}
// The poll's reply as the server sends it: the list under "data", the newest at the top level.
Value inProgress(Value top, Value list = Value::array()) {
  Value reply = ScriptedAppServer::success({{"order", std::move(list)}});
  // A null top leaves only the list in the reply, as in the "only in the list" case.
  if (!top.is_null()) reply["order"] = std::move(top);
  return reply;
}

class SingleDestinationFormTest : public testsupport::AppDelegateTest {
 protected:
  void SetUp() override {
    AppDelegateTest::SetUp();
    // Reachable by default: the offline cases set it themselves, and TearDown resets it.
    net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
    // Default directions let the form measure a route between the two coordinates.
    map::Directions::registerDefaults();
    // The registry starts from the startup screens, then the progress and order-map screens are
    // replaced by plain ones, so no real screen runs behind the form.
    ui::ScreenRegistry::shared().reset();
    tlvo::registerStartupScreens();
    ui::ScreenRegistry::shared().registerScreen(Ids::kMainIPhone, Ids::kOrderProgressVC,
                                                [] { return std::make_shared<ProgressScreen>(); });
    ui::ScreenRegistry::shared().registerScreen(Ids::kOrderMapStoryboard, Ids::kOrderMapVC,
                                                [] { return std::make_shared<ui::ViewController>(); });
    auto& preferences = foundation::Preferences::standard();
    // Logged in as owner 58 with token "tok", which the order request must carry.
    preferences.setObjectForKey(true, tlvo::UserDefaultsKeys::kIsLogin);
    preferences.setObjectForKey(58, tlvo::UserDefaultsKeys::kUserId);
    preferences.setObjectForKey("tok", tlvo::UserDefaultsKeys::kUserToken);
    server = std::make_unique<ScriptedAppServer>();
    // The reply's start address differs from the form's, so a test can check that the form keeps
    // its own.
    server->reply(Path::kOrderCreated,
                  ScriptedAppServer::success({{"order",
                                               {{"id", kOrderId},
                                                {"order_id", kOrderId},
                                                {"status", 1},
                                                {"order_start_time", "2026-12-12 10:00:00"},
                                                {"starting_address", "elsewhere"}}}}));
    // By default the poll finds this order still waiting, and a cancel succeeds.
    server->reply(Path::kOrderInProgress, inProgress(orderEntry(kOrderId, 1)));
    server->reply(Path::kOrderCancelled, ScriptedAppServer::success(Value::object()));

    // The form is presented over the order-map screen, which the delegate's setter makes the
    // navigation root.
    delegate->setNavigationControllerRootViewController(
        ui::ScreenRegistry::shared().instantiate(Ids::kOrderMapStoryboard, Ids::kOrderMapVC));
    open(cp::kBeforeTrip);
  }
  void TearDown() override {
    // The form is released and the loop drained before the server goes, so anything still queued
    // runs while the server exists.
    form.reset();
    delegate->order = nullptr;
    delegate->mainNavigationController = nullptr;
    window()->setRootViewController(nullptr);
    loop().drain();
    server.reset();
    auto& preferences = foundation::Preferences::standard();
    for (const char* key : {tlvo::UserDefaultsKeys::kIsLogin, tlvo::UserDefaultsKeys::kUserId,
                            tlvo::UserDefaultsKeys::kUserToken})
      preferences.removeObjectForKey(key);
    net::Reachability::shared().reset();
    ui::ScreenRegistry::shared().reset();
    AppDelegateTest::TearDown();
  }

  // The form as its opener shows it: handed the pick-up and a van, presented over the home map.
  void open(const std::string& payMode) {
    // A previous form is dismissed and the loop drained first, so the new one is presented on a
    // clear navigation controller.
    if (form) form->dismissViewController(false);
    loop().drain();
    // Built by class name through the registry, as its opener builds it.
    form = std::dynamic_pointer_cast<tlvo::ChoosePayWayVC>(
        ui::ScreenRegistry::shared().instantiateClass(cp::kClassName));
    ASSERT_NE(form, nullptr);
    // The van's tariff texts are what the order request must send as base_price, distance_price
    // and time_price.
    auto van = std::make_shared<tlvo::WalkerType>();
    van->id = 3;
    van->base_price = "30";
    van->price_per_kilometer = "2";
    van->price_per_minute = "0.5";
    form->setStartAddress("南山区南海大道3688号");
    form->setStartCoordinate(kStart);
    form->setWalkerType(van);
    form->payMode = payMode;
    delegate->mainNavigationController->presentViewController(form, false);
    loop().drain();
  }

  void settle() { testsupport::settleRequests(); }
  std::shared_ptr<ui::AlertView> alert() const {
    return std::dynamic_pointer_cast<ui::AlertView>(window()->topPanel());
  }
  size_t sent(const char* path) { return server->requests(path).size(); }
  // True only while the waiting overlay exists and sits in a view hierarchy.
  bool overlayShown() const { return form->timingView && form->timingView->superview() != nullptr; }
  // Calls the same delegate method that the destination picker calls.
  void pickDestination() { form->searchAddressInMapWithCoordinateAndAddress(kEnd, "南山区滨海大道"); }
  // OK, the route measured, the price detail up.
  void priceDetail() {
    driver.tap("btnOK");
    loop().drain();
  }
  // The destination, OK and "确定": the order is out and answered.
  void sendOrder() {
    pickDestination();
    priceDetail();
    // The price-detail alert must be up, or the confirm button below could hit another alert.
    ASSERT_NE(alert(), nullptr);
    ASSERT_EQ(alert()->tag(), cp::kPriceDetailTag);
    driver.pressAlertButton(cp::kConfirmTitle);
    settle();
  }

  std::unique_ptr<ScriptedAppServer> server;
  std::shared_ptr<tlvo::ChoosePayWayVC> form;
};

// In before-trip mode the order's payment_mode is 2, and the form asks for 180, the value the
// count-down starts from.
TEST_F(SingleDestinationFormTest, LoadsTheHandedOverPickUpAndPaintsTheChosenTip) {
  EXPECT_EQ(form->txtStartRoute->text(), "南山区南海大道3688号");
  EXPECT_EQ(form->order->starting_address, "南山区南海大道3688号");
  EXPECT_EQ(form->order->payment_mode, 2);
  EXPECT_EQ(form->requestWalkerCount, 180);
  EXPECT_TRUE(form->btnOK->isEnabled());

  const std::vector<std::shared_ptr<ui::Button>> buttons = {form->btnTip1, form->btnTip2, form->btnTip3,
                                                            form->btnTip4};
  // Tip fees of the four buttons in order; only the chosen button takes the selected colour.
  const std::vector<std::string> fees = {"0", "20", "50", "80"};
  for (int chosen = 0; chosen < 4; ++chosen) {
    driver.tap(buttons[chosen]);
    EXPECT_EQ(foundation::textOf(form->order->other_fee), fees[chosen]);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(buttons[i]->backgroundColor(),
                i == chosen ? tlvo::ChoosePayWayVC::kTipSelected : tlvo::ChoosePayWayVC::kTipNormal)
          << chosen << " " << i;
  }
}

TEST_F(SingleDestinationFormTest, TheSearchPickerChoosesTheDestination) {
  driver.tap("endSelect");
  auto picker = std::dynamic_pointer_cast<tlvo::ChooseStartRoutesVC>(form->presentedViewController());
  ASSERT_NE(picker, nullptr);
  // The picker's delegate is the form itself, seen through its SearchMapDelegate base.
  EXPECT_EQ(picker->delegate.lock().get(), static_cast<tlvo::SearchMapDelegate*>(form.get()));
  picker->delegate.lock()->searchAddressInMapWithCoordinateAndAddress(kEnd, "南山区滨海大道");
  EXPECT_EQ(form->txtEndRoute->text(), "南山区滨海大道");
  // The destination is stored as text, so 113.9560 reads back as "113.956".
  EXPECT_EQ(foundation::textOf(form->order->destination_latitude), "22.5097");
  EXPECT_EQ(foundation::textOf(form->order->destination_longitude), "113.956");
}

// Without a destination the route goes to 0,0, where no road goes: nothing shows and OK stays
// disabled until the form shows again (here, after the picker).
TEST_F(SingleDestinationFormTest, OkBeforeADestinationIsSilentUntilTheFormShowsAgain) {
  priceDetail();
  EXPECT_EQ(window()->topPanel(), nullptr);
  EXPECT_FALSE(form->btnOK->isEnabled());
  driver.tap("endSelect");
  form->presentedViewController()->dismissViewController(false);
  loop().drain();
  // Showing the form again is what re-enables OK.
  EXPECT_TRUE(form->btnOK->isEnabled());
  EXPECT_EQ(sent(Path::kOrderCreated), 0u);
}

TEST_F(SingleDestinationFormTest, PriceDetailAndBackToEdit) {
  driver.tap("btnTip2");
  pickDestination();
  priceDetail();
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->title(), "价格明细");
  // The measured route's distance and price (the exact figures are the core's table).
  const double metres = foundation::numberOf(form->order->estimate_distance);
  EXPECT_GT(metres, 3000);
  EXPECT_NE(alert()->message().find("起步价：30元\n搬运费：20元\n总价：" +
                                    foundation::textOf(form->order->total_cost) + "元"),
            std::string::npos)
      << alert()->message();
  // While the price detail is up, OK stays disabled; going back to edit re-enables it and sends
  // nothing.
  EXPECT_FALSE(form->btnOK->isEnabled());
  driver.pressAlertButton(cp::kBackToEditTitle);
  settle();
  EXPECT_TRUE(form->btnOK->isEnabled());
  EXPECT_EQ(sent(Path::kOrderCreated), 0u);
}

// From "确定" until the order request ends, OK stays disabled and a second send goes nowhere.
TEST_F(SingleDestinationFormTest, OneSendPerPriceDetail) {
  pickDestination();
  priceDetail();
  driver.pressAlertButton(cp::kConfirmTitle);
  EXPECT_FALSE(form->btnOK->isEnabled());
  // A direct second call while the first request is out still yields a single request.
  form->createOrder();
  settle();
  EXPECT_EQ(sent(Path::kOrderCreated), 1u);
  EXPECT_TRUE(overlayShown());
}

// What the server gets, for both payment modes: metres in "distance", the tariff texts as stored.
TEST_F(SingleDestinationFormTest, OrderRequestCarriesTheFormInBothPaymentModes) {
  // Each pass opens a fresh form and clears the recorded requests, so the count and parameters
  // below belong to that mode alone.
  for (const char* payMode : {cp::kBeforeTrip, cp::kAfterTrip}) {
    open(payMode);
    server->clear();
    driver.tap("btnTip3");
    driver.typeText("txvRemarks", "小心轻放");
    sendOrder();
    const auto requests = server->requests(Path::kOrderCreated);
    ASSERT_EQ(requests.size(), 1u) << payMode;
    auto params = requests.front().params;
    const std::string distance = foundation::textOf(form->order->estimate_distance);
    EXPECT_EQ(params["payment"], payMode);
    EXPECT_EQ(params["distance"], distance);
    // "distance" is in metres, the same text the order holds.
    EXPECT_GT(std::stod(distance), 1000);  // metres
    EXPECT_EQ(params["distance_price"], "2");
    EXPECT_EQ(params["time_price"], "0.5");
    EXPECT_EQ(params["base_price"], "30");
    // No time is estimated: "time" is sent as "0", while time_price keeps the van's rate.
    EXPECT_EQ(params["time"], "0");
    // The third tip's fee.
    EXPECT_EQ(params["other_fee"], "50");
    EXPECT_EQ(params["message"], "小心轻放");
    EXPECT_EQ(params["latitude"], "22.53521");
    EXPECT_EQ(params["D_longitude"], "113.956");
    EXPECT_EQ(params["owner_id"], "58");
    EXPECT_EQ(params["token"], "tok");
    EXPECT_EQ(params["total_price"], foundation::textOf(form->order->total_cost));
    // Only the reply's start time and id are taken into the order.
    EXPECT_EQ(form->order->order_id, kOrderId);
    EXPECT_EQ(form->order->order_start_time, "2026-12-12 10:00:00");
    EXPECT_EQ(form->order->starting_address, "南山区南海大道3688号");
  }
}

TEST_F(SingleDestinationFormTest, SendFailures) {
  struct Case {
    int code;
    const char* message;
    int tag;
  };
  // Codes 4003 and 4004 share the login-expired alert and its tag; any other code gets the generic
  // failure with tag 0.
  for (const auto& c : std::vector<Case>{{4003, "登陆失效，请重新登陆", 4003},
                                         {4004, "登陆失效，请重新登陆", 4003},
                                         {5000, "发单失败！", 0}}) {
    server->reply(Path::kOrderCreated, ScriptedAppServer::failure(c.code));
    open(cp::kBeforeTrip);
    sendOrder();
    ASSERT_NE(alert(), nullptr) << c.code;
    EXPECT_EQ(alert()->message(), c.message);
    EXPECT_EQ(alert()->tag(), c.tag);
    // A failed send re-enables OK and shows no overlay, so the form can be sent again.
    EXPECT_TRUE(form->btnOK->isEnabled());
    EXPECT_FALSE(overlayShown());
    // The alert is dismissed before the next case opens a new form.
    driver.pressAlertButton(0);
  }
}

// The overlay counts 180 down to 0, one a second; the next second says nobody answered and sends
// one cancel. The poll goes every 30 s, the first at 30 s.
TEST_F(SingleDestinationFormTest, CountDownOnTheVirtualClock) {
  sendOrder();
  ASSERT_TRUE(overlayShown());
  EXPECT_EQ(form->waitTimeTitleLable->text(), "等待时间");
  EXPECT_EQ(form->countDownLabel->text(), "180");
  // The overlay covers the whole form at alpha 0.7.
  EXPECT_EQ(form->timingView->frame(), form->view()->bounds());
  EXPECT_EQ(form->timingView->alpha(), 0.7);
  // Centred on the view's width, worked out in floats.
  const float w = static_cast<float>(form->view()->bounds().width());
  EXPECT_EQ(form->waitTimeTitleLable->frame(), ui::Rect((w - 150) / 2, 120, 150, 50));
  EXPECT_EQ(form->countDownLabel->frame(), ui::Rect((w - 80) / 2, 200, 80, 80));
  EXPECT_EQ(form->cancelOrderRequestBtn->frame(), ui::Rect((w - 200) / 2, 350, 200, 40));
  EXPECT_EQ(form->waitTimeTitleLable->font().size, 24);
  EXPECT_EQ(form->countDownLabel->font().size, 46);
  EXPECT_EQ(form->countDownLabel->textColor(), ui::Color::orange());
  // OK is enabled again under the overlay, which itself takes the taps.
  EXPECT_TRUE(form->btnOK->isEnabled());
  // The overlay shields the form.
  EXPECT_THROW(driver.tap("btnTip4"), ui::DriverError);
  // The tip stays at its default "0" because the tap never reached the button.
  EXPECT_EQ(foundation::textOf(form->order->other_fee), "0");

  // Polls are counted by integer division: at 150 shown, 30 s have passed and one poll is out; at
  // 0, 180 s have passed and six are out.
  for (int shown = 179; shown >= 0; --shown) {
    advance(1);
    settle();
    ASSERT_EQ(form->countDownLabel->text(), std::to_string(shown));
    EXPECT_EQ(sent(Path::kOrderInProgress), static_cast<size_t>((180 - shown) / 30)) << shown;
  }
  EXPECT_EQ(sent(Path::kOrderCancelled), 0u);
  EXPECT_EQ(window()->topPanel(), nullptr);
  // The 181st second ends the wait: one cancel carrying this order's id, and the overlay is
  // removed.
  advance(1);
  settle();
  const auto cancels = server->requests(Path::kOrderCancelled);
  ASSERT_EQ(cancels.size(), 1u);
  EXPECT_EQ(cancels.front().params.at("order_id"), "104");
  EXPECT_FALSE(overlayShown());
  // The cancel's answer is on top of the time-out alert.
  auto panels = window()->panels();
  ASSERT_EQ(panels.size(), 2u);
  EXPECT_EQ(std::dynamic_pointer_cast<ui::AlertView>(panels[0])->title(), "无车辆响应");
  EXPECT_EQ(alert()->message(), "订单已取消");
  // A further minute sends nothing: the cancel is not repeated and the poll count stays at six, so
  // both timers stopped.
  advance(60);
  settle();
  EXPECT_EQ(sent(Path::kOrderCancelled), 1u);
  EXPECT_EQ(sent(Path::kOrderInProgress), 6u);
}

// The poll acts only on this order.
TEST_F(SingleDestinationFormTest, PollAnswers) {
  struct Case {
    const char* what;
    Value reply;
    bool accepted;
    int alertTag;  // -1: no alert
  };
  const std::vector<Case> cases = {
      {"this order at the top, accepted", inProgress(orderEntry(kOrderId, 2)), true, -1},
      {"another order at the top accepted, this one waiting",
       inProgress(orderEntry(105, 3), Value::array({orderEntry(105, 3), orderEntry(kOrderId, 1)})), false,
       -1},
      {"only in the list, accepted", inProgress(nullptr, Value::array({orderEntry(kOrderId, 2)})), true, -1},
      {"not present", inProgress(orderEntry(105, 2), Value::array({orderEntry(105, 2)})), false, -1},
      {"logged out", ScriptedAppServer::failure(4003), false, 4003},
      {"another error", ScriptedAppServer::failure(5000), false, -1},
  };
  // Each case opens a fresh form and sends its order, and the first poll, at 30 s, gets the case's
  // reply.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server->reply(Path::kOrderInProgress, c.reply);
    open(cp::kBeforeTrip);
    sendOrder();
    advance(30);
    settle();
    auto progress = std::dynamic_pointer_cast<ProgressScreen>(window()->visibleViewController());
    // Accepted: the progress screen receives the form's own order object, which the delegate also
    // keeps, and the form drops both timers.
    if (c.accepted) {
      ASSERT_NE(progress, nullptr);
      EXPECT_EQ(progress->order, form->order);
      EXPECT_EQ(delegate->order, form->order);
      EXPECT_EQ(form->presentingViewController(), nullptr);  // the form went first
      EXPECT_FALSE(overlayShown());
      EXPECT_EQ(form->checkOrderProgressTimer, nullptr);
      EXPECT_EQ(form->requestWalkerTimer, nullptr);
      // Past the 180 s count-down nothing is cancelled and no alert shows.
      advance(200);
      settle();
      EXPECT_EQ(sent(Path::kOrderCancelled), 0u);
      EXPECT_EQ(window()->topPanel(), nullptr);
      // Back on the home map for the next row.
      delegate->mainNavigationController->popToRootViewController(false);
      form.reset();
    } else {
      // Any other answer leaves the form waiting with its poll timer alive; only the logged-out
      // case adds an alert.
      EXPECT_EQ(progress, nullptr);
      EXPECT_TRUE(overlayShown());
      EXPECT_NE(form->checkOrderProgressTimer, nullptr);
      if (c.alertTag < 0) {
        EXPECT_EQ(window()->topPanel(), nullptr);
      } else {
        ASSERT_NE(alert(), nullptr);
        EXPECT_EQ(alert()->tag(), c.alertTag);
        EXPECT_EQ(alert()->message(), "登陆失效，请重新登陆");
        driver.pressAlertButton(0);  // to the login screen
        settle();
      }
    }
    // The recorded requests are cleared so the next case counts only its own.
    server->clear();
  }
}

TEST_F(SingleDestinationFormTest, CancelAnswers) {
  struct Case {
    const char* what;
    Value reply;
    bool online;
    bool zeroId;
    const char* message;  // nullptr: no alert
    int tag;
    bool sends;
    bool stopsWaiting;
  };
  // Success stops the wait and re-enables OK; a server error or a logout keeps the overlay and the
  // poll; offline sends nothing and shows the busy alert; an order id of 0 sends nothing and shows
  // nothing.
  const std::vector<Case> cases = {
      {"success", ScriptedAppServer::success(Value::object()), true, false, "订单已取消", 0, true, true},
      {"logged out", ScriptedAppServer::failure(4003), true, false, "登陆失效，请重新登陆", 4003, true,
       false},
      {"another error", ScriptedAppServer::failure(5000), true, false, "取消订单失败！", 0, true, false},
      {"offline", Value(), false, false, "网络繁忙，请稍后再试.", 0, false, false},
      {"an order without id", Value(), true, true, nullptr, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A null reply leaves the cancel path's previous script in place; those cases send no cancel
    // anyway.
    if (!c.reply.is_null()) server->reply(Path::kOrderCancelled, c.reply);
    open(cp::kBeforeTrip);
    // Scripted after open, so the order created in this case takes id 0 when zeroId is set.
    server->reply(Path::kOrderCreated,
                  ScriptedAppServer::success({{"order", orderEntry(c.zeroId ? 0 : kOrderId, 1)}}));
    sendOrder();
    ASSERT_TRUE(overlayShown());
    // Cleared after the send so the count covers the cancel alone.
    server->clear();
    if (!c.online) net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
    driver.tap(cp::kCancelButtonTitle);
    settle();
    EXPECT_EQ(sent(Path::kOrderCancelled), c.sends ? 1u : 0u);
    if (c.message) {
      ASSERT_NE(alert(), nullptr);
      EXPECT_EQ(alert()->message(), c.message);
      EXPECT_EQ(alert()->tag(), c.tag);
    } else {
      EXPECT_EQ(window()->topPanel(), nullptr);
    }
    EXPECT_EQ(overlayShown(), !c.stopsWaiting);
    EXPECT_EQ(form->checkOrderProgressTimer == nullptr, c.stopsWaiting);
    if (c.stopsWaiting) {
      EXPECT_TRUE(form->btnOK->isEnabled());
    }
    while (alert()) driver.pressAlertButton(0);
    // With all alerts dismissed, the network and the normal creation reply are restored for the
    // next case.
    net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
    server->reply(Path::kOrderCreated, ScriptedAppServer::success({{"order", orderEntry(kOrderId, 1)}}));
    settle();
  }
}

// Gone mid-wait (dismissed, or under a new root after the login-expired alert), the form stops its
// count-down and poll: no alert and no request afterwards, and it goes away.
TEST_F(SingleDestinationFormTest, GoneMidWaitDoesNothingMore) {
  for (bool newRoot : {false, true}) {
    SCOPED_TRACE(newRoot ? "a new root" : "dismissed");
    open(cp::kBeforeTrip);
    sendOrder();
    // At 45 s, one poll has gone out and the count-down is still running.
    advance(45);
    settle();
    // Cleared so the final sum counts only what follows the form's going.
    server->clear();
    if (newRoot) {
      delegate->setNavigationControllerRootViewController(
          ui::ScreenRegistry::shared().instantiate(Ids::kOrderMapStoryboard, Ids::kOrderMapVC));
    } else {
      form->dismissViewController(true);
    }
    loop().drain();
    std::weak_ptr<tlvo::ChoosePayWayVC> weak = form;
    form.reset();
    // No timer is still valid right after the form is released, before any time passes.
    EXPECT_EQ(loop().validTimerCount(), 0u);
    // 400 s is past both the 180 s count-down and several poll periods, so any live timer would
    // have sent something.
    advance(400);
    settle();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(window()->topPanel(), nullptr);
    EXPECT_EQ(sent(Path::kOrderInProgress) + sent(Path::kOrderCancelled), 0u);
  }
}

// Going offline after the price detail but before the confirm shows the network alert and sends
// nothing; OK is enabled again once the alert is dismissed.
TEST_F(SingleDestinationFormTest, OfflineSendShowsTheNetworkAlertAndSendsNothing) {
  pickDestination();
  priceDetail();
  net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
  driver.pressAlertButton(cp::kConfirmTitle);
  settle();
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->title(), "网路状态");
  EXPECT_EQ(sent(Path::kOrderCreated), 0u);
  driver.pressAlertButton("OK");
  EXPECT_TRUE(form->btnOK->isEnabled());
}

TEST_F(SingleDestinationFormTest, RemarkPlaceholderScrollAndReturn) {
  driver.tap("txvRemarks");
  // Editing the remark scrolls the form up by 130 on screens taller than 480 points, and by 200
  // otherwise.
  EXPECT_EQ(form->scrChoosePayWay->contentOffset().y, ui::screenBounds().height() > 480 ? 130 : 200);
  driver.typeText("txvRemarks", "轻");
  // Typing hides the placeholder label.
  EXPECT_TRUE(form->lblRemarks->isHidden());
  // A return ends editing without adding a line, and the form scrolls back to the top.
  driver.typeText("txvRemarks", "\n");
  EXPECT_EQ(form->txvRemarks->text(), "轻");
  EXPECT_EQ(form->scrChoosePayWay->contentOffset().y, 0);
  EXPECT_FALSE(form->txvRemarks->isFirstResponder());
  // The destination field: another text input scrolls to the top; its return closes the keyboard.
  driver.tap("txvRemarks");
  driver.tap("txtEndRoute");
  EXPECT_EQ(form->scrChoosePayWay->contentOffset().y, 0);
  driver.pressReturn("txtEndRoute");
  EXPECT_FALSE(form->txtEndRoute->isFirstResponder());
}

}  // namespace
