/*
 * Reads typed values out of the parameter map, each reader recording at most the first fault
 * through fail and returning a harmless default (empty text, 0 or nullopt), so a caller can read
 * every field and check ok() once at the end. The numeric readers share parsed, and integer,
 * latitude, longitude and optionalAmount add range checks on top of it. choice and phone skip
 * their own checks while any fault is recorded, even one from another parameter.
 */
#include "sandbox/form.h"

#include <cmath>
#include <cstdlib>

namespace sandbox {

void Form::fail(const std::string& message) {
  if (fault_.empty()) fault_ = message;
}

std::string Form::text(const std::string& key, bool nonEmpty) {
  auto it = params_.find(key);
  if (it == params_.end()) {
    fail("missing parameter " + key);
    return "";
  }
  if (nonEmpty && it->second.empty()) fail("empty parameter " + key);
  return it->second;
}

std::string Form::optionalText(const std::string& key, const std::string& fallback) const {
  auto it = params_.find(key);
  return it == params_.end() ? fallback : it->second;
}

// The key must be present, since at throws otherwise; number and optionalNumber check has first.
// strtod skips leading blanks, and the loop below skips trailing ones, so " 3 " parses as 3 while
// "12abc" stops at 'a' and is refused, as is "inf" through isfinite.
std::optional<double> Form::parsed(const std::string& key) {
  const std::string& text = params_.at(key);
  const char* begin = text.c_str();
  char* end = nullptr;
  double value = std::strtod(begin, &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (end == begin || *end != '\0' || !std::isfinite(value) ||
      text.find_first_not_of(" \t") == std::string::npos) {
    fail("parameter " + key + " is not a number");
    return std::nullopt;
  }
  return value;
}

double Form::number(const std::string& key) {
  if (!has(key)) {
    fail("missing parameter " + key);
    return 0;
  }
  return parsed(key).value_or(0);
}

std::optional<double> Form::optionalNumber(const std::string& key) {
  if (!has(key)) return std::nullopt;
  return parsed(key);
}

std::optional<double> Form::optionalAmount(const std::string& key) {
  auto value = optionalNumber(key);
  if (value && (*value < 0 || *value > 1e6)) {
    fail("parameter " + key + " is out of range");
    return std::nullopt;
  }
  return value;
}

long long Form::integer(const std::string& key) {
  double value = number(key);
  // "103.5" truncates to 103, which differs, so it is refused; the 9e15 bound keeps the value
  // below 2^53, where every whole double converts exactly.
  if (value != std::trunc(value) || std::fabs(value) > 9e15) {
    fail("parameter " + key + " is not a whole number");
    return 0;
  }
  return static_cast<long long>(value);
}

double Form::latitude(const std::string& key) {
  double value = number(key);
  // A missing key has already failed in number and returns 0, which passes this check.
  if (value < -90 || value > 90) fail("parameter " + key + " is not a latitude");
  return value;
}

double Form::longitude(const std::string& key) {
  double value = number(key);
  if (value < -180 || value > 180) fail("parameter " + key + " is not a longitude");
  return value;
}

std::string Form::choice(const std::string& key, std::initializer_list<const char*> choices) {
  std::string value = text(key);
  if (!ok()) return value;
  for (const char* c : choices) {
    if (value == c) return value;
  }
  fail("parameter " + key + " has an unknown value");
  return value;
}

std::string Form::phone(const std::string& key) {
  std::string value = text(key, true);
  if (ok() &&
      (value.size() < 5 || value.size() > 20 || value.find_first_not_of("0123456789") != std::string::npos)) {
    fail("parameter " + key + " is not a phone number");
  }
  return value;
}

}  // namespace sandbox
