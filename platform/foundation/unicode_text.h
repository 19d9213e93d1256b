#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// Unicode text as the platform's string operations treat it, from ICU. Texts are UTF-8; a byte
// that is not UTF-8 counts as U+FFFD.

// The platform's character sets.
enum class CharacterSet {
  whitespaceAndNewline,  // Unicode's separators (Z*), U+0009 to U+000D and U+0085
  decimalDigit,          // Nd: "0".."9", "٣", "３"...
  uppercaseLetter,       // Lu and Lt: "A", "É", "Ω", "Ａ"...
};

bool isMember(char32_t character, CharacterSet set);
// Whether any character of the text is in the set.
bool containsCharacterFrom(std::string_view text, CharacterSet set);
// The text without the set's characters at either end.
std::string trimmingCharacters(std::string_view text, CharacterSet set);
// Full Unicode upper case, as for no particular language ("straße" gives "STRASSE").
std::string uppercaseString(std::string_view text);
// The length the platform counts: UTF-16 code units.
size_t utf16Length(std::string_view text);

// Whether the text is well-formed UTF-8: no stray or missing continuation byte, no overlong form,
// no surrogate, nothing above U+10FFFF.
bool isValidUTF8(std::string_view text);
// The text cut into its characters (code points), each as its bytes; a sequence that is not UTF-8
// is one character of its own (the one that counts as U+FFFD above).
std::vector<std::string> characters(std::string_view text);

}  // namespace foundation
