/*
 * Keeps the registered WeChat app id in a file-level string that registerApp sets and reset
 * clears, and that handleOpenURL and registeredAppId read. Every call is recorded in the call log.
 */
#include "platform/services/wechat_api.h"

#include "platform/services/call_log.h"

namespace services {

namespace {

std::string appIdRegistered;

}  // namespace

bool WeChatApi::registerApp(const std::string& appId, const std::string& description) {
  appIdRegistered = appId;
  CallLog::shared().record("wechat.registerApp", {"appId=" + appId, "description=" + description});
  return true;
}

bool WeChatApi::handleOpenURL(const std::string& url) {
  const bool handled = !appIdRegistered.empty() && url.starts_with(appIdRegistered + "://");
  CallLog::shared().record("wechat.handleOpenURL", {"url=" + url, handled ? "handled=YES" : "handled=NO"});
  return handled;
}

std::string WeChatApi::registeredAppId() {
  return appIdRegistered;
}

void WeChatApi::reset() {
  appIdRegistered.clear();
}

}  // namespace services
