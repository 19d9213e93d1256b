#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace services {

// The payment apps the client libraries switch to. Headless, the person's answer in the wallet is
// the setting kWalletOutcomeSetting ("success", "cancel", "fail" or "processing"; the shell's
// `wallet`). A payment the person confirms is first handed to the payment service (a setting, the
// sandbox by default), which takes it or refuses it (then it fails). The wallet then returns to the
// app on a later turn of the main run loop, through ui::Application::openURLFromApplication, with a
// return URL of its own form and its own source application (settings).
extern const char* const kWalletOutcomeSetting;            // "wallet.outcome", default "success"
extern const char* const kAlipayServiceUrlSetting;         // "alipay.service_url"
extern const char* const kAlipaySourceApplicationSetting;  // "alipay.source_application"
extern const char* const kWeChatPayServiceUrlSetting;      // "wechat.pay_service_url"
extern const char* const kWeChatSourceApplicationSetting;  // "wechat.source_application"
void registerWalletDefaults();

// What the wallet shows now: the pending payment ("alipay 12.50 order 103"), or "".
std::string pendingPayment();

// Stand-in for the Alipay client library: its default service's pay operation and the processing
// of the wallet's return URL. Main thread only.
class AlipayClient {
 public:
  // The result dictionary: {"resultStatus": "9000" | "8000" | "4000" | "6001", "memo": ...}.
  using Callback = std::function<void(const foundation::Value& resultDic)>;
  static AlipayClient& defaultService();

  // Switches to the wallet with the signed order string; the wallet returns under the scheme.
  void payOrder(const std::string& orderString, const std::string& scheme, Callback callback);
  // Reads the return URL ("<scheme>://safepay/?resultStatus=NNNN"); the pay operation's callback gets
  // the result when a payment is pending, else the callback given. False when the URL is not a
  // wallet return.
  bool processOrderWithPaymentResult(const std::string& url, Callback callback);
  // The pending payment's order string; nullopt when none.
  std::optional<std::string> pendingOrder() const;
  // Forgets the pending payment (tests).
  void reset();

 private:
  struct Pending {
    std::string orderString, scheme;
    Callback callback;
  };
  std::optional<Pending> pending_;
};

}  // namespace services
