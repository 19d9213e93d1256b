#pragma once

#include <memory>
#include <optional>

#include "model/order.h"
#include "platform/foundation/value.h"

namespace tlvo {

// An order as a row of the local order table shows it.
struct TLOrderManagerEntity {
  foundation::Value startAddress;    // text
  foundation::Value endAddress;      // text
  foundation::Value WaitTime;        // text; nothing sets it
  std::optional<double> createDate;  // seconds since 1970
  long long ownerID = 0;
  foundation::Value walkerPhone;  // text
  long long orderID = 0;
  std::shared_ptr<const void> userPhoto;  // an image; nothing sets it
  long long status = 0;                   // TLOrderStatus
  std::shared_ptr<Order> order;

  // From a row dictionary of the order table: "order_id", "startAddress",
  // "destination_address", "order_created_at" ("yyyy-MM-dd HH:mm:ss", local time),
  // "owner_id", "walker_phone", "status". Missing cells give 0 or absent.
  static std::shared_ptr<TLOrderManagerEntity> initWithDict(const foundation::Value& row);
  static std::shared_ptr<TLOrderManagerEntity> orderWithDict(const foundation::Value& row);
  // From an order; createDate is now, walkerPhone the phone of the order's owner.
  static std::shared_ptr<TLOrderManagerEntity> initWithOrder(const std::shared_ptr<Order>& order);
};

}  // namespace tlvo
