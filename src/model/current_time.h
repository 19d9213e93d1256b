#pragma once

#include <memory>

#include "model/base_domain.h"

namespace tlvo {

// The server's clock when it sent an order.
struct CurrentTime : BaseDomain {
  foundation::Value date;           // text: "yyyy-MM-dd HH:mm:ss"
  foundation::Value timezone;       // text: the time-zone name
  foundation::Value timezone_type;  // number

  static std::shared_ptr<CurrentTime> initWithAttribute(const foundation::Value& dict);
  static FieldTable<CurrentTime> fields();
};

}  // namespace tlvo
