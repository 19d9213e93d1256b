#pragma once

#include <concepts>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace foundation {

// The value type of replies, request parameters and user info: null, bool, number, text,
// list or dictionary. Dictionaries keep their keys sorted.
using Value = nlohmann::json;

// The value under key, or null when absent or when dict is not a dictionary.
const Value& valueAt(const Value& dict, std::string_view key);
bool hasValue(const Value& dict, std::string_view key);

// The platform's "%@" reading of a value: text as is, integral numbers without ".0",
// other numbers in their shortest exact form, true as "1", false as "0", null/absent as
// "(null)"; lists and dictionaries as compact JSON.
std::string textOf(const Value& v);

// The number reading of a value: numbers as they are, true 1, false 0, text by its
// leading number (optional blanks, sign, digits, fraction, exponent) or 0; anything else 0.
double numberOf(const Value& v);
long long integerOf(const Value& v);  // numberOf, truncated toward zero
double leadingNumber(std::string_view text);
// The truth reading of a value: numbers other than 0 and true; texts starting (after
// blanks) with Y, y, T, t or a digit 1-9 (after a sign and zeros); anything else false.
bool boolOf(const Value& v);

// Numbers as the app writes them, on the wire and on screen: the shortest text that reads back
// as the same number in the precision the app holds it, integral ones without ".0". A float gets
// its own shortest digits, never those of the float widened to a double (31.645f is "31.645",
// not "31.645000457763672").
std::string formatNumber(double d);
std::string formatNumber(float f);
template <std::integral T>
std::string formatNumber(T n) {
  return std::to_string(n);
}
// A float held in a Value: the double that the float's shortest text reads as. Whatever writes
// the Value (form encoding through textOf, JSON) then writes the float's shortest text, and
// reading it back as a float gives the same float.
Value floatValue(float f);

}  // namespace foundation
