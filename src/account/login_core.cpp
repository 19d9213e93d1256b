/*
 * Decides the login screen's checks and request parameters, and maps the field being edited to the
 * form's scroll offset. Both functions are pure and read nothing but their arguments.
 */
#include "account/login_core.h"

#include "server/login_util.h"

namespace tlvo {

namespace {

// An empty-field alert carries a localized key as its message, with no title and the cancel style
// on its button.
AccountAlert missing(const char* key) {
  AccountAlert alert{"", key, "OK"};
  alert.localized = true;
  alert.cancelStyle = true;
  return alert;
}

}  // namespace

LoginCore::Decision LoginCore::decide(bool connected, const std::string& phone, const std::string& password,
                                      const foundation::Value& version) {
  if (!connected) return {offlineAlert(), nullptr};
  // Only emptiness is checked, so a phone made of spaces passes on to the request.
  if (phone.empty()) return {missing(kPhoneMissingKey), nullptr};
  if (password.empty()) return {missing(kPasswordMissingKey), nullptr};
  foundation::Value params = LoginUtil::loginParams(phone, password);
  // Set after LoginUtil builds its parameters, so this value replaces any "version" already there.
  params["version"] = version;
  return {std::nullopt, params};
}

double LoginCore::scrollOffset(Field field) {
  switch (field) {
    case Field::phone:
      return 70;
    case Field::password:
      return 120;
    case Field::other:
      break;
  }
  return 0;
}

}  // namespace tlvo
