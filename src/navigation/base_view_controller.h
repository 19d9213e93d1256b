#pragma once

#include "navigation/base_vc.h"
#include "platform/foundation/value.h"

namespace tlvo {

// The splash screen: the first root of every launch. It shows the launch image under the
// loading overlay and starts the automatic login, whose reply decides the next screen.
class BaseViewController : public BaseVC {
 public:
  static constexpr const char* kOnlineText = "加载数据中。。。。";
  static constexpr const char* kOfflineText = "网络没有连接呦，请关闭程序，连接网络后重新打开。。。。。。";

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Shows the overlay, then logs in with the stored phone number and password (a stored login
  // the server refuses is removed and the start goes on as a guest's), or starts as a guest
  // (empty parameters) when either is missing.
  void logInAuto();
  // {"phone", "password", "device_type": "ios"} from the preferences "phoneNumber" and
  // "password" when both are there, else an empty dictionary (the guest start).
  static foundation::Value autoLoginParams();
};

}  // namespace tlvo
