/*
 * Takes the payments the wallet apps hand over and records them through the app server. An Alipay
 * order string is split at "&sign=", its quoted pairs read and its RSA/SHA-1 signature checked
 * with the merchant's public key, which is read from settings on each request. A WeChat request is
 * checked with the MD5 signature against the merchant settings given at construction, and the
 * prepay it names in the store supplies the order, trade and fee. Every outcome is an HTTP 200
 * JSON reply.
 */
#include "sandbox/wallet_services.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cctype>
#include <map>
#include <memory>

#include "sandbox/digest.h"
#include "sandbox/form.h"
#include "sandbox/text_settings.h"

namespace sandbox {

using foundation::integerOf;
using foundation::textOf;
using foundation::Value;

namespace {

std::optional<std::string> base64Decoded(const std::string& text) {
  // EVP_DecodeBlock counts the bytes that '=' padding stands for as decoded zeros, so those are
  // cut. A 4-character text ending in one '=' gives n = 3 and keeps 2 bytes.
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

std::string percentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only "%" followed by two hex digits becomes a byte; a lone "%" and "+" stay as they are.
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// key="value" pairs joined by "&"; the values are quoted and never escaped. nullopt when malformed.
std::optional<std::map<std::string, std::string>> quotedPairs(const std::string& text) {
  std::map<std::string, std::string> pairs;
  size_t i = 0;
  while (i < text.size()) {
    // A leading "&" is skipped, so the tail starting "&sign=\"" parses too. A value ends at the
    // next quote, a repeated key keeps its last value, and empty text gives an empty map, not
    // nullopt.
    if (text[i] == '&') ++i;
    const size_t equals = text.find("=\"", i);
    if (equals == std::string::npos) return std::nullopt;
    const size_t close = text.find('"', equals + 2);
    if (close == std::string::npos) return std::nullopt;
    pairs[text.substr(i, equals - i)] = text.substr(equals + 2, close - equals - 2);
    i = close + 1;
  }
  return pairs;
}

AppServer::Response answer(bool ok, const std::string& message = "") {
  // The status is always 200; only "success" tells the outcome, and "message" is sent only on
  // failure.
  Value body = {{"success", ok ? 1 : 0}};
  if (!ok) body["message"] = message;
  return {200, "application/json", body.dump()};
}

}  // namespace

bool verifyRsaSha1(const std::string& text, const std::string& signatureBase64,
                   const std::string& publicKey) {
  auto der = base64Decoded(publicKey);
  auto signature = base64Decoded(signatureBase64);
  // An empty or malformed key or signature, or a failed init, gives false rather than throwing.
  if (!der || !signature) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der->data());
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      d2i_PUBKEY(nullptr, &p, static_cast<long>(der->size())), EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!key || !md || EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1)
    return false;
  return EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature->data()),
                          signature->size(), reinterpret_cast<const unsigned char*>(text.data()),
                          text.size()) == 1;
}

std::string alipayNotifySign(const std::map<std::string, std::string>& fields, const std::string& key) {
  std::string text;
  for (const auto& [name, value] : fields) {  // a std::map is sorted by name
    // For {"a":"1","b":"","sign":"x"} and key K, the signed text is "a=1K", with no separator
    // before the key.
    if (value.empty() || name == "sign" || name == "sign_type") continue;
    text += (text.empty() ? "" : "&") + name + "=" + value;
  }
  return md5Hex(text + key);
}

WalletServices::AlipayMerchant WalletServices::AlipayMerchant::fromSettings() {
  AlipayMerchant m;
  readTextSettings({{"sandbox.alipay.partner", &m.partner},
                    {"sandbox.alipay.seller", &m.seller},
                    {"sandbox.alipay.public_key", &m.publicKey},
                    {"sandbox.alipay.key", &m.key, true}});
  return m;
}

WalletServices::WalletServices(const AppServer& app, WeChatPay::Settings wechat)
    : app_(app), wechat_(std::move(wechat)) {}

AppServer::Response WalletServices::alipayPay(const AppServer::Params& params) const {
  auto it = params.find("order");
  const std::string order = it == params.end() ? "" : it->second;
  const size_t signAt = order.find("&sign=\"");
  if (signAt == std::string::npos) return answer(false, "unsigned order");
  const std::string signedPart = order.substr(0, signAt);
  auto fields = quotedPairs(signedPart);
  auto tail = quotedPairs(order.substr(signAt));
  // A missing "sign_type" reads as empty, so it counts as malformed.
  if (!fields || !tail || (*tail)["sign_type"] != "RSA") return answer(false, "malformed order");
  const AlipayMerchant merchant = AlipayMerchant::fromSettings();
  // The sign is percent-decoded here, and then Base64-decoded inside verifyRsaSha1.
  if (!verifyRsaSha1(signedPart, percentDecoded((*tail)["sign"]), merchant.publicKey))
    return answer(false, "signature does not verify");
  if ((*fields)["partner"] != merchant.partner || (*fields)["seller_id"] != merchant.seller)
    return answer(false, "not this merchant");
  AppServer::Params form = {{"out_trade_no", (*fields)["out_trade_no"]},
                            {"total_fee", (*fields)["total_fee"]}};
  // Form reads the two fields, so a non-integer trade number or a non-numeric fee fails with
  // Form's own fault text.
  Form reader(form);
  long long orderId = reader.integer("out_trade_no");
  double amount = reader.number("total_fee");
  if (!reader.ok()) return answer(false, reader.fault());
  std::string reason;
  // Whether the amount fits the order is recordPayment's decision; its reason becomes the message.
  const bool ok = app_.recordPayment(orderId, "alipay", "wallet-" + std::to_string(orderId), amount, &reason);
  return answer(ok, reason);
}

AppServer::Response WalletServices::wechatPay(const AppServer::Params& params) const {
  std::map<std::string, std::string> fields;
  for (const char* key : {"appid", "partnerid", "prepayid", "noncestr", "timestamp", "package", "sign"}) {
    auto it = params.find(key);
    // Missing fields become empty, and weChatPaySign skips empty values and "sign"; an empty sign
    // is refused outright.
    fields[key] = it == params.end() ? "" : it->second;
  }
  if (fields["sign"].empty() || !sameSecret(weChatPaySign(fields, wechat_.merchantKey), fields["sign"]))
    return answer(false, "signature does not verify");
  if (fields["appid"] != wechat_.appId || fields["partnerid"] != wechat_.merchantId)
    return answer(false, "not this merchant");
  auto prepay = app_.store().prepayById(fields["prepayid"]);
  if (!prepay) return answer(false, "unknown prepay");
  std::string reason;
  // The prepay's fee is in fen, so 2550 is recorded as 25.5.
  const bool ok = app_.recordPayment(integerOf((*prepay)["order_id"]), "wechat",
                                     "wallet-" + textOf((*prepay)["out_trade_no"]),
                                     static_cast<double>(integerOf((*prepay)["total_fee"])) / 100, &reason);
  return answer(ok, reason);
}

}  // namespace sandbox
