/*
 * Turns HTML into an HtmlPage of title and plain text. readHtml walks the source once, decoding
 * character references and dropping tags, comments, scripts and styles. Inside a title element it
 * writes into the title; block tags break lines and table cells add a space. tidyLines then
 * collapses the blanks of both results and drops empty lines.
 */
#include "platform/ui/html_text.h"

#include <cctype>
#include <cstdint>
#include <set>

namespace ui {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

char lowerChar(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Only the text side is lowered, so the prefix must be given in lower case, as every caller here
// does.
bool startsWithNoCase(std::string_view text, size_t at, std::string_view prefix) {
  if (text.size() < at + prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (lowerChar(text[at + i]) != prefix[i]) return false;
  return true;
}

// The position after the first case-insensitive `needle` from `at`, or the end.
size_t skipPast(std::string_view text, size_t at, std::string_view needle) {
  // Finding nothing yields the text's size, so an unclosed comment, script or style consumes the
  // rest of the page.
  for (size_t i = at; i + needle.size() <= text.size(); ++i)
    if (startsWithNoCase(text, i, needle)) return i + needle.size();
  return text.size();
}

void appendUtf8(std::string& out, uint32_t cp) {
  // Zero, values above U+10FFFF and surrogates become U+FFFD; other values take 1 to 4 bytes by
  // range, so 0xE9 gives 0xC3 0xA9.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes the character reference at text[at] == '&' into out; returns the length used
// (1 when it is no reference: the '&' stands for itself).
size_t decodeReference(std::string_view text, size_t at, std::string& out) {
  size_t semi = text.find(';', at);
  // A ';' more than 10 bytes away, or none at all, means there is no reference: the '&' is kept
  // and scanning resumes right after it.
  if (semi == std::string_view::npos || semi - at > 10) {
    out += '&';
    return 1;
  }
  std::string_view name = text.substr(at + 1, semi - at - 1);
  if (name.size() > 1 && name[0] == '#') {
    bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    uint32_t cp = 0;
    if (digits.empty()) {
      out += '&';
      return 1;
    }
    for (char c : digits) {
      int v = std::isdigit(static_cast<unsigned char>(c))           ? c - '0'
              : hex && std::isxdigit(static_cast<unsigned char>(c)) ? lowerChar(c) - 'a' + 10
                                                                    : -1;
      if (v < 0) {
        out += '&';
        return 1;
      }
      cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
      // Clamping keeps cp from overflowing on long digit runs while leaving it above the limit, so
      // appendUtf8 writes U+FFFD.
      if (cp > 0x10FFFF) cp = 0x110000;
    }
    appendUtf8(out, cp);
    return semi - at + 1;
  }
  static const std::pair<std::string_view, const char*> kNamed[] = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "},
  };
  // Names match case-sensitively; an unknown name such as &copy; keeps its '&' literal, and the
  // name then passes through as text.
  for (const auto& [key, value] : kNamed) {
    if (name == key) {
      out += value;
      return semi - at + 1;
    }
  }
  out += '&';
  return 1;
}

bool isBlockTag(const std::string& name) {
  static const std::set<std::string> kBlocks = {
      "address", "article", "aside", "blockquote", "br",    "dd", "div",    "dl",   "dt",   "footer", "form",
      "h1",      "h2",      "h3",    "h4",         "h5",    "h6", "header", "hr",   "li",   "main",   "nav",
      "ol",      "p",       "pre",   "section",    "table", "tr", "ul",     "body", "html", "head"};
  return kBlocks.count(name) > 0;
}

}  // namespace

std::string tidyLines(std::string_view text) {
  std::string out;
  std::string line;
  // Trailing blanks are trimmed and blank lines are dropped, so no output line is empty and
  // newlines only separate lines.
  auto flush = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) {
      if (!out.empty()) out += '\n';
      out += line;
    }
    line.clear();
  };
  // Runs of blanks become one space and leading blanks vanish: "  a \t b \n\n c " gives "a b\nc".
  for (char c : text) {
    if (c == '\n') {
      flush();
    } else if (isBlank(c)) {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  flush();
  return out;
}

HtmlPage readHtml(std::string_view html) {
  std::string text;
  std::string title;
  std::string* into = &text;
  size_t i = 0;
  while (i < html.size()) {
    char c = html[i];
    if (c == '&') {
      i += decodeReference(html, i, *into);
      continue;
    }
    if (c != '<') {
      // Line breaks in the source are blanks; only blocks break lines.
      *into += c == '\n' ? ' ' : c;
      ++i;
      continue;
    }
    if (startsWithNoCase(html, i, "<!--")) {
      i = skipPast(html, i + 4, "-->");
      continue;
    }
    size_t j = i + 1;
    bool closing = j < html.size() && html[j] == '/';
    if (closing) ++j;
    std::string name;
    if (j < html.size() && std::isalpha(static_cast<unsigned char>(html[j])))
      while (j < html.size() && std::isalnum(static_cast<unsigned char>(html[j])))
        name += lowerChar(html[j++]);
    // After '<' and an optional '/', neither a letter nor '!' means a literal '<', as in "a < b";
    // "<!DOCTYPE" has an empty name but is still skipped as a tag.
    if (name.empty() && !(j < html.size() && html[j] == '!')) {
      *into += '<';
      ++i;
      continue;
    }
    // The end of the tag, past any quoted attribute values.
    char quote = 0;
    while (j < html.size() && (quote || html[j] != '>')) {
      if (quote && html[j] == quote)
        quote = 0;
      else if (!quote && (html[j] == '"' || html[j] == '\''))
        quote = html[j];
      ++j;
    }
    // A tag with no closing '>' runs to the end of the source.
    i = j < html.size() ? j + 1 : j;
    // The contents of script and style are skipped up to their closing tag and its '>'.
    if (!closing && (name == "script" || name == "style")) {
      i = skipPast(html, i, "</" + name);
      i = skipPast(html, i, ">");
    } else if (name == "title") {
      // Text goes into the title between <title> and </title>; block tags there add no line break,
      // because they only write to text.
      into = closing ? &text : &title;
    } else if (isBlockTag(name) && into == &text) {
      text += '\n';
    } else if (name == "td" || name == "th") {
      *into += ' ';
    }
  }
  return {tidyLines(title), tidyLines(text)};
}

}  // namespace ui
