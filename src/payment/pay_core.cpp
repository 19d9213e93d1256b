#include "payment/pay_core.h"

#include <cstdio>

#include "model/order.h"
#include "model/order_rules.h"
#include "model/walker_type.h"
#include "util/tl_time_util.h"

namespace tlvo::pay {

using foundation::numberOf;
using foundation::textOf;
using foundation::Value;
using foundation::valueAt;

namespace {

template <typename... Args>
std::string format(const char* pattern, Args... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern, args...);
  return buffer;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string beforeFirstBlank(const std::string& text) {
  return text.substr(0, text.find(' '));
}

bool isYes(const std::string& flag) {
  return flag == kFlagYes;
}

LabelText active(std::string text) {
  return {std::move(text), true};
}
LabelText grey(std::string text) {
  return {std::move(text), false};
}

}  // namespace

float floatOf(const Value& v) {
  return static_cast<float>(numberOf(v));
}

std::string yuanText(float amount) {
  return format("%.2f元", amount);
}

BillTexts billTexts(const Bill& bill) {
  const float base = floatOf(bill.base_price), other = floatOf(bill.other_fee), total = floatOf(bill.total);
  BillTexts t;
  t.lblFlagFall = format("%.2lf元", base);
  t.lblTip = format("%.2lf元", other);
  const float mileage = total - base - other;
  t.lblMileageCharge = format("%.2lf元", mileage);
  // The bill's total already holds the tip: it is the sum of the lines above and what the pay button pays.
  t.lblAllMoney = format("%.2lf元", total);
  t.lblCarFall = yuanText(floatOf(bill.distance_cost));
  t.lblCarTip = yuanText(other);
  t.lblCarWaitMoney = yuanText(floatOf(bill.loading_cost));
  t.lblCarAllMoney = yuanText(total);
  return t;
}

bool hasBill(const Order& order) {
  if (!order.bill || order.bill->total.is_null()) return false;
  return floatOf(order.bill->total) != 0 || !order_rules::isUnpaidFinishedOrder(order);
}

BillTexts shownBill(const Order& order) {
  return hasBill(order) ? billTexts(*order.bill) : BillTexts{};
}

BillStep billStep(BillEvent event, const Order& held, const Order* loaded) {
  BillStep step;
  switch (event) {
    case BillEvent::Appearing:
    case BillEvent::FailureDismissed:
      step.asksServer = !hasBill(held);
      step.buttonEnabled = !step.asksServer;
      break;
    case BillEvent::DetailLoaded:
      // A reply without the order's bill (none, or the trip not billed yet) leaves nothing to pay.
      step.takesLoaded = loaded && hasBill(*loaded);
      step.buttonEnabled = step.takesLoaded;
      step.failureAlert = !step.takesLoaded;
      break;
    case BillEvent::DetailFailed:
      step.failureAlert = true;
      break;
  }
  return step;
}

bool isTaxi(const Order& order) {
  return foundation::integerOf(order.type) == TLCarTypeTaxi;
}

std::vector<std::string> addressList(const Order& order) {
  std::vector<std::string> list;
  if (isTaxi(order)) {
    list.push_back(textOf(order.starting_address));
    list.push_back(textOf(order.destination_address));
    return list;
  }
  if (order.batch_orders.empty()) return list;
  list.push_back(textOf(order.batch_orders.front()->starting_address));
  for (const auto& stop : order.batch_orders) list.push_back(textOf(stop->destination_address));
  return list;
}

int addressRowCount(size_t addresses, bool collapsed) {
  if (addresses == 0) return 0;
  return collapsed ? 3 : static_cast<int>(addresses) + 1;
}

AddressRow addressRow(int row, const std::vector<std::string>& addresses, bool collapsed) {
  const int n = collapsed ? 2 : static_cast<int>(addresses.size());
  auto addressAt = [&](int i) {
    return i >= 0 && static_cast<size_t>(i) < addresses.size() ? addresses[static_cast<size_t>(i)] : "";
  };
  if (row == 0) return {"payCellOne", "payCellImage1", "many_order_start_img", addressAt(0)};
  if (row == n - 1) return {"payCellOne", "payCellImage2", "many_order_end_img", addressAt(row)};
  if (row == n) return {"payCellTwo", "payCellImage3", "", ""};
  return {"payCellOne", "payCellImage2", "many_order_way_img", addressAt(row)};
}

std::string mileageText(const Order& order) {
  const double distance = order.bill ? foundation::leadingNumber(textOf(order.bill->distance)) : 0;
  return format("行驶里程数:%.1f公里", distance);
}

std::string countText(const Order& order, size_t addresses) {
  if (isTaxi(order)) {
    const double minutes = order.bill ? numberOf(order.bill->walking_time) : 0;
    return format("行驶时长:%.1f分钟", minutes);
  }
  return format("途经站点:%d个", static_cast<int>(addresses) - 2);
}

std::string showMoreLabel(bool collapsed) {
  return collapsed ? "展示全部" : "收起";
}
std::string showMoreIcon(bool collapsed) {
  return collapsed ? "payDownIcon" : "payDownIcon2";
}

double showMoreDelta(size_t addresses) {
  return addresses < 3 ? 0 : (static_cast<double>(addresses) - 2) * kAddressRowHeight;
}

std::string chooserTitle(int kind) {
  return kind == TLCouponKindCash ? kCashTitle : kDiscountTitle;
}
std::string chooserRule(int kind) {
  return kind == TLCouponKindCash ? kCashRule : kDiscountRule;
}

bool convertDateFromString(const std::string& start, const std::string& end, double now) {
  const auto seconds = [](const std::string& text) {
    return static_cast<long long>(TLTimeUtil::dateFromString(text).value_or(0));
  };
  const auto nowSeconds = static_cast<long long>(now);
  return seconds(start) < nowSeconds && nowSeconds < seconds(end);
}

Value couponListParams(const Value& identity, const std::string& phone) {
  Value params = identity.is_object() ? identity : Value::object();
  params["phone"] = phone;
  params["running_type"] = "taxi";
  return params;
}

std::vector<Value> offeredCoupons(const Value& reply, int kind, const Order& order, double now) {
  std::vector<Value> offered;
  const Value& coupons = valueAt(valueAt(reply, "data"), "coupons");
  if (!coupons.is_array()) return offered;
  const std::string orderType = textOf(order.type);
  for (const auto& coupon : coupons) {
    if (foundation::integerOf(valueAt(coupon, "type")) != kind) continue;
    if (!convertDateFromString(textOf(valueAt(coupon, "start_time")), textOf(valueAt(coupon, "end_time")),
                               now))
      continue;
    if (foundation::integerOf(valueAt(coupon, "status")) != 1) continue;
    for (const auto& part : split(textOf(valueAt(coupon, "walker_type")), ','))
      if (part == orderType) offered.push_back(coupon);
  }
  return offered;
}

int couponRowCount(size_t offered, size_t addresses) {
  if (addresses == 0) return 0;
  return offered == 0 ? 1 : static_cast<int>(offered);
}

CouponRow couponRow(int row, const std::vector<Value>& offered, const std::vector<std::string>& flags) {
  if (row < 0 || static_cast<size_t>(row) >= offered.size()) return {"payCouponCellThree", "", "", "", ""};
  const Value& coupon = offered[static_cast<size_t>(row)];
  const bool cash = foundation::integerOf(valueAt(coupon, "type")) == TLCouponKindCash;
  CouponRow r;
  r.cellId = cash ? "payCouponCellOne" : "payCouponCellTwo";
  r.name = textOf(valueAt(coupon, "coupon_name"));
  r.info = cash ? format("%.2f", floatOf(valueAt(coupon, "fee")))
                : format("%.1f", floatOf(valueAt(coupon, "discount")) * 10);
  r.date = "使用期限  " + beforeFirstBlank(textOf(valueAt(coupon, "start_time"))) + " - " +
           beforeFirstBlank(textOf(valueAt(coupon, "end_time")));
  const bool on = static_cast<size_t>(row) < flags.size() && isYes(flags[static_cast<size_t>(row)]);
  r.switchImage = on ? "paySwitchOnImage" : "paySwitchOffImage";
  return r;
}

void tapCoupon(std::vector<std::string>& flags, int row, int kind) {
  if (row < 0 || static_cast<size_t>(row) >= flags.size()) return;
  std::string& flag = flags[static_cast<size_t>(row)];
  if (kind == TLCouponKindDiscount) {
    if (isYes(flag)) {
      flag = kFlagNo;
      return;
    }
    for (auto& f : flags) f = kFlagNo;
    flag = kFlagYes;
    return;
  }
  flag = isYes(flag) ? kFlagNo : kFlagYes;
}

float couponBase(const Order& order) {
  if (isTaxi(order)) return order.bill ? floatOf(order.bill->total) : 0;
  return floatOf(order.total_cost);
}

CouponApplied applyCoupons(int kind, const std::vector<Value>& offered, const std::vector<std::string>& flags,
                           float base) {
  CouponApplied a;
  const size_t count = std::min(offered.size(), flags.size());
  if (kind == TLCouponKindDiscount) {
    float cap = 0;
    for (size_t i = 0; i < count; ++i) {
      if (!isYes(flags[i])) continue;
      a.couponValue = floatOf(valueAt(offered[i], "discount"));
      cap = floatOf(valueAt(offered[i], "max_fee"));
    }
    a.lblCashCoupon = grey(kNotUsable);
    float total;
    if (a.couponValue < 1) {
      const float s = base * (1 - a.couponValue);
      const float saving = s > cap ? cap : s;
      total = s > cap ? base - cap : base * a.couponValue;
      a.lblCoupon = active(format("-%.2f", saving));
      a.lblCarCoupon = active(format("-%.2f", saving));
      a.lblUseCoupon = format("(已优惠  ¥ %.2f)", saving);
      a.lblCarCashCoupon = grey(kNotUsable);
    } else {
      a.lblCoupon = grey(kNotUsed);
      a.lblCarCashCoupon = grey(kNotUsable);
      a.lblCarCoupon = grey(kNotUsed);
      const float saving = base * (1 - a.couponValue);
      a.lblUseCoupon = format("(已优惠  ¥ %.2f)", saving);
      total = base * a.couponValue;
    }
    a.total = yuanText(total);
    return a;
  }
  for (size_t i = 0; i < count; ++i)
    if (isYes(flags[i])) a.cashCouponValue += floatOf(valueAt(offered[i], "fee"));
  if (a.cashCouponValue > base) a.cashCouponValue = base;
  a.lblCoupon = grey(kNotUsable);
  if (a.cashCouponValue > 0) {
    a.lblCashCoupon = active(format("-%.2f", a.cashCouponValue));
    a.lblCarCashCoupon = active(format("-%.2f", a.cashCouponValue));
    a.lblCarCoupon = grey(kNotUsable);
  } else {
    a.lblCashCoupon = grey(kNotUsed);
    a.lblCarCashCoupon = grey(kNotUsed);
    a.lblCarCoupon = grey(kNotUsable);
  }
  a.lblUseCoupon = format("(已优惠  ¥ %.2f)", a.cashCouponValue);
  a.total = yuanText(base - a.cashCouponValue);
  return a;
}

bool reportsCoupons(float couponValue, float cashCouponValue) {
  return couponValue < 1 || cashCouponValue > 0;
}

Value useCouponParams(const Value& identity, const std::vector<Value>& offered,
                      const std::vector<std::string>& flags, const Order& order, int kind) {
  Value params = identity.is_object() ? identity : Value::object();
  std::string ids;
  for (size_t i = 0; i < std::min(offered.size(), flags.size()); ++i) {
    if (!isYes(flags[i])) continue;
    if (!ids.empty()) ids += ",";
    ids += textOf(valueAt(offered[i], "id"));
  }
  params["coupon_id"] = ids;
  params["order_id"] = textOf(requestOrderID(order));
  params["type"] = std::to_string(kind);
  return params;
}

namespace {

// A text total is read by its leading number, as any float text is; a text with none (blank,
// "abc") is unreadable.
bool startsWithNumber(std::string_view text) {
  size_t i = text.find_first_not_of(" \t\n\r");
  if (i == std::string_view::npos) return false;
  if (text[i] == '+' || text[i] == '-') ++i;
  if (i < text.size() && text[i] == '.') ++i;
  return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

}  // namespace

CouponUsedOutcome couponUsedOutcome(const Value& reply) {
  const Value& total = valueAt(valueAt(reply, "data"), "total");
  const bool readable =
      total.is_number() || (total.is_string() && startsWithNumber(total.get_ref<const std::string&>()));
  if (!readable) return {CouponUsedOutcome::Fail, 0};
  const float amount = floatOf(total);
  if (amount > 0) return {CouponUsedOutcome::Pay, amount};
  return {CouponUsedOutcome::Rate, 0};
}

ServerPayState serverPayState(const Order* loaded) {
  if (!loaded || !loaded->payment_status.is_number()) return ServerPayState::Unknown;
  const double status = loaded->payment_status.get<double>();
  if (status == 1) return ServerPayState::Paid;
  if (status == 0) return ServerPayState::NotPaid;
  return ServerPayState::Unknown;
}

PayStep afterEvent(PayEvent event) {
  PayStep step;
  switch (event) {
    case PayEvent::WalletSucceeded:
      step.rates = true;
      break;
    case PayEvent::WalletProcessing:  // "still processing" is no failure: said at once
      step.walletMessage = true;
      step.asksServer = true;
      break;
    case PayEvent::WalletOther:
    case PayEvent::PayTapped:
      step.asksServer = true;
      break;
  }
  return step;
}

PayStep afterServer(PayEvent event, ServerPayState state) {
  PayStep step;
  switch (state) {
    case ServerPayState::Paid:
      step.rates = true;
      break;
    case ServerPayState::NotPaid:
      if (event == PayEvent::PayTapped) {
        step.pays = true;
      } else {
        step.walletMessage = event == PayEvent::WalletOther;
        step.buttonEnabled = true;
      }
      break;
    case ServerPayState::Unknown:
      step.buttonEnabled = true;
      step.checksFirst = true;
      break;
  }
  return step;
}

}  // namespace tlvo::pay
