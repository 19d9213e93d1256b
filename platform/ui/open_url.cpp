/*
 * Decides which addresses the app may open and what opening each one means. checkURL takes a
 * well-formed lower-case scheme and tries these cases in order: web addresses with a host, phone
 * numbers after tel or telprompt, the exact settings address, and then the app schemes read from
 * the settings store. When that setting is not an array, the app schemes come from the built-in
 * list. Any other address returns the default URLCheck, which is Refused.
 */
#include "platform/ui/open_url.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/settings.h"
#include "platform/ui/application.h"

namespace ui {

const char* const kURLSchemesSetting = "application.url_schemes";

namespace {

// The payment apps (Alipay, WeChat) and the share sheet's apps (WeChat, QQ).
const foundation::Value& defaultSchemes() {
  // A function-local static, built on first call and shared by the fallback in isAppScheme and by
  // registerURLDefaults.
  static const foundation::Value schemes = {"alipay", "alipays", "weixin", "wechat", "mqq", "mqqapi"};
  return schemes;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The scheme in lower case, or "" when the address has none that is well formed.
std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  // A colon at index 0 means an empty scheme, which is refused like having no colon at all.
  if (colon == std::string::npos || colon == 0) return "";
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return "";
  // The scheme must be a letter followed by letters, digits, plus, minus or dot. For example,
  // "Tel:123" gives "tel", while "1x:y" and "a b:c" give "".
  for (size_t i = 1; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return "";
  }
  return lower(url.substr(0, colon));
}

bool isPhoneNumber(const std::string& number) {
  // Empty is rejected first because all_of is true on an empty range, so "tel:" would otherwise
  // pass with no number.
  return !number.empty() && std::all_of(number.begin(), number.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-';
  });
}

bool isAppScheme(const std::string& scheme) {
  auto configured = foundation::Settings::shared().value(kURLSchemesSetting);
  // Any array, even an empty one, replaces the built-in list entirely; only a non-array falls back
  // to it.
  const auto& schemes = configured.is_array() ? configured : defaultSchemes();
  return std::any_of(schemes.begin(), schemes.end(), [&](const foundation::Value& s) {
    // Non-string entries are skipped, and entries are lowercased so that a configured upper-case
    // scheme still matches.
    return s.is_string() && lower(s.get<std::string>()) == scheme;
  });
}

}  // namespace

URLCheck checkURL(const std::string& url) {
  using Kind = URLCheck::Kind;
  std::string scheme = schemeOf(url);
  if (scheme.empty()) return {};
  if (scheme == "http" || scheme == "https") {
    bool hasHost = url.size() > scheme.size() + 3 && url.compare(scheme.size(), 3, "://") == 0;
    return hasHost ? URLCheck{Kind::Web, ""} : URLCheck{};
  }
  if (scheme == "tel" || scheme == "telprompt") {
    std::string number = url.substr(scheme.size() + 1);
    if (number.starts_with("//")) number.erase(0, 2);
    if (!isPhoneNumber(number)) return {};
    return {scheme == "tel" ? Kind::Call : Kind::CallPrompt, number};
  }
  if (url == kOpenSettingsURLString) return {Kind::Settings, ""};
  // The app-settings scheme can never pass through the configured list, so any app-settings
  // address other than the exact settings address is refused.
  if (scheme != "app-settings" && isAppScheme(scheme)) return {Kind::App, ""};
  return {};
}

std::string urlWithoutQuery(const std::string& url) {
  return url.substr(0, url.find_first_of("?#"));
}

void registerURLDefaults() {
  foundation::Settings::shared().registerDefault(kURLSchemesSetting, defaultSchemes());
}

}  // namespace ui
