#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/location/location.h"
#include "server/server_error_code.h"

namespace tlvo {

struct WalkerType;

// What the taxi order form decides: the fare from the taxi tariff, the tip, the call button's
// steps and what each answer leads to, and the request that creates the order.
namespace taxi_info {

// Texts the form shows.
inline constexpr const char* kDistanceHUDText = "正在计算距离和预付金额";
inline constexpr const char* kNotLoggedInTitle = "未登录";
inline constexpr const char* kNotLoggedInMessage = "请登录后再下订单!";
inline constexpr const char* kNoDestinationMessage = "目的地为空，请填写目的地";
inline constexpr const char* kUnpaidMessage = "您有未支付的订单,请支付后再下单";
inline constexpr const char* kSendFailedToast = "未知错误，请重新发单";
inline constexpr const char* kCancelTitle = "取消";
inline constexpr const char* kLoginTitle = "登录";
inline constexpr const char* kPayTitle = "去支付";
inline constexpr const char* kConfirmTitle = "确定";
inline constexpr const char* kEndAddressTag = "end_Address";
inline constexpr int kNotLoggedInTag = 911;
inline constexpr int kUnpaidTag = 1111;
inline constexpr int kLoginExpiredTag = 4003;

// The tip: whole yuan, 0 to 30 in steps of 10.
inline constexpr long long kTipStep = 10;
inline constexpr long long kTipMost = 30;

// The fare's texts after a distance is measured (km).
struct Fare {
  std::string mileText;      // "行驶里程:%.2f公里"
  std::string distanceCash;  // the fare without tip, "%.2f" yuan
  std::string totalCash;     // fare plus tip, "%.2f" yuan
};
// The taxi's base_price, base_miles and price_per_kilometer read as doubles: within the base
// miles the base price, beyond them the price per kilometre on top; the total adds the tip to the
// base price, or to the fare rounded to fen.
Fare fare(double km, const WalkerType& taxi, long long tip);
// "预计支付:%@元".
std::string priceText(const std::string& totalCash);
// The total after a tip change: the tip plus the fare (0 while none is measured).
std::string totalAfterTip(long long tip, const std::optional<std::string>& distanceCash);
// "%ld元".
std::string tipText(long long tip);

// The tip buttons: the new tip and the images of plus and minus that change (nullopt: unchanged).
struct TipChange {
  long long tip;
  std::optional<std::string> addImage;
  std::optional<std::string> reduceImage;
};
TipChange addTip(long long tip);
TipChange reduceTip(long long tip);

// The call button's first steps, before the in-progress check.
enum class CallGate {
  NotLoggedIn,    // alert 911
  NoDestination,  // the destination alert
  Check,          // ask for the orders in progress
};
CallGate callGate(bool loggedIn, const std::string& destinationText);

// After the in-progress check and after the sending.
enum class Next {
  Create,        // send the order
  Unpaid,        // alert 1111
  LoginExpired,  // alert 4003
  Retry,         // the call button is enabled again, nothing shown
  FailedToast,   // "未知错误，请重新发单", the button enabled again
  Waiting,       // the waiting screen opens
};
// The unpaid check over the orders in progress: any order of status 6 or more not paid.
Next afterCheck(bool unpaidOrderExists);
Next afterCheckFailure(const ErrorText& error);
Next afterSendFailure(const ErrorText& error);

// The order request's parameters ("owner/order-created"). A fare or a city still absent is left
// out: the fare, the total and the city are sent only when known.
struct OrderRequest {
  foundation::Value ownerId;
  foundation::Value token;
  std::string startAddress;
  location::Coordinate2D start;
  std::string endAddress;
  location::Coordinate2D end;
  foundation::Value type;  // the taxi's id, sent as the number
  long long tip = 0;
  double km = 0;
  std::optional<std::string> distanceCash;
  std::optional<std::string> totalCash;
  foundation::Value cityNow;
};
foundation::Value requestData(const OrderRequest& request);

}  // namespace taxi_info
}  // namespace tlvo
