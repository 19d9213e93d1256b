#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"

namespace tlvo {

struct Order;

// The Alipay order: every field a text, absent until set. description() writes the order string:
// the set fields in this order, each as key="value" (no escaping), every pair but the partner's
// beginning with "&", then the extra pairs.
struct OrderZFB {
  std::optional<std::string> partner, seller, tradeNO, productName, productDescription, amount, notifyURL,
      service, paymentType, inputCharset, itBPay, showUrl, rsaDate, appID;
  std::vector<std::pair<std::string, std::string>> extraParams;

  std::string description() const;
};

// Signs with the merchant's RSA private key (PKCS#8, Base64 without header lines): SHA-1, the key
// must pass the RSA key check, PKCS #1 v1.5; the signature is Base64 without line breaks, then
// percent-escaped. The key is read from memory; no key file is written.
class RSADataSigner {
 public:
  explicit RSADataSigner(std::string privateKey) : privateKey_(std::move(privateKey)) {}
  static std::string algorithmName() { return "RSA"; }

  // The escaped signature of the text's UTF-8 bytes (up to a NUL); nullopt when the key does not
  // read, fails the check or cannot sign.
  std::optional<std::string> signString(const std::string& text) const;

  // The key as PEM text: the PKCS#8 header line, the key's characters without line breaks in lines of
  // 79, the footer line (no line feed after it).
  static std::string formatPrivateKey(const std::string& key);
  // The text percent-escaped as UTF-8: everything but letters, digits and "-._~".
  static std::string urlEncodedString(const std::string& text);

 private:
  std::string privateKey_;
};

inline RSADataSigner newRSASigner(const std::string& privateKey) {
  return RSADataSigner(privateKey);
}

// Checks a signature with the merchant's RSA public key (X.509 SubjectPublicKeyInfo, Base64).
class RSADataVerifier {
 public:
  explicit RSADataVerifier(std::string publicKey) : publicKey_(std::move(publicKey)) {}
  static std::string algorithmName() { return "RSA"; }
  // sign: the Base64 signature (not escaped).
  bool verifyStringWithSign(const std::string& text, const std::string& sign) const;
  // The key as PEM text in lines of 76.
  static std::string formatPublicKey(const std::string& key);

 private:
  std::string publicKey_;
};

// Standard Base64 (RFC 4648, "=" padding), no line breaks.
std::string encodeSignatureBase64(const std::string& bytes);
// nullopt when the text is not Base64.
std::optional<std::string> decodeSignatureBase64(const std::string& text);

namespace alipay {

inline constexpr const char* kScheme = "AppTLVO";
inline constexpr const char* kProductName = "塔卢沃快跑";
inline constexpr const char* kProductDescription = "支付塔卢沃车费";
inline constexpr const char* kMissingConfigTitle = "提示";
inline constexpr const char* kMissingConfigMessage = "缺少partner或者seller或者私钥。";
inline constexpr const char* kResultTitle = "支付状态";
inline constexpr int kSuccessAlertTag = 100001;
inline constexpr const char* kSucceededStatus = "9000";
inline constexpr const char* kProcessingStatus = "8000";

struct Merchant {
  std::string partner, seller, privateKey, notifyURL, showUrl;
  // Reads the Alipay settings (ServiceSettings) and the notify URL of the app server's host.
  static Merchant fromSettings();
  bool complete() const { return !partner.empty() && !seller.empty() && !privateKey.empty(); }
};

// The out_trade_no: the order's order_id when it is not 0, else its id; nullopt when that is not
// a whole number (it would end up in a string the merchant signs).
std::optional<std::string> tradeNumber(const Order& order);
// The filled order for the amount ("%.2f" yuan); nullopt when the trade number is not a whole number.
std::optional<OrderZFB> orderFor(const Order& order, float payMoney, const Merchant& merchant);
// The string handed to the client: order string, &sign="...", &sign_type="RSA".
std::string signedOrderString(const std::string& orderString, const std::string& escapedSign);

// What a result status leads to.
struct ResultEffect {
  bool rates = false;                  // opens the rating screen first
  std::optional<std::string> message;  // alert "支付状态" with this message
  int tag = 0;
  bool processing = false;  // the wallet is still processing the payment ("8000")
};
ResultEffect resultEffect(const std::string& resultStatus);

}  // namespace alipay
}  // namespace tlvo
