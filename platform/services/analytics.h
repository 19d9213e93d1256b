#pragma once

#include <optional>
#include <string>

namespace services {

// Stand-in for the analytics client: every call is recorded in CallLog ("analytics.*").
// The app key is recorded masked.
class Analytics {
 public:
  static void setLogEnabled(bool enabled);
  static void setAppVersion(const std::string& version);
  static void startWithAppKey(const std::string& appKey, int reportPolicy,
                              const std::optional<std::string>& channelId);
  // Asks the service whether a newer app version exists.
  static void checkUpdate();
  static void updateOnlineConfig();
  // The service's prompt that a newer version is out, with the app's texts.
  static void showUpdateAlert(const std::string& message, const std::string& cancelButtonTitle,
                              const std::string& otherButtonTitle);
  static void beginLogPageView(const std::string& pageName);
  static void endLogPageView(const std::string& pageName);
};

}  // namespace services
