#pragma once

#include <string>

namespace ui {

// Setting: the schemes of the payment and share apps that the app may open, beyond the
// built-in ones (a list of texts; default below).
extern const char* const kURLSchemesSetting;

// What the one gate for opening URLs makes of an address. Only the schemes the app uses
// pass: "http" and "https" (the browser), "tel" (dials), "telprompt" (asks first), the
// platform's settings page (kOpenSettingsURLString) and the schemes of kURLSchemesSetting.
// A "tel:" or "telprompt:" number ("tel:123", "tel://123") holds digits, "+" and "-" only.
struct URLCheck {
  enum class Kind { Refused, Web, Call, CallPrompt, Settings, App };
  Kind kind = Kind::Refused;
  std::string number;  // for Call and CallPrompt
};
URLCheck checkURL(const std::string& url);

// The address without its query and fragment: what a log may keep of a refused URL.
std::string urlWithoutQuery(const std::string& url);

// Registers the gate's default schemes with foundation::Settings.
void registerURLDefaults();

}  // namespace ui
