#pragma once

#include <memory>

#include "model/base_domain.h"

namespace tlvo {

// The car-type id of the taxi; every other id is a cargo car type.
inline constexpr int TLCarTypeTaxi = 7;

// A car type with its tariff: the "walker_types" list of the car-type reply, and rows of the
// car-type table. Money in yuan.
struct WalkerType : BaseDomain {
  foundation::Value base_miles;                   // number: km included in the base price
  foundation::Value base_price;                   // text
  foundation::Value created_at;                   // text
  foundation::Value free_loading_minute;          // number: free loading minutes
  foundation::Value icon;                         // text: URL of the car image
  foundation::Value id;                           // number: car-type id; TLCarTypeTaxi is the taxi
  foundation::Value is_default;                   // number
  foundation::Value loading_time_unit;            // number: minutes per loading-time unit
  foundation::Value locale_id;                    // number: city id
  foundation::Value name;                         // text
  foundation::Value price_per_kilometer;          // text
  foundation::Value price_per_loading_time_unit;  // text
  foundation::Value price_per_minute;             // text
  foundation::Value priority;                     // number: display priority
  foundation::Value updated_at;                   // text
  foundation::Value size;                         // text: cargo space
  foundation::Value weight;                       // text: load weight

  static std::shared_ptr<WalkerType> initWithAttribute(const foundation::Value& dict);
  static FieldTable<WalkerType> fields();
};

}  // namespace tlvo
