/*
 * Answers the payment and in-progress questions about orders, reading statuses as integers.
 */
#include "model/order_rules.h"

#include "model/order.h"
#include "platform/foundation/value.h"

namespace tlvo::order_rules {

// Statuses -3 to -1 fall below 6, so such orders never count; status 10 with payment_status 0
// counts.
bool isUnpaidFinishedOrder(const Order& order) {
  return foundation::integerOf(order.status) >= TLOrderStatusArrived &&
         foundation::integerOf(order.payment_status) == TLPaymentStatusUnpaid;
}

bool hasUnpaidFinishedOrder(const std::vector<std::shared_ptr<Order>>& orders) {
  for (const auto& order : orders)
    if (order && isUnpaidFinishedOrder(*order)) return true;
  return false;
}

// Only the first node is read; a node holding a record of another class yields no orders.
std::vector<std::shared_ptr<Order>> inProgressOrders(const std::vector<MappedNode>& nodes) {
  if (nodes.empty()) return {};
  const MappedNode& node = nodes.front();
  if (auto one = node.record<Order>()) return {one};
  return node.records<Order>();
}

}  // namespace tlvo::order_rules
