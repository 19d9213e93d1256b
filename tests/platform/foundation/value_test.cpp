#include "platform/foundation/value.h"

#include <gtest/gtest.h>

namespace {

using foundation::Value;

TEST(Value, TextReading) {
  const std::vector<std::pair<Value, std::string>> cases = {
      {Value("abc"), "abc"},
      {Value(""), ""},
      {Value(5), "5"},
      {Value(-12), "-12"},
      {Value(5.0), "5"},
      {Value(3.5), "3.5"},
      {Value(0.1), "0.1"},
      {Value(22.543096), "22.543096"},
      {Value(true), "1"},
      {Value(false), "0"},
      {Value(), "(null)"},
      {Value::parse("[1,2]"), "[1,2]"},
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
      {Value(7), 7},
      {Value(2.25), 2.25},
      {Value("12.5"), 12.5},
      {Value("  42abc"), 42},
      {Value("-3"), -3},
      {Value("+.5"), 0.5},
      {Value("1e3"), 1000},
      {Value("1e"), 1},
      {Value("abc"), 0},
      {Value(""), 0},
      {Value("."), 0},
      {Value("0x1A"), 0},
      {Value(true), 1},
      {Value(false), 0},
      {Value(), 0},
      {Value::parse("[3]"), 0},
  };
  for (const auto& [v, number] : cases) {
    EXPECT_DOUBLE_EQ(foundation::numberOf(v), number) << v.dump();
  }
  EXPECT_EQ(foundation::integerOf(Value("9.9")), 9);
  EXPECT_EQ(foundation::integerOf(Value("-9.9")), -9);
  EXPECT_EQ(foundation::integerOf(Value(1234567890123LL)), 1234567890123LL);
}

}  // namespace
