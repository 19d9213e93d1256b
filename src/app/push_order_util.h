#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/value.h"
#include "server/server_error_code.h"

namespace tlvo {

struct Order;

// Looks up the order of a remote notification that started the app.
class PushOrderUtil {
 public:
  using OrdersBlock = std::function<void(const std::vector<std::shared_ptr<Order>>& orders)>;
  using FailureBlock = std::function<void(const ErrorText& error)>;
  using HandledBlock = std::function<void(const std::shared_ptr<Order>& order)>;

  // POST "owner/order-detail" with "owner_id" and "token" from the preferences (each left out
  // when absent, as for a guest) and "order_id" (sent as given). Success gets a list holding the
  // order of the reply's "order" node (empty when the node is missing); failure the error text
  // ("暂无数据" after a transport failure).
  static void getOrderDetailWithAndWithAnd(const foundation::Value& orderId, OrdersBlock success,
                                           FailureBlock failure);
  // Looks the order up and, once the reply has been handled, hands the order found (null when
  // the lookup failed) to handled. A login-expired failure shows the login-expired alert,
  // whose button does nothing more.
  static void orderDetailCheck(const foundation::Value& orderId, HandledBlock handled);
  // Kept with the class; nothing calls it. Null.
  static std::shared_ptr<Order> orderInProgressCheck() { return nullptr; }
};

}  // namespace tlvo
