#pragma once

#include <memory>

#include "model/base_domain.h"

namespace tlvo {

// The customer: the "owner" node of the login reply, and Order::owner. Number fields hold a
// number (or null when absent); text fields hold what the reply sent.
struct Owner : BaseDomain {
  foundation::Value name;                  // text
  foundation::Value phone;                 // text: the mobile number
  foundation::Value address;               // text
  foundation::Value city;                  // text
  foundation::Value country;               // text
  foundation::Value created_at;            // text
  foundation::Value current_address;       // text
  foundation::Value deleted_at;            // text
  foundation::Value device_token;          // text
  foundation::Value device_type;           // text
  foundation::Value email;                 // text
  foundation::Value ownerId;               // text: no reply key fills it; the login flow sets it
  foundation::Value id;                    // number: the customer id
  foundation::Value identify_card_number;  // text
  foundation::Value latitude;              // number
  foundation::Value login_by;              // text
  foundation::Value longitude;             // number
  foundation::Value portrait;              // text: URL of the avatar
  foundation::Value province;              // text
  foundation::Value token;                 // text: the login token
  foundation::Value token_expiry;          // text
  foundation::Value updated_at;            // text
  foundation::Value rating;                // number

  static std::shared_ptr<Owner> initWithAttribute(const foundation::Value& dict);
  static FieldTable<Owner> fields();
};

}  // namespace tlvo
