#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/time_zone.h"

namespace foundation {

// The form of times in replies, rows and pushes.
inline constexpr const char* kDateTimePattern = "yyyy-MM-dd HH:mm:ss";

// Writes and reads dates (seconds since 1970) in a pattern, on the Gregorian calendar, in
// a time zone (the device's, read at each call, unless one is set).
// Pattern letters: yyyy (four-digit year), y (the year unpadded), MM, dd, HH, mm, ss
// (two digits each), M, d, H, m, s (one or two digits). Text in single quotes ('' for a
// quote) and characters other than letters are literal. Any other letter makes the
// pattern invalid: it then writes "" and reads nothing.
// Reading is strict: the whole text must match the pattern, fields of two digits must
// have two, every field must be in range (Feb 29 only in leap years), and the local time
// must exist in the zone. A local time the clocks pass twice reads as the later instant
// (after the clocks went back). Fields the pattern lacks default to 1970-01-01 00:00:00.
class DateFormatter {
 public:
  explicit DateFormatter(std::string_view pattern);

  void setTimeZone(const TimeZone& zone) { zone_ = zone; }
  // The set zone, else the device's.
  TimeZone timeZone() const;
  bool isValid() const { return valid_; }

  std::string stringFromDate(double date) const;
  std::optional<double> dateFromString(std::string_view text) const;

 private:
  struct Item {
    char letter;  // 0 for literal text
    int width;
    std::string literal;
  };
  std::vector<Item> items_;
  bool valid_ = true;
  std::optional<TimeZone> zone_;
};

// "yyyy-MM-dd HH:mm:ss" in the device's time zone.
std::string formatDateTime(double date);
std::optional<double> parseDateTime(std::string_view text);

}  // namespace foundation
