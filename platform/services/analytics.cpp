/*
 * Implements every Analytics call by recording its name and its arguments as texts in the shared
 * CallLog; nothing else is done. The app key passes only through masked(), so the log keeps its
 * length, not its text.
 */
#include "platform/services/analytics.h"

#include "platform/services/call_log.h"

namespace services {

void Analytics::setLogEnabled(bool enabled) {
  // The flag is recorded as "YES" or "NO".
  CallLog::shared().record("analytics.setLogEnabled", {enabled ? "YES" : "NO"});
}

void Analytics::setAppVersion(const std::string& version) {
  CallLog::shared().record("analytics.setAppVersion", {"version=" + version});
}

void Analytics::startWithAppKey(const std::string& appKey, int reportPolicy,
                                const std::optional<std::string>& channelId) {
  // An absent channel id is recorded as "channelId=(null)", unlike an empty one, which gives
  // "channelId=".
  CallLog::shared().record("analytics.start",
                           {"appKey=" + masked(appKey), "reportPolicy=" + std::to_string(reportPolicy),
                            "channelId=" + channelId.value_or("(null)")});
}

void Analytics::checkUpdate() {
  // With no arguments, the call's text() is "analytics.checkUpdate()".
  CallLog::shared().record("analytics.checkUpdate");
}

void Analytics::updateOnlineConfig() {
  CallLog::shared().record("analytics.updateOnlineConfig");
}

void Analytics::showUpdateAlert(const std::string& message, const std::string& cancelButtonTitle,
                                const std::string& otherButtonTitle) {
  // The three texts are recorded as given, unmasked.
  CallLog::shared().record("analytics.showUpdateAlert", {"message=" + message, "cancel=" + cancelButtonTitle,
                                                         "other=" + otherButtonTitle});
}

void Analytics::beginLogPageView(const std::string& pageName) {
  // Begin and end are recorded separately; nothing pairs or checks them.
  CallLog::shared().record("analytics.beginLogPageView", {"page=" + pageName});
}

void Analytics::endLogPageView(const std::string& pageName) {
  CallLog::shared().record("analytics.endLogPageView", {"page=" + pageName});
}

}  // namespace services
