#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/common_tools.h"
#include "model/order_rules.h"
#include "platform/foundation/value.h"
#include "platform/location/location.h"
#include "server/server_error_code.h"
#include "store/db_file.h"
#include "store/tl_car_type_util.h"

namespace tlvo {

struct Order;
struct Walker;
struct WalkerType;

// What the home map decides, apart from the slider and the side menu: the address texts of the
// pick-up point, the car types from the local table, the nearby-drivers request and what its
// reply leads to, and the order button.
namespace order_map {

// The address shown after the first fix: the placemark's "Name" followed by its "Street", where
// a missing part reads "(null)" (and so never reaches the field, see fieldTextAfterAppend).
std::string firstAddress(const foundation::Value& addressDictionary);

// The address of a map point: the first of the placemark's "FormattedAddressLines" with every
// occurrence of its "Country", then its "State", then its "City" taken out (each only when the
// placemark has it). nullopt when the placemark has no address line.
std::optional<std::string> addressLine(const foundation::Value& addressDictionary);

// The position field's text once an address arrives: the address, unless it holds "(null)".
std::string fieldTextAfterAppend(const std::string& fieldText, const std::string& address);

// The city of a place chosen in the location search: its locality, else its province; none without
// either.
std::optional<std::string> cityOfSearchPlace(const std::optional<std::string>& locality,
                                             const std::optional<std::string>& administrativeArea);

using tlvo::carTypesFromRows;

// The selected type at the start: the second when there are two or more, else the first.
int initialWaType(int carTypeCount);

// The type at the 1-based index, or null when the index lies outside the list.
std::shared_ptr<WalkerType> typeAt(const std::vector<std::shared_ptr<WalkerType>>& types, int waType);

// The info panel's texts for a car type.
struct CarInfo {
  std::string startPrice;    // "%@元(%@公里)" with base_price and base_miles
  std::string perKilometer;  // "%@元" with price_per_kilometer
  std::string weight;
  std::string size;
  bool operator==(const CarInfo&) const = default;
};
CarInfo carInfo(const WalkerType& type);

// The nearby-drivers request: "latitude" and "longitude" as numbers, "type" the car type's id;
// no identity.
inline constexpr const char* kWalkersNode = "walkers";
foundation::Value nearbyWalkersParams(location::Coordinate2D pickUp, const WalkerType& type);

// The pin image of the drivers for the slot the handle last snapped to (0 before any snap).
std::string driverPinImage(long long currentCarIndex);

// What a failed nearby-drivers reply shows.
enum class WalkersFailure { LoginExpired, CannotLocate };
WalkersFailure walkersFailure(const ErrorText& error);
inline constexpr const char* kCannotLocateDriversText = "无法定位到周边司机信息";

using order_rules::hasUnpaidFinishedOrder;
using order_rules::isUnpaidFinishedOrder;
inline constexpr const char* kUnpaidOrderToast = "您有未支付的订单,请先支付";

// The order button, after the in-progress check.
enum class OrderGate {
  Proceed,       // open the order form
  UnpaidToast,   // "您有未支付的订单,请先支付"
  NetworkToast,  // "网络出错"
  LoginExpired,  // the tag-4003 alert
};
inline constexpr const char* kNetworkErrorToast = "网络出错";
using order_rules::inProgressOrders;
OrderGate orderGateAfterReply(const std::vector<std::shared_ptr<Order>>& inProgress);
OrderGate orderGateAfterFailure(const ErrorText& error);

// Which form the order button opens for the selected type.
enum class OrderForm {
  None,         // no car type at that index
  WaitAddress,  // the position field is still empty: "请等待地址加载"
  Taxi,         // TaxiInfoViewController
  Cargo,        // "Main_iPhone"/"orderInfoVC"
};
inline constexpr const char* kWaitAddressText = "请等待地址加载";
OrderForm orderForm(const std::shared_ptr<WalkerType>& type, const std::string& positionText);

}  // namespace order_map
}  // namespace tlvo
