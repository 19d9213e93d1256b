#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "booking/order_info_core.h"
#include "model/common_tools.h"
#include "platform/foundation/value.h"
#include "server/server_error_code.h"

namespace tlvo {

struct Order;
struct WalkerType;

// What the estimate screen decides: its texts, its stop rows, the multi-stop order request and
// what the reply leads to.
namespace estimate_cost {

inline constexpr const char* kOrderNode = "order";
inline constexpr const char* kScreenName = "estimateCostVC";
inline constexpr const char* kNotLoggedInTitle = "订单请求失败";
inline constexpr const char* kNotLoggedInMessage = "您还未登录!";
inline constexpr const char* kKnowTitle = "知道了";
inline constexpr const char* kLoginTitle = "登录";
inline constexpr int kNotLoggedInTag = 911;

// The price labels.
struct Labels {
  std::string carType;        // the car type's name
  std::string startPrice;     // "%.2lf元" of the base price
  std::string tip;            // "%.2lf元" of the tip
  std::string distanceMoney;  // "%.2lf元" of the distance part (total - base - tip, in floats)
  std::string allMoney;       // "%.2lf元" of the total
  bool operator==(const Labels&) const = default;
};
Labels labels(const Order& order, const WalkerType& walkerType);
// The distance part of the order's estimate, as sent in "distance_cost".
std::string distanceCostText(const Order& order, const WalkerType& walkerType);

// A stop row: its background, icon and explanation.
struct StopRow {
  std::string background;
  std::string icon;
  std::string explain;
  bool operator==(const StopRow&) const = default;
};
StopRow stopRow(int row, int stopCount);
// The last row: "里程%.2lfkm" of the distance read as a float, "预估时间%.0f分钟" of the travel
// time in minutes (an exact half goes to the even minute).
std::string mileageText(const Order& order);
std::string travelTimeText(double expectedTravelTime);
// How far the table grows and what lies below it moves: 30 points a stop beyond two.
double layoutGrowth(int stopCount);

// The remark refuses a line break: the return key closes the keyboard instead.
bool remarkTakesReplacement(const std::string& replacement);

// The "batch_orders" text: one object per leg, every value a text; leg i runs from stop i to
// stop i+1, whose receiver it names. Pretty-printed JSON in UTF-8.
foundation::Value batchOrderLegs(const std::vector<CargoStop>& stops,
                                 const std::vector<std::string>& distances);
std::string batchOrdersText(const std::vector<CargoStop>& stops, const std::vector<std::string>& distances);

// What the request carries besides the order. A preference that is absent is null here and left
// out of the request.
struct RequestContext {
  foundation::Value ownerId;
  foundation::Value token;
  foundation::Value cityNow;
  std::string remark;
};
foundation::Value requestParams(const Order& order, const WalkerType& walkerType,
                                const std::vector<CargoStop>& stops,
                                const std::vector<std::string>& distances, const RequestContext& context);

// What OK leads to before anything is sent.
enum class Gate {
  NotLoggedIn,  // alert 911
  Offline,      // "网路状态"
  Send,
};
Gate gate(bool loggedIn, bool connected);

// The reply: the first order of the "order" node, or none (a success without the node does
// nothing more).
std::shared_ptr<Order> sentOrder(const std::vector<MappedNode>& nodes);
// The order as sent: only the reply's start time and order id are copied in.
void takeReply(Order& order, const Order& reply);

enum class Failure {
  LoginExpired,  // alert 4003
  SendFailed,    // AppTexts::kSendFailed
};
Failure failure(const ErrorText& error);

}  // namespace estimate_cost
}  // namespace tlvo
