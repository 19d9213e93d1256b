#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/time_zone.h"

namespace foundation {

// The form of times in replies, rows and pushes.
inline constexpr const char* kDateTimePattern = "yyyy-MM-dd HH:mm:ss";

// Writes and reads dates (seconds since 1970) with a pattern of the platform's letters, as ICU
// writes them for the device's locale (deviceLocale()) and a time zone (the device's, read at
// each call, unless one is set): "yyyy-MM-dd HH:mm:ss", "MMMM", "EEEE", "hh:mm a", "Z", "zzz"...
// Text in single quotes ('' for a quote) and characters other than letters are literal. A letter
// that is no pattern letter, or a quote left open, makes the pattern invalid: it then writes ""
// and reads nothing.
// Reading is strict: the whole text must be what the pattern writes for the date it names, or,
// where the pattern has one-letter number fields (M, d, H, h, m, s), what it writes with all of
// them in two digits. So fields of two digits must have two, every field must be in range (Feb
// 29 only in leap years), and the local time must exist in the zone. A local time the clocks
// pass twice reads as the later instant (after the clocks went back). Fields the pattern lacks
// default to 1970-01-01 00:00:00.
// Not for sharing between threads (each thread makes its own).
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
  std::string pattern_;
  std::string widePattern_;  // one-letter number fields doubled; empty when there are none
  bool valid_ = true;
  std::optional<TimeZone> zone_;
};

// "yyyy-MM-dd HH:mm:ss" in the device's time zone.
std::string formatDateTime(double date);
std::optional<double> parseDateTime(std::string_view text);

}  // namespace foundation
