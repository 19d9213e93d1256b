#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "server/app_texts.h"

namespace tlvo {

struct Order;
struct Bill;

// What the pay screen decides: its bill texts, the address rows, the coupon choosers (which coupons
// are offered, how a tap moves the choice, what OK applies), the coupon report and what its reply
// leads to. Amounts are read as single-precision floats and the arithmetic is done in single
// precision, as the screen holds them.
namespace pay {

// The pay way (`m_payState`): Alipay or WeChat Pay. Not the order's payment mode.
enum TLPayWay : int { TLPayWayAlipay = 1, TLPayWayWeChat = 2 };
// The coupon kind ("type" of a coupon, and the open chooser).
enum TLCouponKind : int { TLCouponKindCash = 1, TLCouponKindDiscount = 2 };

inline constexpr const char* kScreenName = "payVC";
inline constexpr double kAddressRowHeight = 36;
inline constexpr double kCouponRowHeight = 50;

// A number field of a record read as the screen reads it: a float.
float floatOf(const foundation::Value& v);

// --- Bill ---
struct BillTexts {
  // Cargo block ("%.2lf元").
  std::string lblFlagFall, lblTip, lblMileageCharge, lblAllMoney;
  // Taxi block ("%.2f元").
  std::string lblCarFall, lblCarTip, lblCarWaitMoney, lblCarAllMoney;
};
BillTexts billTexts(const Bill& bill);
// "%.2f元".
std::string yuanText(float amount);

// An opener can hand over an order without its bill: the progress screen keeps the order as the driver
// took it while its polls of the order do not get through, and the arrival's push still shows its pay
// button. Such an order has nothing to pay yet; the screen asks the server for the order
// ("owner/order-detail") and offers the payment once the bill has come.
//
// Whether the order carries its bill: a total, and one other than 0 where the order is to be paid.
bool hasBill(const Order& order);
// The bill labels for the order: its bill, or empty labels while it has none (never a bill of 0.00元).
BillTexts shownBill(const Order& order);
// What the screen says while the order's detail does not come: the text of the order manager when the
// detail for this screen fails.
inline constexpr const char* kBillFailedText = AppTexts::kOrderDetailFailed;
inline constexpr int kBillFailedAlertTag = 4101;

// When the screen looks at its bill: it is about to show; the order's detail came (with its order, or
// with none) or failed; the alert of a failure was dismissed.
enum class BillEvent { Appearing, DetailLoaded, DetailFailed, FailureDismissed };
struct BillStep {
  bool asksServer = false;     // sends "owner/order-detail" for the order (none while one is on its way)
  bool takesLoaded = false;    // the loaded order becomes the screen's: its bill, route and car type show
  bool failureAlert = false;   // the alert kBillFailedText; its dismissal asks again
  bool buttonEnabled = false;  // the pay button is usable (else it stays off)
  bool operator==(const BillStep&) const = default;
};
// `held` is the screen's order; `loaded` the order of the detail's reply (null without one).
BillStep billStep(BillEvent event, const Order& held, const Order* loaded);

// --- Addresses ---
bool isTaxi(const Order& order);
// Taxi: start, destination; other orders: the first stop's start, then every stop's destination.
std::vector<std::string> addressList(const Order& order);

struct AddressRow {
  std::string cellId;      // "payCellOne" or "payCellTwo"
  std::string background;  // "payCellImage1" .. "payCellImage3"
  std::string icon;        // empty on the distance row
  std::string address;     // empty on the distance row
};
int addressRowCount(size_t addresses, bool collapsed);
AddressRow addressRow(int row, const std::vector<std::string>& addresses, bool collapsed);
// The distance row's two labels.
std::string mileageText(const Order& order);
std::string countText(const Order& order, size_t addresses);
// The show-more control: its label and icon for the state (after the change).
std::string showMoreLabel(bool collapsed);
std::string showMoreIcon(bool collapsed);
// The height the expanded list adds: (addresses - 2) rows, only with 3 or more addresses.
double showMoreDelta(size_t addresses);

// --- Coupons ---
inline constexpr const char* kCashTitle = "选择现金券";
inline constexpr const char* kDiscountTitle = "选择优惠券";
inline constexpr const char* kCashRule = "(可累加)";
inline constexpr const char* kDiscountRule = "(不可累加)";
inline constexpr const char* kCouponListFailedTitle = "优惠券请求失败";
inline constexpr const char* kCouponUseFailedTitle = "优惠券使用失败";
inline constexpr const char* kNotUsable = "不可使用";
inline constexpr const char* kNotUsed = "没有使用";
inline constexpr const char* kFlagYes = "yes";
inline constexpr const char* kFlagNo = "no";

std::string chooserTitle(int kind);
std::string chooserRule(int kind);

// Whether now lies strictly between the two "yyyy-MM-dd HH:mm:ss" texts (device zone, whole
// seconds); a text that does not read counts as 0.
bool convertDateFromString(const std::string& start, const std::string& end, double now);

// The coupon list request's parameters ("running_type" is "taxi" for every order).
foundation::Value couponListParams(const foundation::Value& identity, const std::string& phone);

// The offered coupons of a list reply for the open kind: type, validity and status 1; a coupon is
// offered once for every part of its "walker_type" equal to the order's type.
std::vector<foundation::Value> offeredCoupons(const foundation::Value& reply, int kind, const Order& order,
                                              double now);

struct CouponRow {
  std::string cellId;  // "payCouponCellOne" (cash), "payCouponCellTwo" (discount), "payCouponCellThree"
  std::string name, info, date, switchImage;
};
int couponRowCount(size_t offered, size_t addresses);
CouponRow couponRow(int row, const std::vector<foundation::Value>& offered,
                    const std::vector<std::string>& flags);
// A tap on a row of the open list; the placeholder row (no coupons) changes nothing.
void tapCoupon(std::vector<std::string>& flags, int row, int kind);

// A label's text and whether it shows in the active colour (else grey).
struct LabelText {
  std::string text;
  bool active = false;
  bool operator==(const LabelText&) const = default;
};
struct CouponApplied {
  float couponValue = 1;      // m_couponValue
  float cashCouponValue = 0;  // m_cashCouponValue
  // Labels OK writes; absent ones keep their text.
  std::optional<LabelText> lblCoupon, lblCashCoupon, lblCarCoupon, lblCarCashCoupon;
  std::string lblUseCoupon, total;  // total: lblAllMoney and lblCarAllMoney
};
// The base OK applies to: the bill total for a taxi, the order's total_cost otherwise.
float couponBase(const Order& order);
CouponApplied applyCoupons(int kind, const std::vector<foundation::Value>& offered,
                           const std::vector<std::string>& flags, float base);
// Whether the pay button reports the applied coupons first.
bool reportsCoupons(float couponValue, float cashCouponValue);
// The report's parameters.
foundation::Value useCouponParams(const foundation::Value& identity,
                                  const std::vector<foundation::Value>& offered,
                                  const std::vector<std::string>& flags, const Order& order, int kind);
// What the report's successful reply leads to: pay the rest, rate at once, or a failed report when
// the reply's total is absent or neither a number nor a text that starts with one.
struct CouponUsedOutcome {
  enum Kind { Pay, Rate, Fail } kind = Fail;
  float amount = 0;
};
CouponUsedOutcome couponUsedOutcome(const foundation::Value& reply);

// --- After a payment attempt ---
// A wallet's answer other than success leaves the payment's outcome open (the service may have taken
// it and its reply been lost), so the screen asks the app server for the order's payment state before
// it reports a failure or offers another attempt; a paid order goes on as after a success.
//
// What the screen asks the server after: a wallet's return, or a tap on the pay button while the last
// attempt is still open (an earlier check got no answer).
enum class PayEvent { WalletSucceeded, WalletProcessing, WalletOther, PayTapped };
// The order's payment state by "owner/order-detail": unknown when the request fails or the order's
// "payment_status" is neither 0 nor 1.
enum class ServerPayState { Unknown, NotPaid, Paid };
ServerPayState serverPayState(const Order* loaded);

// What the screen does at a step.
struct PayStep {
  bool asksServer = false;     // sends "owner/order-detail" and waits for it (the button stays off)
  bool walletMessage = false;  // shows the wallet's own message
  bool rates = false;          // goes on as paid: the success message and the rating screen
  bool pays = false;           // starts the payment
  bool buttonEnabled = false;  // the pay button is usable again
  bool checksFirst = false;    // the next tap asks the server before it pays
  bool operator==(const PayStep&) const = default;
};
// Right after the event.
PayStep afterEvent(PayEvent event);
// Once the server has answered (or failed to) after the event.
PayStep afterServer(PayEvent event, ServerPayState state);

}  // namespace pay
}  // namespace tlvo
