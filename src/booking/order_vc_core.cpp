/*
 * Decides, for one car type, which cell shows it, the texts it shows and the parameters of the
 * car-type request.
 */
#include "booking/order_vc_core.h"

#include "model/walker_type.h"
#include "server/request_params.h"

namespace tlvo::car_type_list {

namespace {
constexpr int kDeliveryTypeId = 5;
constexpr long long kHighBasePrice = 100;
}  // namespace

std::string cellIdentifier(const WalkerType& type) {
  // For example, id 5 gives "cell0" whatever its price, a base price of 120 gives "cell2" and a
  // base price of 80 gives "cell1".
  if (foundation::integerOf(type.id) == kDeliveryTypeId) return "cell0";
  return foundation::integerOf(type.base_price) >= kHighBasePrice ? "cell2" : "cell1";
}

double rowHeight(int row) {
  return row == 0 ? 70 : 85;
}

RowTexts rowTexts(const WalkerType& type) {
  using foundation::textOf;
  RowTexts t;
  t.name = textOf(type.name);
  t.startPrice = textOf(type.base_price);
  // For example, a base_miles of 5 gives "元(5公里)".
  t.startPriceMiles = "元(" + textOf(type.base_miles) + "公里)";
  t.perKilometer = textOf(type.price_per_kilometer) + "元/公里";
  // A delivery row gets only the info text; its freeTime and chargePrice stay empty.
  if (cellIdentifier(type) == "cell0") {
    t.info = kDeliveryText;
  } else {
    t.freeTime = textOf(type.free_loading_minute) + "分钟";
    t.chargePrice =
        textOf(type.price_per_loading_time_unit) + "元/" + textOf(type.loading_time_unit) + "分钟";
  }
  return t;
}

foundation::Value walkerTypesParams(const foundation::Value& ownerId, const foundation::Value& token) {
  return RequestParams::identity(ownerId, token);
}

}  // namespace tlvo::car_type_list
