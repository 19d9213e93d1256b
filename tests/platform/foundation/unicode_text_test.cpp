/*
 * Checks the UTF-8 helpers. isValidUTF8 must accept any well-formed text, including an embedded
 * NUL. It must refuse stray or cut-short sequences, overlong forms, surrogates and code points
 * above U+10FFFF. characters splits text into one string per character and keeps each byte
 * sequence whole.
 */
#include "platform/foundation/unicode_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(UnicodeTextTest, WellFormedUTF8) {
  struct Case {
    const char* what;
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"ASCII with a NUL", std::string("a\0b", 3), true},
      {"Chinese", "中文", true},
      {"four-byte character", "\xf0\x9f\x9a\x9a", true},
      {"highest code point", "\xf4\x8f\xbf\xbf", true},
      {"bytes that never start a character", "\xff\xfe", false},
      {"lone continuation byte", "a\x80", false},
      {"lead byte at the end", "\xc3", false},
      {"sequence cut short", "\xe4\xb8", false},
      {"lead byte followed by ASCII",
       "\xe4"
       "A",
       false},
      {"overlong slash", "\xc0\xaf", false},
      {"overlong three-byte form", "\xe0\x80\xaf", false},
      {"surrogate", "\xed\xa0\x80", false},
      {"above U+10FFFF", "\xf4\x90\x80\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(foundation::isValidUTF8(c.bytes), c.valid) << c.what;
}

TEST(UnicodeTextTest, CharactersKeepEachSequenceWhole) {
  using Chars = std::vector<std::string>;
  EXPECT_EQ(foundation::characters(""), Chars{});
  EXPECT_EQ(foundation::characters("2016-03-01"), (Chars{"2", "0", "1", "6", "-", "0", "3", "-", "0", "1"}));
  EXPECT_EQ(foundation::characters("年a\xf0\x9f\x9a\x9a"), (Chars{"年", "a", "\xf0\x9f\x9a\x9a"}));
  // What is not UTF-8 is a character of its own, and the text after it is cut as before.
  EXPECT_EQ(foundation::characters("\xff"
                                   "a"),
            (Chars{"\xff", "a"}));
  // A sequence cut short at the end stays one element made of both bytes, not one element per
  // byte.
  EXPECT_EQ(foundation::characters("a\xe4\xb8"), (Chars{"a", "\xe4\xb8"}));
  // A lead byte followed by ASCII stands alone, and the ASCII letter after it is its own
  // character.
  EXPECT_EQ(foundation::characters("\xe4"
                                   "A"),
            (Chars{"\xe4", "A"}));
}

}  // namespace
