/*
 * Decodes UTF-8 one code point at a time with ICU's U8_NEXT, turning ill-formed bytes into U+FFFD.
 * Set membership, trimming, counting and splitting all build on that walk; upper-casing goes
 * through an ICU UnicodeString.
 */
#include "platform/foundation/unicode_text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace foundation {

namespace {

// The code point at text[at] (advancing at); U+FFFD for a byte that is not UTF-8.
char32_t next(std::string_view text, size_t& at) {
  UChar32 c = 0;
  int32_t i = static_cast<int32_t>(at);
  // U8_NEXT always moves i past at least one byte, even an ill-formed one, and sets c negative
  // there, so every loop over next() ends.
  U8_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
  at = static_cast<size_t>(i);
  return c < 0 ? 0xFFFD : static_cast<char32_t>(c);
}

}  // namespace

bool isMember(char32_t character, CharacterSet set) {
  const auto c = static_cast<UChar32>(character);
  switch (set) {
    case CharacterSet::whitespaceAndNewline:
      // The Z mask takes Zs, Zl and Zp; the control range and U+0085 are added because they are
      // Cc, not Z.
      return (c >= 0x09 && c <= 0x0D) || c == 0x85 || (U_GET_GC_MASK(c) & U_GC_Z_MASK) != 0;
    case CharacterSet::decimalDigit:
      return u_charType(c) == U_DECIMAL_DIGIT_NUMBER;
    case CharacterSet::uppercaseLetter:
      return u_charType(c) == U_UPPERCASE_LETTER || u_charType(c) == U_TITLECASE_LETTER;
  }
  // Reached only by a value outside the enum.
  return false;
}

bool containsCharacterFrom(std::string_view text, CharacterSet set) {
  for (size_t at = 0; at < text.size();) {
    if (isMember(next(text, at), set)) return true;
  }
  return false;
}

std::string trimmingCharacters(std::string_view text, CharacterSet set) {
  size_t begin = 0, end = 0;  // the first kept character, and the end of the last one
  bool found = false;
  for (size_t at = 0; at < text.size();) {
    const size_t start = at;
    // Set characters are skipped but not cut: begin and end move only on kept ones, so "  a b "
    // gives "a b". U+FFFD is in no set, so ill-formed bytes are kept.
    if (isMember(next(text, at), set)) continue;
    if (!found) begin = start;
    found = true;
    end = at;
  }
  return found ? std::string(text.substr(begin, end - begin)) : std::string();
}

std::string uppercaseString(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
  // The root locale applies no language's special casing.
  unicode.toUpper(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

size_t utf16Length(std::string_view text) {
  size_t units = 0;
  // Code points above U+FFFF take a surrogate pair: "a" followed by U+1F600 counts 3.
  for (size_t at = 0; at < text.size();) units += next(text, at) > 0xFFFF ? 2 : 1;
  return units;
}

bool isValidUTF8(std::string_view text) {
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(text.data(), i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::vector<std::string> characters(std::string_view text) {
  std::vector<std::string> out;
  for (size_t at = 0; at < text.size();) {
    const size_t start = at;
    next(text, at);
    out.emplace_back(text.substr(start, at - start));
  }
  return out;
}

}  // namespace foundation
