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
// dictionaries open inside one another, values in all (lists and dictionaries among them), the memory
// of the tree it builds, and the longest token (a text, a key, a number, or what lies between two of
// them). Values and memory are bounded in proportion to the longest text the reader takes, so that
// every real reply within the HTTP client's reply cap reads: one value for every kBytesPerValue bytes
// of it, and kMemoryPerByte bytes of tree for every byte.
//
// The tree's memory is a plain budget per kind of value, what the library's objects ask of the
// allocator (the compiler checks each against the library's types): a dictionary 48 bytes, a list 24
// and its slots as allocated, a text 32 and its characters beyond its object, a member 80 and its
// key's characters. It holds alike whatever the allocator and the library's version. The tokens are
// measured in one pass before the reading, which does not begin once one is longer than `token`: the
// reader's own buffers hold a few copies of a token, never a tree's worth.
//
// A real list of orders (the login's, the history) takes 4.5 to 4.75 bytes of tree a byte of text and
// more than 8 bytes of text a value, a track's points 4.1 bytes; the longest token of a real reply
// is an address or a link of some hundred bytes. So a real reply reads up to the cap: at 32 MiB, some
// 8,300 rides (without their tracks) in the login reply, in at most 160 MiB of tree. A reply made to take
// memory takes no more than that bound: an empty dictionary in a list 64 bytes for 3 of text, a member
// with a key of 34 characters 115 bytes for 39; long runs of brackets, a long key or text are refused
// before the reading.
struct JsonBounds {
  static constexpr size_t kDepth = 128;
  static constexpr size_t kBytesPerValue = 8;
  static constexpr size_t kMemoryPerByte = 5;
  // The longest token a reading takes: no real text comes near it (a remark, an address, a link, some
  // hundred bytes), nor does what lies between two tokens.
  static constexpr size_t kLongestToken = 1024 * 1024;
  // The longest text read when the reader names none: the HTTP client's reply cap (32 MiB).
  static constexpr size_t kDefaultMaxBytes = 32 * 1024 * 1024;

  size_t depth = kDepth;
  size_t values = kDefaultMaxBytes / kBytesPerValue;
  size_t memory = kDefaultMaxBytes * kMemoryPerByte;
  size_t token = kLongestToken;

  // The bounds for texts of at most maxBytes.
  static JsonBounds forBytes(size_t maxBytes) {
    return {kDepth, maxBytes / kBytesPerValue, maxBytes * kMemoryPerByte, kLongestToken};
  }
};

// Reads text as JSON. What it gives for text within the bounds is what Value::parse gives (numbers,
// keys and their order alike); text that is no JSON, or that passes a bound, gives a discarded
// value. The reading stops as soon as a bound is passed, and what it had built is freed (given back
// to the allocator: whether the allocator gives it back to the system at once is the caller's choice).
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
