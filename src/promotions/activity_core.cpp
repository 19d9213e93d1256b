/*
 * Holds the promotion screens' decisions as static functions over reply values. urlFromText checks
 * a text's scheme and characters, and isWebPageAddress narrows that to http and https.
 * shareContent builds what is shared from a promotion, and alertForShareState maps a share-sheet
 * state to an alert.
 */
#include "promotions/activity_core.h"

#include <cctype>

#include "model/share_list_model.h"

namespace tlvo {

namespace {

// A field's text; nothing when the reply left it out.
std::string textOrEmpty(const foundation::Value& v) {
  return v.is_null() ? std::string() : foundation::textOf(v);
}

std::string lowerCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Characters that may stand in a URL as they are (unreserved, reserved, and "%" of escapes).
bool isUrlCharacter(unsigned char c) {
  if (std::isalnum(c)) return true;
  // Spaces and bytes above 127 are not in the set, so such text is not a URL; "%" lets escapes
  // through.
  for (char allowed : std::string("-._~:/?#[]@!$&'()*+,;=%"))
    if (c == static_cast<unsigned char>(allowed)) return true;
  return false;
}

}  // namespace

std::optional<std::string> ActivityCore::urlFromText(const foundation::Value& text) {
  if (!text.is_string()) return std::nullopt;
  const std::string url = text.get<std::string>();
  const auto colon = url.find(':');
  // A colon must follow a non-empty scheme and be followed by something: "tel:123" passes, while
  // ":x" and "tel:" do not.
  if (colon == std::string::npos || colon == 0 || colon + 1 == url.size()) return std::nullopt;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return std::nullopt;
  // The scheme is a letter followed by letters, digits, "+", "-" or ".", so "1ab:x" fails.
  for (size_t i = 1; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  for (char c : url)
    if (!isUrlCharacter(static_cast<unsigned char>(c))) return std::nullopt;
  return url;
}

bool ActivityCore::isWebPageAddress(const foundation::Value& url) {
  const auto address = urlFromText(url);
  if (!address) return false;
  const std::string lower = lowerCased(*address);
  return lower.starts_with("http://") || lower.starts_with("https://");
}

std::optional<ActivityCore::ShareContent> ActivityCore::shareContent(const ShareListModel& promotion) {
  if (promotion.share_img.is_null()) return std::nullopt;
  ShareContent content;
  content.text = textOrEmpty(promotion.share_title);
  content.images = {foundation::textOf(promotion.share_img)};
  // A share link that is not a URL is left out, and the rest is still shared.
  content.url = urlFromText(promotion.share_url);
  content.title = textOrEmpty(promotion.title);
  return content;
}

std::optional<ActivityCore::StateAlert> ActivityCore::alertForShareState(
    services::ShareResponseState state, const std::optional<std::string>& error) {
  switch (state) {
    case services::ShareResponseState::Success:
      return StateAlert{"", "分享成功", "确定"};
    case services::ShareResponseState::Fail:
      // A failure without error text shows "(null)".
      return StateAlert{"分享失败", error ? *error : "(null)", "确定"};
    default:
      return std::nullopt;
  }
}

}  // namespace tlvo
