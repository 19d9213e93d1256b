#pragma once

#include <memory>

#include "platform/foundation/value.h"
#include "platform/ui/view_controller.h"

namespace tlvo {

// The login flow: the request, the stored login state and the screen that follows.
class LoginUtil {
 public:
  // Logs in with {"phone", "password", "device_type"}, or starts as a guest with an empty
  // dictionary, on behalf of the screen that asked. Until the login flow is built this only
  // hides the loading overlay on the main run loop's next turn.
  static void loginWithParamAndFromView(const foundation::Value& params,
                                        const std::shared_ptr<ui::ViewController>& fromView);
};

}  // namespace tlvo
