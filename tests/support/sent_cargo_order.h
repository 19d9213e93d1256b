#pragma once

#include "platform/foundation/value.h"

namespace testsupport {

// A cargo order just sent by the customer (state 1), a small van from the science park to the
// convention centre, as the sandbox's Store::createOrder takes it.
inline foundation::Value sentCargoOrder(long long ownerId, int paymentMode) {
  return {{"owner_id", ownerId},
          {"type", 1},
          {"order_type", 1},
          {"status", 1},
          {"payment_mode", paymentMode},
          {"payment_status", 0},
          {"starting_address", "南山区科技园"},
          {"starting_latitude", 22.5405},
          {"starting_longitude", 113.9345},
          {"destination_address", "福田区会展中心"},
          {"destination_latitude", 22.5333},
          {"destination_longitude", 114.0553},
          {"remark", ""},
          {"created_at", "2026-01-01 08:00:00"},
          {"walk_locations", foundation::Value::array()},
          {"batch_orders", foundation::Value::array()}};
}

}  // namespace testsupport
