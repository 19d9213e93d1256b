/*
 * Checks the escaping functions and the dictionary form encoder against tables of inputs and
 * expected text. In the first table, escapeFormComponent leaves only letters, digits and -._~ as
 * they are, and escapeUrl also keeps / ? & = + and the other reserved marks. Both escape the
 * percent sign, spaces, control bytes and each byte of UTF-8 text. formEncode gives an empty
 * string for null, for an empty object and for a list.
 */
#include "platform/net/form_encoding.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using foundation::Value;

struct EscapeCase {
  std::string input;
  std::string form;  // escapeFormComponent
  std::string url;   // escapeUrl
};

TEST(FormEncodingTest, EscapesFormComponentsAndUrls) {
  // Each UTF-8 byte is escaped on its own, so the two Chinese characters give six escapes.
  const std::vector<EscapeCase> cases = {
      {"abcXYZ019-._~", "abcXYZ019-._~", "abcXYZ019-._~"},
      {"a b", "a%20b", "a%20b"},
      {"&=+", "%26%3D%2B", "&=+"},
      {"/?", "/?", "/?"},
      {":#[]@!$'()*,;", "%3A%23%5B%5D%40%21%24%27%28%29%2A%2C%3B", ":#[]@!$'()*,;"},
      {"100%", "100%25", "100%25"},
      {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"深圳", "%E6%B7%B1%E5%9C%B3", "%E6%B7%B1%E5%9C%B3"},
      {std::string("a\nb\x7f", 4), "a%0Ab%7F", "a%0Ab%7F"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    // Failures are tagged with the input, so the failing row can be found in the table.
    SCOPED_TRACE(c.input);
    EXPECT_EQ(net::escapeFormComponent(c.input), c.form);
    EXPECT_EQ(net::escapeUrl(c.input), c.url);
  }
}

struct FormCase {
  std::string title;
  Value params;
  std::string encoded;
};

TEST(FormEncodingTest, EncodesParameterDictionaries) {
  // The expected strings put pairs in key order and write true and false as 1 and 0. A null value
  // is written as its bare name. Nested dictionaries and lists get bracketed key suffixes, and the
  // brackets are escaped too, so o[x] becomes o%5Bx%5D.
  const std::vector<FormCase> cases = {
      {"null", nullptr, ""},
      {"empty", Value::object(), ""},
      {"not a dictionary", Value::array({1, 2}), ""},
      {"keys sorted",
       {{"token", "t"}, {"owner_id", 57}, {"order_id", 101}},
       "order_id=101&owner_id=57&token=t"},
      {"reserved characters in values", {{"q", "a&b=c+d"}}, "q=a%26b%3Dc%2Bd"},
      {"spaces and Chinese", {{"remark", "请 快点"}}, "remark=%E8%AF%B7%20%E5%BF%AB%E7%82%B9"},
      {"escaped keys", {{"a b", "1"}}, "a%20b=1"},
      {"numbers and flags as text",
       {{"f", 12.5}, {"n", -3}, {"t", true}, {"z", false}},
       "f=12.5&n=-3&t=1&z=0"},
      {"null value is the name alone", {{"a", nullptr}, {"b", "2"}}, "a&b=2"},
      {"nested dictionary and list",
       {{"o", {{"y", 2}, {"x", 1}}}, {"l", {"p", "q"}}},
       "l%5B%5D=p&l%5B%5D=q&o%5Bx%5D=1&o%5By%5D=2"},
      {"JSON text stays one value",
       {{"batch_orders", "[{\"sequence\":\"1\"}]"}},
       "batch_orders=%5B%7B%22sequence%22%3A%221%22%7D%5D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(net::formEncode(c.params), c.encoded);
  }
}

}  // namespace
