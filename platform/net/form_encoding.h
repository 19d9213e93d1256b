#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"

namespace net {

// Percent-escaping of request texts.
//
// Form values and keys (escapeFormComponent): every byte is written as %XX (upper-case hex) except
//   A-Z a-z 0-9 - . _ ~ / ?
// so a space becomes "%20" (never "+"), and "&", "=", "+", "#", "[", "]", "@", ":", "!", "$", "'", "(",
// ")", "*", ",", ";" and "%" are escaped, as are all non-ASCII bytes (UTF-8 input, escaped byte by byte).
//
// Whole URLs (escapeUrl): characters that may not appear in a URL are escaped; reserved characters stay.
// Kept as they are: A-Z a-z 0-9 - . _ ~ and the reserved set : / ? # [ ] @ ! $ & ' ( ) * + , ; =
// Everything else is escaped: space, " % < > \ ^ ` { | }, control bytes, DEL and every non-ASCII byte.
// An already escaped URL is escaped again ("%" becomes "%25").
std::string escapeFormComponent(std::string_view text);
std::string escapeUrl(std::string_view url);

// The flattened form of a parameter dictionary: one pair per leaf, dictionary keys in sorted order. A
// nested dictionary gives "key[sub]", a list "key[]" per element; every leaf value is written with
// foundation::textOf (numbers in decimal, true "1", false "0"). A null leaf gives a pair without value.
// Anything but a dictionary at the top gives no pairs.
struct FormPair {
  std::string name;
  std::string value;
  bool hasValue = true;
};
std::vector<FormPair> formPairs(const foundation::Value& params);

// "a=1&b=x%20y": the pairs escaped and joined with "&"; a pair without value is its name alone.
std::string formEncode(const foundation::Value& params);

}  // namespace net
