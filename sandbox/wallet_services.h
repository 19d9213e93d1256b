#pragma once

#include <map>
#include <string>

#include "sandbox/app_server.h"
#include "sandbox/wechat_pay.h"

namespace sandbox {

// The payment services' side of the wallets: where the Alipay and WeChat apps hand a payment the
// person confirmed. Both answer JSON {"success": 1} when the payment is recorded (as the services'
// notifications record it), else {"success": 0, "message": why}.
//
// Alipay (kAlipayPath, form "order": the signed order string the app made): the RSA/SHA-1 signature
// over the part before "&sign=" must verify with the merchant's public key, and partner and seller_id
// must be the merchant's; out_trade_no names the order and total_fee must be the amount due.
// WeChat (kWeChatPath, form: the pay request's appid, partnerid, prepayid, noncestr, timestamp, package,
// sign): the signature over the six fields with the merchant key, the merchant's app id and id, and a
// prepay the unified order made; the payment is the prepay's trade and fee.
class WalletServices {
 public:
  static constexpr const char* kAlipayPath = "alipay/pay";
  static constexpr const char* kWeChatPath = "wechat/pay";

  // The Alipay merchant. Settings "sandbox.alipay.partner", ".seller", ".public_key" (the merchant's
  // public key, SubjectPublicKeyInfo DER in Base64; empty: no order string verifies) and ".key" (secret,
  // the partner key that Alipay's notifications are signed with; the built-in one is a placeholder).
  struct AlipayMerchant {
    std::string partner = "2088000000000000";
    std::string seller = "merchant@sandbox.invalid";
    std::string publicKey;
    std::string key = "placeholderalipaykey000000000000";
    static AlipayMerchant fromSettings();
  };

  WalletServices(const AppServer& app, WeChatPay::Settings wechat);

  AppServer::Response alipayPay(const AppServer::Params& params) const;
  AppServer::Response wechatPay(const AppServer::Params& params) const;

 private:
  const AppServer& app_;
  WeChatPay::Settings wechat_;
};

// The signature of Alipay's payment notifications ("sign_type" MD5): the fields except "sign", "sign_type"
// and empty values, sorted by name, written "name=value" joined by "&", then the partner key right after;
// the MD5 of those UTF-8 bytes in 32 lower-case hexadecimal digits.
std::string alipayNotifySign(const std::map<std::string, std::string>& fields, const std::string& key);

// Whether the Base64 signature verifies over the text with the public key (SubjectPublicKeyInfo DER in
// Base64): RSA, SHA-1, PKCS #1 v1.5.
bool verifyRsaSha1(const std::string& text, const std::string& signatureBase64, const std::string& publicKey);

}  // namespace sandbox
