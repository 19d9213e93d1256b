/*
 * Wraps the order-detail request in two layers: the first turns the reply's nodes into a list of
 * at most one order, the second reduces success and failure to a single callback with that order
 * or null. A login-expired failure also shows the tagged login-expired alert before the callback
 * runs.
 */
#include "app/push_order_util.h"

#include "model/order.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "server/tl_order_api.h"

namespace tlvo {

void PushOrderUtil::getOrderDetailWithAndWithAnd(const foundation::Value& orderId, OrdersBlock success,
                                                 FailureBlock failure) {
  TLOrderAPI::orderDetailWithOrderIDOnSuccessOnFailure(
      orderId,
      [success = std::move(success)](const std::vector<MappedNode>& nodes) {
        std::vector<std::shared_ptr<Order>> orders;
        // Only the first node is read; an empty reply, or a node that gives no Order, yields an
        // empty list.
        if (auto order = nodes.empty() ? nullptr : nodes[0].record<Order>()) orders.push_back(order);
        if (success) success(orders);
      },
      [failure = std::move(failure)](const ErrorText& error) {
        if (failure) failure(error);
      });
}

void PushOrderUtil::orderDetailCheck(const foundation::Value& orderId, HandledBlock handled) {
  // Both the success and the failure lambdas need the same callback, so it is moved once into
  // shared storage that both of them hold.
  auto shared = std::make_shared<HandledBlock>(std::move(handled));
  getOrderDetailWithAndWithAnd(
      orderId,
      [shared](const std::vector<std::shared_ptr<Order>>& orders) {
        if (*shared) (*shared)(orders.empty() ? nullptr : orders.front());
      },
      [shared](const ErrorText& error) {
        if (ServerErrorCode::isLoginExpired(error)) {
          auto alert = std::make_shared<ui::AlertView>("", LoginExpiredAlert::kMessage,
                                                       std::weak_ptr<ui::AlertViewDelegate>(),
                                                       ui::localizedString("OK"));
          alert->setTag(LoginExpiredAlert::kTag);
          alert->show();
        }
        // Every failure, login-expired or not, still reaches the caller, with a null order.
        if (*shared) (*shared)(nullptr);
      });
}

}  // namespace tlvo
