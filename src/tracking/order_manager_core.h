#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "server/app_texts.h"

namespace tlvo {

struct Order;

// What the order manager (TLOrderManagerViewController), its four rows and the order history
// (OrderHistoryVC) decide: which orders a tab keeps, which replies it takes, the rows' texts, what a
// row's button or a tap on a row leads to, the sending row's countdown and the tool bar's layout.
namespace order_manager {

// The tabs (`orderStatusMode`, also the tab buttons' tags).
enum Mode : int { ModeSending = 0, ModeRunning = 1, ModeCompleted = 2 };

inline constexpr const char* kTitle = "订单管理";
inline constexpr const char* kEmptyText = "没有记录";
inline constexpr const char* kTabTitles[] = {"发送中", "运行中", "已完成"};
inline constexpr double kRefreshSeconds = 10.0;

inline constexpr const char* kLoadFailedToast = "加载失败，请检查网络！";
inline constexpr const char* kCancelledToast = "该订单已取消！";
inline constexpr const char* kDetailFailedToast = AppTexts::kOrderDetailFailed;
inline constexpr const char* kCancelledOrderToast = "取消的订单不能查看订单详情哦。";

inline constexpr int kCancelAlertTag = 108;
inline constexpr const char* kCancelAlertTitle = "取消订单";
inline constexpr const char* kCancelAlertMessage = "您确定取消吗?";
inline constexpr const char* kCancelAlertOk = "确定";
inline constexpr int kReasonAlertTag = 110;
inline constexpr const char* kReasonAlertOk = "OK";
inline constexpr const char* kAlertCancel = "取消";

// ---- lists ----

// Whether a tab keeps an order of state `status` (read as a 32-bit integer): the sending tab state 1,
// the running tab 2 to 9, the completed tab every order.
bool keeps(int mode, const Order& order);
// The rows a reply gives the tab `mode`, in the reply's order.
std::vector<std::shared_ptr<Order>> rowsFor(int mode, const std::vector<std::shared_ptr<Order>>& orders);
// A reply asked for in `requestedMode` is applied only while that tab is still shown, so that no tab
// ever holds another tab's orders (a sending row would cancel them).
inline bool acceptsReply(int requestedMode, int shownMode) {
  return requestedMode == shownMode;
}

// ---- rows ----

// Cars of this type id are taxis.
inline constexpr int kTaxiType = 7;
bool isTaxi(const Order& order);
// The car-type background of a row: "cartype_bakground_image1.png" for type 7, else "...2.png".
const char* carTypeBackgroundImage(const Order& order);

// A running row's state text and its action button (title, or hidden), by state, payment state and kind.
struct RunningRow {
  std::string status;
  std::string button;  // empty when hidden
  bool buttonHidden = false;
  bool operator==(const RunningRow&) const = default;
};
RunningRow runningRow(long long status, long long paymentStatus, bool taxi);

// A completed row's state text and the colour its three labels get.
enum class RowColour { Untouched, Orange, Grey };
struct CompletedRow {
  std::string status;
  RowColour colour = RowColour::Untouched;
  bool operator==(const CompletedRow&) const = default;
};
CompletedRow completedRow(long long status);

// The sending row's countdown, `elapsed` whole seconds after the order was made: either the text
// "%02d:%02d" (minutes within the hour, seconds) or the cancel once the order has waited 30 whole
// minutes. Only an order still being sent (state 1) is cancelled; another keeps counting.
struct Countdown {
  std::string text;  // empty when cancelling
  bool cancel = false;
  bool operator==(const Countdown&) const = default;
};
inline constexpr long long kCancelAfterSeconds = 30 * 60;
Countdown countdown(long long elapsed, long long status);

// ---- actions ----

// What a running row's action button does, by state s and payment state p (32-bit).
enum class ButtonAction { None, AskReason, Rate, Pay };
ButtonAction buttonAction(long long status, long long paymentStatus);
// The id the pay road's "owner/order-detail" sends: a taxi its id; a cargo order its id when present
// and not 0, else its order_id.
long long detailOrderId(const Order& order);

// What a tap on a row opens.
enum class RowTarget {
  None,
  TaxiBroadcast,   // "TLTaxiBoradcastingStoryboard"/"taxibroadcastVC", pushed
  CargoBroadcast,  // "Main_iPhone"/"broadcastVC", pushed
  TaxiProgress,    // "PassengerCarProgressOrder"/"passengerCarOrderProgressVC", pushed
  CargoProgress,   // "Main_iPhone"/"orderProgressVC", pushed
  Receipt,         // "Main_iPhone"/"receiptVC", presented
  CancelledToast,  // kCancelledOrderToast
};
RowTarget rowTarget(int mode, const Order& order);

// The reason alert's OK: an empty text asks again; any other (a blank too) is sent unchanged.
inline bool reasonAcceptable(const std::string& text) {
  return !text.empty();
}

// A phone the call button may dial: digits, "+" and "-" only, at least one digit.
bool dialablePhone(const std::string& phone);

// ---- tool bar ----

struct BarFrame {
  double x = 0, width = 0;
  bool operator==(const BarFrame&) const = default;
};
// The three tabs and two dividers of a bar `width` wide: each button (W - d) / n wide at
// i * (w + 1), divider i at w + i * (w + 1), 1 wide.
std::vector<BarFrame> toolBarButtons(double width);
std::vector<BarFrame> toolBarDividers(double width);

}  // namespace order_manager

// What a row of the order history shows.
namespace order_history {

inline constexpr const char* kCellNib = "historyCell";
inline constexpr double kRowHeight = 145;
inline constexpr const char* kLoadFailedText = "加载历史订单失败";
inline constexpr const char* kTabImage = "tab_order_normal";
inline constexpr const char* kTabSelectedImage = "tab_order_pressed";

// What a row shows for a state of 0 or below that is not a cancellation (never sent, not taken).
inline constexpr const char* kUnknownStateText = "状态未知";
// The state text of a row: 1 to 10 as the list gives them, the cancelled states (-3, -2) "已取消",
// any other state of 0 or below kUnknownStateText, above 10 empty (a reused row never keeps another
// order's state).
std::string stateText(long long status);
// The payment terms picture and label: 1 "before9"/"发货付款", 2 "after9"/"收货付款", else both empty.
struct PaymentTerms {
  std::string image, label;
  bool operator==(const PaymentTerms&) const = default;
};
PaymentTerms paymentTerms(long long paymentMode);
// `created_at` split at its blanks: the first part the date, the second the time; without a blank
// the whole text is the date and the time is empty.
struct DateTime {
  std::string date, time;
  bool operator==(const DateTime&) const = default;
};
DateTime splitCreatedAt(const std::string& createdAt);

}  // namespace order_history

}  // namespace tlvo
