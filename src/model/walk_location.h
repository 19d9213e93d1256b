#pragma once

#include <memory>

#include "model/base_domain.h"

namespace tlvo {

// One point of the driver's track.
struct WalkLocation : BaseDomain {
  foundation::Value distance;   // number
  foundation::Value latitude;   // number, degrees
  foundation::Value longitude;  // number, degrees

  static std::shared_ptr<WalkLocation> initWithAttribute(const foundation::Value& dict);
  static FieldTable<WalkLocation> fields();
};

}  // namespace tlvo
