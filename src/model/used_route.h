#pragma once

#include <memory>

#include "model/base_domain.h"

namespace tlvo {

// A saved route, one row of the saved-route table. The route screens fill it field by field;
// from a dictionary only owner_id has a matching key.
struct UsedRoute : BaseDomain {
  foundation::Value routeID;         // number
  foundation::Value routeName;       // text
  foundation::Value beginLattitude;  // number
  foundation::Value beginLongitude;  // number
  foundation::Value beginAddress;    // text
  foundation::Value endLattitude;    // number
  foundation::Value endLongitude;    // number
  foundation::Value endAddress;      // text
  foundation::Value owner_id;        // number

  static std::shared_ptr<UsedRoute> initWithAttribute(const foundation::Value& dict);
  static FieldTable<UsedRoute> fields();
};

}  // namespace tlvo
