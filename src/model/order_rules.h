#pragma once

#include <memory>
#include <vector>

#include "model/common_tools.h"

namespace tlvo {

struct Order;

// Rules on orders that the home map, the order lists, the pay screen and the login share.
namespace order_rules {

// An order that has arrived (status 6 or later) and is not paid ("payment_status" 0). Status and
// payment status are read as integers, from numbers or texts.
bool isUnpaidFinishedOrder(const Order& order);
bool hasUnpaidFinishedOrder(const std::vector<std::shared_ptr<Order>>& orders);

// The orders of the in-progress reply's node "order": a list of orders, one order (a list of
// one), or nothing (none).
std::vector<std::shared_ptr<Order>> inProgressOrders(const std::vector<MappedNode>& nodes);

}  // namespace order_rules
}  // namespace tlvo
