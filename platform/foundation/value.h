#pragma once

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

// The shortest text that reads back as the same double, integral ones without ".0".
std::string formatNumber(double d);

}  // namespace foundation
