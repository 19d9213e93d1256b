/*
 * Holds the count-down state and builds its texts and request data. tap checks, in this order, a
 * running count, an empty phone and a lost connection, and only then sets the count to kSeconds.
 * tick lowers the count by one and reports the new label and whether it has reached zero. The
 * static helpers read the string table, build the alert and the request parameters, and read the
 * verify id out of a reply.
 */
#include "account/sms_code_countdown.h"

#include "navigation/language_manager.h"

namespace tlvo {

namespace {

std::string tableText(const char* key) {
  // A key missing from the table gives an empty string, so label(5) would then be just "5".
  return LanguageManager::getString(key).value_or("");
}

}  // namespace

SmsCodeCountdown::Tap SmsCodeCountdown::tap(const std::string& phone, bool connected) {
  // A tap during a count is ignored even when the phone is empty or the device is offline.
  if (isCounting()) return Tap::ignored;
  if (phone.empty()) return Tap::phoneMissing;
  if (!connected) return Tap::offline;
  m_btnIdentifyingCodeTime = kSeconds;
  return Tap::started;
}

SmsCodeCountdown::Tick SmsCodeCountdown::tick() {
  // tick does not check isCounting(). Any value below 1 counts as over, so the 60th tick after a
  // start reports over with the label built from 0.
  --m_btnIdentifyingCodeTime;
  return {label(m_btnIdentifyingCodeTime), m_btnIdentifyingCodeTime < 1};
}

std::string SmsCodeCountdown::label(int seconds) {
  return std::to_string(seconds) + tableText("Second");
}

std::string SmsCodeCountdown::idleTitle() {
  return tableText("GetCAPTCHA");
}

AccountAlert SmsCodeCountdown::phoneMissingAlert() {
  AccountAlert alert{"提示", "请输入手机号才能获取验证码！", "OK"};
  alert.cancelStyle = true;
  return alert;
}

foundation::Value SmsCodeCountdown::requestParams(const std::string& phone,
                                                  const std::optional<std::string>& deviceToken) {
  foundation::Value params = {{"phone", phone}};
  // "token" is added only when a token is present; a present but empty token is still sent as an
  // empty string.
  if (deviceToken) params["token"] = *deviceToken;
  return params;
}

std::optional<long long> SmsCodeCountdown::verifyIdOfReply(const foundation::Value& reply) {
  // Both checks are needed: "success" must read as true, and "data"/"verify_id" must read as an
  // integer, otherwise nothing is returned.
  if (!foundation::boolOf(foundation::valueAt(reply, "success"))) return std::nullopt;
  return foundation::integerOf(foundation::valueAt(foundation::valueAt(reply, "data"), "verify_id"));
}

}  // namespace tlvo
