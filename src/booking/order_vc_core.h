#pragma once

#include <string>

#include "platform/foundation/value.h"

namespace tlvo {

struct WalkerType;

// The car-type tab: which cell shows a type, with which texts, and what it asks the server.
namespace car_type_list {

inline constexpr const char* kWalkerTypesNode = "walker_types";
inline constexpr const char* kCannotListText = "无法获取到车型列表";
inline constexpr const char* kDeliveryText = "送餐,送花,送水果,送小件,送包裹等";

// "cell0" for the delivery type (id 5), "cell2" when the base price's integer value is 100 or
// more, else "cell1".
std::string cellIdentifier(const WalkerType& type);
double rowHeight(int row);

struct RowTexts {
  std::string name;
  std::string startPrice;
  std::string startPriceMiles;  // "元(%@公里)"
  std::string perKilometer;     // "%@元/公里"
  std::string info;             // "cell0" only
  std::string freeTime;         // "cell1"/"cell2": "%@分钟"
  std::string chargePrice;      // "cell1"/"cell2": "%@元/%@分钟"
  bool operator==(const RowTexts&) const = default;
};
RowTexts rowTexts(const WalkerType& type);

// "owner_id" and "token" of the signed-in customer; each left out when absent (a guest).
foundation::Value walkerTypesParams(const foundation::Value& ownerId, const foundation::Value& token);

}  // namespace car_type_list
}  // namespace tlvo
