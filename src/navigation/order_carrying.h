#pragma once

#include <memory>

namespace tlvo {

struct Order;

// A screen that is handed an order when it is opened (its `order` property). Screens made by
// the router's order-carrying jumps implement it.
class OrderCarrying {
 public:
  virtual ~OrderCarrying() = default;
  virtual void setOrder(std::shared_ptr<Order> order) = 0;
};

}  // namespace tlvo
