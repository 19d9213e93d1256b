/*
 * Answers the my-info menu's layout from fixed cases keyed by section and row. Any index outside
 * them gets no rows, empty text, no mark and no screen.
 */
#include "account/my_info_core.h"

#include "navigation/storyboard_screen_ids.h"

namespace tlvo {

int MyInfoCore::rowsInSection(int section) {
  if (section == 0) return 1;
  if (section == 1) return 2;
  return 0;
}

std::string MyInfoCore::rowText(int section, int row) {
  if (section == 0 && row == 0) return "我的常用路线";
  if (section == 1 && row == 0) return "关于我们";
  if (section == 1 && row == 1) return "联系客服";
  return "";
}

bool MyInfoCore::showsMark(int section, int row) {
  return section == 1 && row == 0;
}

// Only two rows lead anywhere; section 1, row 1 falls through to nothing.
std::optional<std::string> MyInfoCore::screenForRow(int section, int row) {
  if (section == 0 && row == 0) return StoryboardScreenIds::kCommonRouteVC;
  if (section == 1 && row == 0) return StoryboardScreenIds::kAboutVC;
  return std::nullopt;
}

}  // namespace tlvo
