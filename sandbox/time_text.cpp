#include "sandbox/time_text.h"

#include <cstdio>
#include <ctime>

namespace sandbox {

namespace {
constexpr long kChinaOffsetSeconds = 8 * 3600;
}

std::string chinaTime(double epochSeconds) {
  std::time_t t = static_cast<std::time_t>(epochSeconds) + kChinaOffsetSeconds;
  std::tm parts{};
  gmtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

std::optional<double> parseChinaTime(const std::string& text) {
  std::tm parts{};
  int consumed = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                  &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &consumed) != 6 ||
      static_cast<size_t>(consumed) != text.size()) {
    return std::nullopt;
  }
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  return static_cast<double>(timegm(&parts) - kChinaOffsetSeconds);
}

}  // namespace sandbox
