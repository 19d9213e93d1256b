#pragma once

#include <memory>

#include "model/base_domain.h"

namespace tlvo {

// The bill of an order, final or estimated. Money in yuan, distances in km, times in minutes.
// Number fields hold a number (or null when absent); text fields hold what the reply sent.
struct Bill : BaseDomain {
  foundation::Value base_miles;                   // number: km included in the base price
  foundation::Value base_price;                   // number
  foundation::Value created_at;                   // text
  foundation::Value distance;                     // number: km driven
  foundation::Value distance_cost;                // number
  foundation::Value free_loading_minute;          // number
  foundation::Value id;                           // number
  foundation::Value loading_cost;                 // number
  foundation::Value loading_time;                 // number: minutes
  foundation::Value loading_time_unit;            // number: minutes per unit
  foundation::Value order_id;                     // number
  foundation::Value other_fee;                    // number: the tip
  foundation::Value owner_id;                     // number
  foundation::Value price_per_kilometer;          // number
  foundation::Value price_per_loading_time_unit;  // number
  foundation::Value price_per_minute;             // number
  foundation::Value remark;                       // text
  foundation::Value time_cost;                    // number
  foundation::Value total;                        // number: amount due
  foundation::Value updated_at;                   // text
  foundation::Value walker_id;                    // number
  foundation::Value walking_time;                 // number: minutes
  foundation::Value goods_price;                  // number

  static std::shared_ptr<Bill> initWithAttribute(const foundation::Value& dict);
  static FieldTable<Bill> fields();
};

}  // namespace tlvo
