#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tlvo {

// The my-info tab's menu: two sections (one row, then two), each row a "cell0" with its text
// in the subview tagged 1; the subview tagged 2 shows only in section 1, row 0.
class MyInfoCore {
 public:
  static constexpr int kSections = 2;
  static constexpr double kRowHeight = 50;
  static constexpr const char* kSectionHeader = " ";
  static constexpr const char* kCellIdentifier = "cell0";
  static constexpr int kTextTag = 1;
  static constexpr int kMarkTag = 2;

  static int rowsInSection(int section);
  static std::string rowText(int section, int row);
  static bool showsMark(int section, int row);
  // The "Main_iPhone" screen a tap presents, or nothing ("联系客服" does nothing).
  static std::optional<std::string> screenForRow(int section, int row);
};

}  // namespace tlvo
