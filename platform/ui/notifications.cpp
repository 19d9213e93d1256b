#include "platform/ui/notifications.h"

namespace ui {

namespace {
NotificationHook& hook() {
  static NotificationHook h;
  return h;
}
}  // namespace

void setNotificationHook(NotificationHook h) {
  hook() = std::move(h);
}

void postNotification(const std::string& name, const std::shared_ptr<void>& object,
                      const foundation::Value& userInfo) {
  auto h = hook();  // a hook may replace itself while it runs
  if (h) h(name, object, userInfo);
}

}  // namespace ui
