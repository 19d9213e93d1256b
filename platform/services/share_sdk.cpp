#include "platform/services/share_sdk.h"

#include "platform/services/call_log.h"

namespace services {

namespace {

std::vector<SharePlatform> platformsRegistered;

std::string platformArg(SharePlatform platform) {
  return "platform=" + std::to_string(static_cast<int>(platform));
}

std::string authTypeText(ShareAuthType type) {
  switch (type) {
    case ShareAuthType::SSO:
      return "sso";
    case ShareAuthType::Web:
      return "web";
    case ShareAuthType::Both:
      return "both";
  }
  return "unknown";
}

}  // namespace

void ShareConnector::connectWeChat() {
  CallLog::shared().record("share.connectWeChat", {platformArg(platform_)});
}

void ShareConnector::connectQQ() {
  CallLog::shared().record("share.connectQQ", {platformArg(platform_)});
}

void SharePlatformConfig::setupWeChat(const std::string& appId, const std::string& appSecret) {
  CallLog::shared().record("share.setupWeChat",
                           {platformArg(platform_), "appId=" + appId, "appSecret=" + masked(appSecret)});
}

void SharePlatformConfig::setupQQ(const std::string& appId, const std::string& appKey,
                                  ShareAuthType authType) {
  CallLog::shared().record("share.setupQQ",
                           {platformArg(platform_), "appId=" + appId, "appKey=" + masked(appKey),
                            "authType=" + authTypeText(authType)});
}

void ShareSdk::registerApp(const std::string& appKey, const std::vector<SharePlatform>& platforms,
                           const ImportHandler& onImport, const ConfigurationHandler& onConfiguration) {
  platformsRegistered = platforms;
  std::string codes;
  for (auto platform : platforms) {
    if (!codes.empty()) codes += ",";
    codes += std::to_string(static_cast<int>(platform));
  }
  CallLog::shared().record("share.registerApp", {"appKey=" + masked(appKey), "platforms=" + codes});
  for (auto platform : platforms) {
    ShareConnector connector(platform);
    if (onImport) onImport(platform, connector);
    SharePlatformConfig config(platform);
    if (onConfiguration) onConfiguration(platform, config);
  }
}

std::vector<SharePlatform> ShareSdk::activePlatforms() {
  return platformsRegistered;
}

void ShareSdk::reset() {
  platformsRegistered.clear();
}

}  // namespace services
