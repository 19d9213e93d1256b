/*
 * Plays the Alipay and WeChat wallets for payments. A pay call records itself, stores the pending
 * payment, and posts a task to the main run loop that reads the outcome setting. On success,
 * takePayment posts the payment to the configured service, and a {"success": 1} answer decides the
 * result code. Every path ends in returnToApp, which clears the shown pending text and opens the
 * wallet's return URL as if from the wallet app. That URL is read back by
 * processOrderWithPaymentResult or WeChatApi::handleOpenURL. Both wallets write pendingText, so a
 * second pay call replaces what pendingPayment() shows.
 */
#include "platform/services/wallet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/net/form_encoding.h"
#include "platform/net/http_client.h"
#include "platform/services/call_log.h"
#include "platform/services/return_url.h"
#include "platform/services/wechat_api.h"
#include "platform/ui/application.h"

namespace services {

const char* const kWalletOutcomeSetting = "wallet.outcome";
const char* const kAlipayServiceUrlSetting = "alipay.service_url";
const char* const kAlipaySourceApplicationSetting = "alipay.source_application";
const char* const kWeChatPayServiceUrlSetting = "wechat.pay_service_url";
const char* const kWeChatSourceApplicationSetting = "wechat.source_application";

namespace {

using foundation::Value;

// The text pendingPayment() returns. payOrder and sendReq set it, and returnToApp clears it.
std::string pendingText;

std::string setting(const char* key) {
  return foundation::Settings::shared().text(key);
}

// The person's answer; an unknown one counts as a cancel.
enum class Outcome { Success, Cancel, Fail, Processing };
// Texts other than the three known ones, including "cancel" and an empty or unset value, map to
// Cancel.
Outcome outcome() {
  const std::string text = setting(kWalletOutcomeSetting);
  if (text == "success") return Outcome::Success;
  if (text == "fail") return Outcome::Fail;
  if (text == "processing") return Outcome::Processing;
  return Outcome::Cancel;
}

// Hands the confirmed payment to its service; `done` gets whether it was taken.
void takePayment(const char* urlSetting, const Value& form, std::function<void(bool)> done) {
  net::HttpClient::shared().send(net::HttpRequest::formPost(setting(urlSetting), form),
                                 [done = std::move(done)](net::HttpResponse response) {
                                   bool taken = false;
                                   if (response.hasReply() && response.status == 200) {
                                     Value reply = response.json();
                                     // A payment counts as taken only when the reply is a JSON
                                     // object whose "success" is 1. A missing "success" reads as
                                     // 0.
                                     taken = reply.is_object() && reply.value("success", 0) == 1;
                                   }
                                   done(taken);
                                 });
}

void returnToApp(const std::string& url, const char* sourceSetting) {
  // The pending text is cleared before the return URL is opened.
  pendingText.clear();
  ui::Application::shared().openURLFromApplication(url, setting(sourceSetting));
}

}  // namespace

void registerWalletDefaults() {
  auto& settings = foundation::Settings::shared();
  settings.registerDefault(kWalletOutcomeSetting, "success");
  settings.registerDefault(kAlipayServiceUrlSetting, "http://127.0.0.1/alipay/pay");
  settings.registerDefault(kAlipaySourceApplicationSetting, "com.alipay.iphoneclient");
  settings.registerDefault(kWeChatPayServiceUrlSetting, "http://127.0.0.1/wechat/pay");
  settings.registerDefault(kWeChatSourceApplicationSetting, "com.tencent.xin");
}

std::string pendingPayment() {
  return pendingText;
}

AlipayClient& AlipayClient::defaultService() {
  // A function-local static: one client for the process, created on first use.
  static AlipayClient client;
  return client;
}

void AlipayClient::payOrder(const std::string& orderString, const std::string& scheme, Callback callback) {
  CallLog::shared().record("alipay.payOrder", {"scheme=" + scheme});
  // A second payOrder replaces the pending payment, and the earlier callback is dropped without
  // being called.
  pending_ = Pending{orderString, scheme, std::move(callback)};
  // Only the part before "&sign=" is shown: "a=1&sign=xyz" gives "alipay: a=1". Without "&sign=",
  // find returns npos and the whole string is kept.
  pendingText = "alipay: " + orderString.substr(0, orderString.find("&sign="));
  const std::string returnUrl = scheme + "://safepay/?resultStatus=";
  foundation::RunLoop::main().post([returnUrl] {
    switch (outcome()) {
      case Outcome::Success: {
        // The order is read when the task runs, and from the default service. If that service's
        // pending payment was reset or processed in between, "" is sent.
        const auto order = AlipayClient::defaultService().pendingOrder();
        takePayment(kAlipayServiceUrlSetting, {{"order", order.value_or("")}}, [returnUrl](bool taken) {
          returnToApp(returnUrl + (taken ? "9000" : "4000"), kAlipaySourceApplicationSetting);
        });
        return;
      }
      // The result codes are 9000 for a taken payment, 4000 for a refused one or a failure, 6001
      // for a cancel and 8000 for processing.
      case Outcome::Cancel:
        return returnToApp(returnUrl + "6001", kAlipaySourceApplicationSetting);
      case Outcome::Fail:
        return returnToApp(returnUrl + "4000", kAlipaySourceApplicationSetting);
      case Outcome::Processing:
        return returnToApp(returnUrl + "8000", kAlipaySourceApplicationSetting);
    }
  });
}

bool AlipayClient::processOrderWithPaymentResult(const std::string& url, Callback callback) {
  auto parsed = parseReturnUrl(url);
  // A URL that is not a wallet return leaves the pending payment untouched.
  if (!parsed || parsed->host != "safepay" || !parsed->query.count("resultStatus")) return false;
  CallLog::shared().record("alipay.processOrderWithPaymentResult",
                           {"resultStatus=" + parsed->query["resultStatus"]});
  const Value result = {{"resultStatus", parsed->query["resultStatus"]}, {"memo", ""}};
  // The pending payment's callback takes precedence; the given one is used only when nothing is
  // pending. It is moved out and pending_ is cleared before the call, so a callback that starts a
  // new payOrder keeps its new pending payment.
  Callback target = pending_ ? std::move(pending_->callback) : std::move(callback);
  pending_.reset();
  if (target) target(result);
  return true;
}

std::optional<std::string> AlipayClient::pendingOrder() const {
  if (!pending_) return std::nullopt;
  return pending_->orderString;
}

void AlipayClient::reset() {
  pending_.reset();
}

// Without a registered app id, nothing is recorded or posted.
bool WeChatApi::sendReq(const PayReq& request) {
  const std::string appId = registeredAppId();
  if (appId.empty()) return false;
  CallLog::shared().record("wechat.sendReq", {"prepayId=" + request.prepayId});
  pendingText = "wechat: prepayid=" + request.prepayId;
  const std::string returnUrl = appId + "://pay/?returnKey=&ret=";
  // The form's "appid" is taken from the request's openID.
  const Value form = {{"appid", request.openID},
                      {"partnerid", request.partnerId},
                      {"prepayid", request.prepayId},
                      {"noncestr", request.nonceStr},
                      {"timestamp", std::to_string(request.timeStamp)},
                      {"package", request.package},
                      {"sign", request.sign}};
  // The URL and form are copied into the task, so the request need not outlive sendReq.
  foundation::RunLoop::main().post([returnUrl, form] {
    switch (outcome()) {
      case Outcome::Success:
        takePayment(kWeChatPayServiceUrlSetting, form, [returnUrl](bool taken) {
          // A taken payment returns ret=0; a refused one returns -1 with an escaped errstr.
          returnToApp(returnUrl + (taken ? "0" : "-1&errstr=" + net::escapeFormComponent("支付失败")),
                      kWeChatSourceApplicationSetting);
        });
        return;
      case Outcome::Cancel:
        return returnToApp(returnUrl + "-2", kWeChatSourceApplicationSetting);
      // Fail and Processing both return -1, while Cancel returns -2.
      case Outcome::Fail:
      case Outcome::Processing:
        return returnToApp(returnUrl + "-1&errstr=" + net::escapeFormComponent("支付失败"),
                           kWeChatSourceApplicationSetting);
    }
  });
  return true;
}

bool WeChatApi::handleOpenURL(const std::string& url, const std::shared_ptr<WXApiDelegate>& delegate) {
  // The one-argument overload records the URL and checks that its scheme is the registered id.
  if (!handleOpenURL(url)) return false;
  auto parsed = parseReturnUrl(url);
  if (!parsed) return false;
  WXMessage message;
  // operator[] yields an empty string for a missing key, and atoi reads that, or any non-numeric
  // text, as 0.
  auto number = [&](const char* key) { return std::atoi(parsed->query[key].c_str()); };
  const std::string& what = parsed->host;
  bool response = true;
  if (what == "pay" || what == "sendmessage") {
    message.kind = what == "pay" ? WXKind::PayResp : WXKind::SendMessageResp;
    // Only responses require "ret"; the request kinds carry no error code.
    if (!parsed->query.count("ret")) return false;
    message.errCode = number("ret");
    message.errStr = parsed->query["errstr"];
  } else if (what == "getmessage" || what == "showmessage" || what == "launch") {
    response = false;
    message.kind = what == "getmessage"    ? WXKind::GetMessageReq
                   : what == "showmessage" ? WXKind::ShowMessageReq
                                           : WXKind::LaunchFromWXReq;
    message.title = parsed->query["title"];
    message.description = parsed->query["description"];
    message.extInfo = parsed->query["extinfo"];
    // A negative thumb value is clamped, so "-5" gives 0.
    message.thumbBytes = static_cast<size_t>(std::max(0, number("thumb")));
  } else {
    return false;
  }
  // A recognised URL still returns true when there is no delegate.
  if (!delegate) return true;
  if (response)
    delegate->onResp(message);
  else
    delegate->onReq(message);
  return true;
}

}  // namespace services
