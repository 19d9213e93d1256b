#pragma once

#include <memory>

#include "model/base_domain.h"

namespace tlvo {

// One stop (leg) of a multi-stop cargo order.
struct BatchOrder : BaseDomain {
  foundation::Value created_at;             // text
  foundation::Value destination_address;    // text
  foundation::Value destination_latitude;   // number
  foundation::Value destination_longitude;  // number
  foundation::Value distance;               // number: length of this leg
  foundation::Value id;                     // number
  foundation::Value order_id;               // number
  foundation::Value receiver_name;          // text
  foundation::Value receiver_phone;         // number
  foundation::Value remark;                 // text
  foundation::Value sequence;               // number: position of the stop
  foundation::Value starting_address;       // text
  foundation::Value starting_latitude;      // number
  foundation::Value starting_longitude;     // number
  foundation::Value status;                 // number
  foundation::Value updated_at;             // text

  static std::shared_ptr<BatchOrder> initWithAttribute(const foundation::Value& dict);
  static FieldTable<BatchOrder> fields();
};

}  // namespace tlvo
