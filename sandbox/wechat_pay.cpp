#include "sandbox/wechat_pay.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <vector>

#include "sandbox/digest.h"
#include "sandbox/pages.h"
#include "sandbox/text_settings.h"
#include "sandbox/time_text.h"

namespace sandbox {

using foundation::Value;

namespace {

// These are checked in this order; the first one that is absent or empty is named in the failure.
const char* const kRequiredFields[] = {
    "appid",     "mch_id",     "nonce_str",  "body", "out_trade_no", "spbill_create_ip",
    "total_fee", "notify_url", "trade_type", "sign"};

bool isDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Texts in ascending order, where runs of digits compare by their value ("a2" before "a10").
bool numericLess(const std::string& a, const std::string& b) {
  // For "a2" against "a10", the digit runs "2" and "10" differ in length, so "a2" sorts first.
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      size_t iEnd = i, jEnd = j;
      while (iEnd < a.size() && isDigit(a[iEnd])) ++iEnd;
      while (jEnd < b.size() && isDigit(b[jEnd])) ++jEnd;
      while (i + 1 < iEnd && a[i] == '0') ++i;
      while (j + 1 < jEnd && b[j] == '0') ++j;
      std::string x = a.substr(i, iEnd - i), y = b.substr(j, jEnd - j);
      // Without leading zeros, a longer run is the larger value, and runs of equal length compare
      // as text; this works for runs of any length.
      if (x.size() != y.size()) return x.size() < y.size();
      if (x != y) return x < y;
      i = iEnd;
      j = jEnd;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  // When one text runs out first, the shorter remainder sorts first, so "ab" comes before "abc".
  return a.size() - i < b.size() - j;
}

// One element a line, so that the text between the last element and "</xml>" is a single line feed.
std::string xmlOf(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out = "<xml>\n";
  // Only the values are escaped; names are written as given.
  for (const auto& [name, value] : fields) out += "<" + name + ">" + htmlEscaped(value) + "</" + name + ">\n";
  return out + "</xml>";
}

AppServer::Response xmlReply(std::string body) {
  return {200, "application/xml", std::move(body)};
}

AppServer::Response failure(const std::string& message) {
  return xmlReply(xmlOf({{"return_code", "FAIL"}, {"return_msg", message}}));
}

}  // namespace

std::string weChatPaySign(const std::map<std::string, std::string>& fields, const std::string& merchantKey) {
  std::vector<std::string> names;
  for (const auto& [name, value] : fields) {
    // For {"appid":"x","body":"y","sign":"s"} and key K, the hashed text is
    // "appid=x&body=y&key=K".
    if (!value.empty() && name != "sign" && name != "key") names.push_back(name);
  }
  std::sort(names.begin(), names.end(), numericLess);
  std::string text;
  for (const auto& name : names) text += name + "=" + fields.at(name) + "&";
  return md5Hex(text + "key=" + merchantKey, true);
}

std::string signedWeChatPayXml(std::map<std::string, std::string> fields, const std::string& merchantKey) {
  // Any "sign" already present is left out of the signing by weChatPaySign and then overwritten
  // here.
  fields["sign"] = weChatPaySign(fields, merchantKey);
  return xmlOf({fields.begin(), fields.end()});
}

WeChatPay::Settings WeChatPay::Settings::fromSettings() {
  Settings s;
  readTextSettings({{"sandbox.wechat_pay.app_id", &s.appId},
                    {"sandbox.wechat_pay.mch_id", &s.merchantId},
                    {"sandbox.wechat_pay.key", &s.merchantKey, true}});
  return s;
}

WeChatPay::WeChatPay(std::shared_ptr<Store> store, std::shared_ptr<foundation::Clock> clock,
                     std::shared_ptr<SandboxLog> log, Settings settings)
    : store_(std::move(store)),
      clock_(std::move(clock)),
      log_(std::move(log)),
      settings_(std::move(settings)) {}

std::string WeChatPay::signedReply(std::map<std::string, std::string> fields) const {
  // The nonce is set before signing, so the signature covers it, and two replies to the same order
  // differ.
  fields["nonce_str"] = randomHex(8);
  return signedWeChatPayXml(std::move(fields), settings_.merchantKey);
}

AppServer::Response WeChatPay::unifiedOrder(const std::string& body) const {
  // This one time stamps the log lines and the prepay's "created_at", and its digits go into the
  // prepay id.
  std::string now = serverTime(clock_->now());
  auto refuse = [&](const std::string& why) { log_->write(now + " unified order refused: " + why); };
  pugi::xml_document doc;
  pugi::xml_node xml;
  // A body that does not parse, or that has no root <xml>, gets an unsigned FAIL reply.
  if (doc.load_string(body.c_str())) xml = doc.child("xml");
  if (!xml) {
    refuse("not an XML order");
    return failure("XML格式错误");
  }
  std::map<std::string, std::string> fields;
  for (pugi::xml_node node : xml.children()) {
    // Only element children count, each read as its text; for repeated names, emplace keeps the
    // first.
    if (node.type() == pugi::node_element) fields.emplace(node.name(), node.text().as_string());
  }
  for (const char* name : kRequiredFields) {
    auto field = fields.find(name);
    if (field == fields.end() || field->second.empty()) {
      refuse(std::string("missing ") + name);
      return failure(std::string("缺少参数") + name);
    }
  }
  // The signature covers every non-empty field received, optional ones included.
  if (!sameSecret(fields["sign"], weChatPaySign(fields, settings_.merchantKey))) {
    refuse("wrong signature");
    return failure("签名错误");
  }

  std::map<std::string, std::string> reply = {{"return_code", "SUCCESS"},
                                              {"return_msg", "OK"},
                                              {"appid", settings_.appId},
                                              {"mch_id", settings_.merchantId}};
  if (fields.count("device_info")) reply["device_info"] = fields["device_info"];
  // The reply keeps "return_code" SUCCESS but sets "result_code" FAIL, and it is signed like a
  // success.
  auto businessFailure = [&](const std::string& code, const std::string& description) {
    refuse(code);
    reply["result_code"] = "FAIL";
    reply["err_code"] = code;
    reply["err_code_des"] = description;
    return xmlReply(signedReply(reply));
  };
  if (fields["appid"] != settings_.appId || fields["mch_id"] != settings_.merchantId)
    return businessFailure("APPID_MCHID_NOT_MATCH", "appid和mch_id不匹配");
  const std::string& fee = fields["total_fee"];
  // At most 9 digits, with no sign or spaces, keeps stoll from overflowing; "0" is refused.
  bool feeReads = fee.size() <= 9 && std::all_of(fee.begin(), fee.end(), isDigit) && std::stoll(fee) > 0;
  if (fields["trade_type"] != "APP" || !feeReads) return businessFailure("PARAM_ERROR", "参数错误");

  const std::string& tradeNo = fields["out_trade_no"];
  // The lock is held from the lookup to the insert, so two concurrent orders with one trade number
  // cannot both add a prepay.
  auto guard = store_->lock();
  std::string prepayId;
  if (auto known = store_->prepayByTrade(tradeNo)) {
    // The stored fee's text is compared with the received text.
    if (foundation::textOf((*known)["total_fee"]) != fee)
      return businessFailure("OUT_TRADE_NO_USED", "商户订单号重复");
    prepayId = foundation::textOf((*known)["prepay_id"]);  // the same order asked again
  } else {
    std::string digits;
    for (char c : now) {
      if (isDigit(c)) digits += c;
    }
    // A time "yyyy-MM-dd HH:mm:ss" contributes its 14 digits here.
    prepayId = "wx" + digits + randomHex(10);
    // The order id is read after the last '-', or from the whole trade number when there is none.
    // "x-1001" gives 1001; a part that is not digits, or longer than 18 of them, gives 0.
    std::string orderPart = tradeNo.substr(tradeNo.rfind('-') + 1);
    bool orderReads = !orderPart.empty() && orderPart.size() <= 18 &&
                      std::all_of(orderPart.begin(), orderPart.end(), isDigit);
    store_->addPrepay({{"prepay_id", prepayId},
                       {"out_trade_no", tradeNo},
                       {"order_id", orderReads ? std::stoll(orderPart) : 0},
                       {"total_fee", std::stoll(fee)},
                       {"created_at", now}});
    log_->write(now + " unified order " + tradeNo + " for " + fee + " fen: prepay " + prepayId);
  }
  reply["result_code"] = "SUCCESS";
  reply["trade_type"] = "APP";
  reply["prepay_id"] = prepayId;
  return xmlReply(signedReply(reply));
}

}  // namespace sandbox
