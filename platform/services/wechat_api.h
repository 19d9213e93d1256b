#pragma once

#include <string>

namespace services {

// Stand-in for the WeChat client library: app registration and the open-URL hook. Records
// "wechat.*". Main thread only.
class WeChatApi {
 public:
  static bool registerApp(const std::string& appId, const std::string& description);
  // Takes a URL the app was opened with. True when it is WeChat's: its scheme is the registered
  // app id.
  static bool handleOpenURL(const std::string& url);
  static std::string registeredAppId();
  // Forgets the registration (tests).
  static void reset();
};

}  // namespace services
