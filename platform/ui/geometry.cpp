/*
 * Converts rectangles to and from dictionary values, and counts and cuts UTF-8 text by characters:
 * every byte that is not a continuation byte starts a new character, so counting and offsets skip
 * the 10xxxxxx bytes.
 */
#include "platform/ui/geometry.h"

namespace ui {

foundation::Value rectValue(const Rect& r) {
  return {{"x", r.origin.x}, {"y", r.origin.y}, {"width", r.size.width}, {"height", r.size.height}};
}

Rect rectFromValue(const foundation::Value& v) {
  return Rect(foundation::numberOf(foundation::valueAt(v, "x")),
              foundation::numberOf(foundation::valueAt(v, "y")),
              foundation::numberOf(foundation::valueAt(v, "width")),
              foundation::numberOf(foundation::valueAt(v, "height")));
}

namespace {

bool isContinuationByte(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Byte offset of the character with the given index (or the text's size past the end).
size_t byteOffset(const std::string& s, size_t index) {
  size_t i = 0;
  for (size_t seen = 0; i < s.size(); ++i) {
    if (isContinuationByte(static_cast<unsigned char>(s[i]))) continue;
    if (seen++ == index) return i;
  }
  return s.size();
}

}  // namespace

size_t characterCount(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += isContinuationByte(c) ? 0 : 1;
  return n;
}

// Both ends become byte offsets through byteOffset: in "héllo", where é takes two bytes, range {1,
// 1} gives bytes 1 to 3, so only é is replaced; a location past the end maps to the text's size
// and the replacement is appended.
std::string replacingCharacters(const std::string& utf8, Range range, const std::string& replacement) {
  size_t begin = byteOffset(utf8, range.location);
  size_t end = byteOffset(utf8, range.location + range.length);
  return utf8.substr(0, begin) + replacement + utf8.substr(end);
}

}  // namespace ui
