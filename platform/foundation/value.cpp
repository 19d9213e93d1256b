#include "platform/foundation/value.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace foundation {

namespace {

// A block of the allocator for `bytes`: the bytes and a header of 8, in steps of 16, 32 at the least
// (glibc's malloc on 64 bits; near enough for others).
constexpr size_t heapBlock(size_t bytes) {
  return bytes == 0 ? 0 : std::max<size_t>(32, (bytes + 8 + 15) / 16 * 16);
}

// The heap a text of that capacity holds beyond its own object: none while it fits in the object.
size_t textHeap(size_t capacity) {
  static const size_t kInline = std::string().capacity();
  return capacity > kInline ? heapBlock(capacity + 1) : 0;
}

// A dictionary's member: a node of the map's tree (three links and a colour) holding the key and the
// value.
constexpr size_t kMemberNode = heapBlock(4 * sizeof(void*) + sizeof(Value::object_t::value_type));

// What a value holds on the heap of its own, beyond its slot (its place in a list's slots or in a
// dictionary's member): a list's and a dictionary's container, a text's object and its characters.
size_t ownHeap(const Value& v) {
  switch (v.type()) {
    case Value::value_t::object:
      return heapBlock(sizeof(Value::object_t));
    case Value::value_t::array:
      return heapBlock(sizeof(Value::array_t));
    case Value::value_t::string:
      return heapBlock(sizeof(Value::string_t)) + textHeap(v.get_ref<const Value::string_t&>().capacity());
    case Value::value_t::binary:
      return heapBlock(sizeof(Value::binary_t)) + heapBlock(v.get_binary().capacity());
    default:
      return 0;
  }
}

// The text as the JSON reader takes it, and how far it may read: the builder moves `stop` on at each
// event, and the reading ends there as a cut text would.
struct TextReading {
  const char* at;
  const char* stop;
  const char* end;
  bool cut = false;  // ended once at `stop`, short of the end
};

// A place in the reading, as the JSON reader's input iterator: every copy shares the reading, and a
// cursor is at its end (equals any other, the end one) once the reading has reached where it stops.
class ReadingCursor {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  explicit ReadingCursor(TextReading& reading) : reading_(&reading) {}
  reference operator*() const { return *reading_->at; }
  ReadingCursor& operator++() {
    ++reading_->at;
    return *this;
  }
  bool operator==(const ReadingCursor&) const {
    if (reading_->at < reading_->stop) return false;
    if (reading_->at != reading_->end) reading_->cut = true;
    return true;
  }

 private:
  TextReading* reading_;
};

// Builds the tree of a JSON text from the reader's events as Value::parse does (a repeated key keeps
// its last value), and stops the reading once the text passes a bound.
//
// The tree's cost is counted as it grows: each value's own heap (ownHeap), a list's slots as it
// allocates them (their spare ones too), and a dictionary's member node with its key's characters. A
// repeated key's earlier value still counts once replaced: the count never falls.
//
// The reader's own buffers count too. It keeps every character it reads from the start of a text or
// a number until the start of the next one (whatever lies between, blanks, brackets and literals,
// with it), and the token's decoded text beside them, each buffer growing by doubling; an error quotes
// those characters in its message, copied some four times over. So the text read since the token
// before the last one (which holds all of them) counts kReaderCopies times once it is longer than
// kShortRead, and the reading stops where it would take more than the tree leaves: a key of 31 MiB is
// given up after 4 MiB, as the bound stands at the 32 MiB cap.
class BoundedBuilder {
 public:
  BoundedBuilder(Value& root, const JsonBounds& bounds, TextReading& reading)
      : root_(root), bounds_(bounds), reading_(reading), lastToken_(reading.at), tokenBefore_(reading.at) {
    cost(0, false);
  }

  bool null() { return add(nullptr, false) != nullptr; }
  bool boolean(bool b) { return add(b, false) != nullptr; }
  bool number_integer(Value::number_integer_t n) { return add(n, true) != nullptr; }
  bool number_unsigned(Value::number_unsigned_t n) { return add(n, true) != nullptr; }
  bool number_float(Value::number_float_t n, const std::string&) { return add(n, true) != nullptr; }
  bool string(std::string& s) { return add(std::move(s), true) != nullptr; }
  bool binary(Value::binary_t& b) { return add(Value::binary(std::move(b)), true) != nullptr; }
  bool start_object(size_t) { return open(Value::value_t::object); }
  bool start_array(size_t) { return open(Value::value_t::array); }
  // A new key is counted before its node is made: the node holds a copy of it, as long as the text.
  bool key(std::string& k) {
    auto* members = open_.back()->get_ptr<Value::object_t*>();
    auto member = members->find(k);
    const bool added = member == members->end();
    if (!cost(added ? kMemberNode + textHeap(k.size()) : 0, true)) return false;
    if (added) member = members->emplace_hint(member, k, nullptr);
    slot_ = &member->second;
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  // What the reading took at most: the tree and the reader's buffers, the token it was reading too.
  size_t memory() const {
    return treeBytes_ +
           std::max(readerBytes_, kReaderCopies * static_cast<size_t>(reading_.at - tokenBefore_));
  }

 private:
  // Two buffers of up to twice the text each, and the error's four copies.
  static constexpr size_t kReaderCopies = 8;
  // Text held by the reader that is not counted: a real reply's tokens are a few dozen bytes.
  static constexpr size_t kShortRead = 4 * 1024;

  template <typename V>
  Value* add(V&& v, bool token) {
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
      bytes = heapBlock(list->capacity() * sizeof(Value)) - heapBlock(slots * sizeof(Value));
    } else {
      *slot_ = Value(std::forward<V>(v));
      added = slot_;
    }
    return cost(bytes + ownHeap(*added), token) ? added : nullptr;
  }
  bool open(Value::value_t type) {
    if (open_.size() >= bounds_.depth) return false;
    Value* added = add(type, false);
    if (!added) return false;
    open_.push_back(added);
    return true;
  }
  bool close() {
    open_.pop_back();
    return cost(0, false);
  }
  // At each event (`token` when it ends a text, a key or a number): counts what the tree took and
  // what the reader holds, and lets the reading go on as far as what is left allows; false once past
  // the bound.
  bool cost(size_t bytes, bool token) {
    treeBytes_ += bytes;
    const size_t held = static_cast<size_t>(reading_.at - tokenBefore_);
    if (held > kShortRead) readerBytes_ = std::max(readerBytes_, kReaderCopies * held);
    if (treeBytes_ + readerBytes_ > bounds_.memory) return false;
    if (token) {
      tokenBefore_ = lastToken_;
      lastToken_ = reading_.at;
    }
    const size_t room = std::max(kShortRead, (bounds_.memory - treeBytes_) / kReaderCopies);
    reading_.stop = tokenBefore_ + std::min(room, static_cast<size_t>(reading_.end - tokenBefore_));
    return true;
  }

  Value& root_;
  const JsonBounds& bounds_;
  TextReading& reading_;
  std::vector<Value*> open_;  // the lists and dictionaries not yet closed, outermost first
  Value* slot_ = nullptr;     // the place of the dictionary's value that comes next
  size_t count_ = 0;
  size_t treeBytes_ = 0;
  const char* lastToken_;    // where the reading was when the last text, key or number ended
  const char* tokenBefore_;  // the same for the one before it
  size_t readerBytes_ = 0;   // the most the reader held, once it held more than kShortRead
};

// A reading given up once it took this much gives the memory back to the system at once. The
// allocator keeps what a tree of small blocks leaves, and a reply coming next counts on top of it:
// after the 850,000 keys of a reply made to exhaust memory, the next such reply peaked at up to
// 100 MiB where it takes 76 alone (docs/PERFORMANCE.md).
constexpr size_t kGivenBackPast = 1024 * 1024;

}  // namespace

Value parseJson(std::string_view text, const JsonBounds& bounds) {
  Value root;
  TextReading reading{text.data(), text.data(), text.data() + text.size()};
  BoundedBuilder builder(root, bounds, reading);
  if (!Value::sax_parse(ReadingCursor(reading), ReadingCursor(reading), &builder) || reading.cut) {
    root = Value();
#if defined(__GLIBC__)
    if (builder.memory() >= kGivenBackPast) malloc_trim(0);
#endif
    return Value(Value::value_t::discarded);
  }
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
