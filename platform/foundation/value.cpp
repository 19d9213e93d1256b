#include "platform/foundation/value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace foundation {

const Value& valueAt(const Value& dict, std::string_view key) {
  static const Value kNull;
  if (!dict.is_object()) return kNull;
  auto it = dict.find(key);
  return it == dict.end() ? kNull : *it;
}

bool hasValue(const Value& dict, std::string_view key) {
  return !valueAt(dict, key).is_null();
}

namespace {

// printf's "%.<precision>g" in the "C" locale, whatever locale the process runs in:
// std::to_chars in the general format with a precision writes exactly what that printf writes.
std::string generalText(double d, int precision) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, precision);
  return std::string(buf, end);
}

constexpr int kFloatDigits = 7;
constexpr int kDoubleDigits = 16;

}  // namespace

std::string formatNumber(double d) {
  return generalText(d, kDoubleDigits);
}

std::string formatNumber(float f) {
  return generalText(f, kFloatDigits);
}

namespace {

// The double that a float's shortest round-trip text reads as.
double shortestDouble(float f) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  double d = 0;
  std::from_chars(buf, end, d);
  return d;
}

// A Value holds no float: a number that is exactly what a float's shortest text reads as came from
// a float (floatValue) or has no more digits than one, and is written as that float; any other
// number is a double.
std::string heldNumberText(double d) {
  float f = static_cast<float>(d);
  if (std::isfinite(d) && std::isfinite(f) && shortestDouble(f) == d) return formatNumber(f);
  return formatNumber(d);
}

}  // namespace

Value floatValue(float f) {
  if (!std::isfinite(f)) return Value(static_cast<double>(f));
  return Value(shortestDouble(f));
}

std::string textOf(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
      return "(null)";
    case Value::value_t::string:
      return v.get_ref<const std::string&>();
    case Value::value_t::boolean:
      return v.get<bool>() ? "1" : "0";
    case Value::value_t::number_integer:
      return std::to_string(v.get<long long>());
    case Value::value_t::number_unsigned:
      return std::to_string(v.get<unsigned long long>());
    case Value::value_t::number_float:
      return heldNumberText(v.get<double>());
    default:
      return v.dump();
  }
}

double leadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++expDigits;
    if (expDigits > 0) i = j;
  }
  std::string number(text.substr(start, i - start));
  return std::strtod(number.c_str(), nullptr);
}

bool boolOf(const Value& v) {
  if (!v.is_string()) return numberOf(v) != 0;
  const auto& text = v.get_ref<const std::string&>();
  size_t i = text.find_first_not_of(" \t\n\r");
  if (i == std::string::npos) return false;
  char c = text[i];
  if (c == 'Y' || c == 'y' || c == 'T' || c == 't') return true;
  if (c == '+' || c == '-') ++i;
  while (i < text.size() && text[i] == '0') ++i;
  return i < text.size() && text[i] >= '1' && text[i] <= '9';
}

double numberOf(const Value& v) {
  switch (v.type()) {
    case Value::value_t::string:
      return leadingNumber(v.get_ref<const std::string&>());
    case Value::value_t::boolean:
      return v.get<bool>() ? 1 : 0;
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float:
      return v.get<double>();
    default:
      return 0;
  }
}

long long integerOf(const Value& v) {
  if (v.is_number_integer()) return v.get<long long>();
  double d = numberOf(v);
  if (std::isnan(d)) return 0;
  if (d >= 9.2e18) return std::numeric_limits<long long>::max();
  if (d <= -9.2e18) return std::numeric_limits<long long>::min();
  return static_cast<long long>(d);
}

}  // namespace foundation
