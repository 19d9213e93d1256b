/*
 * Splits the URLs other apps open this app with into scheme, host and decoded query pairs.
 * parseReturnUrl finds "://", takes the host up to the first "/" or "?", then walks the query pair
 * by pair on "&", decoding each name and value with unescaped().
 */
#include "platform/services/return_url.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace services {

namespace {

std::string unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A "%" is decoded only when two hex digits follow it: "a%20b" gives "a b", while "%zz" or a
    // trailing "%4" is kept as it is.
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      // Only a literal "+" becomes a blank; an escaped "%2B" stays "+" because decoded characters
      // are not examined again.
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

}  // namespace

std::optional<ReturnUrl> parseReturnUrl(const std::string& url) {
  const size_t colon = url.find("://");
  // A position of 0 means an empty scheme, as in "://x", which is rejected.
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  ReturnUrl r;
  r.scheme = url.substr(0, colon);
  const std::string rest = url.substr(colon + 3);
  const size_t question = rest.find('?');
  const std::string query = question == std::string::npos ? "" : rest.substr(question + 1);
  r.host = rest.substr(0, std::min(rest.find('/'), question));
  size_t start = 0;
  while (start < query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    const size_t equals = pair.find('=');
    if (equals != std::string::npos)
      r.query[unescaped(pair.substr(0, equals))] = unescaped(pair.substr(equals + 1));
    // Empty pieces from "&&" have no "=" and are skipped like any other pair without one.
    start = end + 1;
  }
  return r;
}

}  // namespace services
