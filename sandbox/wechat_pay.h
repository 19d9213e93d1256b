#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/foundation/clock.h"
#include "sandbox/app_server.h"
#include "sandbox/sandbox_log.h"
#include "sandbox/store.h"

namespace sandbox {

// The signature of WeChat Pay's merchant interface: the fields sorted by name (runs of digits by their
// value), each "name=value&" except "sign", "key" and empty values, then "key=" and the merchant key; the
// MD5 of that text as 32 upper-case hexadecimal digits.
std::string weChatPaySign(const std::map<std::string, std::string>& fields, const std::string& merchantKey);
// The fields and their "sign" as WeChat Pay's XML, one element a line (its replies and its payment
// notifications).
std::string signedWeChatPayXml(std::map<std::string, std::string> fields, const std::string& merchantKey);

// A stand-in of WeChat Pay's unified-order interface, served at kPath. It takes the app's XML order,
// checks the fields and the signature, records a prepay (sandbox/store.h) under the merchant trade number
// and answers with a signed XML reply holding "prepay_id". Failures answer "return_code" FAIL (malformed
// XML, a missing field, a wrong signature; unsigned) or "result_code" FAIL with "err_code" (signed).
class WeChatPay {
 public:
  static constexpr const char* kPath = "pay/unifiedorder";

  // The merchant's account. Settings "sandbox.wechat_pay.app_id", ".mch_id" and ".key" (secret); the
  // built-in values are placeholders.
  struct Settings {
    std::string appId = "wx0000000000000000";
    std::string merchantId = "1000000000";
    std::string merchantKey = "placeholdermerchantkey0000000000";
    static Settings fromSettings();
  };

  WeChatPay(std::shared_ptr<Store> store, std::shared_ptr<foundation::Clock> clock,
            std::shared_ptr<SandboxLog> log, Settings settings);

  // The reply (application/xml) to a unified-order body.
  AppServer::Response unifiedOrder(const std::string& body) const;
  const Settings& settings() const { return settings_; }

 private:
  std::string signedReply(std::map<std::string, std::string> fields) const;

  std::shared_ptr<Store> store_;
  std::shared_ptr<foundation::Clock> clock_;
  std::shared_ptr<SandboxLog> log_;
  Settings settings_;
};

}  // namespace sandbox
