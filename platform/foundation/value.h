#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace foundation {

// The value type of replies, request parameters and user info: null, bool, number, text,
// list or dictionary. Dictionaries keep their keys sorted.
using Value = nlohmann::json;

// How much a reading of JSON from outside (a reply, a request, a push) may build: lists and
// dictionaries open inside one another, values in all (lists and dictionaries among them), and the
// memory the reading takes. Values and memory are bounded in proportion to the longest text the reader
// takes: one value for every kBytesPerValue bytes of it, and kMemoryPerByte bytes of memory for every
// byte.
//
// The memory is estimated as the tree grows, each allocation with the allocator's header and rounding:
// a value's own heap (a dictionary's map, a list's vector, a text's object and characters), a list's
// slots as allocated (the spare ones too), a dictionary's member node with its key's characters, and
// the reader's own buffers once a token is long. The text is held whole while it is read, so a reply
// of the cap and its reading take at most twice the cap. Real replies nest six deep at most, spend
// some 26 bytes of text a value and take some 6 bytes of memory a byte of text: the login reply of
// 1,000 orders is 4 MB, 155,000 values and 23.5 MB of tree, and a real reply is read up to some 5.7 MB
// (1,400 orders) under the 32 MiB cap. Texts made to take memory take far more: an empty dictionary in
// a list 80 bytes for 3 of text, a member with a key of 34 characters 144 bytes for 39.
struct JsonBounds {
  static constexpr size_t kDepth = 128;
  static constexpr size_t kBytesPerValue = 32;
  static constexpr size_t kMemoryPerByte = 1;
  // The longest text read when the reader names none: the HTTP client's reply cap (32 MiB).
  static constexpr size_t kDefaultMaxBytes = 32 * 1024 * 1024;

  size_t depth = kDepth;
  size_t values = kDefaultMaxBytes / kBytesPerValue;
  size_t memory = kDefaultMaxBytes * kMemoryPerByte;

  // The bounds for texts of at most maxBytes.
  static JsonBounds forBytes(size_t maxBytes) {
    return {kDepth, maxBytes / kBytesPerValue, maxBytes * kMemoryPerByte};
  }
};

// Reads text as JSON. What it gives for text within the bounds is what Value::parse gives (numbers,
// keys and their order alike); text that is no JSON, or that passes a bound, gives a discarded
// value. The reading stops as soon as a bound is passed, and what it had built is freed.
Value parseJson(std::string_view text, const JsonBounds& bounds = {});

// The value under key, or null when absent or when dict is not a dictionary.
const Value& valueAt(const Value& dict, std::string_view key);
bool hasValue(const Value& dict, std::string_view key);

// The platform's "%@" reading of a value: text as is, integers in decimal, other numbers as
// formatNumber writes them, true as "1", false as "0", null/absent as "(null)"; lists and
// dictionaries as compact JSON. A Value holds no float: a number that is exactly what a float's
// shortest text reads as (what floatValue holds) is written as that float, "%0.7g"; any other as
// a double, "%0.16g".
std::string textOf(const Value& v);

// The number reading of a value: numbers as they are, true 1, false 0, text by its
// leading number (optional blanks, sign, digits, fraction, exponent) or 0; anything else 0.
double numberOf(const Value& v);
long long integerOf(const Value& v);  // numberOf, truncated toward zero
double leadingNumber(std::string_view text);
// The truth reading of a value: numbers other than 0 and true; texts starting (after
// blanks) with Y, y, T, t or a digit 1-9 (after a sign and zeros); anything else false.
bool boolOf(const Value& v);

// Numbers as the app writes them, on the wire and on screen, are the platform's own description
// of the number: a float as printf "%0.7g", a double as "%0.16g" (in the "C" locale, whatever the
// process locale), an integer as its decimal digits. So 129.64766f is "129.6477", 0.1 + 0.2 is
// "0.3", 1500.0 is "1500" and 12345678.0f is "1.234568e+07".
std::string formatNumber(double d);
std::string formatNumber(float f);
template <std::integral T>
std::string formatNumber(T n) {
  return std::to_string(n);
}
// A float held in a Value: the double that the float's shortest text reads as, so reading it back
// as a float gives the same float, and textOf writes it as the float, "%0.7g".
Value floatValue(float f);

}  // namespace foundation
