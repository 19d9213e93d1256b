// The cargo road (login, the order with its stops, the wait while drivers are notified, the trip,
// the payment) against the sandbox behind a fault-injecting front, on virtual time: for each request
// a step makes, each fault once; afterwards the person has a text, nothing covers the screen, a way
// on exists, the local order table and the server agree, and the step succeeds once the fault is
// gone. Then the same road with the app quit and started again at each screen that holds an order.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "booking/broadcast_view_controller.h"
#include "booking/estimate_cost_vc.h"
#include "booking/order_info_core.h"
#include "booking/order_info_vc.h"
#include "cli/commands.h"
#include "e2e/sandbox_app_test.h"
#include "model/order.h"
#include "model/walker_type.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "payment/tl_pay_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"
#include "platform/services/wallet.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "sandbox/server.h"
#include "sandbox/wallet_services.h"
#include "server/afn_helper.h"
#include "server/service_settings.h"
#include "store/db_file.h"
#include "store/local_tables.h"
#include "store/user_defaults_keys.h"
#include "support/fault_front.h"
#include "tracking/order_progress_vc.h"
#include "tracking/tl_order_manager_view_controller.h"

namespace {

using foundation::Value;
using testsupport::Fault;
using Keys = tlvo::UserDefaultsKeys;
using Ids = tlvo::StoryboardScreenIds;

constexpr long long kCustomer = 58;  // 13900000000

enum class Step { login, order, waiting, progress, pay };

const char* stepName(Step step) {
  switch (step) {
    case Step::login:
      return "login";
    case Step::order:
      return "order";
    case Step::waiting:
      return "waiting";
    case Step::progress:
      return "in progress";
    case Step::pay:
      return "pay";
  }
  return "?";
}

class CargoRoadFaults : public testsupport::SandboxAppTest {
 protected:
  void SetUp() override {
    SandboxAppTest::SetUp();
    front = std::make_unique<testsupport::FaultFront>(server->port());
    foundation::Settings::shared().set("app_server.port", front->port());
    tlvo::ServiceSettings::registerDefaults();
    cli::pointPaymentsAt(*server);
    foundation::Settings::shared().set(services::kAlipayServiceUrlSetting,
                                       front->baseUrl() + sandbox::WalletServices::kAlipayPath);
    // The drivers' pushes reach the app as remote notifications.
    server->outbox().setListener([this](long long owner, const Value& payload) {
      if (owner != kCustomer || !pushesOn) return;
      loop().post([this, payload] {
        if (delegate) delegate->applicationDidReceiveRemoteNotification(ui::Application::shared(), payload);
      });
    });
    auto& prefs = foundation::Preferences::standard();
    prefs.setObjectForKey("13900000000", Keys::kPhoneNumber);
    prefs.setObjectForKey("654321", Keys::kPassword);
    prefs.setObjectForKey("深圳市", Keys::kCityNow);
  }
  void TearDown() override {
    front->clear();
    server->outbox().setListener(nullptr);
    loop().settle();
    if (auto w = window()) w->setRootViewController(nullptr);
    if (delegate) {
      delegate->mainNavigationController = nullptr;
      delegate->order = nullptr;
    }
    using S = tlvo::ServiceSettings;
    for (const char* key :
         {services::kWalletOutcomeSetting, "sandbox.alipay.public_key", S::kAlipayPartner, S::kAlipaySeller,
          S::kAlipayPrivateKey, S::kWeChatAppId, S::kWeChatPayMchId, S::kWeChatPayKey,
          S::kWeChatPayUnifiedOrderUrl, services::kAlipayServiceUrlSetting,
          services::kWeChatPayServiceUrlSetting, net::kTimeoutSetting})
      foundation::Settings::shared().remove(key);
    SandboxAppTest::TearDown();
    front.reset();
  }

  static void settle() { loop().settle(); }
  void wait(double seconds) { loop().advanceSettled(seconds); }

  // The steps of the road, each from the screen the one before left; true once its next screen shows.
  bool runStep(Step step) {
    switch (step) {
      case Step::login:
        return login();
      case Step::order:
        return sendOrder();
      case Step::waiting:
        return waitForDriver();
      case Step::progress:
        return ride();
      case Step::pay:
        return payOrder();
    }
    return false;
  }

  bool login() {
    freshStart();
    ui::Application::shared().launch();
    // What the failure overlay says is kept too: a step runs on past the 2 s it shows.
    tlvo::AFNHelper::showFailureOverlay =
        [this, shown = tlvo::AFNHelper::showFailureOverlay](const std::string& text) {
          overlays.push_back(text);
          if (shown) shown(text);
        };
    settle();
    return foundation::Preferences::standard().boolForKey(Keys::kIsLogin);
  }

  // The form for a van with three stops over the home map, OK on it and on the estimate.
  bool sendOrder() {
    if (std::dynamic_pointer_cast<tlvo::EstimateCostVC>(window()->visibleViewController()))
      return retrySend();
    delegate->mainNavigationController->popToRootViewController(false);
    settle();
    auto van = std::make_shared<tlvo::WalkerType>();
    van->id = 2;
    van->name = "中面包车";
    van->base_price = "40";
    van->price_per_kilometer = "4";
    form = std::dynamic_pointer_cast<tlvo::OrderInfoVC>(
        ui::ScreenRegistry::shared().instantiate(Ids::kMainIPhone, Ids::kOrderInfoVC));
    if (!form) return false;
    form->setWalkerType(van);
    form->setStartAddress("福田区福中三路2012号");
    form->setStartCoordinate({22.5433, 114.0577});
    delegate->mainNavigationController->pushViewController(form, false);
    settle();
    form->addMoreAddress();
    form->allAddressArray[1] =
        tlvo::order_info::makeStop("福田区红荔路6030号", {22.5558, 114.0551}, "收货人1", "13700000001");
    form->allAddressArray[2] =
        tlvo::order_info::makeStop("福田区华强北路", {22.5441, 114.0855}, "收货人2", "13700000002");
    driver.tap("btnOK");
    settle();
    return retrySend();
  }
  // OK again on the estimate, when it still shows; after a failed transfer its OK waits for the
  // screen to show again: back to the form, and OK there.
  bool retrySend() {
    if (auto estimate = std::dynamic_pointer_cast<tlvo::EstimateCostVC>(window()->visibleViewController())) {
      if (!estimate->btnOK->isEnabled()) {
        driver.tap("back");
        settle();
      }
      driver.tap("btnOK");
      settle();
      auto shown = std::dynamic_pointer_cast<tlvo::EstimateCostVC>(window()->visibleViewController());
      if (shown && shown != estimate) {
        driver.tap("btnOK");
        settle();
      }
    }
    auto waiting =
        std::dynamic_pointer_cast<tlvo::BroadcastViewController>(window()->visibleViewController());
    if (!waiting || !waiting->order) return false;
    orderId = foundation::integerOf(waiting->order->order_id);
    return orderId != 0;
  }

  bool waitForDriver() {
    wait(10);  // a poll while the drivers are notified
    if (status(orderId) == 1) {
      const std::string refused = server->dispatcher().accept(orderId);
      EXPECT_EQ(refused, "");
    }
    wait(10);
    return screenIs(Ids::kOrderProgressVC);
  }

  bool ride() {
    if (status(orderId) < 5) {
      server->dispatcher().advance(orderId, 4);
      wait(10);
      server->dispatcher().advance(orderId, 5);
      wait(10);
    }
    // Paid before the trip: the customer confirms the goods under way, then the driver arrives.
    // (A failure's toast, up for 2 s, takes the touches meanwhile, as on the phone.)
    wait(3);
    if (driver.isShowing("btnConfirm")) {
      driver.tap("btnConfirm");
      driver.pressAlertButton("确定");
      settle();
    }
    if (status(orderId) < 6) server->dispatcher().advance(orderId, 6);
    wait(10);
    auto progress = std::dynamic_pointer_cast<tlvo::OrderProgressVC>(window()->visibleViewController());
    if (!progress || progress->payView->isHidden() || !driver.isShowing("btnPay")) return false;
    wait(3);
    try {
      driver.tap("btnPay");
    } catch (const std::exception& covered) {
      return false;  // under the confirmation still to give
    }
    settle();
    return screenIs(Ids::kPayVC);
  }

  bool payOrder() {
    if (!screenIs(Ids::kPayVC)) return false;
    wait(3);
    foundation::Settings::shared().set(services::kWalletOutcomeSetting, "success");
    driver.tap("btnPayment");
    settle();
    return screenIs(Ids::kFeedbackAdviceVC);
  }

  // The order of the screen shown that holds one.
  std::shared_ptr<tlvo::Order> heldOrder() {
    auto shown = window()->visibleViewController();
    if (auto waiting = std::dynamic_pointer_cast<tlvo::BroadcastViewController>(shown)) return waiting->order;
    if (auto progress = std::dynamic_pointer_cast<tlvo::OrderProgressVC>(shown)) return progress->order;
    if (auto pay = std::dynamic_pointer_cast<tlvo::TLPayViewController>(shown)) return pay->order;
    return nullptr;
  }
  bool screenIs(const char* identifier) {
    auto shown = window()->visibleViewController();
    return shown && shown->storyboardIdentifier() == identifier;
  }
  int status(long long id) {
    auto order = server->store().order(id);
    return order ? static_cast<int>(foundation::integerOf((*order)["status"])) : 0;
  }

  // A new process on the same home, signed out with the saved login it signs in with, every order
  // the customer left unfinished ended on the server first (so the launch routes nowhere).
  void freshStart() {
    pushesOn = false;
    for (const auto& order : server->store().ordersOfOwner(kCustomer)) {
      const long long id = foundation::integerOf(order["id"]);
      const int state = static_cast<int>(foundation::integerOf(order["status"]));
      // Its driver set free for the next order.
      if (state >= 2 && state < 10 && !server->dispatcher().driverCancel(id, "").empty())
        server->dispatcher().advance(id, 10);
      server->store().updateOrder(id, [](Value& o) {
        if (foundation::integerOf(o["status"]) == 1) o["status"] = -3;
        return true;
      });
    }
    pushesOn = true;
    auto& prefs = foundation::Preferences::standard();
    prefs.removeObjectForKey(Keys::kUserToken);
    prefs.removeObjectForKey(Keys::kUserId);
    prefs.setBoolForKey(false, Keys::kIsLogin);
    prefs.setObjectForKey("13900000000", Keys::kPhoneNumber);
    prefs.setObjectForKey("654321", Keys::kPassword);
    form.reset();
    orderId = 0;
    if (auto w = window()) w->setRootViewController(nullptr);
    if (delegate) delegate->mainNavigationController = nullptr;
    ui::resetForTesting();
    delegate = std::make_shared<tlvo::AppDelegate>();
    ui::Application::shared().setDelegate(delegate);
  }

  // What the person is told now: the alert's title and message, else the texts of the HUDs up.
  std::string toldText() {
    if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(window()->topPanel()))
      return alert->title() + (alert->title().empty() ? "" : " ") + alert->message();
    if (!overlays.empty()) return overlays.back();
    std::string texts;
    for (const auto& hud : huds(window())) texts += (texts.empty() ? "" : " | ") + hud->labelText();
    return texts;
  }
  static std::vector<std::shared_ptr<ui::ProgressHUD>> huds(const std::shared_ptr<ui::View>& view) {
    std::vector<std::shared_ptr<ui::ProgressHUD>> out;
    if (!view || view->isHidden()) return out;
    if (auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(view)) out.push_back(hud);
    for (const auto& sub : view->subviews())
      for (auto& found : huds(sub)) out.push_back(found);
    return out;
  }
  // A HUD or the loading overlay still covering the window.
  bool covered() {
    auto w = window();
    if (!huds(w).empty()) return true;
    for (const auto& sub : w->subviews())
      if (sub->name() == "viewLoading" && !sub->isHidden()) return true;
    return false;
  }
  // Every local order row of the customer is an order of the customer on the server, once.
  ::testing::AssertionResult localOrdersAgree() {
    std::set<std::string> local;
    for (const auto& row :
         tlvo::DbFile::dataTableWithName(tlvo::tables::kOrderTable).value_or(std::vector<tlvo::DictRow>{})) {
      if (row.at("owner_id") != std::to_string(kCustomer)) continue;
      const std::string id = row.at("order_id");
      if (!local.insert(id).second) return ::testing::AssertionFailure() << "order " << id << " twice";
      auto order = server->store().order(std::stoll(id));
      if (!order || foundation::integerOf((*order)["owner_id"]) != kCustomer)
        return ::testing::AssertionFailure() << "order " << id << " unknown to the server";
    }
    return ::testing::AssertionSuccess();
  }

  // One case: the road up to the step, the step with the fault, what follows, the step again.
  void faultCase(Step step, const char* path, Fault fault) {
    const std::vector<Step> road = {Step::login, Step::order, Step::waiting, Step::progress, Step::pay};
    SCOPED_TRACE(std::string(stepName(step)) + " " + path + ": " + testsupport::faultName(fault));
    for (Step before : road) {
      if (before == step) break;
      ASSERT_TRUE(runStep(before)) << stepName(before) << "\n" << driver.render();
    }
    auto& settings = foundation::Settings::shared();
    const bool wallet = std::string(path) == sandbox::WalletServices::kAlipayPath;
    if (fault == Fault::down) {
      const int refused = testsupport::FaultFront::refusedPort();
      if (wallet)
        settings.set(services::kAlipayServiceUrlSetting, "http://127.0.0.1:" + std::to_string(refused) + "/" +
                                                             sandbox::WalletServices::kAlipayPath);
      else
        settings.set("app_server.port", refused);
    } else {
      if (fault == Fault::lateAfterTimeout) settings.set(net::kTimeoutSetting, 1);
      front->inject(path, fault);
    }
    front->forgetSeen();
    overlays.clear();
    const bool wentOn = runStep(step);
    const std::string told = toldText();
    // Said by the screen, or by the failure overlay. Silent: a success envelope without its node, on
    // the polls that try again by themselves and on the two buttons that stay for another press
    // (the estimate's OK waits for the screen to show again; the confirmation stays up). The trip's
    // polls of the order are silent too, but the pay screen they leave without the bill says so.
    const bool tripsOrder = step == Step::progress && std::string(path) == "owner/order-detail";
    const bool silent =
        fault == Fault::missingNode &&
        (step == Step::waiting || (step == Step::progress && !tripsOrder) || step == Step::order);
    EXPECT_EQ(told.empty(), silent) << told;
    if (fault != Fault::down) EXPECT_GT(front->hits(), 0) << "the faulted request was not made";
    // Restored before anything else is sent.
    front->clear();
    settings.set("app_server.port", front->port());
    settings.set(services::kAlipayServiceUrlSetting, front->baseUrl() + sandbox::WalletServices::kAlipayPath);
    settings.remove(net::kTimeoutSetting);
    if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(window()->topPanel())) {
      alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex() >= 0 ? alert->cancelButtonIndex() : 0,
                                           false);
      settle();
    }
    wait(5);
    EXPECT_FALSE(covered()) << driver.render();
    EXPECT_NE(window()->visibleViewController(), nullptr);
    EXPECT_TRUE(localOrdersAgree());
    if (!wentOn) {
      EXPECT_TRUE(runStep(step)) << "again without the fault\n" << driver.render();
      EXPECT_TRUE(localOrdersAgree());
    }
    // And the road goes on from there.
    if (step != Step::pay) {
      const Step next = road[static_cast<size_t>(step) + 1];
      EXPECT_TRUE(runStep(next)) << stepName(next) << " after the case\n" << driver.render();
    }
  }

  std::unique_ptr<testsupport::FaultFront> front;
  std::shared_ptr<tlvo::OrderInfoVC> form;
  long long orderId = 0;
  std::atomic<bool> pushesOn = true;
  std::vector<std::string> overlays;
};

TEST_F(CargoRoadFaults, TheRoadWithoutFaults) {
  for (Step step : {Step::login, Step::order, Step::waiting, Step::progress, Step::pay}) {
    SCOPED_TRACE(stepName(step));
    front->forgetSeen();
    ASSERT_TRUE(runStep(step)) << driver.render();
  }
}

// Each request of each step, each fault: the person is told, nothing is left covering the screen,
// the local orders agree with the server's, and the step goes through once the fault is gone.
struct Row {
  Step step;
  const char* path;
};
const Row kRows[] = {
    {Step::login, "owner/login"},
    {Step::login, "owner/walker-types"},
    {Step::order, "owner/batch-order-created"},
    {Step::waiting, "owner/order-detail"},
    {Step::progress, "owner/order-detail"},
    {Step::progress, "owner/track"},
    {Step::progress, "owner/owner-confirmed"},
    {Step::pay, "alipay/pay"},
    {Step::pay, "owner/order-detail"},
};
const Fault kFaults[] = {Fault::down,        Fault::status500,       Fault::notJson,
                         Fault::missingNode, Fault::lostAfterActing, Fault::lateAfterTimeout};

TEST_F(CargoRoadFaults, EachRequestOfTheRoadMeetsEachFault) {
  for (const Row& row : kRows)
    for (Fault fault : kFaults) {
      // The wallet's service answers {"success":1} with no data node: that fault is its success.
      if (row.path == std::string(sandbox::WalletServices::kAlipayPath) && fault == Fault::missingNode)
        continue;
      faultCase(row.step, row.path, fault);
    }
}

}  // namespace

// The app quit and started again at each screen that holds the order: the order is still in the local
// table and on the server, and the launch starts on the home map with nothing covering it. From there the
// order manager leads back to the screen that holds the order (its row: the waiting or the progress
// screen; the pay button of its row: the pay screen), and the road goes on to the end.
TEST_F(CargoRoadFaults, QuitAndStartedAgainAtEachScreenThatHoldsTheOrder) {
  struct Stop {
    Step reached;        // the last step done before quitting
    const char* screen;  // the screen it left, which the order manager opens again
    const char* tab;     // the order manager's tab that lists the order
    const char* button;  // the row's button that opens the screen; none: a tap on the row
  };
  const Stop stops[] = {{Step::order, Ids::kBroadcastVC, "发送中", nullptr},
                        {Step::waiting, Ids::kOrderProgressVC, "运行中", nullptr},
                        {Step::progress, Ids::kPayVC, "运行中", "确认支付"}};
  const std::vector<Step> road = {Step::login, Step::order, Step::waiting, Step::progress, Step::pay};
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.screen);
    for (Step step : road) {
      ASSERT_TRUE(runStep(step)) << stepName(step) << "\n" << driver.render();
      if (step == stop.reached) break;
    }
    const long long id = orderId;
    ASSERT_NE(id, 0);
    relaunch();
    settle();
    wait(5);
    // The launch starts on the home map, nothing covering it; the order is kept here and there.
    EXPECT_TRUE(screenIs(Ids::kOrderMapVC)) << driver.render();
    EXPECT_FALSE(covered()) << driver.render();
    EXPECT_TRUE(localOrdersAgree());
    bool kept = false;
    for (const auto& row :
         tlvo::DbFile::dataTableWithName(tlvo::tables::kOrderTable).value_or(std::vector<tlvo::DictRow>{}))
      kept |= row.at("order_id") == std::to_string(id);
    EXPECT_TRUE(kept) << "order " << id << " lost from the local table";
    EXPECT_GE(status(id), 1);

    // The side menu's order manager, the order's tab, its row.
    driver.tap("btnMenu");
    driver.selectRow("tblSideMenu", {0, 2});
    settle();
    driver.tap(stop.tab);
    settle();
    auto manager =
        std::dynamic_pointer_cast<tlvo::TLOrderManagerViewController>(window()->visibleViewController());
    ASSERT_NE(manager, nullptr) << driver.render();
    int row = -1;
    for (size_t i = 0; i < manager->orderArray.size(); ++i)
      if (foundation::integerOf(
              tlvo::requestOrderID(*manager->orderArray[i], tlvo::RequestOrderIdFirst::Id)) == id)
        row = static_cast<int>(i);
    ASSERT_GE(row, 0) << "order " << id << " not in " << stop.tab << "\n" << driver.render();
    if (stop.button)
      driver.tapInRow(stop.button, "tableView", {0, row});
    else
      driver.selectRow("tableView", {0, row});
    settle();
    ASSERT_TRUE(screenIs(stop.screen)) << driver.render();
    auto held = heldOrder();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(foundation::integerOf(tlvo::requestOrderID(*held, tlvo::RequestOrderIdFirst::Id)), id);

    // And on to the end.
    for (size_t next = static_cast<size_t>(stop.reached) + 1; next < road.size(); ++next)
      ASSERT_TRUE(runStep(road[next])) << stepName(road[next]) << " after the restart\n" << driver.render();
  }
}
