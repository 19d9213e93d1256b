#pragma once

#include <string>
#include <string_view>

namespace ui {

// What a person reads on a web page: its title and its text, one line per block (paragraph,
// line break, list item, heading, table row ...), blanks collapsed, empty lines dropped.
// Scripts, styles and comments show nothing; character references are decoded.
struct HtmlPage {
  std::string title;
  std::string text;
};
HtmlPage readHtml(std::string_view html);

// A text as lines: blanks collapsed within each line, lines trimmed, empty ones dropped.
std::string tidyLines(std::string_view text);

}  // namespace ui
