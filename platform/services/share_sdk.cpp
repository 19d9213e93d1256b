/*
 * Records share-library calls in the call log and shows a share sheet whose outcome comes from
 * settings, not from a platform. registerApp stores the platform list in a file-level vector,
 * which activePlatforms and showShareActionSheet read and reset clears. It then runs the import
 * and configuration callbacks for each platform. showShareActionSheet builds a ShareSheet.
 * Choosing a platform reports Begin and then posts Success or Fail to the main run loop, while the
 * cancel button reports Cancel. Every state goes through report(), which logs it before calling
 * the handler.
 */
#include "platform/services/share_sdk.h"

#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/services/call_log.h"
#include "platform/ui/alert.h"

namespace services {

namespace {

// The list registerApp replaces. activePlatforms returns it, showShareActionSheet falls back to
// it, and reset empties it.
std::vector<SharePlatform> platformsRegistered;

std::string platformArg(SharePlatform platform) {
  // The enum's numeric code is logged, so WeChat gives "platform=997".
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
  // Reached only for a value outside the enumerators, because each case returns.
  return "unknown";
}

const char* const kCancelTitle = "取消";
const char* const kDefaultError = "分享出错，请稍后再试";

std::string contentTypeText(ShareContentType type) {
  switch (type) {
    case ShareContentType::Auto:
      return "auto";
    case ShareContentType::Text:
      return "text";
    case ShareContentType::Image:
      return "image";
    case ShareContentType::WebPage:
      return "webpage";
  }
  return "unknown";
}

// For example, {SMS, QQ} gives "19,998".
std::string joinedCodes(const std::vector<SharePlatform>& platforms) {
  std::string codes;
  for (auto platform : platforms) {
    if (!codes.empty()) codes += ",";
    codes += std::to_string(static_cast<int>(platform));
  }
  return codes;
}

// Records the state and tells the sheet's owner.
void report(const ShareSdk::StateHandler& onState, ShareResponseState state,
            const std::optional<std::string>& error) {
  std::vector<std::string> args = {"state=" + std::to_string(static_cast<int>(state))};
  if (error) args.push_back("error=" + *error);
  CallLog::shared().record("share.state", std::move(args));
  if (onState) onState(state, error);
}

// The sheet itself answers its buttons: a platform, or the cancel button (the last).
class ShareSheet : public ui::ActionSheet {
 public:
  // The sheet gets an empty title, no delegate and no destructive button. ActionSheet appends the
  // platform titles first and the cancel title last, so platform i has button index i and cancel
  // has index platforms.size().
  ShareSheet(std::vector<SharePlatform> platforms, ShareSdk::StateHandler onState)
      : ui::ActionSheet("", {}, kCancelTitle, std::nullopt, titlesOf(platforms)),
        platforms_(std::move(platforms)),
        onState_(std::move(onState)) {}

 protected:
  void notifyClicked(int index) override {
    // The cancel button, at index platforms_.size(), lands here, as does any negative index.
    if (index < 0 || index >= static_cast<int>(platforms_.size())) {
      report(onState_, ShareResponseState::Cancel, std::nullopt);
      return;
    }
    CallLog::shared().record("share.choose", {platformArg(platforms_[index])});
    report(onState_, ShareResponseState::Begin, std::nullopt);
    const auto& settings = foundation::Settings::shared();
    // Any outcome text other than "fail", including an unknown one, counts as success.
    const bool fails = settings.text(kShareOutcomeSetting, "success") == "fail";
    std::optional<std::string> error;
    if (fails) error = settings.text(kShareErrorSetting, kDefaultError);
    // An error setting that is set but empty also falls back to the default text.
    if (error && error->empty()) error = kDefaultError;
    // The handler is copied into the posted task because the sheet is closed right after this hook
    // returns and may no longer exist when the task runs.
    auto onState = onState_;
    foundation::RunLoop::main().post([onState, fails, error] {
      report(onState, fails ? ShareResponseState::Fail : ShareResponseState::Success, error);
    });
  }

 private:
  // This is static so that it can run in the base-class initializer, before the members exist.
  static std::vector<std::string> titlesOf(const std::vector<SharePlatform>& platforms) {
    std::vector<std::string> titles;
    for (auto platform : platforms) titles.push_back(ShareSdk::platformTitle(platform));
    return titles;
  }

  std::vector<SharePlatform> platforms_;
  ShareSdk::StateHandler onState_;
};

}  // namespace

void ShareConnector::connectWeChat() {
  CallLog::shared().record("share.connectWeChat", {platformArg(platform_)});
}

void ShareConnector::connectQQ() {
  CallLog::shared().record("share.connectQQ", {platformArg(platform_)});
}

void SharePlatformConfig::setupWeChat(const std::string& appId, const std::string& appSecret) {
  // The secret is passed through masked() before it is recorded; the app id is recorded as given.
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
  // A new call replaces any earlier registration rather than adding to it.
  platformsRegistered = platforms;
  CallLog::shared().record("share.registerApp",
                           {"appKey=" + masked(appKey), "platforms=" + joinedCodes(platforms)});
  // A fresh connector and config are made for each platform; they live only for the duration of
  // that platform's callbacks.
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

std::string ShareSdk::platformTitle(SharePlatform platform) {
  switch (platform) {
    case SharePlatform::SMS:
      return "短信";
    case SharePlatform::WeChat:
      return "微信";
    case SharePlatform::QQ:
      return "QQ";
  }
  // A code without a name shows as its number.
  return std::to_string(static_cast<int>(platform));
}

void ShareSdk::showShareActionSheet(const std::shared_ptr<ui::View>& anchor,
                                    const std::vector<SharePlatform>& items, const ShareParams& params,
                                    StateHandler onState) {
  // Empty items fall back to the registered list. If that is empty too, the sheet has only the
  // cancel button.
  const auto platforms = items.empty() ? platformsRegistered : items;
  std::string images;
  // Image addresses are joined with commas for the log.
  for (const auto& image : params.images) images += (images.empty() ? "" : ",") + image;
  CallLog::shared().record(
      "share.showShareActionSheet",
      {"platforms=" + joinedCodes(platforms), "type=" + contentTypeText(params.type), "text=" + params.text,
       "images=" + images, "url=" + params.url.value_or(""), "title=" + params.title});
  auto sheet = std::make_shared<ShareSheet>(platforms, std::move(onState));
  // When neither the anchor's window nor a key window exists, showOnWindow shows nothing and
  // onState is never called.
  sheet->showInView(anchor);
}

void ShareSdk::reset() {
  platformsRegistered.clear();
}

}  // namespace services
