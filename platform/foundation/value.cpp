#include "platform/foundation/value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace foundation {

namespace {

// Builds the tree of a JSON text from the reader's events as Value::parse does (a repeated key keeps
// its last value), and stops the reading once the text passes a bound.
class BoundedBuilder {
 public:
  BoundedBuilder(Value& root, const JsonBounds& bounds) : root_(root), bounds_(bounds) {}

  bool null() { return add(nullptr) != nullptr; }
  bool boolean(bool b) { return add(b) != nullptr; }
  bool number_integer(Value::number_integer_t n) { return add(n) != nullptr; }
  bool number_unsigned(Value::number_unsigned_t n) { return add(n) != nullptr; }
  bool number_float(Value::number_float_t n, const std::string&) { return add(n) != nullptr; }
  bool string(std::string& s) { return add(std::move(s)) != nullptr; }
  bool binary(Value::binary_t& b) { return add(Value::binary(std::move(b))) != nullptr; }
  bool start_object(size_t) { return open(Value::value_t::object); }
  bool start_array(size_t) { return open(Value::value_t::array); }
  bool key(std::string& k) {
    slot_ = &(*open_.back()->get_ptr<Value::object_t*>())[k];
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  template <typename V>
  Value* add(V&& v) {
    if (++count_ > bounds_.values) return nullptr;
    if (open_.empty()) {
      root_ = Value(std::forward<V>(v));
      return &root_;
    }
    if (auto* list = open_.back()->get_ptr<Value::array_t*>()) {
      list->emplace_back(std::forward<V>(v));
      return &list->back();
    }
    *slot_ = Value(std::forward<V>(v));
    return slot_;
  }
  bool open(Value::value_t type) {
    if (open_.size() >= bounds_.depth) return false;
    Value* added = add(type);
    if (!added) return false;
    open_.push_back(added);
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  Value& root_;
  const JsonBounds& bounds_;
  std::vector<Value*> open_;  // the lists and dictionaries not yet closed, outermost first
  Value* slot_ = nullptr;     // the place of the dictionary's value that comes next
  size_t count_ = 0;
};

}  // namespace

Value parseJson(std::string_view text, const JsonBounds& bounds) {
  Value root;
  BoundedBuilder builder(root, bounds);
  if (!Value::sax_parse(text.begin(), text.end(), &builder)) return Value(Value::value_t::discarded);
  return root;
}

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
