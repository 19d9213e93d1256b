#include "platform/foundation/value.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/form_encoding.h"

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

// The memory a reading takes grows with each part of the tree as the library holds it, and with the
// reader's own buffers once a token is long; under the least bound that holds it, a text reads as the
// library reads it.
TEST(Value, BoundedReadingCountsTheMemoryOfEachPartItHolds) {
  struct MemoryCase {
    std::string title;
    std::string text;
    std::string more;  // takes at least `atLeast` bytes more than `text`
    size_t atLeast;
  };
  const std::string blanks(8 * 1024, ' ');
  const std::vector<MemoryCase> cases = {
      {"an empty dictionary holds its map", "[0]", "[{}]", sizeof(Value::object_t)},
      {"an empty list holds its vector", "[0]", "[[]]", sizeof(Value::array_t)},
      {"a list holds a slot for each value", "[0]", "[0,0]", sizeof(Value)},
      {"a member holds a node with its key and value", "{}", R"({"a":0})",
       sizeof(Value::object_t::value_type)},
      {"a long key holds its characters", R"({"a":0})", "{\"" + std::string(100, 'k') + "\":0}", 100},
      {"a long text holds its characters", R"([""])", "[\"" + std::string(100, 't') + "\"]", 100},
      {"a text longer than a few KiB is held by the reader too, twice over at least", R"([""])",
       "[\"" + std::string(10 * 1024, 't') + "\"]", 3 * 10 * 1024},
      {"so are KiB of blanks between tokens", "[0]", "[" + blanks + "0]", 2 * blanks.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const size_t more = leastMemory(c.more);
    EXPECT_GE(more, leastMemory(c.text) + c.atLeast);
    const foundation::JsonBounds bounds{foundation::JsonBounds::kDepth, SIZE_MAX, more};
    EXPECT_EQ(foundation::parseJson(c.more, bounds), Value::parse(c.more));
  }
}

// A reading held short of the end of its text by the memory bound never counts as JSON, even where
// the text read so far would.
TEST(Value, BoundedReadingCutShortOfTheEndIsNoJson) {
  struct CutCase {
    std::string title;
    std::string text;
    size_t memory;
    bool taken;
  };
  const std::string blanks(64 * 1024, ' ');
  const std::string text(64 * 1024, 't');
  const std::vector<CutCase> cases = {
      {"blanks after the value, within the bound", "[1]" + blanks, 1024 * 1024, true},
      {"blanks after the value, past it", "[1]" + blanks, 64 * 1024, false},
      {"a stray character after blanks past it", "[1]" + blanks + "x", 64 * 1024, false},
      {"a long text within the bound", "[\"" + text + "\"]", 1024 * 1024, true},
      {"a long text past it", "[\"" + text + "\"]", 256 * 1024, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const Value read = foundation::parseJson(c.text, {foundation::JsonBounds::kDepth, SIZE_MAX, c.memory});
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
