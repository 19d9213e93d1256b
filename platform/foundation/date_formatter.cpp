/*
 * Writes and reads dates with ICU's SimpleDateFormat, keeping one formatter per pattern and locale
 * on each thread. The constructor scans the pattern once to check its letters and to build a
 * second pattern with each one-letter number field doubled. Reading lets ICU parse the text, then
 * keeps the instant only when writing it again, with the pattern or the doubled one, gives back
 * exactly the text.
 */
#include "platform/foundation/date_formatter.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include <unicode/smpdtfmt.h>

#include "platform/foundation/time_zone_icu.h"

namespace foundation {

namespace {

// The letters ICU's date patterns give a meaning to.
constexpr std::string_view kPatternLetters = "GyYuUrQqMLlwWdDFgEecabBhHkKmsSAzZOvVXx";
// The number fields that take one or two digits when their letter stands alone.
constexpr std::string_view kShortNumberLetters = "MdHhms";

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One ICU formatter per pattern and locale for each thread, as making one costs far more than
// using it.
icu::SimpleDateFormat* formatterFor(const std::string& pattern, const std::string& locale) {
  // Thread-local, so lookups and inserts need no lock.
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<icu::SimpleDateFormat>> cache;
  auto key = std::make_pair(pattern, locale);
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();
  UErrorCode status = U_ZERO_ERROR;
  auto formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                           icu::Locale(locale.c_str()), status);
  // A pattern ICU rejects gives null and is not cached, so it is tried again at each call.
  if (U_FAILURE(status)) return nullptr;
  // Not lenient, so an out-of-range field such as month 13 fails to parse instead of rolling into
  // the next year.
  formatter->setLenient(false);
  // The cache is emptied whole at 64 entries, which bounds what one thread's distinct patterns can
  // hold.
  if (cache.size() >= 64) cache.clear();
  return cache.emplace(std::move(key), std::move(formatter)).first->second.get();
}

std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::optional<std::string> format(const std::string& pattern, const TimeZone& zone, double date) {
  icu::SimpleDateFormat* formatter = formatterFor(pattern, deviceLocale());
  if (!formatter) return std::nullopt;
  formatter->setTimeZone(*zone.rules().zone);
  icu::UnicodeString out;
  // Whole seconds are turned into ICU's milliseconds: 1.9 gives 1000 and -0.5 gives -1000.
  formatter->format(std::floor(date) * 1000, out);
  return toUtf8(out);
}

}  // namespace

DateFormatter::DateFormatter(std::string_view pattern) : pattern_(pattern) {
  bool shortNumbers = false;
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    // A quoted run is copied unchanged, quotes included; for '' the closing quote is the next
    // character, so both quotes are copied.
    if (c == '\'') {
      const size_t close = pattern.find('\'', i + 1);
      if (close == std::string_view::npos) {
        valid_ = false;
        break;
      }
      widePattern_.append(pattern.substr(i, close + 1 - i));
      i = close + 1;
      continue;
    }
    // The run holds c and the same letters that follow it; a non-letter is always a run of one.
    // "yyyy-M-d" splits into yyyy, -, M, -, d.
    size_t run = i + 1;
    while (isLetter(c) && run < pattern.size() && pattern[run] == c) ++run;
    if (isLetter(c) && kPatternLetters.find(c) == std::string_view::npos) valid_ = false;
    // Only a lone M, d, H, h, m or s counts, as "MM" already writes two digits. For "yyyy-M-d" the
    // wide pattern becomes "yyyy-MM-dd".
    const bool shortNumber = run == i + 1 && kShortNumberLetters.find(c) != std::string_view::npos;
    shortNumbers = shortNumbers || shortNumber;
    widePattern_.append(pattern.substr(i, run - i));
    if (shortNumber) widePattern_.push_back(c);
    i = run;
  }
  // With no such field the wide pattern would equal the pattern, so it is left empty and
  // dateFromString skips the second comparison.
  if (!shortNumbers) widePattern_.clear();
}

TimeZone DateFormatter::timeZone() const {
  return zone_ ? *zone_ : deviceTimeZone();
}

std::string DateFormatter::stringFromDate(double date) const {
  // A NaN or infinite date gives "", as an invalid pattern does.
  if (!valid_ || !std::isfinite(date)) return "";
  return format(pattern_, timeZone(), date).value_or("");
}

std::optional<double> DateFormatter::dateFromString(std::string_view text) const {
  if (!valid_) return std::nullopt;
  icu::SimpleDateFormat* formatter = formatterFor(pattern_, deviceLocale());
  if (!formatter) return std::nullopt;
  const TimeZone zone = timeZone();
  formatter->setTimeZone(*zone.rules().zone);
  const icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
  icu::ParsePosition position(0);
  const UDate parsed = formatter->parse(input, position);
  // Refused when ICU reports an error or stops before the end of the text, so trailing characters
  // fail.
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
  const double date = parsed / 1000;
  // ICU reads more than the pattern writes (a one-digit month for "MM", a fifth year digit):
  // the text must be what the pattern writes for that date.
  if (format(pattern_, zone, date) == text) return date;
  // With pattern "d", the text "05" is not what "d" writes for the 5th ("5") but is what "dd"
  // writes, so it is accepted.
  if (!widePattern_.empty() && format(widePattern_, zone, date) == text) return date;
  return std::nullopt;
}

std::string formatDateTime(double date) {
  return DateFormatter(kDateTimePattern).stringFromDate(date);
}

std::optional<double> parseDateTime(std::string_view text) {
  return DateFormatter(kDateTimePattern).dateFromString(text);
}

}  // namespace foundation
