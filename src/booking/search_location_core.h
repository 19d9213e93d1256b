#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/location/placemark.h"

namespace tlvo {

// What the place search decides: the text it looks up, what an answer does to the list, the
// rows' texts, how the list follows the keyboard and which answers of map moves reach the field.
namespace search_location {

inline constexpr const char* kTitle = "选择位置";
inline constexpr const char* kPlaceholder = "输入地址名称";
inline constexpr const char* kDoneTitle = "确定";
inline constexpr const char* kPinImage = "main_driver1";
inline constexpr const char* kCellIdentifier = "TLSearchLocationCell";
// The map's span, degrees each way: at load, and around a chosen place.
inline constexpr double kStartSpan = 0.005;
inline constexpr double kChoiceSpan = 0.001;

// The text to look up: the field's text without surrounding white space and line ends; nothing
// when that leaves it empty (the list is emptied instead).
std::optional<std::string> searchText(const std::string& fieldText);

// What a finished lookup does to the list: a failure empties it; a success with places shows
// them; a success without places changes nothing.
enum class ListChange { Replace, Empty, Keep };
ListChange afterLookup(bool failed, const std::vector<location::Placemark>& placemarks);

// A row: the place's name, and its city or else its province.
std::string rowTitle(const location::Placemark& placemark);
std::string rowSubtitle(const location::Placemark& placemark);

// The list's state as the keyboard moves it.
struct KeyboardState {
  bool needRevertOffset = true;  // false once a row was chosen
  bool isMakePopup = false;      // the list is shortened for the keyboard
};
// How much the Done button moves down and the list grows for a keyboard frame change whose end
// lies `dy` below its beginning (negative when the keyboard comes up).
struct KeyboardMove {
  double buttonDown = 0;
  double tableGrowth = 0;
};
KeyboardMove keyboardWillChange(KeyboardState& state, double dy);

// Map moves: looked up only once the customer has typed; of the answers, the first after load
// or after a choice is dropped, later ones name the place under the pin in the field.
bool looksUpMapMove(bool isInPut);
enum class MapAnswer { Ignore, Drop, ShowName };
MapAnswer mapMoveAnswer(bool& isMoveMap, bool failed, const std::vector<location::Placemark>& placemarks);

}  // namespace search_location
}  // namespace tlvo
