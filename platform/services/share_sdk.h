#pragma once

#include <functional>
#include <string>
#include <vector>

namespace services {

// The share sheet's platform codes.
enum class SharePlatform : int { SMS = 19, WeChat = 997, QQ = 998 };

enum class ShareAuthType { SSO, Web, Both };

// Handed to the import callback: links the client library a platform needs.
class ShareConnector {
 public:
  explicit ShareConnector(SharePlatform platform) : platform_(platform) {}
  void connectWeChat();
  // The QQ client library's API-interface and authorization parts.
  void connectQQ();

 private:
  SharePlatform platform_;
};

// Handed to the configuration callback: the app's ids and keys for one platform.
class SharePlatformConfig {
 public:
  explicit SharePlatformConfig(SharePlatform platform) : platform_(platform) {}
  void setupWeChat(const std::string& appId, const std::string& appSecret);
  void setupQQ(const std::string& appId, const std::string& appKey, ShareAuthType authType);

 private:
  SharePlatform platform_;
};

// Stand-in for the share-sheet library. Records "share.*"; the share key, app keys and app
// secrets are recorded masked. Main thread only.
class ShareSdk {
 public:
  using ImportHandler = std::function<void(SharePlatform, ShareConnector&)>;
  using ConfigurationHandler = std::function<void(SharePlatform, SharePlatformConfig&)>;

  // Registers the app with its active platforms, then, for each platform in order and before
  // returning, asks onImport for its client library and onConfiguration for its settings.
  static void registerApp(const std::string& appKey, const std::vector<SharePlatform>& platforms,
                          const ImportHandler& onImport, const ConfigurationHandler& onConfiguration);
  static std::vector<SharePlatform> activePlatforms();
  // Forgets the registration (tests).
  static void reset();
};

}  // namespace services
