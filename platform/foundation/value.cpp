#include "platform/foundation/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace foundation {

namespace {

// What the tree of a reading may take, counted per kind of value as each is made: the bytes the
// library's objects ask of the allocator. Each budget holds the library's object, as the compiler
// checks, so the count holds whatever the library's version; the allocator's own bookkeeping comes on
// top of it, alike for every kind (each is a block of a few dozen bytes), whatever the allocator.
// A dictionary's container; a list's (its slots count as it allocates them); a text's object (its
// characters count apart).
constexpr size_t kDictionaryBudget = 48;
constexpr size_t kListBudget = 24;
constexpr size_t kTextBudget = 32;
// A dictionary's member: its key's and its value's objects and the links of the node that holds them
// (four pointers at the most: a tree's three and its colour, or a table's chain and hash).
constexpr size_t kMemberBudget = 80;
static_assert(sizeof(Value::object_t) <= kDictionaryBudget);
static_assert(sizeof(Value::array_t) <= kListBudget);
static_assert(sizeof(Value::string_t) <= kTextBudget);
static_assert(sizeof(Value::object_t::value_type) + 4 * sizeof(void*) <= kMemberBudget);

// The characters of a text or a key of that capacity, beyond what its object holds.
size_t characters(size_t capacity) {
  static const size_t kInline = std::string().capacity();
  return capacity > kInline ? capacity + 1 : 0;
}

// What a value holds on the heap of its own, beyond its place in a list or a member.
size_t ownBudget(const Value& v) {
  switch (v.type()) {
    case Value::value_t::object:
      return kDictionaryBudget;
    case Value::value_t::array:
      return kListBudget;
    case Value::value_t::string:
      return kTextBudget + characters(v.get_ref<const Value::string_t&>().capacity());
    default:
      return 0;
  }
}

// The longest piece of the text a reader holds at once: a text or a key (its quotes and escapes
// included), a number, or what lies between two of them (blanks, brackets, commas, colons, true, false
// and null). Looked for in one pass before the reading, which never begins once a piece is longer than
// `most`; so what the reader holds of the text beside the tree is a few copies of `most` at the most,
// whatever its own buffers.
bool piecesWithin(std::string_view text, size_t most) {
  const char* const end = text.data() + text.size();
  const char* piece = text.data();  // where the current piece began
  for (const char* at = piece; at < end;) {
    const char c = *at;
    const bool number = c == '-' || (c >= '0' && c <= '9');
    if (c != '"' && !number) {
      ++at;
      continue;
    }
    if (static_cast<size_t>(at - piece) > most) return false;
    piece = at++;
    if (number) {
      while (at < end && ((*at >= '0' && *at <= '9') || *at == '.' || *at == 'e' || *at == 'E' ||
                          *at == '+' || *at == '-'))
        ++at;
    } else {
      // To the first quote after an even run of backslashes (none counts as even), and past it.
      for (;;) {
        const auto* quote = static_cast<const char*>(std::memchr(at, '"', static_cast<size_t>(end - at)));
        if (!quote) {
          at = end;
          break;
        }
        const char* escapes = quote;
        while (escapes > at && escapes[-1] == '\\') --escapes;
        at = quote + 1;
        if ((quote - escapes) % 2 == 0) break;
      }
    }
    if (static_cast<size_t>(at - piece) > most) return false;
    piece = at;
  }
  return static_cast<size_t>(end - piece) <= most;
}

// Builds the tree of a JSON text from the reader's events as Value::parse does (a repeated key keeps
// its last value), and stops the reading once the text passes a bound. The tree's memory is counted
// as it grows: each value's own budget (ownBudget), a list's slots as it allocates them (their spare
// ones too), and a dictionary's member with its key's characters. A repeated key's earlier value
// still counts once replaced: the count never falls.
class BoundedBuilder {
 public:
  BoundedBuilder(Value& root, const JsonBounds& bounds) : root_(root), bounds_(bounds) {}

  bool null() { return add(nullptr) != nullptr; }
  bool boolean(bool b) { return add(b) != nullptr; }
  bool number_integer(Value::number_integer_t n) { return add(n) != nullptr; }
  bool number_unsigned(Value::number_unsigned_t n) { return add(n) != nullptr; }
  bool number_float(Value::number_float_t n, const std::string&) { return add(n) != nullptr; }
  bool string(std::string& s) { return add(std::move(s)) != nullptr; }
  bool binary(Value::binary_t&) { return false; }  // JSON text holds none
  bool start_object(size_t) { return open(Value::value_t::object); }
  bool start_array(size_t) { return open(Value::value_t::array); }
  // A new key is counted before its member is made: the member holds a copy of it.
  bool key(std::string& k) {
    auto* members = open_.back()->get_ptr<Value::object_t*>();
    auto member = members->find(k);
    const bool added = member == members->end();
    if (added && !spend(kMemberBudget + characters(k.size()))) return false;
    if (added) member = members->emplace_hint(member, k, nullptr);
    slot_ = &member->second;
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  template <typename V>
  Value* add(V&& v) {
    if (++count_ > bounds_.values) return nullptr;
    Value* added = nullptr;
    size_t bytes = 0;
    if (open_.empty()) {
      root_ = Value(std::forward<V>(v));
      added = &root_;
    } else if (auto* list = open_.back()->get_ptr<Value::array_t*>()) {
      const size_t slots = list->capacity();
      list->emplace_back(std::forward<V>(v));
      added = &list->back();
      bytes = (list->capacity() - slots) * sizeof(Value);
    } else {
      *slot_ = Value(std::forward<V>(v));
      added = slot_;
    }
    return spend(bytes + ownBudget(*added)) ? added : nullptr;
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
  bool spend(size_t bytes) {
    memory_ += bytes;
    return memory_ <= bounds_.memory;
  }

  Value& root_;
  const JsonBounds& bounds_;
  std::vector<Value*> open_;  // the lists and dictionaries not yet closed, outermost first
  Value* slot_ = nullptr;     // the place of the dictionary's value that comes next
  size_t count_ = 0;
  size_t memory_ = 0;
};

}  // namespace

Value parseJson(std::string_view text, const JsonBounds& bounds) {
  if (!piecesWithin(text, bounds.token)) return Value(Value::value_t::discarded);
  Value root;
  BoundedBuilder builder(root, bounds);
  if (!Value::sax_parse(text.data(), text.data() + text.size(), &builder))
    return Value(Value::value_t::discarded);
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
