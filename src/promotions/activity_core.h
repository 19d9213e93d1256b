#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/services/share_sdk.h"

namespace tlvo {

struct ShareListModel;

// What the promotion screens decide: which page may load, what a share carries, and what each
// state of the share sheet shows.
class ActivityCore {
 public:
  static constexpr const char* kEmptyListMessage = "精彩活动即将上线";
  static constexpr const char* kListFailedToast = "请求列表失败";

  // A promotion's page is loaded only from an http or https address.
  static bool isWebPageAddress(const foundation::Value& url);
  // The text as an absolute URL (a scheme, then characters a URL may hold), else nullopt.
  static std::optional<std::string> urlFromText(const foundation::Value& text);

  // What a promotion is shared with: its share title as text, its share image, its share link (left
  // out when it is not a URL) and its title.
  struct ShareContent {
    std::string text;
    std::vector<std::string> images;
    std::optional<std::string> url;
    std::string title;
    bool operator==(const ShareContent&) const = default;
  };
  // nullopt when the promotion has no share image: there is nothing to share then.
  static std::optional<ShareContent> shareContent(const ShareListModel& promotion);

  // The alert a state of the share sheet shows: success, and failure with the error text; begun
  // and cancelled show none.
  struct StateAlert {
    std::string title;
    std::string message;
    std::string button;
    bool operator==(const StateAlert&) const = default;
  };
  static std::optional<StateAlert> alertForShareState(services::ShareResponseState state,
                                                      const std::optional<std::string>& error);
};

}  // namespace tlvo
