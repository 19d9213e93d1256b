/*
 * Pure decisions of the place search, kept apart from the view. They trim the query, choose what a
 * lookup answer does to the list, pick row texts, track the list's size as the keyboard moves and
 * filter map-move answers. KeyboardState and isMoveMap are held by the caller and updated here.
 */
#include "booking/search_location_core.h"

#include "platform/foundation/unicode_text.h"

namespace tlvo::search_location {

std::optional<std::string> searchText(const std::string& fieldText) {
  // For example, "  park \n" becomes "park", while a field of only spaces gives nothing.
  std::string trimmed =
      foundation::trimmingCharacters(fieldText, foundation::CharacterSet::whitespaceAndNewline);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

ListChange afterLookup(bool failed, const std::vector<location::Placemark>& placemarks) {
  if (failed) return ListChange::Empty;
  return placemarks.empty() ? ListChange::Keep : ListChange::Replace;
}

std::string rowTitle(const location::Placemark& placemark) {
  return placemark.name.value_or("");
}

std::string rowSubtitle(const location::Placemark& placemark) {
  if (placemark.locality) return *placemark.locality;
  return placemark.administrativeArea.value_or("");
}

KeyboardMove keyboardWillChange(KeyboardState& state, double dy) {
  KeyboardMove move{dy, 0};
  // The button always moves by dy. For example, a keyboard rising by 260 with isMakePopup false
  // shrinks the list by 260 and sets the flag. A second rise while the flag is set moves only the
  // button.
  if (dy > 0 && state.needRevertOffset) {
    state.isMakePopup = false;
    move.tableGrowth = dy;
  } else if (!state.isMakePopup) {
    state.isMakePopup = true;
    move.tableGrowth = dy;
  }
  return move;
}

bool looksUpMapMove(bool isInPut) {
  return isInPut;
}

MapAnswer mapMoveAnswer(bool& isMoveMap, bool failed, const std::vector<location::Placemark>& placemarks) {
  // The first success with places after isMoveMap is cleared is dropped and sets the flag; every
  // later one shows the name.
  if (failed || placemarks.empty()) return MapAnswer::Ignore;
  if (isMoveMap) return MapAnswer::ShowName;
  isMoveMap = true;
  return MapAnswer::Drop;
}

}  // namespace tlvo::search_location
