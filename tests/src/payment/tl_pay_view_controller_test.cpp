#include "payment/tl_pay_view_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/order.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/settings.h"
#include "platform/services/call_log.h"
#include "platform/services/wallet.h"
#include "platform/services/wechat_api.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "sandbox/merchant_keys.h"
#include "sandbox/wechat_pay.h"
#include "server/service_settings.h"
#include "src/tracking/tracking_screen_fixture.h"

namespace {

using foundation::Value;
using testsupport::ScriptedAppServer;
using tlvo::TLPayViewController;
using Ids = tlvo::StoryboardScreenIds;
using tlvo::ServiceSettings;

const sandbox::RsaKeyPair& keys() {
  static const sandbox::RsaKeyPair pair = sandbox::makeRsaKeyPair(1024);
  return pair;
}

Value taxiRide() {
  return {{"id", 103},
          {"type", 7},
          {"starting_address", "甲"},
          {"destination_address", "乙"},
          {"walker", {{"type", 7}}},
          {"bill", {{"total", 55.4}, {"distance_cost", 29.9}, {"other_fee", 0}, {"loading_cost", 0}}}};
}

Value coupon(int id, int type, double fee, double discount, double maxFee) {
  return {{"id", id},
          {"type", type},
          {"status", 1},
          {"walker_type", "7"},
          {"coupon_name", "券"},
          {"start_time", "2000-01-01 00:00:00"},
          {"end_time", "2099-01-01 00:00:00"},
          {"fee", fee},
          {"discount", discount},
          {"max_fee", maxFee}};
}

// The pay screen as the router opens it (the root of a new stack), against a scripted app server that
// also plays the payment services and the unified order.
class PayScreenTest : public testsupport::TrackingScreenTest {
 protected:
  void SetUp() override {
    TrackingScreens::SetUp();
    tlvo::registerPaymentScreens();
    ServiceSettings::registerDefaults();
    signIn(57, "tok");
    server = std::make_unique<ScriptedAppServer>();
    auto& settings = foundation::Settings::shared();
    settings.set(ServiceSettings::kAlipayPrivateKey, keys().privateKey);
    settings.set(services::kAlipayServiceUrlSetting, server->url("alipay/pay"));
    settings.set(services::kWeChatPayServiceUrlSetting, server->url("wechat/pay"));
    settings.set(ServiceSettings::kWeChatPayUnifiedOrderUrl, server->url("pay/unifiedorder"));
    services::WeChatApi::registerApp("wx1", "IOS_TLVO");
    settings.set(ServiceSettings::kWeChatAppId, "wx1");
    settings.set(ServiceSettings::kWeChatPayKey, "k3y");
    server->reply("alipay/pay", {{"success", 1}});
    server->reply("wechat/pay", {{"success", 1}});
    serverSays(0);
  }
  void TearDown() override {
    screen.reset();
    services::AlipayClient::defaultService().reset();
    for (const char* key :
         {ServiceSettings::kAlipayPrivateKey, services::kAlipayServiceUrlSetting,
          services::kWeChatPayServiceUrlSetting, ServiceSettings::kWeChatPayUnifiedOrderUrl,
          ServiceSettings::kWeChatAppId, ServiceSettings::kWeChatPayKey, services::kWalletOutcomeSetting})
      foundation::Settings::shared().remove(key);
    TrackingScreens::TearDown();
    server.reset();
  }

  void open(const Value& order = taxiRide()) {
    show(order);
    settle();
  }
  // The screen as the root, what it asks on appearing still out.
  void show(const Value& order = taxiRide()) {
    screen = std::dynamic_pointer_cast<TLPayViewController>(
        ui::ScreenRegistry::shared().instantiate(Ids::kTLPayViewController, Ids::kPayVC));
    ASSERT_NE(screen, nullptr);
    screen->setOrder(tlvo::Order::initWithAttribute(order));
    delegate->setNavigationControllerRootViewController(screen);
  }
  void wallet(const char* outcome) {
    foundation::Settings::shared().set(services::kWalletOutcomeSetting, outcome);
  }
  void couponList(const Value& coupons) {
    server->reply("coupon/coupon-list", ScriptedAppServer::success({{"coupons", coupons}}));
  }
  void chooseCash(int row) {
    couponList({coupon(31, 1, 5, 1, 0), coupon(32, 1, 8, 1, 0)});
    driver.tap("btnCarCashCoupon");
    settle();
    driver.selectRow("couponTableView", {0, row});
    driver.tap("btnCouponOK");
  }
  void pay() {
    driver.tap("btnPayment");
    settle();
  }
  // The order's payment state that "owner/order-detail" gives.
  void serverSays(int paymentStatus) {
    Value ride = taxiRide();
    ride["payment_status"] = paymentStatus;
    server->reply("owner/order-detail", ScriptedAppServer::success({{"order", ride}}));
  }
  bool rated() const {
    return window()->rootViewController() != nullptr && topScreen() &&
           topScreen()->storyboardIdentifier() == Ids::kFeedbackAdviceVC;
  }

  std::unique_ptr<ScriptedAppServer> server;
  std::shared_ptr<TLPayViewController> screen;
};

TEST_F(PayScreenTest, TheChooserAppliesOnOkAndAFailedListKeepsTheBill) {
  open();
  EXPECT_EQ(delegate->strCurrentVC_name, "payVC");
  EXPECT_EQ(screen->lblCarAllMoney->text(), "55.40元");
  chooseCash(1);
  EXPECT_EQ(server->requests("coupon/coupon-list").at(0).params,
            (std::map<std::string, std::string>{
                {"owner_id", "57"}, {"token", "tok"}, {"phone", ""}, {"running_type", "taxi"}}));
  EXPECT_EQ(screen->lblCarCashCoupon->text(), "-8.00");
  EXPECT_EQ(screen->lblCarAllMoney->text(), "47.40元");

  // The discount list fails: its alert, and the bill as it was; OK then applies no coupon at all,
  // never the cash coupons under the discount's rules.
  server->reply("coupon/coupon-list", {{"success", 0}, {"error_code", 5000}, {"data", Value::object()}});
  driver.tap("btnCarCoupon");
  settle();
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->title(), "优惠券请求失败");
  driver.pressAlertButton("确定");
  EXPECT_EQ(screen->lblCarAllMoney->text(), "47.40元");
  EXPECT_FALSE(screen->couponView->isHidden());
  driver.tap("btnCouponOK");
  EXPECT_EQ(screen->lblCarAllMoney->text(), "55.40元");
  EXPECT_FLOAT_EQ(screen->m_cashCouponValue, 0);
  EXPECT_FLOAT_EQ(screen->m_couponValue, 1);
}

TEST_F(PayScreenTest, TheCouponReportsReplyDecidesWhatFollows) {
  struct Case {
    const char* what;
    Value reply;
    bool pays, rates;
    const char* alertMessage;
    float payMoney = 0;
  } cases[] = {
      {"something left is paid", ScriptedAppServer::success({{"total", 0.5}}), true, false, nullptr, 0.5f},
      {"a text total is paid", ScriptedAppServer::success({{"total", "49.86"}}), true, false, nullptr,
       49.86f},
      {"nothing left rates", ScriptedAppServer::success({{"total", 0}}), false, true, nullptr},
      {"no total fails", ScriptedAppServer::success(Value::object()), false, false, "暂无数据"},
      {"a text total with no number fails", ScriptedAppServer::success({{"total", "abc"}}), false, false,
       "暂无数据"},
      {"a refusal fails",
       {{"success", 0}, {"error_code", 4012}, {"data", Value::object()}},
       false,
       false,
       "4012"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    services::CallLog::shared().clear();
    server->clear();
    server->reply("coupon/coupon-used", c.reply);
    wallet("cancel");
    // The ride as the order manager hands it over, its order_id apart from its id: the report names
    // it by its order_id.
    Value ride = taxiRide();
    ride["order_id"] = 1103;
    open(ride);
    chooseCash(0);
    pay();
    const auto report = server->requests("coupon/coupon-used");
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(
        report[0].params,
        (std::map<std::string, std::string>{
            {"owner_id", "57"}, {"token", "tok"}, {"coupon_id", "31"}, {"order_id", "1103"}, {"type", "1"}}));
    EXPECT_EQ(services::CallLog::shared().callsOf("alipay.payOrder").size(), c.pays ? 1u : 0u);
    if (c.pays) {
      EXPECT_FLOAT_EQ(delegate->payMoney, c.payMoney);
    }
    EXPECT_EQ(rated(), c.rates);
    if (c.alertMessage) {
      ASSERT_NE(alert(), nullptr);
      EXPECT_EQ(alert()->title(), "优惠券使用失败");
      EXPECT_NE(alert()->message().find(c.alertMessage), std::string::npos) << alert()->message();
      driver.pressAlertButton("确定");
    }
    if (!c.rates) {
      EXPECT_TRUE(screen->btnPayment->isEnabled());
    }
  }
}

TEST_F(PayScreenTest, AlipayResultsAndItsGuard) {
  struct Case {
    const char* outcome;
    bool serviceTakes;
    bool rates;
    const char* message;
  } cases[] = {
      {"success", true, true, "订单支付成功"}, {"success", false, false, "订单支付失败"},
      {"fail", true, false, "订单支付失败"},   {"processing", true, false, "订单正在处理中"},
      {"cancel", true, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.outcome) + (c.serviceTakes ? "" : ", refused"));
    server->clear();
    server->reply("alipay/pay", {{"success", c.serviceTakes ? 1 : 0}});
    wallet(c.outcome);
    open();
    pay();
    EXPECT_FLOAT_EQ(delegate->payMoney, 55.4f);
    if (c.outcome == std::string("success")) {
      const auto sent = server->requests("alipay/pay");
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_NE(sent[0].params.at("order").find("&total_fee=\"55.40\"&"), std::string::npos);
      EXPECT_NE(sent[0].params.at("order").find("&sign_type=\"RSA\""), std::string::npos);
    }
    EXPECT_EQ(rated(), c.rates);
    if (c.message) {
      ASSERT_NE(alert(), nullptr);
      EXPECT_EQ(alert()->title(), "支付状态");
      EXPECT_EQ(alert()->message(), c.message);
      EXPECT_EQ(alert()->tag(), c.rates ? 100001 : 0);
      driver.pressAlertButton("确定");
    } else {
      EXPECT_EQ(alert(), nullptr);
    }
    if (!c.rates) {
      EXPECT_TRUE(screen->btnPayment->isEnabled());
    }
  }

  foundation::Settings::shared().set(ServiceSettings::kAlipayPrivateKey, "");
  open();
  pay();
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), "缺少partner或者seller或者私钥。");
  EXPECT_TRUE(screen->btnPayment->isEnabled());
}

TEST_F(PayScreenTest, AReturnUrlReachesOnlyTheClientOfItsSourceApplication) {
  auto& app = ui::Application::shared();
  int results = 0;
  wallet("cancel");
  services::AlipayClient::defaultService().payOrder("o", "AppTLVO", [&](const Value&) { ++results; });
  const std::string url = "AppTLVO://safepay/?resultStatus=9000";
  app.openURLFromApplication(url, "com.example.other");
  delegate->applicationHandleOpenURL(app, url);
  EXPECT_EQ(results, 0);
  app.openURLFromApplication(url, "com.alipay.iphoneclient");
  EXPECT_EQ(results, 1);
  settle();  // the wallet's own return finds no payment pending
  EXPECT_EQ(results, 1);

  // WeChat's answers reach the delegate only from WeChat.
  const std::string cancelled = "wx1://pay/?returnKey=&ret=-2";
  EXPECT_FALSE(app.openURLFromApplication(cancelled, "com.alipay.iphoneclient"));
  EXPECT_FALSE(delegate->applicationHandleOpenURL(app, cancelled));
  EXPECT_EQ(alert(), nullptr);
  EXPECT_TRUE(app.openURLFromApplication(cancelled, "com.tencent.xin"));
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), "支付结果：支付取消！");
}

// A unified-order reply signed with the test's merchant key.
std::string prepayReply(const std::string& resultCode) {
  std::map<std::string, std::string> fields = {
      {"return_code", "SUCCESS"}, {"result_code", resultCode}, {"prepay_id", "wx9"}, {"nonce_str", "n"}};
  fields["sign"] = sandbox::weChatPaySign(fields, "k3y");
  std::string xml = "<xml>";
  for (const auto& [k, v] : fields) xml += "<" + k + ">" + v + "</" + k + ">";
  return xml + "</xml>";
}

TEST_F(PayScreenTest, WeChatPayTakesTheScreensOrderAndOnlyAPaySuccessRates) {
  struct Case {
    const char* what;
    std::string prepay;
    const char* outcome;
    bool rates;
    const char* title;
    const char* message;
  } cases[] = {
      {"no prepay id", prepayReply("FAIL"), "success", false, "提示信息", "获取prepayid失败！"},
      {"paid", prepayReply("SUCCESS"), "success", true, "支付结果", "支付结果：成功！"},
      {"cancelled", prepayReply("SUCCESS"), "cancel", false, "支付结果", "支付结果：支付取消！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server->clear();
    server->replyText("pay/unifiedorder", c.prepay, "application/xml");
    wallet(c.outcome);
    delegate->order = tlvo::Order::initWithAttribute({{"id", 999}});
    open();
    driver.tap("btnWX");
    pay();
    ASSERT_NE(delegate->order, nullptr);
    EXPECT_EQ(foundation::integerOf(delegate->order->id), 103);
    const auto body = server->requests("pay/unifiedorder");
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(rated(), c.rates);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), c.title);
    EXPECT_EQ(alert()->message(), c.message);
    EXPECT_EQ(alert()->message().find("k3y"), std::string::npos);
    driver.pressAlertButton("OK");
    if (!c.rates) {
      EXPECT_TRUE(screen->btnPayment->isEnabled());
    }
  }
}

// A cargo order with a tip: the bill's total already holds it. The total shown is the sum of the lines
// above it and the amount the pay button pays.
TEST_F(PayScreenTest, TheCargoTotalShowsTheBillsTotalWhichHoldsTheTipAndIsWhatIsPaid) {
  Value cargo = {{"id", 1001},
                 {"order_id", 1001},
                 {"type", 2},
                 {"total_cost", 50},
                 {"bill", {{"base_price", 40}, {"other_fee", 10}, {"total", 50}}}};
  cargo["batch_orders"] = Value::array({{{"starting_address", "起"}, {"destination_address", "站0"}}});
  wallet("success");
  open(cargo);
  EXPECT_EQ(screen->lblFlagFall->text(), "40.00元");
  EXPECT_EQ(screen->lblMileageCharge->text(), "0.00元");
  EXPECT_EQ(screen->lblTip->text(), "10.00元");
  EXPECT_EQ(screen->lblAllMoney->text(), "50.00元");
  pay();
  EXPECT_FLOAT_EQ(delegate->payMoney, 50);
  const auto sent = server->requests("alipay/pay");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].params.at("order").find("&total_fee=\"50.00\"&"), std::string::npos);
}

TEST_F(PayScreenTest, ACargoOrderExpandsItsStopsAndTheScreenGoesWithItsStack) {
  Value cargo = {{"id", 201}, {"type", 2}, {"total_cost", 60}, {"bill", {{"total", 60}, {"other_fee", 5}}}};
  cargo["batch_orders"] = Value::array();
  for (int i = 0; i < 3; ++i)
    cargo["batch_orders"].push_back(
        {{"starting_address", "起"}, {"destination_address", "站" + std::to_string(i)}});
  open(cargo);
  EXPECT_TRUE(screen->otherCarInfoView->isHidden());
  EXPECT_EQ(screen->lblAllMoney->text(), "60.00元");
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 3);
  const double tableHeight = screen->tableView->frame().height(),
               billY = screen->otherInfoView->frame().origin.y;
  driver.tap("btnShowMore");
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 5);
  EXPECT_EQ(screen->lblShowAll->text(), "收起");
  EXPECT_EQ(screen->imgShowAllIcon->imageName(), "payDownIcon2");
  EXPECT_DOUBLE_EQ(screen->tableView->frame().height(), tableHeight + 72);
  EXPECT_DOUBLE_EQ(screen->otherInfoView->frame().origin.y, billY + 72);
  EXPECT_DOUBLE_EQ(screen->scrPay->contentSize().height, screen->allView->frame().height());
  driver.tap("btnShowMore");
  EXPECT_EQ(screen->lblShowAll->text(), "展示全部");
  EXPECT_DOUBLE_EQ(screen->otherInfoView->frame().origin.y, billY);

  std::weak_ptr<TLPayViewController> weak = screen;
  screen.reset();
  delegate->setNavigationControllerRootViewController(std::make_shared<ui::ViewController>());
  settle();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(delegate->strCurrentVC_name, "");
}

// Handed the order as the driver took it (the trip's polls of the order lost), the screen has no bill to
// offer: it asks for the order's detail with the button off, says so while the detail does not come, and
// asks again when its alert is dismissed; the bill, the route and the payment follow the loaded order.
TEST_F(PayScreenTest, AnOrderWithoutItsBillIsFetchedBeforeThePaymentIsOffered) {
  Value accepted = {{"id", 201},   {"order_id", 201},     {"type", 2},
                    {"status", 2}, {"payment_status", 0}, {"total_cost", 60}};
  accepted["batch_orders"] = Value::array({{{"starting_address", "起"}, {"destination_address", "站0"}}});
  Value billed = accepted;
  billed["status"] = 6;
  billed["bill"] = {{"total", 60}, {"other_fee", 5}, {"base_price", 40}, {"distance", "12.3"}};
  for (int i = 1; i < 3; ++i)
    billed["batch_orders"].push_back(
        {{"starting_address", "起"}, {"destination_address", "站" + std::to_string(i)}});
  struct Case {
    const char* what;
    std::string reply;
  } cases[] = {
      {"an error code", ScriptedAppServer::failure(5000).dump()},
      {"not JSON", "{\"success\":1,\"data\":{\"ord"},
      {"no order", ScriptedAppServer::success(Value::object()).dump()},
      {"not billed yet", ScriptedAppServer::success({{"order", accepted}}).dump()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server->clear();
    services::CallLog::shared().clear();
    server->replyText("owner/order-detail", c.reply);
    open(accepted);
    const auto asked = server->requests("owner/order-detail");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].params, (std::map<std::string, std::string>{
                                   {"owner_id", "57"}, {"token", "tok"}, {"order_id", "201"}}));
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->message(), "网络故障，请稍候再试...");
    EXPECT_FALSE(screen->btnPayment->isEnabled());
    EXPECT_EQ(screen->lblAllMoney->text(), "");

    // Asked again as the alert goes, now with the bill.
    server->reply("owner/order-detail", ScriptedAppServer::success({{"order", billed}}));
    driver.pressAlertButton("确定");
    settle();
    EXPECT_EQ(server->requests("owner/order-detail").size(), 2u);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_TRUE(screen->btnPayment->isEnabled());
    EXPECT_EQ(screen->lblAllMoney->text(), "60.00元");
    EXPECT_EQ(screen->lblFlagFall->text(), "40.00元");
    EXPECT_EQ(screen->m_allAddressArray.size(), 4u);
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 3);
    EXPECT_TRUE(services::CallLog::shared().callsOf("alipay.payOrder").empty());

    wallet("success");
    pay();
    EXPECT_FLOAT_EQ(delegate->payMoney, 60);
    EXPECT_EQ(services::CallLog::shared().callsOf("alipay.payOrder").size(), 1u);
    if (alert()) driver.pressAlertButton(alert()->buttonTitleAtIndex(0));
  }
}

// A wallet's answer other than success leaves the payment open: the screen asks the server for the
// order's payment state first. A paid order (the service took it, its reply was lost) goes on as after a
// success; an unpaid one shows the wallet's answer; without an answer nothing is reported and the next tap
// asks again before it pays.
TEST_F(PayScreenTest, AnAnswerOtherThanSuccessAsksTheServerBeforeItReportsOrPaysAgain) {
  struct Case {
    const char* what;
    const char* way;  // the pay way's button
    const char* outcome;
    bool serviceTakes;
    std::optional<int> paymentStatus;  // the server's answer; none: the request fails
    bool rates;
    const char* title;
    const char* message;  // the alert shown; nullptr: none
  } cases[] = {
      {"WeChat: the reply lost after the service took it", "btnWX", "success", false, 1, true, "支付结果",
       "支付结果：成功！"},
      {"WeChat: failed and not paid", "btnWX", "fail", true, 0, false, "支付结果",
       "支付结果：失败！retcode = -1, retstr = 支付失败"},
      {"WeChat: cancelled, not paid", "btnWX", "cancel", true, 0, false, "支付结果", "支付结果：支付取消！"},
      {"WeChat: no answer from the server", "btnWX", "fail", true, std::nullopt, false, nullptr, nullptr},
      {"Alipay: the reply lost after the service took it", "btnZFB", "success", false, 1, true, "支付状态",
       "订单支付成功"},
      {"Alipay: failed and not paid", "btnZFB", "fail", true, 0, false, "支付状态", "订单支付失败"},
      {"Alipay: cancelled, paid meanwhile", "btnZFB", "cancel", true, 1, true, "支付状态", "订单支付成功"},
      {"Alipay: no answer from the server", "btnZFB", "fail", true, std::nullopt, false, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server->clear();
    server->replyText("pay/unifiedorder", prepayReply("SUCCESS"), "application/xml");
    server->reply(std::string(c.way) == "btnWX" ? "wechat/pay" : "alipay/pay",
                  {{"success", c.serviceTakes ? 1 : 0}});
    if (c.paymentStatus)
      serverSays(*c.paymentStatus);
    else
      server->reply("owner/order-detail", ScriptedAppServer::failure(5000));
    wallet(c.outcome);
    open();
    driver.tap(c.way);
    pay();
    const auto asked = server->requests("owner/order-detail");
    ASSERT_FALSE(asked.empty());  // the rating screen asks for the order too
    EXPECT_EQ(asked[0].params, (std::map<std::string, std::string>{
                                   {"owner_id", "57"}, {"token", "tok"}, {"order_id", "103"}}));
    EXPECT_EQ(rated(), c.rates);
    if (c.message) {
      ASSERT_NE(alert(), nullptr);
      EXPECT_EQ(alert()->title(), c.title);
      EXPECT_EQ(alert()->message(), c.message);
      driver.pressAlertButton(alert()->buttonTitleAtIndex(0));
    } else {
      EXPECT_EQ(alert(), nullptr) << alert()->message();
    }
    if (c.rates) continue;
    EXPECT_TRUE(screen->btnPayment->isEnabled());
    if (c.paymentStatus) continue;

    // The outcome is still open: the next tap asks again and pays only once the server says unpaid.
    services::CallLog::shared().clear();
    wallet("cancel");
    pay();
    EXPECT_EQ(server->requests("owner/order-detail").size(), 2u);
    EXPECT_TRUE(services::CallLog::shared().callsOf("alipay.payOrder").empty());
    EXPECT_TRUE(services::CallLog::shared().callsOf("wechat.sendReq").empty());
    EXPECT_TRUE(screen->btnPayment->isEnabled());
    serverSays(0);
    pay();
    EXPECT_EQ(server->requests("owner/order-detail").size(), 4u);  // before the payment and after it
    EXPECT_EQ(services::CallLog::shared()
                  .callsOf(std::string(c.way) == "btnWX" ? "wechat.sendReq" : "alipay.payOrder")
                  .size(),
              1u);
    if (alert()) driver.pressAlertButton(alert()->buttonTitleAtIndex(0));
  }
}

// "8000", the payment still processing: the button stays off until the server says paid or not.
TEST_F(PayScreenTest, WhileAlipayProcessesThePaymentTheButtonWaitsForTheServer) {
  for (int paymentStatus : {0, 1}) {
    SCOPED_TRACE(paymentStatus);
    server->clear();
    serverSays(paymentStatus);
    wallet("processing");
    open();
    server->server.answers.hold();
    driver.tap("btnPayment");
    ASSERT_TRUE(loop().runUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->message(), "订单正在处理中");
    EXPECT_FALSE(screen->btnPayment->isEnabled());
    driver.pressAlertButton("确定");
    server->server.answers.release();
    settle();
    EXPECT_EQ(rated(), paymentStatus == 1);
    if (paymentStatus == 1) {
      ASSERT_NE(alert(), nullptr);
      EXPECT_EQ(alert()->message(), "订单支付成功");
      driver.pressAlertButton("确定");
    } else {
      EXPECT_EQ(alert(), nullptr);
      EXPECT_TRUE(screen->btnPayment->isEnabled());
    }
  }
}

// The customer leaves the pay screen while one of its requests is out: the reply, arriving after the
// screen has gone, shows nothing, pays nothing and opens nothing.
TEST_F(PayScreenTest, AReplyAfterThePayScreenHasGoneDoesNothing) {
  Value unbilled = {{"id", 201}, {"order_id", 201}, {"type", 2}, {"status", 2}, {"payment_status", 0}};
  struct Case {
    const char* what;
    const char* path;             // the request whose reply comes late
    std::function<void()> start;  // leaves that request out, its answer held back
  } cases[] = {
      {"the order's detail for a missing bill (it fails)", "owner/order-detail",
       [&] {
         server->reply("owner/order-detail", ScriptedAppServer::failure(5000));
         server->server.answers.hold();
         show(unbilled);
       }},
      {"the coupon list (it fails)", "coupon/coupon-list",
       [&] {
         open();
         server->reply("coupon/coupon-list", ScriptedAppServer::failure(5000));
         server->server.answers.hold();
         driver.tap("btnCarCashCoupon");
       }},
      {"the coupon report (something is left to pay)", "coupon/coupon-used",
       [&] {
         open();
         chooseCash(0);
         server->reply("coupon/coupon-used", ScriptedAppServer::success({{"total", 0.5}}));
         server->server.answers.hold();
         driver.tap("btnPayment");
       }},
      {"Alipay's answer (paid)", "alipay/pay",
       [&] {
         open();
         wallet("success");
         server->server.answers.hold();
         driver.tap("btnPayment");
         loop().drain();  // the wallet hands the payment to its service
       }},
      {"the server's payment state after the wallet's answer (paid)", "owner/order-detail",
       [&] {
         open();
         serverSays(1);
         wallet("processing");
         server->server.answers.hold();
         driver.tap("btnPayment");
         ASSERT_TRUE(loop().runUntil([&] { return alert() != nullptr; }));
         driver.pressAlertButton("确定");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server->clear();
    serverSays(0);
    c.start();
    auto& calls = services::CallLog::shared();
    calls.clear();
    std::weak_ptr<TLPayViewController> weak = screen;
    screen.reset();
    delegate->setNavigationControllerRootViewController(std::make_shared<ui::ViewController>());
    loop().drain();
    EXPECT_TRUE(weak.expired());

    server->server.answers.release();
    settle();
    EXPECT_FALSE(server->requests(c.path).empty());
    EXPECT_EQ(alert(), nullptr) << alert()->message();
    EXPECT_FALSE(rated());
    EXPECT_TRUE(calls.callsOf("alipay.payOrder").empty());
    EXPECT_TRUE(calls.callsOf("wechat.sendReq").empty());
    if (alert()) driver.pressAlertButton(alert()->buttonTitleAtIndex(0));
  }
}

}  // namespace
