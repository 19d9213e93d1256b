// The taxi order form over a bare home map, on virtual time against a scripted app server: the
// destination and its fare, the tip, the call button through each answer, what the server gets,
// and where the alerts lead.

#include "booking/taxi_info_view_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "booking/choose_route_vc.h"
#include "booking/taxi_info_core.h"
#include "model/order.h"
#include "model/walker_type.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/settings.h"
#include "platform/map/directions.h"
#include "platform/net/reachability.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen_registry.h"
#include "src/app/app_test_support.h"
#include "store/user_defaults_keys.h"
#include "support/scripted_app_server.h"

namespace {

using foundation::Value;
using testing::HasSubstr;
using testsupport::ScriptedAppServer;
using Ids = tlvo::StoryboardScreenIds;
namespace ti = tlvo::taxi_info;

// The pick-up point: 深圳大学 (WGS-84, a latitude with more than two decimals).
constexpr location::Coordinate2D kStart{22.53521, 113.93264};
// The destination used by every test here; its latitude 22.5097 is sent to the server rounded to
// "22.51".
constexpr location::Coordinate2D kEnd{22.5097, 113.9560};

// The fixture pushes a fresh form on top of the order map for each test. The app is logged in as
// owner 58 in 深圳市, the network is reachable, and the scripted server already has default replies
// for both order calls. The form's tariff is 8 for the first 3 km, then 2 a kilometre.
class TaxiFormTest : public testsupport::AppDelegateTest {
 protected:
  // The steps run in this order because screens must be registered before the registry builds them
  // at the root and the form lines. The preferences and server replies must also be in place
  // before a test taps call.
  void SetUp() override {
    AppDelegateTest::SetUp();
    net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
    map::Directions::registerDefaults();
    ui::ScreenRegistry::shared().reset();
    tlvo::registerStartupScreens();
    // The order map is a plain view controller registered under its storyboard ids. It becomes the
    // navigation root, which is what the back test expects to land on.
    ui::ScreenRegistry::shared().registerScreen(Ids::kOrderMapStoryboard, Ids::kOrderMapVC,
                                                [] { return std::make_shared<ui::ViewController>(); });
    auto& preferences = foundation::Preferences::standard();
    preferences.setObjectForKey(true, tlvo::UserDefaultsKeys::kIsLogin);
    preferences.setObjectForKey(58, tlvo::UserDefaultsKeys::kUserId);
    preferences.setObjectForKey("tok", tlvo::UserDefaultsKeys::kUserToken);
    preferences.setObjectForKey("深圳市", tlvo::UserDefaultsKeys::kCityNow);
    server = std::make_unique<ScriptedAppServer>();
    // By default no order is in progress and creation answers with order 77, so a tap on call with
    // a destination goes all the way through.
    server->reply("owner/order-in-progress", ScriptedAppServer::success({{"order", Value::array()}}));
    server->reply("owner/order-created",
                  ScriptedAppServer::success({{"order", {{"id", 77}, {"status", 1}}}}));

    delegate->setNavigationControllerRootViewController(
        ui::ScreenRegistry::shared().instantiate(Ids::kOrderMapStoryboard, Ids::kOrderMapVC));
    // The result is null if the class registered under that name is not a TaxiInfoViewController,
    // which the assertion catches before any test touches the form.
    form = std::dynamic_pointer_cast<tlvo::TaxiInfoViewController>(
        ui::ScreenRegistry::shared().instantiateClass("TaxiInfoViewController"));
    ASSERT_NE(form, nullptr);
    // This is the same tariff as taxiTariff in the core test, so fares computed with ti::fare
    // match what the form shows.
    auto taxi = std::make_shared<tlvo::WalkerType>();
    taxi->id = 7;
    taxi->base_price = "8";
    taxi->base_miles = 3;
    taxi->price_per_kilometer = "2";
    form->setStartAddress("南山区南海大道3688号");
    form->setStartCoordinate(kStart);
    form->setTaxi(taxi);
    delegate->mainNavigationController->pushViewController(form, true);
  }
  // TearDown undoes SetUp in reverse. The form and the navigation are dropped, and the loop is
  // drained while the scripted server still exists, before it goes. The route-failure setting and
  // the login keys are cleared so the next test starts reachable and routable.
  void TearDown() override {
    form.reset();
    delegate->order = nullptr;
    delegate->mainNavigationController = nullptr;
    window()->setRootViewController(nullptr);
    loop().drain();
    server.reset();
    foundation::Settings::shared().remove(map::kFailureReasonSetting);
    auto& preferences = foundation::Preferences::standard();
    for (const char* key : {tlvo::UserDefaultsKeys::kIsLogin, tlvo::UserDefaultsKeys::kUserId,
                            tlvo::UserDefaultsKeys::kUserToken, tlvo::UserDefaultsKeys::kCityNow})
      preferences.removeObjectForKey(key);
    net::Reachability::shared().reset();
    ui::ScreenRegistry::shared().reset();
    AppDelegateTest::TearDown();
  }

  void settle() { testsupport::settleRequests(); }
  // Returns null when nothing is on top, or when the top panel is not an alert.
  std::shared_ptr<ui::AlertView> alert() const {
    return std::dynamic_pointer_cast<ui::AlertView>(window()->topPanel());
  }
  // This turns false when a call stays blocked, as the unpaid and waiting cases expect. It turns
  // true again once the answer frees the button.
  bool callEnabled() const { return form->callTaxi->isUserInteractionEnabled(); }
  // The destination as the map picker reports it, and its fare measured.
  void chooseDestination() {
    // This reports kEnd under the destination tag, as the map picker would. Draining the loop lets
    // the route be measured and the fare filled in.
    form->searchAddressInMapWithCoordinateAndAddressAndTag(kEnd, "南山区滨海大道", ti::kEndAddressTag);
    loop().drain();
  }
  // Returns an empty string when no view controller is visible, so the comparisons fail instead of
  // crashing.
  std::string shownScreen() const {
    auto shown = window()->visibleViewController();
    return shown ? shown->screenName() : "";
  }

  std::unique_ptr<ScriptedAppServer> server;
  std::shared_ptr<tlvo::TaxiInfoViewController> form;
};

// Beyond the pick-up text, the form registers its name with the delegate and hides the bar. It
// starts with a zero tip, so the minus image is disabled.
TEST_F(TaxiFormTest, ShowsThePickUpAndAnnouncesItselfForTheLoginFlow) {
  EXPECT_EQ(form->startTF->text(), "南山区南海大道3688号");
  EXPECT_EQ(delegate->strCurrentVC_name, "TaxiInfoViewController");
  EXPECT_TRUE(delegate->mainNavigationController->isNavigationBarHidden());
  EXPECT_EQ(form->a, 0);
  EXPECT_EQ(form->reduseImg->imageName(), "reduce_disable");
}

TEST_F(TaxiFormTest, OneTapOnTheDestinationOpensOnePickerWhoseChoiceIsMeasured) {
  // The picker must be the only thing presented: a second presentation on top of it would show up
  // as a non-null presentedViewController.
  driver.tap("endTF");
  auto picker = std::dynamic_pointer_cast<tlvo::ChooseRoute>(form->presentedViewController());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->tag, "end_Address");
  EXPECT_EQ(picker->presentedViewController(), nullptr);
  EXPECT_EQ(form->endTF->text(), "");  // not edited by typing

  // Another tag (a start chosen elsewhere) is not the destination.
  form->searchAddressInMapWithCoordinateAndAddressAndTag(kEnd, "南山区滨海大道", "chooseRoute_start_Address");
  // A callback under another tag leaves endAdd unset and raises no HUD, so only the destination
  // tag starts measuring.
  EXPECT_EQ(form->endAdd, std::nullopt);
  EXPECT_FALSE(delegate->hud() && delegate->hud()->isShowing());

  // The picker's choice: the HUD while the route is measured, then the distance and the price.
  form->searchAddressInMapWithCoordinateAndAddressAndTag(kEnd, "南山区滨海大道", "end_Address");
  EXPECT_EQ(form->endTF->text(), "南山区滨海大道");
  ASSERT_NE(delegate->hud(), nullptr);
  EXPECT_TRUE(delegate->hud()->isShowing());
  EXPECT_EQ(delegate->hud()->detailsLabelText(), "正在计算距离和预付金额");
  // The HUD text is set as soon as the choice arrives, and the route is measured only when the
  // loop drains. So the HUD is checked before and after the drain.
  loop().drain();
  EXPECT_FALSE(delegate->hud()->isShowing());
  map::DirectionsError error;
  // The same route is requested again here to get the expected distance without reading the form's
  // internals. Its first route's distance is divided by 1000 to match the kilometres in form->dis.
  const auto route = map::Directions::answer(
      {map::MapItem::forCoordinate(kStart), map::MapItem::forCoordinate(kEnd), true}, &error);
  ASSERT_TRUE(route);
  const double km = route->routes.front().distance / 1000;
  EXPECT_DOUBLE_EQ(form->dis, km);
  const auto fare = ti::fare(km, *form->taxi, 0);
  EXPECT_EQ(form->mileLab->text(), fare.mileText);
  EXPECT_EQ(form->advanceNumberLab->text(), "预计支付:" + fare.totalCash + "元");
}

TEST_F(TaxiFormTest, AFailedRouteTakesTheHUDDownAndShowsNoFare) {
  // With a failure reason set, Directions answers with an error. The form drops the HUD and shows
  // neither an alert nor a fare, but keeps the chosen address. TearDown clears the setting.
  foundation::Settings::shared().set(map::kFailureReasonSetting, "没有路线");
  chooseDestination();
  EXPECT_FALSE(delegate->hud()->isShowing());
  EXPECT_EQ(window()->topPanel(), nullptr);
  EXPECT_EQ(form->mileLab->text(), "");
  EXPECT_EQ(form->distanceCsah, std::nullopt);
  EXPECT_EQ(form->endTF->text(), "南山区滨海大道");
}

// With no measured fare, the total is the tip alone, written with two decimals. Three more taps
// from 10 reach 20, 30, then stay at 30, which disables plus.
TEST_F(TaxiFormTest, TheTipMovesTheTotalAndItsImages) {
  // Before any destination the total is the tip.
  driver.tap("addTipBtn");
  EXPECT_EQ(form->numberTF->text(), "10元");
  EXPECT_EQ(form->advanceNumberLab->text(), "预计支付:10.00元");
  EXPECT_EQ(form->reduseImg->imageName(), "reduce");
  for (int i = 0; i < 3; ++i) driver.tap("addTipBtn");
  EXPECT_EQ(form->numberTF->text(), "30元");
  EXPECT_EQ(form->addImg->imageName(), "add_disable");

  // On a measured fare, in fen.
  form->calculateCash(5.456);
  EXPECT_EQ(form->advanceNumberLab->text(), "预计支付:42.91元");
  driver.tap("reduseTipBtn");
  EXPECT_EQ(form->advanceNumberLab->text(), "预计支付:32.91元");
  EXPECT_EQ(form->addImg->imageName(), "add");
  for (int i = 0; i < 3; ++i) driver.tap("reduseTipBtn");
  EXPECT_EQ(form->numberTF->text(), "0元");
  EXPECT_EQ(form->reduseImg->imageName(), "reduce_disable");
  EXPECT_EQ(form->advanceNumberLab->text(), "预计支付:12.91元");
}

// The call button: what shows after each answer, and whether the button takes touches again.
TEST_F(TaxiFormTest, TheCallButtonThroughEachAnswer) {
  // Each case sets the login flag, the destination and the two server replies. It then checks how
  // many order requests went out, whether the button is enabled again, and what is on screen.
  enum class Shows { Nothing, Alert, Toast, Waiting };
  struct Case {
    const char* name;
    bool loggedIn;
    bool destination;
    bool offline;
    Value inProgress;  // the reply to the in-progress check
    Value created;     // the reply to the order
    Shows shows;
    int tag;           // of the alert
    const char* text;  // of the alert or the toast
    bool enabled;
    size_t orders;  // order requests sent
  };
  const Value none = ScriptedAppServer::success({{"order", Value::array()}});
  // Neither order here counts as unpaid: one is at status 6 but paid, and the other is unpaid but
  // at status 2. So the check lets the order be created.
  const Value two = ScriptedAppServer::success(
      {{"order", Value::array({{{"id", 1}, {"status", 6}, {"payment_status", 1}},
                               {{"id", 2}, {"status", 2}, {"payment_status", 0}}})}});
  const Value unpaid =
      ScriptedAppServer::success({{"order", {{"id", 3}, {"status", 6}, {"payment_status", 0}}}});
  const Value made = ScriptedAppServer::success({{"order", {{"id", 77}, {"status", 1}}}});
  // Only an unpaid ride and a successful order leave the button disabled. A failed check with code
  // 9999 shows nothing, while 4004 at the check and 4003 at the send both raise the alert tagged
  // 4003. A success with no order in it is treated like a failed send.
  const std::vector<Case> cases = {
      {"not logged in", false, true, false, none, made, Shows::Alert, 911, "请登录后再下订单!", true, 0},
      {"no destination", true, false, false, none, made, Shows::Alert, 0, "目的地为空，请填写目的地", true,
       0},
      {"unpaid ride", true, true, false, unpaid, made, Shows::Alert, 1111, "您有未支付的订单,请支付后再下单",
       false, 0},
      {"check fails", true, true, false, ScriptedAppServer::failure(9999), made, Shows::Nothing, 0, "", true,
       0},
      {"check: login expired", true, true, false, ScriptedAppServer::failure(4004), made, Shows::Alert, 4003,
       "登陆失效，请重新登陆", true, 0},
      {"two orders, none unpaid", true, true, false, two, made, Shows::Waiting, 0, "", false, 1},
      {"order: login expired", true, true, false, none, ScriptedAppServer::failure(4003), Shows::Alert, 4003,
       "登陆失效，请重新登陆", true, 1},
      {"order fails", true, true, false, none, ScriptedAppServer::failure(5001), Shows::Toast, 0,
       "未知错误，请重新发单", true, 1},
      {"order without the order", true, true, false, none, ScriptedAppServer::success(Value::object()),
       Shows::Toast, 0, "未知错误，请重新发单", true, 1},
  };
  // Each case rebuilds the fixture with SetUp and tears it down, so server replies and screens
  // never leak between cases. The trailing SetUp leaves a live fixture for the TearDown that gtest
  // runs after the body.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // This overrides the logged-in flag that SetUp stored.
    foundation::Preferences::standard().setObjectForKey(c.loggedIn, tlvo::UserDefaultsKeys::kIsLogin);
    server->reply("owner/order-in-progress", c.inProgress);
    server->reply("owner/order-created", c.created);
    if (c.destination) chooseDestination();
    driver.tap("callTaxi");
    settle();
    // Zero means the call was stopped before sending: by a gate, by the in-progress check, or by
    // the check failing.
    EXPECT_EQ(server->requests("owner/order-created").size(), c.orders);
    EXPECT_EQ(callEnabled(), c.enabled);
    switch (c.shows) {
      case Shows::Nothing:
        EXPECT_EQ(window()->topPanel(), nullptr);
        EXPECT_EQ(window()->visibleViewController(), form);
        break;
      case Shows::Alert:
        ASSERT_NE(alert(), nullptr);
        EXPECT_EQ(alert()->tag(), c.tag);
        EXPECT_EQ(alert()->message(), c.text);
        break;
      case Shows::Toast:
        EXPECT_THAT(driver.render(), HasSubstr(c.text));
        break;
      case Shows::Waiting:
        // The order the delegate now holds is the one from the creation reply, id 77.
        EXPECT_EQ(shownScreen(), "TLTaxiBoradcastingStoryboard/taxibroadcastVC");
        ASSERT_NE(delegate->order, nullptr);
        EXPECT_EQ(foundation::integerOf(delegate->order->id), 77);
        break;
    }
    TearDown();
  }
  SetUp();
}

// The network drops after the tap but before the requests settle. No order is sent, the busy toast
// appears, and the button takes touches again.
TEST_F(TaxiFormTest, OfflineAtSendingTheToastShowsAndTheButtonIsFreeAgain) {
  chooseDestination();
  driver.tap("callTaxi");
  net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
  settle();
  EXPECT_TRUE(server->requests("owner/order-created").empty());
  EXPECT_THAT(driver.render(), HasSubstr("网络繁忙，请稍后再试."));
  EXPECT_TRUE(callEnabled());
}

// Two taps make a tip of 20, sent as other_fee "20". The coordinates go out with two decimals:
// 22.53521 becomes "22.54" and 113.93264 becomes "113.93". The type is the taxi's id 7, and
// owner_id comes from the stored user id 58.
TEST_F(TaxiFormTest, TheServerGetsTheOrderAsTheFormShowsIt) {
  chooseDestination();
  driver.tap("addTipBtn");
  driver.tap("addTipBtn");
  driver.tap("callTaxi");
  settle();
  const auto sent = server->requests("owner/order-created");
  ASSERT_EQ(sent.size(), 1u);
  const auto& p = sent[0].params;
  EXPECT_EQ(p.at("latitude"), "22.54");
  EXPECT_EQ(p.at("longitude"), "113.93");
  EXPECT_EQ(p.at("D_latitude"), "22.51");
  EXPECT_EQ(p.at("dest_place"), "南山区滨海大道");
  EXPECT_EQ(p.at("start_place"), "南山区南海大道3688号");
  EXPECT_EQ(p.at("type"), "7");
  EXPECT_EQ(p.at("other_fee"), "20");
  // The fare and total sent are the same strings the form holds, and the label shows exactly that
  // total.
  EXPECT_EQ(p.at("distance_cost"), *form->distanceCsah);
  EXPECT_EQ(p.at("total_price"), *form->totalCash);
  EXPECT_EQ("预计支付:" + p.at("total_price") + "元", form->advanceNumberLab->text());
  EXPECT_EQ(p.at("city_name"), "深圳市");
  EXPECT_EQ(p.at("payment"), "before_trip");
  EXPECT_EQ(p.at("owner_id"), "58");
}

TEST_F(TaxiFormTest, TheAlertsLeadToLoginOrToTheRunningOrders) {
  // Each case raises an alert and presses one of its buttons. Index 0 of the 911 and 1111 alerts
  // returns to the form, while index 0 of the 4003 alert already opens the login screen.
  struct Case {
    const char* name;
    bool loggedIn;
    Value inProgress;
    int button;
    const char* screen;  // shown after the button; "" the form
    bool enabled;
  };
  const Value unpaid =
      ScriptedAppServer::success({{"order", {{"id", 3}, {"status", 6}, {"payment_status", 0}}}});
  const Value expired = ScriptedAppServer::failure(4003);
  for (const auto& c : {Case{"911 cancel", false, Value(), 0, "", true},
                        Case{"911 login", false, Value(), 1, "Main_iPhone/loginVC", true},
                        Case{"4003", true, expired, 0, "Main_iPhone/loginVC", true},
                        Case{"1111 cancel", true, unpaid, 0, "", true},
                        Case{"1111 pay", true, unpaid, 1, "TLOrderManagerViewController", true}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    foundation::Preferences::standard().setObjectForKey(c.loggedIn, tlvo::UserDefaultsKeys::kIsLogin);
    // A null reply keeps SetUp's default of no orders in progress, which the 911 cases never reach
    // because the login gate stops them first.
    if (!c.inProgress.is_null()) server->reply("owner/order-in-progress", c.inProgress);
    chooseDestination();
    driver.tap("callTaxi");
    settle();
    ASSERT_NE(alert(), nullptr);
    driver.pressAlertButton(c.button);
    EXPECT_EQ(callEnabled(), c.enabled);
    if (*c.screen) {
      EXPECT_THAT(shownScreen(), HasSubstr(c.screen));
    } else {
      EXPECT_EQ(window()->visibleViewController(), form);
    }
    TearDown();
  }
  SetUp();
}

TEST_F(TaxiFormTest, BackGoesHome) {
  // Back pops the form, leaving only the order map that SetUp made the root.
  driver.tap("backHomeBtn");
  loop().drain();
  EXPECT_EQ(delegate->mainNavigationController->viewControllers().size(), 1u);
  EXPECT_EQ(window()->visibleViewController()->storyboardIdentifier(), Ids::kOrderMapVC);
}

TEST_F(TaxiFormTest, TheSavedRoutesOpenForChoosingAndTheirStartBecomesTheDestination) {
  driver.tap("commonAddressBtn");
  EXPECT_THAT(shownScreen(), HasSubstr("commonRouteVC"));
  // The saved route's start, passed first here as kEnd and its address, becomes the form's
  // destination. Draining the loop then measures its fare.
  form->commonRouteLoadWithStartCoordAndStartAddressAndEndCoordAndEndAddress(kEnd, "南山区滨海大道", kStart,
                                                                             "南山区南海大道3688号");
  EXPECT_EQ(form->endTF->text(), "南山区滨海大道");
  EXPECT_EQ(form->endCoord, kEnd);
  loop().drain();
  EXPECT_TRUE(form->distanceCsah);
}

}  // namespace
