#pragma once

#include <compare>
#include <string>

#include "platform/foundation/value.h"

namespace ui {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}
  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  bool operator==(const Rect&) const = default;
};

// A rectangle as a dictionary {"x", "y", "width", "height"} (the keyboard frames in user info).
foundation::Value rectValue(const Rect& r);
Rect rectFromValue(const foundation::Value& v);

// Components from 0 to 1.
struct Color {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 0;

  static Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
  static Color white(double w, double a = 1) { return {w, w, w, a}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color clear() { return {0, 0, 0, 0}; }
  static Color gray() { return {0.5, 0.5, 0.5, 1}; }
  static Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
  static Color red() { return {1, 0, 0, 1}; }
  static Color blue() { return {0, 0, 1, 1}; }
  static Color orange() { return {1, 0.5, 0, 1}; }
  bool operator==(const Color&) const = default;
};

// A font by name and point size; an empty name is the system font.
struct Font {
  std::string name;
  double size = 17;
  bool bold = false;

  static Font system(double size) { return {"", size, false}; }
  static Font boldSystem(double size) { return {"", size, true}; }
  static Font named(std::string name, double size) { return {std::move(name), size, false}; }
  bool operator==(const Font&) const = default;
};

enum class TextAlignment { Left, Center, Right };

// Margins inside a rectangle.
struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// A row of a table: section and row, ordered by section first.
struct IndexPath {
  int section = 0;
  int row = 0;

  static IndexPath forRow(int row, int section) { return {section, row}; }
  auto operator<=>(const IndexPath&) const = default;
};

// A range of characters (Unicode code points) of a text.
struct Range {
  size_t location = 0;
  size_t length = 0;
  bool operator==(const Range&) const = default;
};

// The number of characters (code points) of a UTF-8 text.
size_t characterCount(const std::string& utf8);
// The text with the characters of range replaced; a range past the end is cut to the end.
std::string replacingCharacters(const std::string& utf8, Range range, const std::string& replacement);

}  // namespace ui
