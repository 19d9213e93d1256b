/*
 * Collects stateless helpers behind one shared instance: unit arithmetic, trimming and null
 * clean-up of values, app folder paths, the output size of a normalised picture, input checks, an
 * alert, date parsing and writing, and two view helpers. Every date text passes through a
 * foundation::DateFormatter built for that call. The ordinal writers get the day of the month by
 * formatting the same date with "d", so the suffix matches the day shown in the device's zone. The
 * class holds no fields, so calls need no order.
 */
#include "util/utility_class.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "platform/foundation/date_formatter.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/time_zone.h"
#include "platform/foundation/unicode_text.h"
#include "platform/ui/alert.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

namespace tlvo {

namespace {

// Writes a date with a pattern of the platform's letters, in the device's zone and locale.
std::string formatDate(double date, const std::string& format) {
  return foundation::DateFormatter(format).stringFromDate(date);
}

// The day of the month in the device's zone.
int dayOfMonth(double date) {
  // Formats only the day, e.g. "7", and reads its leading number, so the day is the one the
  // device's zone shows.
  return static_cast<int>(foundation::leadingNumber(formatDate(date, "d")));
}

const char* ordinalSuffix(int day) {
  // Split once on '|' into 32 parts; the empty text before the first bar fills index 0, so a day
  // of the month indexes its own suffix, e.g. 22 gives "nd" and 31 gives "st".
  static const std::vector<std::string> suffixes = [] {
    std::vector<std::string> parts;
    const std::string list =
        "|st|nd|rd|th|th|th|th|th|th|th|th|th|th|th|th|th|th|th|th|th|st|nd|rd|th|th|th|th|th|th|th|st";
    size_t start = 0;
    for (size_t bar; (bar = list.find('|', start)) != std::string::npos; start = bar + 1) {
      parts.push_back(list.substr(start, bar - start));
    }
    // The text after the last bar has no bar behind it and is added here; without this step day 31
    // would have no entry.
    parts.push_back(list.substr(start));
    return parts;
  }();
  // Days outside 0..31 get an empty suffix instead of reading past the table.
  return day >= 0 && day < static_cast<int>(suffixes.size()) ? suffixes[day].c_str() : "";
}

}  // namespace

// A function-local static, built once on first use; with the constructor private, this is the only
// instance.
UtilityClass& UtilityClass::sharedObject() {
  static UtilityClass instance;
  return instance;
}

std::string UtilityClass::trimString(const std::string& text) const {
  return foundation::trimmingCharacters(text, foundation::CharacterSet::whitespaceAndNewline);
}

std::string UtilityClass::removeNull(const foundation::Value& value) const {
  if (value.is_null()) return "";
  const std::string text = foundation::textOf(value);
  if (text.find("null") != std::string::npos) return "";
  return trimString(text);
}

std::string UtilityClass::removeNull(const std::optional<foundation::Value>& value) const {
  return value ? removeNull(*value) : "";
}

std::string UtilityClass::applicationDocumentDirectoryString() const {
  return foundation::Paths::documents();
}

std::optional<std::string> UtilityClass::applicationCacheDirectoryString() const {
  const std::string dir = foundation::Paths::caches();
  if (dir.empty()) return std::nullopt;
  return dir;
}

std::string UtilityClass::applicationDocumentsDirectoryURL() const {
  return "file://" + foundation::Paths::documents() + "/";
}

ImageInfo UtilityClass::scaleAndRotateImage(const ImageInfo& image) const {
  constexpr double kMax = 640;
  const double w = image.width, h = image.height;
  double nw = w, nh = h;
  // Only a picture with a side over 640 is shrunk; a height of 0 would divide by zero, so such a
  // picture keeps its size.
  if ((w > kMax || h > kMax) && h > 0) {
    const double ratio = w / h;
    // Wide pictures pin the width: 1280×960 gives ratio 1.333, so 640×480. Tall or square ones pin
    // the height: 960×1280 gives 480×640, and 1000×1000 gives 640×640.
    if (ratio > 1) {
      nw = kMax;
      nh = std::round(kMax / ratio);
    } else {
      nh = kMax;
      nw = std::round(kMax * ratio);
    }
  }
  bool swap = false;
  // Quarter-turned orientations store the picture on its side, so the upright output swaps width
  // and height: 1280×960 marked Left comes out as 480×640.
  switch (image.orientation) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
      swap = true;
      break;
    default:
      break;
  }
  return swap ? ImageInfo{nh, nw, ImageOrientation::Up} : ImageInfo{nw, nh, ImageOrientation::Up};
}

// The whole text matches [A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4}.
bool UtilityClass::isValidEmailAddress(const std::string& text) const {
  // A part passes only if it is non-empty and every character is an ASCII letter, one of the extra
  // characters, or a digit where digits are allowed.
  auto all = [](std::string_view part, std::string_view extra, bool digits) {
    if (part.empty()) return false;
    for (char c : part) {
      const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      const bool digit = c >= '0' && c <= '9';
      if (!letter && !(digits && digit) && extra.find(c) == std::string_view::npos) return false;
    }
    return true;
  };
  const size_t at = text.find('@');
  if (at == std::string::npos) return false;
  const std::string_view local(text.data(), at);
  const std::string_view domain(text.data() + at + 1, text.size() - at - 1);
  const size_t dot = domain.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view top = domain.substr(dot + 1);
  return all(local, "._%+-", true) && all(domain.substr(0, dot), ".-", true) && top.size() >= 2 &&
         top.size() <= 4 && all(top, "", false);
}

bool UtilityClass::isvalidPassword(const std::string& text) const {
  using foundation::CharacterSet;
  if (foundation::utf16Length(text) < 8 ||
      !foundation::containsCharacterFrom(text, CharacterSet::uppercaseLetter) ||
      foundation::containsCharacterFrom(text, CharacterSet::whitespaceAndNewline) ||
      !foundation::containsCharacterFrom(text, CharacterSet::decimalDigit)) {
    return false;
  }
  // Each banned mark is searched as a byte substring, so the multi-byte € and § are matched by
  // their whole UTF-8 sequence.
  for (const char* banned :
       {"!", "#", "€", "%", "&", "/", "(", ")", "[", "]", "=", "?", "$", "§", "*", "'", "@"}) {
    if (text.find(banned) != std::string::npos) return false;
  }
  return true;
}

void UtilityClass::showAlertWithTitleAndMessage(const std::string& title, const std::string& message) const {
  std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(), "Ok")->show();
}

std::optional<double> UtilityClass::stringToDate(const std::string& text) const {
  return stringToDateWithFormate(text, "yyyy-MM-dd:HH:mm:ss");
}

std::optional<double> UtilityClass::stringToDateWithFormate(const std::string& text,
                                                            const std::string& format) const {
  return foundation::DateFormatter(format).dateFromString(text);
}

std::string UtilityClass::DateToString(double date) const {
  return formatDate(date, "yyyy-MM-dd:HH:mm:ss");
}

std::string UtilityClass::DateToStringWithFormate(double date, const std::string& format) const {
  return formatDate(date, format);
}

std::string UtilityClass::DateToStringForScanQueue(double date) const {
  const int day = dayOfMonth(date);
  const char* suffix = "th";
  if (day == 1 || day == 21 || day == 31)
    suffix = "st";
  else if (day == 2 || day == 22)
    suffix = "nd";
  else if (day == 3 || day == 23)
    suffix = "rd";
  // Quoting the suffix makes the formatter copy it literally; dd pads the day, so the 3rd prints
  // as "03rd".
  return formatDate(date, std::string("dd'") + suffix + "' MMMM yyyy, hh:mm:ss a");
}

std::string UtilityClass::DateToStringWithFormateSufix(double date, const std::string& format) const {
  std::string text = formatDate(date, format);
  // Each '.' in the written date becomes the suffix: pattern "d. MMMM" on the 22nd gives "22nd"
  // followed by the month.
  const std::string suffix = ordinalSuffix(dayOfMonth(date));
  std::string out;
  for (char c : text) {
    if (c == '.')
      out += suffix;
    else
      out += c;
  }
  return out;
}

long long UtilityClass::dateDiffrenceFromDateInStringSecond(const std::string& first,
                                                            const std::string& second) const {
  const foundation::DateFormatter formatter("dd-MM-yyyy");
  const auto a = formatter.dateFromString(first);
  const auto b = formatter.dateFromString(second);
  if (!a || !b) return 0;
  return dateDiffrenceFromDateSecond(*a, *b);
}

long long UtilityClass::dateDiffrenceFromDateSecond(double first, double second) const {
  const auto zone = foundation::deviceTimeZone();
  // Adding each moment's own zone offset measures on the local clock, so a day that gains or loses
  // an hour for daylight saving still counts as a whole day.
  const double a = first + zone.offsetAt(first), b = second + zone.offsetAt(second);
  // Cut toward zero: 47 local hours give 1 day, and a second date 30 hours earlier gives −1.
  return static_cast<long long>(std::trunc((b - a) / 86400));
}

void UtilityClass::setTableViewHeightWithNoLine(ui::TableView& table) const {
  const ui::Rect f = table.frame();
  // Shrinks only when the content is shorter than the frame; keeping origin and width, the table
  // then fits its rows exactly, so scrolling is turned off.
  if (f.height() > table.contentSize().height) {
    table.setFrame({f.minX(), f.minY(), f.width(), table.contentSize().height});
    table.setScrollEnabled(false);
  } else {
    table.setScrollEnabled(true);
  }
}

std::shared_ptr<ui::BarButtonItem> UtilityClass::setBackbarButtonWithName(const std::string& title) const {
  return std::make_shared<ui::BarButtonItem>(title, ui::BarButtonItem::Style::Plain);
}

}  // namespace tlvo
