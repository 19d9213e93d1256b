// Coupons, promotions, the web pages, and the payment services' notifications.
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "sandbox/app_server.h"
#include "sandbox/billing.h"
#include "sandbox/car_icons.h"
#include "sandbox/digest.h"
#include "sandbox/form.h"
#include "sandbox/pages.h"
#include "sandbox/wallet_services.h"
#include "sandbox/wechat_pay.h"

namespace sandbox {

using foundation::integerOf;
using foundation::numberOf;
using foundation::textOf;
using foundation::Value;

namespace {

// Coupon "type" values (also the request's "type") and coupon "status" values as the store keeps
// them.
constexpr int kCashCoupon = 1;
constexpr int kDiscountCoupon = 2;
constexpr int kCouponUsable = 1;
constexpr int kCouponUsed = 2;

// Splits on every separator: "" gives no parts, "1,,2" gives "1", "" and "2", and a trailing
// separator adds no empty last part.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// The coupon's "walker_type" is a comma list of car type ids compared as exact text, so "3,7"
// applies to type 7 but "3, 7" does not.
bool appliesTo(const Value& coupon, long long carType) {
  for (const auto& part : split(textOf(coupon["walker_type"]), ',')) {
    if (part == std::to_string(carType)) return true;
  }
  return false;
}

// Wraps a body in a 200 response of the given content type.
AppServer::Response text(const std::string& contentType, std::string body) {
  return {200, contentType, std::move(body)};
}

}  // namespace

// A "running_type" other than train or taxi fails the form and gives a null reply; the count is
// taken before the list is moved into the reply.
Value AppServer::couponList(Form& form, long long ownerId) const {
  std::string runningType = form.choice("running_type", {"train", "taxi"});
  if (!form.ok()) return nullptr;
  Value coupons = Value::array();
  for (auto& coupon : store_->coupons(ownerId, runningType)) coupons.push_back(std::move(coupon));
  size_t count = coupons.size();
  return successReply({{"coupons", std::move(coupons)}}, onePage(count));
}

// Applies the chosen coupons of one kind ("type": 1 cash, any number; 2 discount, exactly one) to a billed,
// unpaid order, once. "data"/"total" is what is left to pay; coupons that cover the bill pay it.
Value AppServer::couponUsed(Form& form, long long ownerId) const {
  // The transaction opens before the order is read, so the checks below and the writes see the
  // same order.
  Value error;
  // The coupons, what is left to pay and the payment they may make are one write.
  Store::Transaction transaction(*store_);
  auto order = ownOrder(form, ownerId, &error);
  if (!order) return error;
  long long kind = form.integer("type");
  std::string ids = form.text("coupon_id");
  if (!form.ok()) return nullptr;
  if (kind != kCashCoupon && kind != kDiscountCoupon) return errorReply(kBadParameter, "unknown coupon type");

  // The order must be unpaid and billed, and the store must hold an amount due for it.
  long long orderId = integerOf((*order)["id"]);
  auto due = store_->amountDue(orderId);
  if (!due || integerOf((*order)["payment_status"]) != 0 || !(*order).contains("bill")) {
    return errorReply(kOrderStateConflict, "the order has no bill to pay");
  }
  double total = numberOf((*order)["bill"]["total"]);
  // Less due than billed (beyond half a fen) means coupons were already applied: total 30 and due
  // 25 answer the same request again with discount 5, and refuse any other.
  if (*due < total - 0.005) {
    // The same report again (the customer paid nothing after it, then retried): the same answer.
    if (sameCouponsUsed(ids, kind, orderId, ownerId))
      return successReply(
          {{"order_id", orderId}, {"coupon_id", ids}, {"discount", money(total - *due)}, {"total", *due}});
    return errorReply(kOrderStateConflict, "coupons were applied to this order already");
  }

  std::vector<Value> chosen;
  std::string now = timeText();
  // Each id goes through a one-field Form so it is read by the same integer rules as request
  // fields; a malformed part is reported as an unknown coupon.
  for (const auto& part : split(ids, ',')) {
    Form::Params idParams = {{"coupon_id", part}};
    Form idForm(idParams);
    long long couponId = idForm.integer("coupon_id");
    auto coupon = idForm.ok() ? store_->coupon(couponId) : std::nullopt;
    if (!coupon || store_->couponOwner(couponId) != ownerId)
      return errorReply(kCouponNotUsable, "unknown coupon");
    // The validity window is exclusive at both ends and compared as text, so start_time and
    // end_time must share the format of timeText.
    if (integerOf((*coupon)["status"]) != kCouponUsable || integerOf((*coupon)["type"]) != kind ||
        !(textOf((*coupon)["start_time"]) < now && now < textOf((*coupon)["end_time"])) ||
        !appliesTo(*coupon, integerOf((*order)["type"]))) {
      return errorReply(kCouponNotUsable, "coupon " + part + " cannot be used on this order");
    }
    // Naming one coupon twice, as in "5,5", is refused rather than counted twice.
    for (const auto& c : chosen) {
      if (c["id"] == (*coupon)["id"])
        return errorReply(kCouponNotUsable, "coupon " + part + " is named twice");
    }
    chosen.push_back(std::move(*coupon));
  }
  // An empty "coupon_id" splits into no parts and ends here.
  if (chosen.empty()) return errorReply(kBadParameter, "no coupon named");
  if (kind == kDiscountCoupon && chosen.size() > 1)
    return errorReply(kCouponNotUsable, "one discount coupon only");

  // Cash coupons add their "fee"s; a discount coupon saves the unpaid share of the due amount up
  // to "max_fee": due 40, discount 0.8, max_fee 5 gives min(8, 5) = 5, leaving 35.
  double saving = 0;
  for (const auto& c : chosen) saving += numberOf(c["fee"]);
  if (kind == kDiscountCoupon) {
    const Value& c = chosen.front();
    saving = std::min(*due * (1 - numberOf(c["discount"])), numberOf(c["max_fee"]));
  }
  // The saving is clamped to 0 through due, so cash coupons of 50 on a due of 30 save 30 and leave
  // 0.
  saving = money(std::min(std::max(saving, 0.0), *due));
  double left = money(*due - saving);
  // Every chosen coupon is marked used and tied to this order, which sameCouponsUsed later reads
  // back.
  for (const auto& c : chosen) {
    store_->updateCoupon(integerOf(c["id"]), [&](Value& coupon) {
      coupon["status"] = kCouponUsed;
      coupon["order_id"] = orderId;
      coupon["updated_at"] = now;
    });
  }
  // The due amount is lowered first: a fully covered order is then paid with amount 0, which
  // recordPayment accepts only because it now matches the due 0.
  store_->setAmountDue(orderId, left);
  if (left <= 0) recordPayment(orderId, "coupon", "coupon-" + std::to_string(orderId), 0);
  transaction.commit();
  return successReply({{"order_id", orderId}, {"coupon_id", ids}, {"discount", saving}, {"total", left}});
}

// Whether the ids name exactly the coupons of this kind used on the order.
bool AppServer::sameCouponsUsed(const std::string& ids, long long kind, long long orderId,
                                long long ownerId) const {
  // Malformed or repeated ids give false; then every coupon used on the order must be of this kind
  // and named: ids "4,9" with only coupon 4 used give 1 used against 2 named, so false.
  std::vector<long long> named;
  for (const auto& part : split(ids, ',')) {
    Form::Params idParams = {{"coupon_id", part}};
    Form idForm(idParams);
    long long couponId = idForm.integer("coupon_id");
    if (!idForm.ok() || std::find(named.begin(), named.end(), couponId) != named.end()) return false;
    named.push_back(couponId);
  }
  size_t used = 0;
  for (const auto& coupon : store_->coupons(ownerId)) {
    if (integerOf(coupon["status"]) != kCouponUsed || integerOf(coupon["order_id"]) != orderId) continue;
    ++used;
    if (integerOf(coupon["type"]) != kind ||
        std::find(named.begin(), named.end(), integerOf(coupon["id"])) == named.end())
      return false;
  }
  return used > 0 && used == named.size();
}

// Each promotion's four link fields are made absolute; a missing one passes "" to absoluteUrl.
Value AppServer::promotionList(Form&, long long) const {
  Value promotions = Value::array();
  for (auto& p : store_->promotions()) {
    for (const char* key : {"url", "share_url", "img", "share_img"}) p[key] = absoluteUrl(p.value(key, ""));
    promotions.push_back(std::move(p));
  }
  size_t count = promotions.size();
  return successReply({{"promotions", std::move(promotions)}}, onePage(count));
}

// Returns nullopt when no route matches the path, and a 404 page when a route matches but its
// record does not exist.
std::optional<AppServer::Response> AppServer::page(const std::string& path) const {
  if (path == "coupon/explain") return text("text/html; charset=utf-8", couponRulesPage());
  const std::string pagePrefix = "promotion/page/";
  const std::string imagePrefix = "promotion/image/";
  // Gives 0 for no match, so "promotion/page/0" also counts as no match; at most 9 digits keep
  // stoll in range, and "promotion/image/12.png" gives 12.
  auto idAfter = [&](const std::string& prefix, const std::string& suffix) -> long long {
    if (path.rfind(prefix, 0) != 0 || path.size() < prefix.size() + suffix.size() + 1) return 0;
    if (path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) return 0;
    std::string digits = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
      return 0;
    return std::stoll(digits);
  };
  if (long long id = idAfter(pagePrefix, "")) {
    auto promotion = store_->promotion(id);
    if (!promotion) return Response{404, "text/html; charset=utf-8", notFoundPage()};
    return text("text/html; charset=utf-8", promotionPage(*promotion));
  }
  // An icon is served only while the stored car type still names this very icon path.
  if (long long typeId = carTypeIdOfIconPath(path)) {
    auto type = store_->walkerType(typeId);
    if (!type || type->value("icon", "") != carTypeIconPath(typeId))
      return Response{404, "text/html; charset=utf-8", notFoundPage()};
    return text("image/png", carTypeIcon(typeId));
  }
  if (long long id = idAfter(imagePrefix, ".png")) {
    if (!store_->promotion(id)) return Response{404, "text/html; charset=utf-8", notFoundPage()};
    return text("image/png", promotionImage());
  }
  return std::nullopt;
}

// Returns true when the payment is recorded or already was; on refusal it logs the reason, hands
// it back through reason when given, and writes nothing.
bool AppServer::recordPayment(long long orderId, const std::string& channel, const std::string& tradeNo,
                              double amount, std::string* reason) const {
  auto fail = [&](const char* why) {
    if (reason) *reason = why;
    log_->write(timeText() + " payment refused for order " + std::to_string(orderId) + ": " + why);
    return false;
  };
  // The payment, what is left to pay and the order's state are one write.
  Store::Transaction transaction(*store_);
  auto known = store_->paymentByTrade(channel, tradeNo);
  // A trade number already recorded for a different order is never moved to this one.
  if (known && integerOf((*known)["order_id"]) != orderId) return fail("trade of another order");
  auto order = store_->orderRecord(orderId);
  if (!order) return fail("unknown order");
  const bool paid = integerOf((*order)["payment_status"]) != 0;
  // A repeated notification for a paid order succeeds without writing, so the service stops
  // resending.
  if (known && paid) return true;  // the service repeats its notification
  if (!known) {
    auto due = store_->amountDue(orderId);
    if (!due) return fail("no bill yet");
    if (paid) return fail("paid already");
    // A new trade must pay the whole due amount within half a fen: due 25.00 accepts 24.996 but
    // refuses 24.99.
    if (std::fabs(amount - *due) > 0.005) return fail("not the amount due");
  }
  // A known trade of an unpaid order (written before its order was, by an older sandbox) completes it.
  std::string at = timeText();
  // A known trade of an unpaid order is not added again; only the order is completed below.
  if (!known) {
    store_->addPayment({{"order_id", orderId},
                        {"channel", channel},
                        {"trade_no", tradeNo},
                        {"amount", amount},
                        {"paid_at", at}});
  }
  // Paying clears the amount due and moves an order in status 6 or 7 on to 8; other statuses keep
  // their value.
  store_->setAmountDue(orderId, 0);
  store_->updateOrder(orderId, [&](Value& o) {
    o["payment_status"] = 1;
    int status = static_cast<int>(integerOf(o["status"]));
    if (status == 6 || status == 7) o["status"] = 8;
    o["updated_at"] = at;
    return true;
  });
  transaction.commit();
  // The logged amount is the one the known trade recorded, or the one just paid.
  log_->write(at + " order " + std::to_string(orderId) + " paid " +
              foundation::formatNumber(known ? numberOf((*known)["amount"]) : amount) + " by " + channel);
  notifyOrderChanged(orderId);
  return true;
}

// Pays the whole amount due under an "admin-" trade number; the empty text means success, any
// other text is the reason for refusal.
std::string AppServer::payAmountDue(long long orderId) const {
  auto due = store_->amountDue(orderId);
  std::string reason;
  if (!due) return store_->orderRecord(orderId) ? "no bill yet" : "unknown order";
  return recordPayment(orderId, "alipay", "admin-" + std::to_string(orderId), *due, &reason) ? "" : reason;
}

// Alipay posts a form: out_trade_no (the order id), trade_no, trade_status, total_fee (yuan), signed with
// the partner key (sign_type MD5, sign). It wants the text "success" back, or it notifies again.
AppServer::Response AppServer::aliNotify(const Params& params) const {
  // The first of notificationKeys is the Alipay key; while it is empty, every notification is
  // refused.
  const std::string key = notificationKeys().first;
  auto sign = params.find("sign");
  auto signType = params.find("sign_type");
  if (key.empty() || sign == params.end() || signType == params.end() || signType->second != "MD5" ||
      !sameSecret(alipayNotifySign(params, key), sign->second)) {
    log_->write(timeText() + " Alipay notification refused: not signed by Alipay");
    return text("text/plain", "fail");
  }
  Form form(params);
  long long orderId = form.integer("out_trade_no");
  std::string tradeNo = form.text("trade_no", true);
  std::string status = form.text("trade_status");
  double amount = form.number("total_fee");
  // An unreadable form answers "fail"; trade statuses other than the two success ones are
  // acknowledged with "success" and record nothing.
  if (!form.ok()) return text("text/plain", "fail");
  if (status != "TRADE_SUCCESS" && status != "TRADE_FINISHED") return text("text/plain", "success");
  return text("text/plain", recordPayment(orderId, "alipay", tradeNo, amount) ? "success" : "fail");
}

// WeChat Pay posts XML: out_trade_no, transaction_id, result_code, total_fee (fen), signed with the
// merchant key (sign). It notifies only trades it made a prepay for (the unified order,
// sandbox/wechat_pay.h), which names the order and the fee.
AppServer::Response AppServer::wxNotify(const std::string& body) const {
  // The acknowledgement WeChat Pay expects; FAIL makes it notify again.
  auto reply = [](bool ok) {
    return text("application/xml", std::string("<xml><return_code><![CDATA[") + (ok ? "SUCCESS" : "FAIL") +
                                       "]]></return_code><return_msg><![CDATA[" + (ok ? "OK" : "FAIL") +
                                       "]]></return_msg></xml>");
  };
  pugi::xml_document doc;
  // Text that is not XML is refused; in the fields map, emplace keeps the first of repeated
  // elements for the signature check.
  if (!doc.load_string(body.c_str())) return reply(false);
  pugi::xml_node xml = doc.child("xml");
  auto field = [&](const char* name) { return std::string(xml.child(name).text().as_string()); };
  std::map<std::string, std::string> fields;
  for (pugi::xml_node element : xml.children()) fields.emplace(element.name(), element.text().as_string());
  const std::string key = notificationKeys().second;
  if (key.empty() || field("sign").empty() || !sameSecret(weChatPaySign(fields, key), field("sign"))) {
    log_->write(timeText() + " WeChat Pay notification refused: not signed by WeChat Pay");
    return reply(false);
  }
  // A failed return_code is refused; a failed result_code is acknowledged and records no payment.
  if (field("return_code") != "SUCCESS") return reply(false);
  if (field("result_code") != "SUCCESS") return reply(true);
  std::string tradeNo = field("out_trade_no");
  std::string transaction = field("transaction_id");
  auto prepay = store_->prepayByTrade(tradeNo);
  // The notified fee must match the prepay's total_fee as text, and the order is taken from the
  // prepay, never from the notification.
  if (!prepay || transaction.empty() || field("total_fee") != textOf((*prepay)["total_fee"])) {
    log_->write(timeText() + " WeChat Pay notification refused for trade " + tradeNo);
    return reply(false);
  }
  // The prepay's fee is in fen: 2500 is paid as 25 yuan.
  long long fen = integerOf((*prepay)["total_fee"]);
  return reply(
      recordPayment(integerOf((*prepay)["order_id"]), "wechat", transaction, static_cast<double>(fen) / 100));
}

}  // namespace sandbox
