#pragma once

#include <memory>
#include <string>

#include "navigation/order_carrying.h"
#include "platform/ui/screen_registry.h"

namespace ui {
class Label;
}

namespace tlvo {

// Stands in for an order screen that is not built yet. Besides naming its pair it shows the
// order it was handed ("order 104, state 1") and the last order event the app posted while it
// showed ("last event: OrderAcceptedOrNot orderId=104 orderState=2", or "last event: none"), so
// that a walk can follow an order before its screens exist.
class OrderPlaceholder : public ui::PlaceholderViewController, public OrderCarrying {
 public:
  using ui::PlaceholderViewController::PlaceholderViewController;

  void setOrder(std::shared_ptr<Order> order) override;
  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // "order <id>, state <status>", or "no order".
  std::string orderText() const;

 private:
  std::shared_ptr<Order> order_;
  std::shared_ptr<ui::Label> orderLabel_;
  std::shared_ptr<ui::Label> eventLabel_;
};

}  // namespace tlvo
