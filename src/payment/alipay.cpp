#include "payment/alipay.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "model/order.h"
#include "platform/foundation/settings.h"
#include "server/app_server_request.h"
#include "server/service_settings.h"

namespace tlvo {

namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

std::string withoutLineBreaks(const std::string& key) {
  std::string out;
  for (char c : key)
    if (c != '\n' && c != '\r') out += c;
  return out;
}

// Header, the characters in lines of `width` (no empty line when the length is a multiple of it),
// footer.
std::string pem(const std::string& key, size_t width, const char* header, const char* footer) {
  const std::string body = withoutLineBreaks(key);
  std::string out = std::string(header) + "\n";
  for (size_t i = 0; i < body.size(); i += width) out += body.substr(i, width) + "\n";
  if (body.empty()) out += "\n";
  return out + footer;
}

Pkey readKey(const std::string& pemText, bool privateKey) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pemText.data(), static_cast<int>(pemText.size())));
  if (!bio) return nullptr;
  char empty[] = "";
  return Pkey(privateKey ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, empty)
                         : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, empty));
}

bool isWholeNumber(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (!std::isdigit(c)) return false;
  return true;
}

void appendPair(std::string& out, const char* key, const std::optional<std::string>& value,
                bool first = false) {
  if (!value) return;
  if (!first) out += "&";
  out += std::string(key) + "=\"" + *value + "\"";
}

}  // namespace

std::string OrderZFB::description() const {
  std::string out;
  appendPair(out, "partner", partner, true);
  appendPair(out, "seller_id", seller);
  appendPair(out, "out_trade_no", tradeNO);
  appendPair(out, "subject", productName);
  appendPair(out, "body", productDescription);
  appendPair(out, "total_fee", amount);
  appendPair(out, "notify_url", notifyURL);
  appendPair(out, "service", service);
  appendPair(out, "payment_type", paymentType);
  appendPair(out, "_input_charset", inputCharset);
  appendPair(out, "it_b_pay", itBPay);
  appendPair(out, "show_url", showUrl);
  appendPair(out, "sign_date", rsaDate);
  appendPair(out, "app_id", appID);
  for (const auto& [key, value] : extraParams) out += "&" + key + "=\"" + value + "\"";
  return out;
}

std::string RSADataSigner::formatPrivateKey(const std::string& key) {
  return pem(key, 79, "-----BEGIN PRIVATE KEY-----", "-----END PRIVATE KEY-----");
}

std::string RSADataVerifier::formatPublicKey(const std::string& key) {
  return pem(key, 76, "-----BEGIN PUBLIC KEY-----", "-----END PUBLIC KEY-----");
}

std::string RSADataSigner::urlEncodedString(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::optional<std::string> RSADataSigner::signString(const std::string& text) const {
  Pkey key = readKey(formatPrivateKey(privateKey_), true);
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return std::nullopt;
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> check(EVP_PKEY_CTX_new(key.get(), nullptr));
  if (!check || EVP_PKEY_check(check.get()) != 1) return std::nullopt;

  const std::string message = text.substr(0, std::strlen(text.c_str()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> md(EVP_MD_CTX_new());
  EVP_PKEY_CTX* signCtx = nullptr;
  if (!md || EVP_DigestSignInit(md.get(), &signCtx, EVP_sha1(), nullptr, key.get()) != 1) return std::nullopt;
  if (EVP_PKEY_CTX_set_rsa_padding(signCtx, RSA_PKCS1_PADDING) != 1) return std::nullopt;
  unsigned char signature[256];
  size_t length = sizeof signature;
  if (EVP_PKEY_get_size(key.get()) > static_cast<int>(sizeof signature)) return std::nullopt;
  if (EVP_DigestSign(md.get(), signature, &length, reinterpret_cast<const unsigned char*>(message.data()),
                     message.size()) != 1)
    return std::nullopt;
  return urlEncodedString(encodeSignatureBase64(std::string(reinterpret_cast<char*>(signature), length)));
}

bool RSADataVerifier::verifyStringWithSign(const std::string& text, const std::string& sign) const {
  Pkey key = readKey(formatPublicKey(publicKey_), false);
  auto signature = decodeSignatureBase64(sign);
  if (!key || !signature) return false;
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> md(EVP_MD_CTX_new());
  EVP_PKEY_CTX* verifyCtx = nullptr;
  if (!md || EVP_DigestVerifyInit(md.get(), &verifyCtx, EVP_sha1(), nullptr, key.get()) != 1) return false;
  if (EVP_PKEY_CTX_set_rsa_padding(verifyCtx, RSA_PKCS1_PADDING) != 1) return false;
  return EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature->data()),
                          signature->size(), reinterpret_cast<const unsigned char*>(text.data()),
                          text.size()) == 1;
}

std::string encodeSignatureBase64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<std::string> decodeSignatureBase64(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3 + 1, '\0');
  const int n =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  size_t padding = 0;
  for (auto it = text.rbegin(); it != text.rend() && *it == '=' && padding < 2; ++it) ++padding;
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

namespace alipay {

Merchant Merchant::fromSettings() {
  const auto& settings = foundation::Settings::shared();
  Merchant m;
  m.partner = settings.text(ServiceSettings::kAlipayPartner);
  m.seller = settings.text(ServiceSettings::kAlipaySeller);
  m.privateKey = settings.text(ServiceSettings::kAlipayPrivateKey);
  m.showUrl = settings.text(ServiceSettings::kAlipayShowUrl);
  m.notifyURL = AppServerRequest::notifyBaseURL(true) + "/payment/ali-notify-result";
  return m;
}

std::optional<std::string> tradeNumber(const Order& order) {
  const bool hasOrderId = !order.order_id.is_null() && foundation::integerOf(order.order_id) != 0;
  const std::string text = foundation::textOf(hasOrderId ? order.order_id : order.id);
  if (!isWholeNumber(text)) return std::nullopt;
  return text;
}

std::optional<OrderZFB> orderFor(const Order& order, float payMoney, const Merchant& merchant) {
  auto trade = tradeNumber(order);
  if (!trade) return std::nullopt;
  char amount[64];
  std::snprintf(amount, sizeof amount, "%.2f", payMoney);
  OrderZFB o;
  o.partner = merchant.partner;
  o.seller = merchant.seller;
  o.tradeNO = *trade;
  o.productName = kProductName;
  o.productDescription = kProductDescription;
  o.amount = amount;
  o.notifyURL = merchant.notifyURL;
  o.service = "mobile.securitypay.pay";
  o.paymentType = "1";
  o.inputCharset = "utf-8";
  o.itBPay = "30m";
  o.showUrl = merchant.showUrl;
  return o;
}

std::string signedOrderString(const std::string& orderString, const std::string& escapedSign) {
  return orderString + "&sign=\"" + escapedSign + "\"&sign_type=\"RSA\"";
}

ResultEffect resultEffect(const std::string& resultStatus) {
  if (resultStatus == kSucceededStatus) return {true, "订单支付成功", kSuccessAlertTag};
  if (resultStatus == kProcessingStatus) return {false, "订单正在处理中", 0, true};
  if (resultStatus == "4000") return {false, "订单支付失败", 0};
  return {};
}

}  // namespace alipay
}  // namespace tlvo
