#pragma once

#include <optional>
#include <string>

namespace tlvo {

// Times of the server ("yyyy-MM-dd HH:mm:ss", the device's time zone). The app reads every time of a
// reply, a row or a push with dateFromString.
class TLTimeUtil {
 public:
  // Seconds since 1970; absent when the text does not match the form.
  static std::optional<double> dateFromString(const std::string& text);
  // Whole seconds from that time to now (fraction cut off; negative for a future time); 0 when the
  // text does not parse.
  static long long createTimeSinceNow(const std::string& text);
};

}  // namespace tlvo
