#pragma once

#include <optional>
#include <string>

#include "account/account_core.h"
#include "platform/foundation/value.h"

namespace tlvo {

// The SMS-code button of the registration and password-reset screens: a tap asks for a code
// and starts a count-down of 60 one-second ticks, during which further taps do nothing.
// This is the count and what it shows; the screens run its ticks on the main run loop.
class SmsCodeCountdown {
 public:
  static constexpr int kSeconds = 60;
  static constexpr double kTickSeconds = 1.0;

  enum class Tap { ignored, phoneMissing, offline, started };

  // While counting: ignored. Then an empty phone, then offline. Otherwise the count starts at
  // 60: the button's title goes empty and the label shows startLabel(); the code is asked for
  // and the first tick is one second away.
  Tap tap(const std::string& phone, bool connected);

  struct Tick {
    std::string label;  // the label's text after the tick ("59秒" ... "0秒")
    bool over = false;  // the count reached 0: the button is titled idleTitle(), the label hidden
  };
  // One second passed. Not over: the next tick is one second away.
  Tick tick();

  int secondsLeft() const { return m_btnIdentifyingCodeTime; }
  bool isCounting() const { return m_btnIdentifyingCodeTime > 0; }

  // "%d秒" (the string table's "Second").
  static std::string label(int seconds);
  static std::string startLabel() { return label(kSeconds); }
  // The button's title while idle: the string table's "GetCAPTCHA".
  static std::string idleTitle();
  static AccountAlert phoneMissingAlert();

  // "phone" and "token" (the push token, left out when there is none).
  static foundation::Value requestParams(const std::string& phone,
                                         const std::optional<std::string>& deviceToken);
  // The verification id a reply carries: the integer reading of "data"/"verify_id" of a reply
  // whose "success" is true; nothing otherwise.
  static std::optional<long long> verifyIdOfReply(const foundation::Value& reply);

 private:
  int m_btnIdentifyingCodeTime = 0;
};

}  // namespace tlvo
