// The app delegate's remote notifications: the live events and the launch from a notification.

#include "app/app_delegate.h"
#include "app/push_order_util.h"
#include "model/order.h"
#include "navigation/order_carrying.h"
#include "navigation/push_payload.h"
#include "navigation/storyboard_screen_ids.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/screen_registry.h"

namespace tlvo {

// When set, builds the order screen for an identifier and an order; when empty, the screen comes
// from the storyboard registry instead.
std::function<std::shared_ptr<ui::ViewController>(const std::string&, const std::shared_ptr<Order>&)>
    AppDelegate::makeOrderScreen;

namespace {

constexpr const char* kOrderStoryboard = StoryboardScreenIds::kMainIPhone;
constexpr const char* kProgressIdentifier = StoryboardScreenIds::kOrderProgressVC;
constexpr const char* kWaitingIdentifier = StoryboardScreenIds::kBroadcastVC;

}  // namespace

// Drops a payload that cannot be read or is not fresh at the run loop's current time; otherwise
// forwards its code, content and walker type.
void AppDelegate::applicationDidReceiveRemoteNotification(ui::Application&,
                                                          const foundation::Value& userInfo) {
  auto payload = PushPayload::read(userInfo);
  if (!payload || !payload->isFresh(foundation::RunLoop::main().now())) return;
  pushNotificationToOrderWithMessageCodeAndOrderDictionaryAndType(payload->msgCode, payload->msgContent,
                                                                  payload->walkerType);
}

void AppDelegate::pushNotificationToOrderWithMessageCodeAndOrderDictionaryAndType(
    int msgCode, const foundation::Value& content, int walkerType) {
  // Codes that orderNotificationFor does not map give nothing and are dropped; the others are
  // posted on the default center with this delegate as the sender.
  auto notification = orderNotificationFor(msgCode, content, walkerType);
  if (!notification) return;
  foundation::NotificationCenter::defaultCenter().post(notification->name, foundation::ObjectId(this),
                                                       notification->userInfo);
}

void AppDelegate::launchFromNotification(const foundation::Value& notification) {
  // A launch value that is not an object, or is an empty one, holds no notification.
  if (!notification.is_object() || notification.empty()) return;
  auto payload = PushPayload::read(notification);
  if (!payload) return;
  // A missing order id becomes 0 and is still looked up.
  const foundation::Value orderId = payload->orderId().value_or(0);
  if (!payload->isFresh(foundation::RunLoop::main().now())) return;
  // The lookup answers later; the weak pointer lets the callback do nothing once the delegate has
  // gone.
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  PushOrderUtil::orderDetailCheck(orderId, [weak, code = payload->msgCode, content = payload->msgContent](
                                               const std::shared_ptr<Order>& order) {
    // The order is null when the lookup failed, and the screen is still opened with it.
    if (auto self = weak.lock())
      self->pushReceivedWhenAPPisOnBackgroundAndOrderAndDictionary(code, order, content);
  });
}

void AppDelegate::pushReceivedWhenAPPisOnBackgroundAndOrderAndDictionary(int msgCode,
                                                                         const std::shared_ptr<Order>& order,
                                                                         const foundation::Value&) {
  const bool waiting = msgCode == PushMessageCodeAcceptedOrNot;
  // Only codes from PushMessageCodeWalkerCoord to PushMessageCodeDriverCancelled open a screen;
  // any other code leaves the window as it is.
  if (msgCode < PushMessageCodeWalkerCoord || msgCode > PushMessageCodeDriverCancelled) return;
  // The accepted-or-not code opens the waiting (broadcast) screen; every other code in range opens
  // the progress screen.
  const char* identifier = waiting ? kWaitingIdentifier : kProgressIdentifier;
  auto screen = makeOrderScreen ? makeOrderScreen(identifier, order)
                                : ui::ScreenRegistry::shared().instantiate(kOrderStoryboard, identifier);
  if (auto carrying = std::dynamic_pointer_cast<OrderCarrying>(screen)) carrying->setOrder(order);
  // The screen becomes the key window's root, in place of whatever stack was there.
  keyWindow()->setRootViewController(screen);

  foundation::Value info = foundation::Value::object();
  // The id goes in only when an order with a non-null id was found.
  if (order && !order->id.is_null()) info[kOrderIdKey] = foundation::integerOf(order->id);
  if (waiting) {
    // The waiting case posts state 2 with the accepted-or-not notification.
    info[kOrderStateKey] = 2;
    foundation::NotificationCenter::defaultCenter().post(kNotificationOrderAcceptedOrNot,
                                                         foundation::ObjectId(this), info);
  } else if (msgCode >= PushMessageCodeSetOut && msgCode <= PushMessageCodeArrived) {
    // Codes from SetOut to Arrived post a status change whose state is the code minus 1000; other
    // codes in range post nothing once the screen is shown.
    info[kOrderStateKey] = msgCode - 1000;
    foundation::NotificationCenter::defaultCenter().post(kNotificationOrderStatusChange,
                                                         foundation::ObjectId(this), info);
  }
}

}  // namespace tlvo
