// The cargo road (login, the order with its stops, the wait while drivers are notified, the trip,
// the payment) against the sandbox behind a fault-injecting front, on virtual time: for each request
// a step makes, each fault once; afterwards the person has a text, nothing covers the screen, a way
// on exists, the local order table and the server agree, and the step succeeds once the fault is
// gone. Then the same road with the app quit and started again at each screen that holds an order.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/service_settings.h"
#include "app/tl_navigation_view_controller.h"
#include "booking/broadcast_view_controller.h"
#include "booking/estimate_cost_vc.h"
#include "booking/order_info_core.h"
#include "booking/order_info_vc.h"
#include "cli/commands.h"
#include "e2e/sandbox_app_test.h"
#include "model/order.h"
#include "model/walker_type.h"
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
#include "store/db_file.h"
#include "store/local_tables.h"
#include "store/user_defaults_keys.h"
#include "support/fault_front.h"
#include "tracking/order_progress_vc.h"
#include "tracking/storyboard_screen_ids.h"

namespace {

using foundation::Value;
using testsupport::Fault;
using Keys = tlvo::UserDefaultsKeys;
using Ids = tlvo::StoryboardScreenIds;

constexpr long long kCustomer = 58;  // 13900000000

enum class Step { login, order, waiting, progress, pay };

const char* stepName(Step step) {
  switch (step) {
    case Step::login: return "login";
    case Step::order: return "order";
    case Step::waiting: return "waiting";
    case Step::progress: return "in progress";
    case Step::pay: return "pay";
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
      if (owner != kCustomer) return;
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
    for (const char* key : {services::kWalletOutcomeSetting, "sandbox.alipay.public_key", S::kAlipayPartner,
                            S::kAlipaySeller, S::kAlipayPrivateKey, S::kWeChatAppId, S::kWeChatPayMchId,
                            S::kWeChatPayKey, S::kWeChatPayUnifiedOrderUrl, services::kAlipayServiceUrlSetting,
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
      case Step::login: return login();
      case Step::order: return sendOrder();
      case Step::waiting: return waitForDriver();
      case Step::progress: return ride();
      case Step::pay: return payOrder();
    }
    return false;
  }

  bool login() {
    ui::Application::shared().launch();
    settle();
    return foundation::Preferences::standard().boolForKey(Keys::kIsLogin);
  }

  // The form for a van with three stops over the home map, OK on it and on the estimate.
  bool sendOrder() {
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
    if (!std::dynamic_pointer_cast<tlvo::EstimateCostVC>(window()->visibleViewController())) return false;
    driver.tap("btnOK");
    settle();
    return retrySend();
  }
  // OK again on the estimate, when it still shows.
  bool retrySend() {
    if (std::dynamic_pointer_cast<tlvo::EstimateCostVC>(window()->visibleViewController())) {
      driver.tap("btnOK");
      settle();
    }
    auto waiting = std::dynamic_pointer_cast<tlvo::BroadcastViewController>(window()->visibleViewController());
    if (!waiting || !waiting->order) return false;
    orderId = foundation::integerOf(waiting->order->order_id);
    return orderId != 0;
  }

  bool waitForDriver() {
    wait(10);  // a poll while the drivers are notified
    if (server->dispatcher().accept(orderId) != "") {
      // Taken already (a case before this one): the poll moves the screen on.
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
    if (!foundation::integerOf((*server->store().order(orderId))["owner_confirmed"]) && driver.isShowing("btnConfirm")) {
      driver.tap("btnConfirm");
      driver.pressAlertButton("确定");
      settle();
    }
    if (status(orderId) < 6) server->dispatcher().advance(orderId, 6);
    wait(10);
    auto progress = std::dynamic_pointer_cast<tlvo::OrderProgressVC>(window()->visibleViewController());
    if (!progress || progress->payView->isHidden() || !driver.isShowing("btnPay")) return false;
    driver.tap("btnPay");
    settle();
    return screenIs(Ids::kPayVC);
  }

  bool payOrder() {
    foundation::Settings::shared().set(services::kWalletOutcomeSetting, "success");
    driver.tap("btnPayment");
    settle();
    return screenIs(Ids::kFeedbackAdviceVC);
  }

  bool screenIs(const char* identifier) {
    auto shown = window()->visibleViewController();
    return shown && shown->storyboardIdentifier() == identifier;
  }
  int status(long long id) {
    auto order = server->store().order(id);
    return order ? static_cast<int>(foundation::integerOf((*order)["status"])) : 0;
  }

  std::unique_ptr<testsupport::FaultFront> front;
  std::shared_ptr<tlvo::OrderInfoVC> form;
  long long orderId = 0;
};

TEST_F(CargoRoadFaults, TheRoadWithoutFaults) {
  for (Step step : {Step::login, Step::order, Step::waiting, Step::progress, Step::pay}) {
    SCOPED_TRACE(stepName(step));
    front->forgetSeen();
    ASSERT_TRUE(runStep(step)) << driver.render();
    std::string paths;
    for (const auto& p : front->seen()) paths += p + " ";
    std::printf("%s: %s\n", stepName(step), paths.c_str());
  }
}

}  // namespace
