#include "platform/foundation/date_formatter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace foundation {

namespace {

constexpr int64_t kDay = 86400;
constexpr double kFirstInstant = -62135596800;  // 0001-01-01 00:00:00 UTC
constexpr double kLastInstant = 253402300799;   // 9999-12-31 23:59:59 UTC

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool supported(char letter, int width) {
  switch (letter) {
    case 'y':
      return width == 1 || width == 4;
    case 'M':
    case 'd':
    case 'H':
    case 'm':
    case 's':
      return width == 1 || width == 2;
    default:
      return false;
  }
}

}  // namespace

DateFormatter::DateFormatter(std::string_view pattern) {
  auto addLiteral = [this](std::string_view text) {
    if (text.empty()) return;
    if (items_.empty() || items_.back().letter != 0) items_.push_back({0, 0, {}});
    items_.back().literal += text;
  };
  size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    if (c == '\'') {
      if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
        addLiteral("'");
        i += 2;
        continue;
      }
      ++i;
      while (i < pattern.size()) {
        if (pattern[i] == '\'' && i + 1 < pattern.size() && pattern[i + 1] == '\'') {
          addLiteral("'");
          i += 2;
        } else if (pattern[i] == '\'') {
          break;
        } else {
          addLiteral(pattern.substr(i++, 1));
        }
      }
      if (i == pattern.size()) valid_ = false;  // unclosed quote
      ++i;
    } else if (isLetter(c)) {
      size_t run = i;
      while (run < pattern.size() && pattern[run] == c) ++run;
      int width = static_cast<int>(run - i);
      if (!supported(c, width)) valid_ = false;
      items_.push_back({c, width, {}});
      i = run;
    } else {
      addLiteral(pattern.substr(i++, 1));
    }
  }
}

TimeZone DateFormatter::timeZone() const {
  return zone_ ? *zone_ : deviceTimeZone();
}

std::string DateFormatter::stringFromDate(double date) const {
  if (!valid_ || std::isnan(date)) return "";
  TimeZone zone = timeZone();
  auto t = static_cast<int64_t>(std::floor(std::clamp(date, kFirstInstant + kDay, kLastInstant - kDay)));
  int64_t local = t + zone.offsetAt(static_cast<double>(t));
  int64_t days = local / kDay - (local % kDay < 0 ? 1 : 0);
  int64_t inDay = local - days * kDay;
  std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
  std::string out;
  for (const Item& item : items_) {
    long value = 0;
    switch (item.letter) {
      case 0:
        out += item.literal;
        continue;
      case 'y':
        value = static_cast<int>(ymd.year());
        break;
      case 'M':
        value = static_cast<unsigned>(ymd.month());
        break;
      case 'd':
        value = static_cast<unsigned>(ymd.day());
        break;
      case 'H':
        value = static_cast<long>(inDay / 3600);
        break;
      case 'm':
        value = static_cast<long>(inDay / 60 % 60);
        break;
      case 's':
        value = static_cast<long>(inDay % 60);
        break;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*ld", item.width, value);
    out += buf;
  }
  return out;
}

std::optional<double> DateFormatter::dateFromString(std::string_view text) const {
  if (!valid_) return std::nullopt;
  int fields[128] = {};
  fields[int{'y'}] = 1970;
  fields[int{'M'}] = 1;
  fields[int{'d'}] = 1;
  size_t at = 0;
  for (const Item& item : items_) {
    if (item.letter == 0) {
      if (text.substr(at, item.literal.size()) != item.literal) return std::nullopt;
      at += item.literal.size();
      continue;
    }
    // A one-letter field takes what digits there are (two at most, four for the year);
    // a longer one exactly its width.
    size_t least = item.width == 1 ? 1 : static_cast<size_t>(item.width);
    size_t most = item.width == 1 ? (item.letter == 'y' ? 4 : 2) : static_cast<size_t>(item.width);
    size_t digits = 0;
    int value = 0;
    while (digits < most && at < text.size() && isDigit(text[at])) {
      value = value * 10 + (text[at++] - '0');
      ++digits;
    }
    if (digits < least) return std::nullopt;
    fields[static_cast<unsigned char>(item.letter)] = value;
  }
  if (at != text.size()) return std::nullopt;

  std::chrono::year_month_day ymd{std::chrono::year{fields[int{'y'}]}, std::chrono::month(fields[int{'M'}]),
                                  std::chrono::day(fields[int{'d'}])};
  if (fields[int{'y'}] < 1 || !ymd.ok() || fields[int{'H'}] > 23 || fields[int{'m'}] > 59 || fields[int{'s'}] > 59)
    return std::nullopt;
  int64_t local = std::chrono::sys_days{ymd}.time_since_epoch().count() * kDay + fields[int{'H'}] * 3600 +
                  fields[int{'m'}] * 60 + fields[int{'s'}];
  std::vector<int64_t> instants = timeZone().instantsForLocalTime(local);
  if (instants.empty()) return std::nullopt;  // the clocks skip this local time
  return static_cast<double>(instants.back());
}

std::string formatDateTime(double date) {
  return DateFormatter(kDateTimePattern).stringFromDate(date);
}

std::optional<double> parseDateTime(std::string_view text) {
  return DateFormatter(kDateTimePattern).dateFromString(text);
}

}  // namespace foundation
