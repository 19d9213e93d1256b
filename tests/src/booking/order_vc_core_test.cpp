/*
 * Checks the car type list helpers on plain WalkerType values: which cell a type gets from its id
 * and base price, the fixed row heights, the texts shown in a row, and the parameters of the
 * walker types request. The terms a row shows are fixed by one builder, so only the id and base
 * price vary between cases.
 */
#include "booking/order_vc_core.h"

#include <gtest/gtest.h>

#include "model/walker_type.h"

namespace {

using foundation::Value;
namespace list = tlvo::car_type_list;
using tlvo::WalkerType;

WalkerType type(int id, Value basePrice) {
  WalkerType t;
  t.id = id;
  t.name = "中面包车";
  t.base_price = std::move(basePrice);
  t.base_miles = 5;
  t.price_per_kilometer = "4";
  t.free_loading_minute = 30;
  t.price_per_loading_time_unit = "5";
  t.loading_time_unit = 10;
  return t;
}

TEST(CarTypeList, CellByTypeAndPrice) {
  struct Case {
    int id;
    Value basePrice;
    const char* cell;
  } cases[] = {
      {5, "100", "cell0"}, {5, "30", "cell0"}, {2, "100", "cell2"},   {2, "99.5", "cell1"},
      {2, "150", "cell2"}, {2, "40", "cell1"}, {2, nullptr, "cell1"},
  };
  // Id 5 gets cell0 at any price; for id 2, prices of 100 and 150 give cell2, while 99.5, 40 and a
  // null price give cell1.
  for (const auto& c : cases) EXPECT_EQ(list::cellIdentifier(type(c.id, c.basePrice)), c.cell) << c.basePrice;
  EXPECT_EQ(list::rowHeight(0), 70);
  EXPECT_EQ(list::rowHeight(1), 85);
}

TEST(CarTypeList, DeliveryRowsShowTheDeliveryTextOthersTheLoadingTerms) {
  auto delivery = list::rowTexts(type(5, "20"));
  EXPECT_EQ(delivery.info, "送餐,送花,送水果,送小件,送包裹等");
  EXPECT_EQ(delivery.freeTime, "");
  EXPECT_EQ(delivery.chargePrice, "");
  EXPECT_EQ(list::rowTexts(type(2, "40")),
            (list::RowTexts{"中面包车", "40", "元(5公里)", "4元/公里", "", "30分钟", "5元/10分钟"}));
}

TEST(CarTypeList, IdentityOnlyWhenSignedIn) {
  EXPECT_EQ(list::walkerTypesParams(57, "tok"), (Value{{"owner_id", 57}, {"token", "tok"}}));
  // With no owner or token the parameters are an empty object.
  EXPECT_EQ(list::walkerTypesParams(nullptr, nullptr), Value::object());
}

}  // namespace
