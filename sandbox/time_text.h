#pragma once

#include <optional>
#include <string>

namespace sandbox {

// The server's times: "yyyy-MM-dd HH:mm:ss" in China Standard Time (UTC+8, no daylight saving).
std::string chinaTime(double epochSeconds);
// The seconds since 1970 of such a text; nothing when it does not read.
std::optional<double> parseChinaTime(const std::string& text);

}  // namespace sandbox
