#include "platform/foundation/value.h"

#if defined(__SANITIZE_ADDRESS__)
#define TLVO_COUNTS_WITH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TLVO_COUNTS_WITH_ASAN 1
#endif
#endif
#if defined(TLVO_COUNTS_WITH_ASAN)
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/form_encoding.h"
#include "support/login_reply.h"
#include "support/ride_track.h"

namespace {

using foundation::Value;

TEST(Value, TextReading) {
  const std::vector<std::pair<Value, std::string>> cases = {
      {Value("abc"), "abc"}, {Value(""), ""},     {Value(5), "5"},     {Value(-12), "-12"},
      {Value(5.0), "5"},     {Value(3.5), "3.5"}, {Value(0.1), "0.1"}, {Value(22.543096), "22.543096"},
      {Value(true), "1"},    {Value(false), "0"}, {Value(), "(null)"}, {Value::parse("[1,2]"), "[1,2]"},
  };
  for (const auto& [v, text] : cases) {
    EXPECT_EQ(foundation::textOf(v), text) << v.dump();
  }
}

TEST(Value, AbsentKeyReadsAsNull) {
  Value dict = {{"a", 1}};
  EXPECT_EQ(foundation::textOf(foundation::valueAt(dict, "b")), "(null)");
  EXPECT_EQ(foundation::textOf(foundation::valueAt(Value("not a dict"), "a")), "(null)");
  EXPECT_TRUE(foundation::hasValue(dict, "a"));
  EXPECT_FALSE(foundation::hasValue(dict, "b"));
}

TEST(Value, NumberReading) {
  const std::vector<std::pair<Value, double>> cases = {
      {Value(7), 7},     {Value(2.25), 2.25}, {Value("12.5"), 12.5}, {Value("  42abc"), 42},
      {Value("-3"), -3}, {Value("+.5"), 0.5}, {Value("1e3"), 1000},  {Value("1e"), 1},
      {Value("abc"), 0}, {Value(""), 0},      {Value("."), 0},       {Value("0x1A"), 0},
      {Value(true), 1},  {Value(false), 0},   {Value(), 0},          {Value::parse("[3]"), 0},
  };
  for (const auto& [v, number] : cases) {
    EXPECT_DOUBLE_EQ(foundation::numberOf(v), number) << v.dump();
  }
  EXPECT_EQ(foundation::integerOf(Value("9.9")), 9);
  EXPECT_EQ(foundation::integerOf(Value("-9.9")), -9);
  EXPECT_EQ(foundation::integerOf(Value(1234567890123LL)), 1234567890123LL);
}

// Text from outside is read as the library reads it as long as it stays within the bounds.
TEST(Value, BoundedReadingReadsWhatTheLibraryReads) {
  const std::vector<std::string> texts = {
      R"({"success":1,"data":{"order":{"id":102,"batch_orders":[{"sequence":2},{"sequence":1}]}}})",
      R"({"b":1,"a":2,"b":3})",
      R"([0,-0,-0.0,1.5,0.1,22.543096,1e2,1E-7,-9223372036854775808,18446744073709551615])",
      R"(["\u00e9\ud83d\ude00", "深圳", "", "a\"b\\c\n"])",
      " \t\n 42 ",
      "null",
      "true",
      R"([[],{},[{}],{"a":[]}])",
      "",
      "[1,]",
      R"({"a"})",
      "[1] x",
      "\"\xff\"",
      R"({"a":1)",
      "1e400",
      "18446744073709551616",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    Value library = Value::parse(text, nullptr, false);
    Value bounded = foundation::parseJson(text);
    EXPECT_EQ(bounded.type(), library.type());
    EXPECT_EQ(bounded.dump(), library.dump());
  }
}

// One past either bound and the text counts as no JSON.
TEST(Value, BoundedReadingStopsOnePastEitherBound) {
  using foundation::JsonBounds;
  struct BoundCase {
    std::string title;
    std::string text;
    JsonBounds bounds;
    bool taken;
  };
  const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  const std::vector<BoundCase> cases = {
      {"lists as deep as the bound", nested(JsonBounds::kDepth), {}, true},
      {"lists one deeper", nested(JsonBounds::kDepth + 1), {}, false},
      {"dictionaries as deep as the bound", R"({"a":{"b":{}}})", {3, 100}, true},
      {"dictionaries one deeper", R"({"a":{"b":{"c":{}}}})", {3, 100}, false},
      {"depth counts what is open, not what came before", "[[[]],[[]],[[]]]", {3, 100}, true},
      {"a scalar where nothing may open", "7", {0, 1}, true},
      {"a list where nothing may open", "[]", {0, 1}, false},
      {"as many values as the bound", R"({"a":1,"b":[2,"3"]})", {128, 5}, true},
      {"one value more", R"({"a":1,"b":[2,"3",null]})", {128, 5}, false},
      {"a flat list one past", "[0,0,0,0]", {128, 4}, false},
      {"no value allowed", "true", {128, 0}, false},
      {"values in proportion to the longest text", "[0,0,0,0,0,0,0,0,0,0]",
       JsonBounds::forBytes(11 * JsonBounds::kBytesPerValue), true},
      {"one more than that proportion", "[0,0,0,0,0,0,0,0,0,0,0]",
       JsonBounds::forBytes(11 * JsonBounds::kBytesPerValue), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Value read = foundation::parseJson(c.text, c.bounds);
    EXPECT_EQ(!read.is_discarded(), c.taken);
    if (c.taken) EXPECT_EQ(read, Value::parse(c.text));
  }
}

// The least memory bound under which a text is read, the other bounds out of the way.
size_t leastMemory(const std::string& text) {
  size_t low = 0;
  size_t high = size_t{1} << 32;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    const foundation::JsonBounds bounds{foundation::JsonBounds::kDepth, SIZE_MAX, middle};
    if (foundation::parseJson(text, bounds).is_discarded()) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// The memory a reading takes grows with each part of the tree as the library holds it; under the least
// bound that holds it, a text reads as the library reads it.
TEST(Value, BoundedReadingCountsTheMemoryOfEachPartItHolds) {
  struct MemoryCase {
    std::string title;
    std::string text;
    std::string more;  // takes at least `atLeast` bytes more than `text`
    size_t atLeast;
  };
  const std::vector<MemoryCase> cases = {
      {"an empty dictionary holds its map", "[0]", "[{}]", sizeof(Value::object_t)},
      {"an empty list holds its vector", "[0]", "[[]]", sizeof(Value::array_t)},
      {"a list holds a slot for each value", "[0]", "[0,0]", sizeof(Value)},
      {"a member holds a node with its key and value", "{}", R"({"a":0})",
       sizeof(Value::object_t::value_type)},
      {"a long key holds its characters", R"({"a":0})", "{\"" + std::string(100, 'k') + "\":0}", 100},
      {"a long text holds its characters", R"([""])", "[\"" + std::string(100, 't') + "\"]", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const size_t more = leastMemory(c.more);
    EXPECT_GE(more, leastMemory(c.text) + c.atLeast);
    const foundation::JsonBounds bounds{foundation::JsonBounds::kDepth, SIZE_MAX, more};
    EXPECT_EQ(foundation::parseJson(c.more, bounds), Value::parse(c.more));
  }
}

// Real replies as the app server sends them: the lists of orders, and the replies that list a track's
// points (the most values and members a byte of text).
std::vector<std::pair<std::string, std::string>> realReplies() {
  Value detail = testsupport::loginReply(1)["data"]["orders"][0];
  detail["walk_locations"] = testsupport::rideTrack(testsupport::kRideTrackPoints);
  return {
      {"the login reply of 8 orders", testsupport::loginReply(8).dump()},
      {"a track of 258 points",
       Value{{"success", 1}, {"error_code", nullptr}, {"data", {{"locations", detail["walk_locations"]}}}}
           .dump()},
      {"an order's detail with its track",
       Value{{"success", 1}, {"error_code", nullptr}, {"data", {{"order", detail}}}}.dump()},
  };
}

// Every real reply reads within the bounds of a cap as long as itself, and so up to the HTTP client's
// reply cap.
TEST(Value, BoundedReadingTakesARealReplyAsLongAsTheCap) {
  for (const auto& [title, text] : realReplies()) {
    SCOPED_TRACE(title);
    EXPECT_EQ(foundation::parseJson(text, foundation::JsonBounds::forBytes(text.size())), Value::parse(text));
  }
}

// What the allocator holds for this process (the sanitizer's count when it runs under one).
size_t heldBytes() {
#if defined(TLVO_COUNTS_WITH_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks + mallinfo2().hblkhd;
#endif
}

// The memory a reading's tree holds, as the allocator counts it; 0 when the text is not taken.
size_t treeBytes(const std::string& text, const foundation::JsonBounds& bounds) {
  const size_t before = heldBytes();
  const Value read = foundation::parseJson(text, bounds);
  return read.is_discarded() ? 0 : heldBytes() - before;
}

// Texts made to take memory, as much of each as the bounds of a cap still take (its tokens bounded in
// the proportion of the HTTP client's cap), hold no more memory than a real reply as long as the cap,
// as the allocator counts it; a dictionary of short keys, or empty dictionaries with a number now and
// then, come to the memory bound at the most.
TEST(Value, BoundedReadingHoldsNoMoreForATextMadeToTakeMemoryThanForARealReply) {
  using foundation::JsonBounds;
  double realPerByte = 0;  // the most a real reply holds for a byte of its text
  for (const auto& [title, text] : realReplies()) {
    const size_t held = treeBytes(text, JsonBounds::forBytes(text.size()));
    ASSERT_GT(held, text.size()) << title;
    realPerByte = std::max(realPerByte, static_cast<double>(held) / text.size());
  }
  constexpr size_t kCap = 16 * 1024;
  JsonBounds bounds = JsonBounds::forBytes(kCap);
  bounds.token = JsonBounds::kLongestToken / (JsonBounds::kDefaultMaxBytes / kCap);
  const auto repeated = [](const std::string& first, const std::string& more, size_t times,
                           const std::string& last) {
    std::string text = first;
    for (size_t i = 1; i < times; ++i) text += more;
    return text + last;
  };
  const auto keys = [](size_t count, size_t length) {
    std::string text = "{";
    for (size_t i = 0; i < count; ++i) {
      const std::string number = std::to_string(i);
      text += (i ? ",\"" : "\"") + std::string(length - number.size(), 'k') + number + "\":0";
    }
    return text + "}";
  };
  struct HostileCase {
    std::string title;
    std::function<std::string(size_t)> text;  // of n parts
    double perByte;                           // the most it holds a byte of the cap
  };
  const double bound = JsonBounds::kMemoryPerByte;
  const std::vector<HostileCase> cases = {
      {"empty dictionaries in a list", [&](size_t n) { return repeated("[{}", ",{}", n, "]"); }, realPerByte},
      {"empty lists in a list", [&](size_t n) { return repeated("[[]", ",[]", n, "]"); }, realPerByte},
      {"lists nested", [&](size_t n) { return std::string(n, '[') + std::string(n, ']'); }, realPerByte},
      {"zeros in a list", [&](size_t n) { return repeated("[0", ",0", n, "]"); }, realPerByte},
      {"distinct keys of 34 characters", [&](size_t n) { return keys(n, 34); }, realPerByte},
      {"one long key", [&](size_t n) { return "{\"" + std::string(n, 'k') + "\":0}"; }, realPerByte},
      {"texts just past what a text's object holds",
       [&](size_t n) { return repeated("[\"0123456789abcdef\"", ",\"0123456789abcdef\"", n, "]"); },
       realPerByte},
      {"distinct keys of 6 characters", [&](size_t n) { return keys(n, 6); }, bound},
      {"empty dictionaries with a number now and then",
       [&](size_t n) { return repeated("[{}", ",{},{},{},{},{},{},{},{},{},{},0", n, "]"); }, bound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // The most parts that are still taken, within the cap.
    size_t low = 1;
    size_t high = kCap / 2;
    while (low < high) {
      const size_t middle = low + (high - low + 1) / 2;
      const std::string text = c.text(middle);
      if (text.size() <= kCap && !foundation::parseJson(text, bounds).is_discarded()) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    EXPECT_LE(treeBytes(c.text(low), bounds), c.perByte * kCap) << low << " parts";
  }
}

// A token longer than the bound (a text, a key, a number, or what lies between two of them) is never
// read: the text counts as no JSON, whatever it holds before or after.
TEST(Value, BoundedReadingRefusesATokenLongerThanTheBound) {
  struct TokenCase {
    std::string title;
    std::string text;
    bool taken;
  };
  constexpr size_t kToken = 64;
  const auto repeated = [](const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
  };
  const std::string at(kToken - 2, 't');  // with its quotes, as long as the bound
  const std::vector<TokenCase> cases = {
      {"a text as long as the bound", "[\"" + at + "\"]", true},
      {"a text one longer", "[\"" + at + "t\"]", false},
      {"a key one longer", "{\"" + at + "k\":0}", false},
      {"a text whose escapes hide a quote", "[\"" + at.substr(2) + "\\\"\"]", true},
      {"the same one longer", "[\"" + at.substr(2) + "\\\"t\"]", false},
      {"a number as long as the bound", "[" + std::string(kToken, '1') + "]", true},
      {"a number one longer", "[" + std::string(kToken + 1, '1') + "]", false},
      {"blanks as long as the bound between tokens", "[1," + std::string(kToken - 1, ' ') + "2]", true},
      {"blanks one longer", "[1," + std::string(kToken, ' ') + "2]", false},
      {"blanks after the value", "[1]" + std::string(kToken, ' '), false},
      {"lists nested past it", std::string(kToken / 2 + 1, '[') + std::string(kToken / 2 + 1, ']'), false},
      {"empty dictionaries past it", "[{}" + repeated(",{}", kToken / 3) + "]", false},
      {"an unended text past it", "[\"" + at + "tt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const Value read =
        foundation::parseJson(c.text, {foundation::JsonBounds::kDepth, SIZE_MAX, SIZE_MAX, kToken});
    EXPECT_EQ(!read.is_discarded(), c.taken);
    if (c.taken) EXPECT_EQ(read, Value::parse(c.text));
  }
}

}  // namespace

namespace {

// A number as the app holds it, and the text every writer must give: the number itself, a
// float carried in a Value, a form field; and JSON (which keeps ".0" on whole doubles and writes
// a double's shortest digits).
struct WireCase {
  const char* what;
  std::string direct;
  Value held;
  std::string text;
  std::string json;
};

TEST(Value, NumbersOnTheWireAreThePlatformsDescriptionOfTheirPrecision) {
  using foundation::floatValue;
  using foundation::formatNumber;
  const std::vector<WireCase> cases = {
      {"float", formatNumber(31.645f), floatValue(31.645f), "31.645", "31.645"},
      {"float position", formatNumber(22.5431f), floatValue(22.5431f), "22.5431", "22.5431"},
      {"negative float", formatNumber(-114.0579f), floatValue(-114.0579f), "-114.0579", "-114.0579"},
      {"whole float", formatNumber(1500.0f), floatValue(1500.0f), "1500", "1500.0"},
      {"float of eight digits", formatNumber(129.64766f), floatValue(129.64766f), "129.6477", "129.64766"},
      {"coordinate of eight digits", formatNumber(114.30539f), floatValue(114.30539f), "114.3054",
       "114.30539"},
      {"double", formatNumber(0.1), Value(0.1), "0.1", "0.1"},
      {"double sum", formatNumber(0.1 + 0.2), Value(0.1 + 0.2), "0.3", "0.30000000000000004"},
      {"double of many digits", formatNumber(22.543100357055664), Value(22.543100357055664),
       "22.54310035705566", "22.543100357055664"},
      {"integer", formatNumber(57), Value(57), "57", "57"},
      {"large integer", formatNumber(20260101123456LL), Value(20260101123456LL), "20260101123456",
       "20260101123456"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.direct, c.text);
    EXPECT_EQ(foundation::textOf(c.held), c.text);
    const Value dictionary = {{"v", c.held}};
    EXPECT_EQ(net::formEncode(dictionary), "v=" + c.text);
    EXPECT_EQ(dictionary.dump(), "{\"v\":" + c.json + "}");
  }
  // Past seven integral digits a float takes the exponent form, held in a Value too.
  EXPECT_EQ(formatNumber(12345678.0f), "1.234568e+07");
  EXPECT_EQ(foundation::textOf(floatValue(12345678.0f)), "1.234568e+07");
  // A float typed with up to seven digits reads back from its text as the same float.
  for (float f : {31.645f, 22.5431f, 114.0579f, 0.1f, 1e-7f, 3.4e38f})
    EXPECT_EQ(static_cast<float>(foundation::floatValue(f).get<double>()), f) << f;
}

}  // namespace
