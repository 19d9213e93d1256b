#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class View;
}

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

// What the share sheet reports of one share.
enum class ShareResponseState : int { Begin = 0, Success = 1, Fail = 2, Cancel = 3 };

// How the platform presents the content; Auto lets the library choose from what is given.
enum class ShareContentType { Auto, Text, Image, WebPage };

// The content of one share.
struct ShareParams {
  std::string text;
  std::vector<std::string> images;  // image addresses
  std::optional<std::string> url;
  std::string title;
  ShareContentType type = ShareContentType::Auto;
};

// Settings of the share sheet's outcome (what the chosen platform answers): "share.sheet.outcome"
// ("success", the default, or "fail") and "share.sheet.error" (the error text of a failure; a
// text of the library's own when unset).
inline constexpr const char* kShareOutcomeSetting = "share.sheet.outcome";
inline constexpr const char* kShareErrorSetting = "share.sheet.error";

// Stand-in for the share-sheet library. Records "share.*"; the share key, app keys and app
// secrets are recorded masked. Main thread only.
class ShareSdk {
 public:
  using ImportHandler = std::function<void(SharePlatform, ShareConnector&)>;
  using ConfigurationHandler = std::function<void(SharePlatform, SharePlatformConfig&)>;
  // The state of a share and the error text of a failure.
  using StateHandler = std::function<void(ShareResponseState, const std::optional<std::string>& error)>;

  // Registers the app with its active platforms, then, for each platform in order and before
  // returning, asks onImport for its client library and onConfiguration for its settings.
  static void registerApp(const std::string& appKey, const std::vector<SharePlatform>& platforms,
                          const ImportHandler& onImport, const ConfigurationHandler& onConfiguration);
  static std::vector<SharePlatform> activePlatforms();

  // Shows the share sheet: an action sheet with a button per platform (the given items, or the
  // registered platforms when none are given) and "取消", in front of the anchor's window (the key
  // window without an anchor). Records "share.showShareActionSheet" with the platforms and the
  // content. Choosing a platform reports Begin at once, then, on a later turn of the main run
  // loop, Success, or Fail with the error text, as the outcome settings say; "取消" reports Cancel.
  static void showShareActionSheet(const std::shared_ptr<ui::View>& anchor,
                                   const std::vector<SharePlatform>& items, const ShareParams& params,
                                   StateHandler onState);
  // The name a platform has on the sheet ("短信", "微信", "QQ").
  static std::string platformTitle(SharePlatform platform);
  // Forgets the registration (tests).
  static void reset();
};

}  // namespace services
