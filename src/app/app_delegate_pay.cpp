// The application delegate's part in payments: the WeChat Pay road and the payment apps' return URLs.
#include <ctime>

#include "app/app_delegate.h"
#include "model/order.h"
#include "navigation/order_carrying.h"
#include "navigation/storyboard_screen_ids.h"
#include "payment/wechat_pay.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/services/wallet.h"
#include "platform/ui/screen_registry.h"
#include "server/app_server_request.h"
#include "server/service_settings.h"

namespace tlvo {

namespace {

// Reads the text afresh from the shared foundation::Settings store on each call; nothing is kept,
// so a changed setting takes effect on the next payment.
std::string setting(const char* key) {
  return foundation::Settings::shared().text(key);
}

// Maps the WeChat message kind onto the payment module's response kinds; every kind besides a pay
// or send-message response becomes Other, which responseEffect then handles.
wechat_pay::ResponseKind responseKind(services::WXKind kind) {
  switch (kind) {
    case services::WXKind::PayResp:
      return wechat_pay::ResponseKind::Pay;
    case services::WXKind::SendMessageResp:
      return wechat_pay::ResponseKind::SendMessage;
    default:
      return wechat_pay::ResponseKind::Other;
  }
}

// The same mapping for incoming requests: kinds other than the three listed become Other.
wechat_pay::RequestKind requestKind(services::WXKind kind) {
  switch (kind) {
    case services::WXKind::GetMessageReq:
      return wechat_pay::RequestKind::GetMessage;
    case services::WXKind::ShowMessageReq:
      return wechat_pay::RequestKind::ShowMessage;
    case services::WXKind::LaunchFromWXReq:
      return wechat_pay::RequestKind::LaunchFromWX;
    default:
      return wechat_pay::RequestKind::Other;
  }
}

}  // namespace

// Builds a prepay request from the WeChat settings and the current order and, once the prepay step
// answers, hands the signed fields to the WeChat app. It returns false after the alert when the
// prepay step gives nothing, and otherwise whatever WeChatApi::sendReq returns. The payment's
// outcome arrives later through onResp.
bool AppDelegate::sendPay_demo() {
  payRequsestHandler handler;
  handler.init(setting(ServiceSettings::kWeChatAppId), setting(ServiceSettings::kWeChatPayMchId));
  handler.setKey(setting(ServiceSettings::kWeChatPayKey));
  handler.setPayUrl(setting(ServiceSettings::kWeChatPayUnifiedOrderUrl));
  payRequsestHandler::Context context;
  context.payMoney = payMoney;
  // Without an order the request still goes out, with an empty order id.
  context.orderId = order ? foundation::textOf(requestOrderID(*order)) : "";
  // The run loop's current time, cut to a whole number, stands as the request's time.
  context.now = static_cast<long long>(foundation::RunLoop::main().now());
  // The notify address is the server's notify base (asked for with false) followed by the
  // handler's fixed path.
  context.notifyUrl = AppServerRequest::notifyBaseURL(false) + payRequsestHandler::kNotifyPath;
  context.clientIp = setting(ServiceSettings::kWeChatPayClientIp);
  auto pay = handler.sendPay_demo(context);
  // An empty result means the prepay step failed; the alert is the only sign of it, and the WeChat
  // app is never opened.
  if (!pay) {
    alertMsg(wechat_pay::kPrepayFailedTitle, wechat_pay::kPrepayFailedMessage);
    return false;
  }
  services::PayReq request;
  request.openID = (*pay)["appid"];
  request.partnerId = (*pay)["partnerid"];
  request.prepayId = (*pay)["prepayid"];
  request.nonceStr = (*pay)["noncestr"];
  // The reply carries the timestamp as decimal text; strtoul gives 0 for text that is not a
  // number, and the result is cut to 32 bits.
  request.timeStamp = static_cast<uint32_t>(std::strtoul((*pay)["timestamp"].c_str(), nullptr, 10));
  request.package = (*pay)["package"];
  request.sign = (*pay)["sign"];
  return services::WeChatApi::sendReq(request);
}

// Shows an alert for an incoming WeChat request when wechat_pay::requestAlert makes one, with this
// delegate hearing its button; only a nonzero tag is set.
void AppDelegate::onReq(const services::WXMessage& request) {
  auto alert = wechat_pay::requestAlert(
      requestKind(request.kind), {request.title, request.description, request.extInfo, request.thumbBytes});
  if (!alert) return;
  auto view = std::make_shared<ui::AlertView>(alert->title, alert->message, weak_from_this(), "OK");
  if (alert->tag) view->setTag(alert->tag);
  view->show();
}

void AppDelegate::onResp(const services::WXMessage& response) {
  const auto kind = responseKind(response.kind);
  const auto effect = wechat_pay::responseEffect(kind, response.errCode, response.errStr);
  // A pay response that does not go on to the rating is the waiting pay screen's to settle.
  if (kind == wechat_pay::ResponseKind::Pay && !effect.rates) {
    // A waiter that has already gone falls through to the generic alert below, so such a response
    // is still shown.
    if (auto waiter = payResponseWaiter.lock()) return waiter->payResponseWithoutSuccess(effect);
  }
  // A response that rates replaces the navigation root with the feedback screen carrying the
  // current order, and the alert below is still shown.
  if (effect.rates) {
    auto rating = ui::ScreenRegistry::shared().instantiate(StoryboardScreenIds::kMainIPhone,
                                                           StoryboardScreenIds::kFeedbackAdviceVC);
    // Only a screen that implements OrderCarrying receives the order; any other screen is used as
    // it is.
    if (auto carrying = std::dynamic_pointer_cast<OrderCarrying>(rating)) carrying->setOrder(order);
    setNavigationControllerRootViewController(rating);
  }
  // A missing title becomes an empty one.
  auto view =
      std::make_shared<ui::AlertView>(effect.title.value_or(""), effect.message, weak_from_this(), "OK");
  view->show();
}

// Routes a return URL by the app that opened it, comparing the source application with the ids
// kept in settings.
bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(ui::Application&, const std::string& url,
                                                                const std::string& sourceApplication,
                                                                const foundation::Value&) {
  if (sourceApplication == setting(services::kAlipaySourceApplicationSetting)) {
    // The Alipay result callback ignores its value, and the method answers false once the URL has
    // been handed over.
    services::AlipayClient::defaultService().processOrderWithPaymentResult(url,
                                                                           [](const foundation::Value&) {});
    return false;
  }
  // WeChat reads the URL and calls onReq or onResp on this delegate; its answer is returned.
  if (sourceApplication == setting(services::kWeChatSourceApplicationSetting))
    return services::WeChatApi::handleOpenURL(
        url, std::static_pointer_cast<services::WXApiDelegate>(shared_from_this()));
  return false;
}

// Answers false for every URL.
bool AppDelegate::applicationHandleOpenURL(ui::Application&, const std::string&) {
  return false;
}

}  // namespace tlvo
