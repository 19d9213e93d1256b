#pragma once

#include <memory>

#include "model/base_domain.h"

namespace tlvo {

// A driver: Order::walker and the "walkers" list of the nearby-drivers reply. Number fields
// hold a number (or null when absent); text fields hold what the reply sent.
struct Walker : BaseDomain {
  foundation::Value latitude;              // number: the position
  foundation::Value longitude;             // number
  foundation::Value type;                  // number: car-type id
  foundation::Value car_num;               // text: plate number
  foundation::Value current_address;       // text
  foundation::Value id;                    // text: the driver id
  foundation::Value name;                  // text
  foundation::Value phone;                 // text
  foundation::Value portrait;              // text: URL of the photo
  foundation::Value rating;                // number: score
  foundation::Value address;               // text
  foundation::Value car_num_pic;           // text
  foundation::Value car_pic;               // text
  foundation::Value car_type_description;  // text
  foundation::Value created_at;            // text
  foundation::Value deleted_at;            // text
  foundation::Value device_token;          // text
  foundation::Value device_type;           // text
  foundation::Value driver_num;            // text
  foundation::Value driver_num_pic;        // text
  foundation::Value email;                 // text
  foundation::Value id_card_back;          // text
  foundation::Value id_card_front;         // text
  foundation::Value identify_card_number;  // text
  foundation::Value is_active;             // number
  foundation::Value is_approved;           // number
  foundation::Value is_available;          // number
  foundation::Value license_num;           // text
  foundation::Value license_pic;           // text
  foundation::Value locale_id;             // number: city id
  foundation::Value login_by;              // text
  foundation::Value recommend_by;          // text
  foundation::Value token;                 // text
  foundation::Value token_expiry;          // text
  foundation::Value updated_at;            // text

  static std::shared_ptr<Walker> initWithAttribute(const foundation::Value& dict);
  static FieldTable<Walker> fields();
};

}  // namespace tlvo
