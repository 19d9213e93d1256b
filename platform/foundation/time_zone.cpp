/*
 * Turns zone names into TimeZone objects that share immutable ICU rules: UTC/GMT offsets are
 * parsed here into ICU simple zones, other names go to ICU's database. Offsets are read from the
 * ICU zone, and local times are mapped back to instants by trying the offsets in force nearby. The
 * device zone is resolved from a setting at each call, with the last name and its zone cached
 * under a mutex.
 */
#include "platform/foundation/time_zone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <unicode/simpletz.h>

#include "platform/foundation/settings.h"
#include "platform/foundation/time_zone_icu.h"

namespace foundation {

namespace {

constexpr int64_t kDay = 86400;
constexpr int kMaxFixedOffset = 18 * 3600;

bool isFixedPrefix(const std::string& name) {
  return name.rfind("UTC", 0) == 0 || name.rfind("GMT", 0) == 0;
}

bool allDigits(const std::string& t) {
  return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "UTC" / "GMT", optionally followed by +h, +hh, +h:mm, +hh:mm or +hhmm (or -).
std::optional<int> fixedOffsetOf(const std::string& name) {
  if (!isFixedPrefix(name)) return std::nullopt;
  if (name.size() == 3) return 0;
  if (name[3] != '+' && name[3] != '-') return std::nullopt;
  // Examples: "UTC+8" gives 28800, "GMT-5" gives -18000, "UTC+0530" gives 19800; "UTC+530" fails
  // with three hour digits, and "UTC+18:30" fails the 18-hour limit.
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
  if (hours.empty() || hours.size() > 2 || minutes.size() != 2 || !allDigits(hours) || !allDigits(minutes)) {
    return std::nullopt;
  }
  const int seconds = std::atoi(hours.c_str()) * 3600 + std::atoi(minutes.c_str()) * 60;
  if (seconds > kMaxFixedOffset || std::atoi(minutes.c_str()) > 59) return std::nullopt;
  return name[3] == '-' ? -seconds : seconds;
}

std::shared_ptr<const TimeZone::Rules> fixedRules(int secondsEastOfUtc, std::string name) {
  // This SimpleTimeZone constructor takes the raw offset in milliseconds and has no
  // daylight-saving rules.
  const icu::UnicodeString id = icu::UnicodeString::fromUTF8(name);
  return std::make_shared<const TimeZone::Rules>(
      TimeZone::Rules{std::move(name), std::make_unique<icu::SimpleTimeZone>(secondsEastOfUtc * 1000, id)});
}

}  // namespace

std::optional<TimeZone> TimeZone::named(const std::string& name) {
  if (auto offset = fixedOffsetOf(name)) {
    return TimeZone(fixedRules(*offset, name));
  }
  // A UTC or GMT name the offset parser refused never reaches ICU's database.
  if (name.empty() || isFixedPrefix(name)) return std::nullopt;
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
  // ICU answers an id it does not know with its unknown zone rather than null, so both mean no
  // zone.
  if (!zone || *zone == icu::TimeZone::getUnknown()) return std::nullopt;
  return TimeZone(std::make_shared<const Rules>(Rules{name, std::move(zone)}));
}

TimeZone TimeZone::fixed(int secondsEastOfUtc) {
  std::string name = "UTC";
  if (secondsEastOfUtc != 0) {
    // Seconds beyond whole minutes are left out of the name, not the offset: -19800 is named
    // "UTC-05:30".
    const int minutes = std::abs(secondsEastOfUtc) / 60;
    char buf[16];
    std::snprintf(buf, sizeof buf, "UTC%c%02d:%02d", secondsEastOfUtc < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    name = buf;
  }
  return TimeZone(fixedRules(secondsEastOfUtc, std::move(name)));
}

const std::string& TimeZone::name() const {
  return rules_->name;
}

int TimeZone::offsetAt(double date) const {
  // Non-finite dates read as the epoch; the clamp keeps t * 1000 in range and flooring gives a
  // whole second. ICU takes milliseconds and, with local false, reads t as UTC.
  const double t = std::isfinite(date) ? std::floor(std::clamp(date, -1e14, 1e14)) : 0;
  int32_t raw = 0, dst = 0;
  UErrorCode status = U_ZERO_ERROR;
  rules_->zone->getOffset(t * 1000, false, raw, dst, status);
  return U_SUCCESS(status) ? (raw + dst) / 1000 : 0;
}

std::vector<int64_t> TimeZone::instantsForLocalTime(int64_t localSeconds) const {
  // Transitions lie more than a day apart: the offsets in force a day either side are the only
  // candidates.
  std::vector<int> offsets;
  for (int64_t probe : {localSeconds - kDay, localSeconds, localSeconds + kDay}) {
    const int o = offsetAt(static_cast<double>(probe));
    if (std::find(offsets.begin(), offsets.end(), o) == offsets.end()) offsets.push_back(o);
  }
  std::vector<int64_t> instants;
  for (int o : offsets) {
    // Example: a zone going from +1 h to +2 h at 02:00 local. For 02:30 the candidates are +1 h
    // and +2 h; 01:30 UTC has +2 h and 00:30 UTC has +1 h, so neither matches and nothing is
    // returned. A repeated hour matches both.
    const int64_t t = localSeconds - o;
    if (offsetAt(static_cast<double>(t)) == o) instants.push_back(t);
  }
  std::sort(instants.begin(), instants.end());
  return instants;
}

namespace {

std::mutex gZoneMutex;
std::string gLastName;                      // the name last read from the setting
std::shared_ptr<const TimeZone> gLastZone;  // its zone, reused while the name holds

}  // namespace

TimeZone deviceTimeZone() {
  // The setting is read before the zone lock is taken, since that lock guards only the cache.
  const std::string name = Settings::shared().text(kDeviceTimeZoneSetting, kDefaultDeviceTimeZone);
  std::lock_guard lock(gZoneMutex);
  // An unknown name is cached with the default zone, so repeated calls with it do not ask ICU
  // again.
  if (!gLastZone || gLastName != name) {
    std::optional<TimeZone> zone = TimeZone::named(name);
    gLastZone =
        std::make_shared<const TimeZone>(zone ? std::move(*zone) : *TimeZone::named(kDefaultDeviceTimeZone));
    gLastName = name;
  }
  return *gLastZone;
}

void setDeviceTimeZone(const TimeZone& zone) {
  // Only the name is stored; deviceTimeZone() resolves it again at its next call.
  Settings::shared().set(kDeviceTimeZoneSetting, zone.name());
}

bool setDeviceTimeZone(const std::string& name) {
  auto zone = TimeZone::named(name);
  if (!zone) return false;
  setDeviceTimeZone(*zone);
  return true;
}

void resetDeviceTimeZone() {
  Settings::shared().remove(kDeviceTimeZoneSetting);
}

std::string deviceLocale() {
  return Settings::shared().text(kDeviceLocaleSetting, kDefaultDeviceLocale);
}

}  // namespace foundation
