/*
 * Percent-escapes request text and turns a parameter dictionary into form pairs and an encoded
 * string. flatten walks the value recursively into FormPairs, then formEncode escapes each name
 * and value and joins them with "&".
 */
#include "platform/net/form_encoding.h"

#include <cstring>

namespace net {

namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

std::string escapeExcept(std::string_view text, const char* alsoKept) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    // The zero check matters: strchr finds the terminator for byte 0, which would otherwise keep
    // NUL bytes unescaped.
    if (isUnreserved(c) || (c != 0 && c < 0x80 && std::strchr(alsoKept, c) != nullptr)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // A byte is split into two hex digits: space 0x20 gives "%20", 0xC3 gives "%C3".
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

void flatten(const std::string& name, const foundation::Value& value, std::vector<FormPair>& out) {
  if (value.is_object()) {
    // Top-level keys stay bare; nested ones nest: {"a":{"b":1}} gives "a[b]".
    for (const auto& [key, sub] : value.items())
      flatten(name.empty() ? key : name + "[" + key + "]", sub, out);
  } else if (value.is_array()) {
    // {"t":[1,2]} gives two pairs both named "t[]".
    for (const auto& sub : value) flatten(name + "[]", sub, out);
  } else if (value.is_null()) {
    // hasValue false makes formEncode write the name alone, without "=".
    out.push_back({name, "", false});
  } else {
    out.push_back({name, foundation::textOf(value), true});
  }
}

}  // namespace

std::string escapeFormComponent(std::string_view text) {
  return escapeExcept(text, "/?");
}

std::string escapeUrl(std::string_view url) {
  return escapeExcept(url, ":/?#[]@!$&'()*+,;=");
}

std::vector<FormPair> formPairs(const foundation::Value& params) {
  std::vector<FormPair> out;
  if (params.is_object()) flatten("", params, out);
  return out;
}

std::string formEncode(const foundation::Value& params) {
  std::string out;
  for (const auto& pair : formPairs(params)) {
    if (!out.empty()) out += '&';
    out += escapeFormComponent(pair.name);
    if (pair.hasValue) out += '=' + escapeFormComponent(pair.value);
  }
  return out;
}

}  // namespace net
