#include "platform/foundation/time_zone.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/foundation/paths.h"

namespace foundation {

namespace {

using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::weekday;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr int64_t kDay = 86400;
// Rule texts are evaluated only for years 1 to 9999.
constexpr int64_t kFirstInstant = -62135596800;  // 0001-01-01 00:00:00 UTC
constexpr int64_t kLastInstant = 253402300799;   // 9999-12-31 23:59:59 UTC

int64_t floorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

int64_t daysFromCivil(int y, unsigned m, unsigned d) {
  return sys_days{year{y} / month{m} / std::chrono::day{d}}.time_since_epoch().count();
}

int yearOfDays(int64_t days) {
  return static_cast<int>(year_month_day{sys_days{std::chrono::days{days}}}.year());
}

// One transition date of a rule text: "Jn" (1..365, never Feb 29), "n" (0..365) or
// "Mm.w.d" (weekday d of week w, 5 meaning the last, of month m), at a local time.
struct RuleDate {
  char kind = 'M';
  int mon = 1, week = 1, wday = 0, number = 0;
  int64_t time = 7200;

  int64_t localSeconds(int y) const {
    int64_t days;
    if (kind == 'J') {
      bool leap = year{y}.is_leap();
      days = daysFromCivil(y, 1, 1) + number - 1 + (leap && number >= 60 ? 1 : 0);
    } else if (kind == 'n') {
      days = daysFromCivil(y, 1, 1) + number;
    } else {
      int64_t first = daysFromCivil(y, static_cast<unsigned>(mon), 1);
      int64_t next =
          mon == 12 ? daysFromCivil(y + 1, 1, 1) : daysFromCivil(y, static_cast<unsigned>(mon + 1), 1);
      int firstWeekday = static_cast<int>(weekday{sys_days{std::chrono::days{first}}}.c_encoding());
      days = first + (wday - firstWeekday + 7) % 7 + (week - 1) * 7;
      while (days >= next) days -= 7;
    }
    return days * kDay + time;
  }
};

// The rule text of a zone (the POSIX TZ form): a standard offset and, optionally, a
// daylight-saving offset with the dates it starts and ends.
struct RuleText {
  int stdOffset = 0;  // seconds east of UTC
  int dstOffset = 0;
  bool hasDst = false;
  RuleDate start, end;

  int offsetAt(int64_t t) const {
    if (!hasDst) return stdOffset;
    t = std::clamp(t, kFirstInstant + 2 * kDay, kLastInstant - 2 * kDay);
    int y = yearOfDays(floorDiv(t + stdOffset, kDay));
    int64_t s = start.localSeconds(y) - stdOffset;
    int64_t e = end.localSeconds(y) - dstOffset;
    bool dst = s < e ? (s <= t && t < e) : !(e <= t && t < s);
    return dst ? dstOffset : stdOffset;
  }
};

class RuleParser {
 public:
  explicit RuleParser(const std::string& text) : s_(text) {}

  std::optional<RuleText> parse() {
    RuleText r;
    int west = 0;
    if (!name() || !offset(west, 24)) return std::nullopt;
    r.stdOffset = -west;
    if (at_ == s_.size()) return r;
    if (!name()) return std::nullopt;
    r.hasDst = true;
    r.dstOffset = r.stdOffset + 3600;
    if (at_ < s_.size() && s_[at_] != ',') {
      if (!offset(west, 24)) return std::nullopt;
      r.dstOffset = -west;
    }
    if (at_ == s_.size()) {  // no dates: the rule of the United States
      r.start = RuleDate{'M', 3, 2, 0, 0, 7200};
      r.end = RuleDate{'M', 11, 1, 0, 0, 7200};
      return r;
    }
    if (!take(',') || !date(r.start) || !take(',') || !date(r.end) || at_ != s_.size()) return std::nullopt;
    return r;
  }

 private:
  bool take(char c) {
    if (at_ < s_.size() && s_[at_] == c) return ++at_, true;
    return false;
  }
  bool number(int& out, int max) {
    size_t from = at_;
    long v = 0;
    while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_])) && at_ - from < 4) {
      v = v * 10 + (s_[at_++] - '0');
    }
    out = static_cast<int>(v);
    return at_ > from && v <= max;
  }
  bool name() {
    if (take('<')) {
      size_t close = s_.find('>', at_);
      if (close == std::string::npos || close - at_ < 3) return false;
      at_ = close + 1;
      return true;
    }
    size_t from = at_;
    while (at_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[at_]))) ++at_;
    return at_ - from >= 3;
  }
  // [+-]hh[:mm[:ss]], in seconds.
  template <class Int>
  bool offset(Int& out, int maxHours) {
    int sign = take('-') ? -1 : (take('+'), 1);
    int h = 0, m = 0, sec = 0;
    if (!number(h, maxHours)) return false;
    if (take(':') && !number(m, 59)) return false;
    if (take(':') && !number(sec, 59)) return false;
    out = sign * (h * 3600 + m * 60 + sec);
    return true;
  }
  bool date(RuleDate& d) {
    if (take('J')) {
      d.kind = 'J';
      if (!number(d.number, 365) || d.number < 1) return false;
    } else if (take('M')) {
      d.kind = 'M';
      if (!number(d.mon, 12) || d.mon < 1 || !take('.') || !number(d.week, 5) || d.week < 1 || !take('.') ||
          !number(d.wday, 6)) {
        return false;
      }
    } else {
      d.kind = 'n';
      if (!number(d.number, 365)) return false;
    }
    return !take('/') || offset(d.time, 167);
  }

  const std::string& s_;
  size_t at_ = 0;
};

uint32_t be32(const std::string& d, size_t at) {
  return (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) |
         (uint32_t(uint8_t(d[at + 2])) << 8) | uint32_t(uint8_t(d[at + 3]));
}

int64_t be64(const std::string& d, size_t at) {
  return static_cast<int64_t>((uint64_t(be32(d, at)) << 32) | be32(d, at + 4));
}

bool isFixedPrefix(const std::string& name) {
  return name.rfind("UTC", 0) == 0 || name.rfind("GMT", 0) == 0;
}

// "UTC" / "GMT", optionally followed by +h, +hh, +h:mm, +hh:mm or +hhmm (or -).
std::optional<int> fixedOffsetOf(const std::string& name) {
  if (!isFixedPrefix(name)) return std::nullopt;
  if (name.size() == 3) return 0;
  if (name[3] != '+' && name[3] != '-') return std::nullopt;
  std::string body = name.substr(4), hours, minutes = "00";
  size_t colon = body.find(':');
  if (colon != std::string::npos) {
    hours = body.substr(0, colon);
    minutes = body.substr(colon + 1);
  } else if (body.size() == 4) {
    hours = body.substr(0, 2);
    minutes = body.substr(2);
  } else {
    hours = body;
  }
  auto allDigits = [](const std::string& t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (hours.empty() || hours.size() > 2 || minutes.size() != 2 || !allDigits(hours) || !allDigits(minutes)) {
    return std::nullopt;
  }
  int h = std::atoi(hours.c_str()), m = std::atoi(minutes.c_str());
  if (h > 18 || m > 59) return std::nullopt;
  return (name[3] == '-' ? -1 : 1) * (h * 3600 + m * 60);
}

bool isSafeZoneName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '+' || c == '-';
  });
}

std::string zoneinfoDirectory() {
  const char* dir = std::getenv("TZDIR");
  return dir && *dir ? dir : "/usr/share/zoneinfo";
}

}  // namespace

struct TimeZone::Rules {
  struct LocalType {
    int offset;
    bool dst;
  };
  std::string name;
  std::vector<int64_t> transitions;  // instants, ascending
  std::vector<uint8_t> typeAfter;    // index into types, one per transition
  std::vector<LocalType> types;      // types[0] holds before the first transition
  std::optional<RuleText> tail;      // holds after the last transition

  int offsetAt(int64_t t) const {
    if (transitions.empty()) return tail ? tail->offsetAt(t) : types.front().offset;
    if (t < transitions.front()) return types.front().offset;
    size_t i = static_cast<size_t>(std::upper_bound(transitions.begin(), transitions.end(), t) -
                                   transitions.begin()) -
               1;
    if (i + 1 == transitions.size() && tail) return tail->offsetAt(t);
    return types[typeAfter[i]].offset;
  }
};

TimeZone TimeZone::fixed(int secondsEastOfUtc) {
  std::string name = "UTC";
  if (secondsEastOfUtc != 0) {
    int minutes = std::abs(secondsEastOfUtc) / 60;
    char buf[16];
    std::snprintf(buf, sizeof buf, "UTC%c%02d:%02d", secondsEastOfUtc < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    name = buf;
  }
  return fixedNamed(secondsEastOfUtc, std::move(name));
}

TimeZone TimeZone::fixedNamed(int secondsEastOfUtc, std::string name) {
  auto rules = std::make_shared<Rules>();
  rules->name = std::move(name);
  rules->types.push_back({secondsEastOfUtc, false});
  return TimeZone(std::move(rules));
}

std::optional<TimeZone> TimeZone::fromRuleText(const std::string& rule, const std::string& name) {
  auto parsed = RuleParser(rule).parse();
  if (!parsed) return std::nullopt;
  auto rules = std::make_shared<Rules>();
  rules->name = name;
  rules->types.push_back({parsed->stdOffset, false});
  rules->tail = parsed;
  return TimeZone(std::move(rules));
}

std::optional<TimeZone> TimeZone::fromZoneinfoFile(const std::string& path, const std::string& name) {
  std::string d;
  if (!readFile(path, d)) return std::nullopt;
  constexpr size_t kHeader = 44;
  struct Counts {
    uint32_t isut, isstd, leap, time, type, chars;
  };
  auto header = [&d](size_t at) -> std::optional<Counts> {
    if (d.size() < at + kHeader || d.compare(at, 4, "TZif") != 0) return std::nullopt;
    Counts c{be32(d, at + 20), be32(d, at + 24), be32(d, at + 28),
             be32(d, at + 32), be32(d, at + 36), be32(d, at + 40)};
    if (c.time > 100000 || c.type > 256 || c.chars > 100000 || c.leap > 100000)
      return std::nullopt;  // not a real zone
    return c;
  };
  auto blockSize = [](const Counts& c, size_t timeSize) {
    return c.time * timeSize + c.time + c.type * 6 + c.chars + c.leap * (timeSize + 4) + c.isstd + c.isut;
  };
  auto counts = header(0);
  if (!counts) return std::nullopt;
  size_t at = kHeader;
  size_t timeSize = 4;
  if (d[4] >= '2') {
    at += blockSize(*counts, 4);
    counts = header(at);
    if (!counts) return std::nullopt;
    at += kHeader;
    timeSize = 8;
  }
  if (counts->type == 0 || d.size() < at + blockSize(*counts, timeSize)) return std::nullopt;

  auto rules = std::make_shared<Rules>();
  rules->name = name;
  for (uint32_t i = 0; i < counts->time; ++i, at += timeSize) {
    rules->transitions.push_back(timeSize == 8 ? be64(d, at) : static_cast<int32_t>(be32(d, at)));
  }
  for (uint32_t i = 0; i < counts->time; ++i, ++at) {
    uint8_t type = static_cast<uint8_t>(d[at]);
    if (type >= counts->type) return std::nullopt;
    rules->typeAfter.push_back(type);
  }
  for (uint32_t i = 0; i < counts->type; ++i, at += 6) {
    rules->types.push_back({static_cast<int32_t>(be32(d, at)), d[at + 4] != 0});
  }
  if (!std::is_sorted(rules->transitions.begin(), rules->transitions.end())) return std::nullopt;
  at += counts->chars + counts->leap * (timeSize + 4) + counts->isstd + counts->isut;
  if (timeSize == 8 && at < d.size() && d[at] == '\n') {
    size_t close = d.find('\n', at + 1);
    std::string footer = close == std::string::npos ? std::string() : d.substr(at + 1, close - at - 1);
    if (!footer.empty()) rules->tail = RuleParser(footer).parse();
  }
  return TimeZone(std::move(rules));
}

std::optional<TimeZone> TimeZone::named(const std::string& name) {
  if (auto offset = fixedOffsetOf(name)) return fixedNamed(*offset, name);
  if (isFixedPrefix(name) && name.size() > 3 && (name[3] == '+' || name[3] == '-')) return std::nullopt;
  if (!isSafeZoneName(name)) return std::nullopt;
  return fromZoneinfoFile(zoneinfoDirectory() + "/" + name, name);
}

const std::string& TimeZone::name() const {
  return rules_->name;
}

int TimeZone::offsetAt(double date) const {
  if (!std::isfinite(date)) return rules_->offsetAt(0);
  double t = std::floor(std::clamp(date, -1e17, 1e17));
  return rules_->offsetAt(static_cast<int64_t>(t));
}

std::vector<int64_t> TimeZone::instantsForLocalTime(int64_t localSeconds) const {
  std::vector<int> offsets;
  for (int64_t probe : {localSeconds - kDay, localSeconds, localSeconds + kDay}) {
    int o = rules_->offsetAt(probe);
    if (std::find(offsets.begin(), offsets.end(), o) == offsets.end()) offsets.push_back(o);
  }
  std::vector<int64_t> instants;
  for (int o : offsets) {
    int64_t t = localSeconds - o;
    if (rules_->offsetAt(t) == o) instants.push_back(t);
  }
  std::sort(instants.begin(), instants.end());
  return instants;
}

namespace {

std::mutex gZoneMutex;
std::optional<TimeZone> gDeviceZone;

TimeZone environmentZone() {
  if (const char* tz = std::getenv("TZ")) {
    std::string value = tz;
    if (!value.empty() && value[0] == ':') value.erase(0, 1);
    if (value.empty()) return TimeZone::utc();
    if (value[0] == '/') {
      if (auto zone = TimeZone::fromZoneinfoFile(value, value)) return *zone;
    } else if (isSafeZoneName(value)) {
      if (auto zone = TimeZone::fromZoneinfoFile(zoneinfoDirectory() + "/" + value, value)) return *zone;
    }
    if (auto zone = TimeZone::fromRuleText(value, value)) return *zone;
  }
  std::string name = "localtime";
  char target[512];
  ssize_t n = ::readlink("/etc/localtime", target, sizeof target - 1);
  if (n > 0) {
    std::string link(target, static_cast<size_t>(n));
    size_t at = link.find("zoneinfo/");
    if (at != std::string::npos) name = link.substr(at + 9);
  }
  if (auto zone = TimeZone::fromZoneinfoFile("/etc/localtime", name)) return *zone;
  return TimeZone::utc();
}

}  // namespace

TimeZone deviceTimeZone() {
  std::lock_guard lock(gZoneMutex);
  if (!gDeviceZone) gDeviceZone = environmentZone();
  return *gDeviceZone;
}

void setDeviceTimeZone(const TimeZone& zone) {
  std::lock_guard lock(gZoneMutex);
  gDeviceZone = zone;
}

bool setDeviceTimeZone(const std::string& name) {
  auto zone = TimeZone::named(name);
  if (!zone) return false;
  setDeviceTimeZone(*zone);
  return true;
}

void resetDeviceTimeZone() {
  std::lock_guard lock(gZoneMutex);
  gDeviceZone.reset();
}

}  // namespace foundation
