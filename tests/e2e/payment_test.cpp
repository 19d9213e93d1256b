// The pay screen against the sandbox, on virtual time: the demo customer's taxi ride 103 paid through
// the wallets' stand-ins, which hand the payment to the sandbox's payment services before they return.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/commands.h"
#include "e2e/sandbox_app_test.h"
#include "model/order.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "payment/tl_pay_view_controller.h"
#include "platform/foundation/settings.h"
#include "platform/services/wallet.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "sandbox/merchant_keys.h"
#include "sandbox/server.h"
#include "server/afn_helper.h"
#include "server/service_settings.h"
#include "src/tracking/tracking_screen_fixture.h"

namespace {

using foundation::Value;
using Ids = tlvo::StoryboardScreenIds;

constexpr long long kRide = 103;

class PaymentEndToEnd : public testsupport::TrackingScreens<testsupport::SandboxAppTest> {
 protected:
  void SetUp() override {
    TrackingScreens::SetUp();
    tlvo::registerPaymentScreens();
    tlvo::ServiceSettings::registerDefaults();
    cli::pointPaymentsAt(*server);
    services::WeChatApi::registerApp(foundation::Settings::shared().text(tlvo::ServiceSettings::kWeChatAppId),
                                     "");
    Value login =
        post("owner/login", {{"phone", "13800000000"}, {"password", "123456"}, {"device_type", "ios"}});
    ASSERT_EQ(login["success"], 1) << login;
    signIn(login["data"]["owner"]["id"], login["data"]["owner"]["token"]);
  }
  void TearDown() override {
    screen.reset();
    services::AlipayClient::defaultService().reset();
    using S = tlvo::ServiceSettings;
    for (const char* key : {services::kWalletOutcomeSetting, "sandbox.alipay.public_key", S::kAlipayPartner,
                            S::kAlipaySeller, S::kAlipayPrivateKey, S::kWeChatAppId, S::kWeChatPayMchId,
                            S::kWeChatPayKey, S::kWeChatPayUnifiedOrderUrl,
                            services::kAlipayServiceUrlSetting, services::kWeChatPayServiceUrlSetting})
      foundation::Settings::shared().remove(key);
    TrackingScreens::TearDown();
  }

  // The pay screen as the settlement opens it: the router makes it the root.
  void open() {
    auto order = tlvo::Order::initWithAttribute(*server->store().order(kRide));
    tlvo::OrderStatusSwitchManager::jumpToPayVCfromViewAndOrder(nullptr, order);
    screen = std::dynamic_pointer_cast<tlvo::TLPayViewController>(topScreen());
    ASSERT_NE(screen, nullptr);
    settle();
  }
  void pay(const char* outcome) {
    foundation::Settings::shared().set(services::kWalletOutcomeSetting, outcome);
    driver.tap("btnPayment");
    settle();
  }
  bool paid() { return foundation::integerOf((*server->store().order(kRide))["payment_status"]) == 1; }
  bool rated() { return topScreen() && topScreen()->storyboardIdentifier() == Ids::kFeedbackAdviceVC; }

  std::shared_ptr<tlvo::TLPayViewController> screen;
};

TEST_F(PaymentEndToEnd, AlipayCancelledLeavesTheRideUnpaidThenPaysItAndRates) {
  open();
  pay("cancel");
  EXPECT_FALSE(paid());
  EXPECT_FALSE(rated());
  EXPECT_TRUE(screen->btnPayment->isEnabled());

  pay("success");
  EXPECT_TRUE(paid());
  ASSERT_EQ(server->store().payments(kRide).size(), 1u);
  EXPECT_EQ(server->store().payments(kRide)[0]["channel"], "alipay");
  EXPECT_TRUE(rated());
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), "订单支付成功");
}

TEST_F(PaymentEndToEnd, WeChatPayWithACashCouponPaysTheRestAndRates) {
  open();
  driver.tap("btnCarCashCoupon");
  settle();
  driver.selectRow("couponTableView", {0, 0});
  driver.tap("btnCouponOK");
  driver.tap("btnWX");
  pay("cancel");
  EXPECT_FALSE(paid());
  EXPECT_TRUE(screen->btnPayment->isEnabled());
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), "支付结果：支付取消！");
  driver.pressAlertButton("OK");

  pay("success");  // the same coupons reported again answer the same rest
  EXPECT_TRUE(paid());
  const auto payments = server->store().payments(kRide);
  ASSERT_EQ(payments.size(), 1u);
  EXPECT_EQ(payments[0]["channel"], "wechat");
  EXPECT_DOUBLE_EQ(payments[0]["amount"].get<double>(), 50.4);
  EXPECT_TRUE(rated());
}

TEST_F(PaymentEndToEnd, AnOrderStringSignedWithAnotherKeyIsRefused) {
  foundation::Settings::shared().set("sandbox.alipay.public_key", sandbox::makeRsaKeyPair(1024).publicKey);
  open();
  pay("success");
  EXPECT_FALSE(paid());
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), "订单支付失败");
  EXPECT_TRUE(screen->btnPayment->isEnabled());
}

// The WeChat Pay service takes the payment and its reply to the wallet is lost, so the wallet answers
// failure: the server says the ride is paid, and the screen goes on as after a success, paid once.
TEST_F(PaymentEndToEnd, AWeChatPaymentWhoseReplyIsLostGoesOnToTheRating) {
  open();
  driver.tap("btnWX");
  ASSERT_EQ(server->admin().handle("/admin/lose-reply", {{"path", "wechat/pay"}})["success"], 1);
  pay("success");
  EXPECT_TRUE(paid());
  EXPECT_EQ(server->store().payments(kRide).size(), 1u);
  EXPECT_TRUE(rated());
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), "支付结果：成功！");
}

// "8000": the button stays off until the server says whether the ride is paid; here the service's
// notification comes while the wallet still processes, so the rating follows. The wallet's alert
// shows first and the server's answer over it; how soon that answer comes after the wallet's is
// the machine's affair, so the alerts are read as they stand, bottom to top, once all is done.
TEST_F(PaymentEndToEnd, AnAlipayPaymentStillProcessingKeepsTheButtonOffUntilTheServerAnswers) {
  open();
  pay("processing");
  EXPECT_FALSE(paid());
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), "订单正在处理中");
  driver.pressAlertButton("确定");
  EXPECT_TRUE(screen->btnPayment->isEnabled());  // not paid: another attempt is offered

  foundation::Settings::shared().set(services::kWalletOutcomeSetting, "processing");
  driver.tap("btnPayment");
  ASSERT_EQ(server->admin().handle("/admin/pay", {{"order_id", std::to_string(kRide)}})["success"], 1);
  settle();
  std::vector<std::string> alerts;
  for (const auto& panel : driver.window()->panels())
    if (auto shown = std::dynamic_pointer_cast<ui::AlertView>(panel)) alerts.push_back(shown->message());
  EXPECT_EQ(alerts, (std::vector<std::string>{"订单正在处理中", "订单支付成功"}));
  EXPECT_FALSE(screen->btnPayment->isEnabled());
  EXPECT_TRUE(rated());
  EXPECT_EQ(server->store().payments(kRide).size(), 1u);
}

}  // namespace
