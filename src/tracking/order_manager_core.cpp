/*
 * Decides, from an order's state, payment state and type, what the order manager's tabs and rows
 * show and do, and what an order history row shows. Every function reads only its arguments and
 * keeps no state, so callers may use them in any order. isTaxi feeds the background, detail id and
 * row target choices, and keeps feeds rowsFor.
 */
#include "tracking/order_manager_core.h"

#include <cstdint>
#include <cstdio>

#include "model/order.h"

namespace tlvo {
namespace order_manager {

namespace {

// Narrows the integer to 32 bits, so keeps compares states as 32-bit values; an out-of-range value
// is reduced before the comparison.
int32_t int32Of(const foundation::Value& v) {
  return static_cast<int32_t>(foundation::integerOf(v));
}

constexpr const char* kWaitDriver = "等待司机到达";
constexpr const char* kToPay = "待支付";
constexpr const char* kToRate = "待评价";
constexpr const char* kCancelButton = "取消订单";
constexpr const char* kPayButton = "确认支付";
constexpr const char* kRateButton = "评价";

}  // namespace

// The completed tab keeps an order whatever its state; an unknown mode keeps none, so rowsFor then
// returns an empty list.
bool keeps(int mode, const Order& order) {
  const int32_t s = int32Of(order.status);
  switch (mode) {
    case ModeSending:
      return s == TLOrderStatusBroadcasting;
    case ModeRunning:
      return s >= TLOrderStatusAccepted && s <= TLOrderStatusAwaitingDriverRating;
    case ModeCompleted:
      return true;
    default:
      return false;
  }
}

std::vector<std::shared_ptr<Order>> rowsFor(int mode, const std::vector<std::shared_ptr<Order>>& orders) {
  std::vector<std::shared_ptr<Order>> rows;
  for (const auto& order : orders)
    if (order && keeps(mode, *order)) rows.push_back(order);
  return rows;
}

bool isTaxi(const Order& order) {
  return foundation::integerOf(order.type) == kTaxiType;
}

const char* carTypeBackgroundImage(const Order& order) {
  return isTaxi(order) ? "cartype_bakground_image1.png" : "cartype_bakground_image2.png";
}

// shows gives a visible button with its title, hides an empty title and a hidden button. For
// example state 6 paid yields the rate pair and unpaid the pay pair, while state 9 paid hides the
// button.
RunningRow runningRow(long long status, long long paymentStatus, bool taxi) {
  const auto shows = [](const char* text, const char* button) { return RunningRow{text, button, false}; };
  const auto hides = [](const char* text) { return RunningRow{text, "", true}; };
  const bool paid = paymentStatus == TLPaymentStatusPaid;
  switch (status) {
    case 2:
      return taxi ? shows(kToPay, kPayButton) : shows(kWaitDriver, kCancelButton);
    case 3:
      return shows(kWaitDriver, kCancelButton);
    case 4:
      return shows(taxi ? "司机已到达" : kWaitDriver, kCancelButton);
    case 5:
      return hides(taxi ? "乘客已上车" : "货运途中");
    case 6:
    case 8:
      return paid ? shows(kToRate, kRateButton) : shows(kToPay, kPayButton);
    case 7:
      return shows(kToPay, kPayButton);
    case 9:
      return paid ? hides("司机未评价") : shows(kToPay, kPayButton);
    default:
      // A cargo row below state 2 waits with the cancel button; any other unlisted state gets the
      // pay pair, e.g. state 10, or a taxi in state 1.
      if (status < 2 && !taxi) return shows(kWaitDriver, kCancelButton);
      return shows(kToPay, kPayButton);
  }
}

// Every state of 0 or below, cancellations included, turns grey; a positive state other than
// completed keeps the labels' colours.
CompletedRow completedRow(long long status) {
  if (status == TLOrderStatusCompleted) return {"已完成", RowColour::Orange};
  if (status <= 0) return {"已取消", RowColour::Grey};
  return {"已完成", RowColour::Untouched};
}

Countdown countdown(long long elapsed, long long status) {
  // The whole minutes waited decide; the shown minutes are those within the hour.
  if (elapsed >= kCancelAfterSeconds && status == TLOrderStatusBroadcasting) return {"", true};
  // Subtracting the whole hours keeps minutes below 60: an elapsed 3725 in a state other than 1
  // gives 62 - 60 = 2 minutes and 5 seconds, shown "02:05".
  const long long minutes = elapsed / 60 - (elapsed / 3600) * 60;
  char text[48];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(minutes), static_cast<int>(elapsed % 60));
  return {text, false};
}

// The checks run in order, so a state of 4 or below, negatives too, asks a reason whatever the
// payment state. State 5 gives None, and a paid state above 9 also gives None.
ButtonAction buttonAction(long long status, long long paymentStatus) {
  const auto s = static_cast<int32_t>(status);
  const auto p = static_cast<int32_t>(paymentStatus);
  if (s <= 4) return ButtonAction::AskReason;
  if (s >= 6 && s <= 9 && p == TLPaymentStatusPaid) return ButtonAction::Rate;
  if (s > 5 && p == TLPaymentStatusUnpaid) return ButtonAction::Pay;
  return ButtonAction::None;
}

// A taxi returns its id even when it is 0; only a cargo order with id 0 falls back to order_id.
long long detailOrderId(const Order& order) {
  const long long id = foundation::integerOf(order.id);
  if (isTaxi(order) || id != 0) return id;
  return foundation::integerOf(order.order_id);
}

// The completed tab always leads somewhere. A taxi gets the receipt unless either side cancelled,
// while a cargo order gets it only when completed, so every other cargo state shows the toast.
RowTarget rowTarget(int mode, const Order& order) {
  const long long s = foundation::integerOf(order.status);
  const bool taxi = isTaxi(order);
  switch (mode) {
    case ModeSending:
      if (s == TLOrderStatusBroadcasting) return taxi ? RowTarget::TaxiBroadcast : RowTarget::CargoBroadcast;
      return RowTarget::None;
    case ModeRunning:
      if (s >= TLOrderStatusAccepted && s <= TLOrderStatusUnderway)
        return taxi ? RowTarget::TaxiProgress : RowTarget::CargoProgress;
      return RowTarget::None;
    case ModeCompleted:
      if (taxi)
        return s == TLOrderStatusCancelled || s == TLOrderStatusDriverCancelled ? RowTarget::CancelledToast
                                                                                : RowTarget::Receipt;
      return s == TLOrderStatusCompleted ? RowTarget::Receipt : RowTarget::CancelledToast;
    default:
      return RowTarget::None;
  }
}

// An empty text, or one of only '+' and '-', returns false because no digit was seen; any other
// character ends the scan at once.
bool dialablePhone(const std::string& phone) {
  bool digit = false;
  for (char c : phone) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c != '+' && c != '-')
      return false;
  }
  return digit;
}

namespace {
constexpr int kTabs = 3;
constexpr int kDividers = 2;
// Each tab gets an equal share of the width left after the two 1-pt dividers: a 320-wide bar gives
// (320 - 2) / 3 = 106.
double buttonWidth(double width) {
  return (width - kDividers) / kTabs;
}
}  // namespace

std::vector<BarFrame> toolBarButtons(double width) {
  const double w = buttonWidth(width);
  std::vector<BarFrame> frames;
  for (int i = 0; i < kTabs; ++i) frames.push_back({i * (w + 1), w});
  return frames;
}

// Each divider starts where its left button ends: for w = 106 at 106 and 213, between buttons at
// 0, 107 and 214.
std::vector<BarFrame> toolBarDividers(double width) {
  const double w = buttonWidth(width);
  std::vector<BarFrame> frames;
  for (int i = 0; i < kDividers; ++i) frames.push_back({w + i * (w + 1), 1});
  return frames;
}

}  // namespace order_manager

namespace order_history {

// The cancelled cases are named constants, so they must differ from 1 to 10, or the duplicate case
// labels would not compile.
std::string stateText(long long status) {
  switch (status) {
    case 1:
      return "已发单";
    case 2:
      return "已接单";
    case 3:
      return "订单开始";
    case 4:
      return "开始装货";
    case 5:
      return "司机到达";
    case 6:
      return "已到达目的地";
    case 7:
    case 8:
    case 9:
    case 10:
      return "已完成";
    case TLOrderStatusCancelled:
    case TLOrderStatusDriverCancelled:
      return "已取消";
    default:
      return status <= 0 ? kUnknownStateText : "";
  }
}

PaymentTerms paymentTerms(long long paymentMode) {
  if (paymentMode == 1) return {"before9", "发货付款"};
  if (paymentMode == 2) return {"after9", "收货付款"};
  return {};
}

// Only the first two blank-separated parts are used: "a b c" gives date "a" and time "b", "a " an
// empty time and " a" an empty date.
DateTime splitCreatedAt(const std::string& createdAt) {
  const auto blank = createdAt.find(' ');
  if (blank == std::string::npos) return {createdAt, ""};
  const auto rest = createdAt.substr(blank + 1);
  return {createdAt.substr(0, blank), rest.substr(0, rest.find(' '))};
}

}  // namespace order_history
}  // namespace tlvo
