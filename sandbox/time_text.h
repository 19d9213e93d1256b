#pragma once

#include <optional>
#include <string>

namespace sandbox {

// The server's times: "yyyy-MM-dd HH:mm:ss" in the server's own time zone, the setting
// "sandbox.time_zone" (default "Asia/Shanghai", the demo city's zone), whatever zone the
// machine it runs on is in.
inline constexpr const char* kTimeZoneSetting = "sandbox.time_zone";
inline constexpr const char* kDefaultTimeZone = "Asia/Shanghai";

// The zone's name, as the server reports it beside its times.
std::string serverTimeZoneName();
std::string serverTime(double epochSeconds);
// The seconds since 1970 of such a text; nothing when it does not read.
std::optional<double> parseServerTime(const std::string& text);

}  // namespace sandbox
