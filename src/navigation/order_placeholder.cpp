/*
 * A placeholder screen that holds an order and shows two labels: the order's id and state, and the
 * text of the last order event posted while it is on screen. setOrder may come before or after
 * loadView, because it stores the order and refreshes the label only once the label exists, and
 * loadView reads whatever order is stored. viewWillAppear subscribes to the eight order-event
 * names on the default notification center and viewWillDisappear unsubscribes, so events posted
 * while the screen is hidden leave the event label unchanged.
 */
#include "navigation/order_placeholder.h"

#include "model/order.h"
#include "navigation/push_payload.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/views.h"

namespace tlvo {

namespace {

const std::string kLastEvent = "last event: ";

constexpr const char* kOrderEvents[] = {
    kNotificationWalkerCoordChange,     kNotificationOrderAcceptedOrNot,
    kNotificationOrderStatusChange,     kNotificationDriverCancelOrder,
    kNotificationTaxiWalkerCoordChange, kNotificationTaxiOrderAcceptedOrNot,
    kNotificationTaxiOrderStatusChange, kNotificationTaxiDriverCancelOrder,
};

// "last event: OrderAcceptedOrNot orderState=2": the name, then each user-info value by its key.
std::string eventText(const foundation::Notification& n) {
  std::string text = kLastEvent + n.name;
  // A user info that is not an object (null, or an array) adds nothing, so the text is just the
  // prefix and the name.
  if (n.userInfo.is_object())
    for (const auto& [key, value] : n.userInfo.items()) text += " " + key + "=" + foundation::textOf(value);
  return text;
}

}  // namespace

void OrderPlaceholder::setOrder(std::shared_ptr<Order> order) {
  order_ = std::move(order);
  // Before loadView the label is null, so only the order is kept; loadView then builds the label
  // from it through orderText.
  if (orderLabel_) orderLabel_->setText(orderText());
}

std::string OrderPlaceholder::orderText() const {
  // A null order, whether never set or set with nullptr, reads as this text.
  if (!order_) return "no order";
  return "order " + foundation::textOf(order_->id) + ", state " + foundation::textOf(order_->status);
}

void OrderPlaceholder::loadView() {
  ui::PlaceholderViewController::loadView();
  const double width = view()->bounds().width();
  // The two labels sit one under the other at y 44 and 88, each 44 high, across the full width of
  // the view that the base loadView has just made.
  orderLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 44, width, 44));
  orderLabel_->setName("placeholderOrder");
  orderLabel_->setText(orderText());
  eventLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 88, width, 44));
  eventLabel_->setName("placeholderEvent");
  eventLabel_->setText(kLastEvent + "none");
  view()->addSubview(orderLabel_);
  view()->addSubview(eventLabel_);
}

void OrderPlaceholder::viewWillAppear(bool animated) {
  ui::PlaceholderViewController::viewWillAppear(animated);
  auto& center = foundation::NotificationCenter::defaultCenter();
  // Clears any observations keyed to this screen before adding the eight, so a second appearance
  // without a disappearance in between does not register each name twice.
  center.removeObserver(foundation::ObjectId(this));
  const auto observer = self<OrderPlaceholder>();
  for (const char* name : kOrderEvents) {
    center.addObserver(observer, name, nullptr,
                       [](OrderPlaceholder& placeholder, const foundation::Notification& n) {
                         // Each event overwrites the label, so only the latest one stays visible.
                         if (placeholder.eventLabel_) placeholder.eventLabel_->setText(eventText(n));
                       });
  }
}

void OrderPlaceholder::viewWillDisappear(bool animated) {
  ui::PlaceholderViewController::viewWillDisappear(animated);
  // Matches the removal in viewWillAppear; order events posted while the screen is off-screen are
  // not shown.
  foundation::NotificationCenter::defaultCenter().removeObserver(foundation::ObjectId(this));
}

}  // namespace tlvo
