#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace ui {
class BarButtonItem;
class TableView;
}  // namespace ui

namespace tlvo {

// How a picture's pixels are stored relative to upright.
enum class ImageOrientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

// A picture as the normaliser sees it: the pixel size of its bitmap and its orientation.
struct ImageInfo {
  double width = 0;
  double height = 0;
  ImageOrientation orientation = ImageOrientation::Up;
  bool operator==(const ImageInfo&) const = default;
};

// A general toolbox: unit conversions, text clean-up, directories, the picture normaliser, input
// checks, a plain alert, date texts, and two small table and bar-button helpers.
class UtilityClass {
 public:
  static UtilityClass& sharedObject();

  double meterToKilometer(double value) const { return value / 1000; }
  double kilometerToMeter(double value) const { return value * 1000; }
  double meterToMiles(double value) const { return value * 0.00062137119; }
  double milesToMeter(double value) const { return value / 0.00062137119; }
  double kilometerToMiles(double value) const { return value * 0.62137; }
  double milesToKilometer(double value) const { return value / 0.62137; }

  // White space and line breaks removed at both ends: the platform's set, Unicode's separators
  // (U+3000 and U+00A0 among them) and the control breaks.
  std::string trimString(const std::string& text) const;
  // Null (or absent), or a text holding "null" anywhere: "". Otherwise the text, trimmed.
  std::string removeNull(const foundation::Value& value) const;
  std::string removeNull(const std::optional<foundation::Value>& value) const;

  std::string applicationDocumentDirectoryString() const;
  std::optional<std::string> applicationCacheDirectoryString() const;
  std::string applicationDocumentsDirectoryURL() const;  // "file://" + the Documents folder + "/"

  // Upright, no side longer than 640 (the output size; left and right orientations swap).
  ImageInfo scaleAndRotateImage(const ImageInfo& image) const;

  bool isValidEmailAddress(const std::string& text) const;
  // At least 8 characters (as the platform counts them: UTF-16 units), an upper-case letter and a
  // decimal digit (any script's), no white space or line break, none of "!#€%&/()[]=?$§*'@".
  bool isvalidPassword(const std::string& text) const;

  // An alert with the single button "Ok" and no handler.
  void showAlertWithTitleAndMessage(const std::string& title, const std::string& message) const;

  // Dates are seconds since 1970, written and read in the device's time zone and locale.
  std::optional<double> stringToDate(const std::string& text) const;  // "yyyy-MM-dd:HH:mm:ss"
  std::optional<double> stringToDateWithFormate(const std::string& text, const std::string& format) const;
  std::string DateToString(double date) const;  // "yyyy-MM-dd:HH:mm:ss"
  // Any pattern of the platform's letters (foundation::DateFormatter); "" for an invalid one.
  std::string DateToStringWithFormate(double date, const std::string& format) const;
  // "23rd December 2026, 03:04:05 PM".
  std::string DateToStringForScanQueue(double date) const;
  // The date written with the format, every "." replaced by the day's English ordinal suffix.
  std::string DateToStringWithFormateSufix(double date, const std::string& format) const;
  // Whole calendar days from the first to the second; texts read as "dd-MM-yyyy" (0 when either fails).
  long long dateDiffrenceFromDateInStringSecond(const std::string& first, const std::string& second) const;
  long long dateDiffrenceFromDateSecond(double first, double second) const;

  // A table taller than its content shrinks to the content and stops scrolling; otherwise it scrolls.
  void setTableViewHeightWithNoLine(ui::TableView& table) const;
  std::shared_ptr<ui::BarButtonItem> setBackbarButtonWithName(const std::string& title) const;

 private:
  UtilityClass() = default;
};

}  // namespace tlvo
