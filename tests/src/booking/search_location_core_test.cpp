/*
 * Checks the pure rules behind the location search: which text is looked up, how a geocoder answer
 * changes the list, what each row shows, how far the keyboard moves the list and the Done button,
 * and whether the answer to a map move is used. KeyboardState and the isMoveMap flag carry over
 * from one call to the next, so those tests feed one value through a sequence of calls and check
 * how it changes after each.
 */
#include "booking/search_location_core.h"

#include <gtest/gtest.h>

namespace {

using namespace tlvo::search_location;
using location::Placemark;

Placemark place(const char* name, std::optional<std::string> locality, std::optional<std::string> province) {
  Placemark p;
  p.name = name;
  p.locality = std::move(locality);
  p.administrativeArea = std::move(province);
  return p;
}

TEST(SearchLocationCore, TypingLooksUpTheTrimmedTextAndAnswersChangeTheList) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> texts = {
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"\t\n", std::nullopt},
      {"\u3000", std::nullopt},  // the full-width space of Chinese input
      {"  世界之窗 \n", "世界之窗"},
      {"a b", "a b"},
  };
  // Leading and trailing whitespace, including U+3000, is trimmed while inner spaces stay; a text
  // that is empty after trimming gives no lookup.
  for (const auto& [field, looked] : texts) EXPECT_EQ(searchText(field), looked) << "'" << field << "'";

  const std::vector<Placemark> some = {place("世界之窗", "深圳市", "广东省")};
  EXPECT_EQ(afterLookup(false, some), ListChange::Replace);
  EXPECT_EQ(afterLookup(false, {}), ListChange::Keep);
  // An empty answer keeps the current list unless the first argument is set, in which case it
  // empties the list.
  EXPECT_EQ(afterLookup(true, {}), ListChange::Empty);
}

TEST(SearchLocationCore, RowsShowTheNameAndTheCityOrElseTheProvince) {
  EXPECT_EQ(rowTitle(place("世界之窗", "深圳市", "广东省")), "世界之窗");
  EXPECT_EQ(rowSubtitle(place("世界之窗", "深圳市", "广东省")), "深圳市");
  // Without a city the province shows; with neither, the subtitle is empty.
  EXPECT_EQ(rowSubtitle(place("天安门", std::nullopt, "北京市")), "北京市");
  EXPECT_EQ(rowSubtitle(place("海上", std::nullopt, std::nullopt)), "");
  EXPECT_EQ(rowTitle(Placemark{}), "");
}

// The keyboard comes up (the list shortens once), changes again while up, goes down (the list
// grows back); after a choice the list stays short through both moves.
TEST(SearchLocationCore, TheListFollowsTheKeyboardUntilAChoice) {
  // dy is the keyboard frame's vertical change, buttonDown and tableGrowth are the expected moves,
  // and popup is isMakePopup after the step.
  struct Step {
    const char* what;
    bool chooseFirst;
    double dy;
    double buttonDown, tableGrowth;
    bool popup;
  };
  // Traced: the first rise of 216 shortens the table by 216, a further 36 moves only the button,
  // and the fall of 252 (216 + 36) restores both; once a choice clears needRevertOffset, the
  // button still follows the keyboard but the table stays short.
  const std::vector<Step> steps = {
      {"up", false, -216, -216, -216, true},
      {"up again", false, -36, -36, 0, true},
      {"down", false, 252, 252, 252, false},
      {"up after a choice", true, -216, -216, -216, true},
      {"down after a choice", false, 216, 216, 0, true},
      {"up again after a choice", false, -216, -216, 0, true},
  };
  KeyboardState state;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    // Choosing a place clears this flag on the screen, so the step does the same here.
    if (s.chooseFirst) state.needRevertOffset = false;
    const KeyboardMove move = keyboardWillChange(state, s.dy);
    EXPECT_EQ(move.buttonDown, s.buttonDown);
    EXPECT_EQ(move.tableGrowth, s.tableGrowth);
    EXPECT_EQ(state.isMakePopup, s.popup);
  }
}

TEST(SearchLocationCore, MapMovesNameThePlaceOnlyAfterTypingAndNotTheFirstAnswer) {
  EXPECT_FALSE(looksUpMapMove(false));
  EXPECT_TRUE(looksUpMapMove(true));
  const std::vector<Placemark> some = {place("海岸城", "深圳市", "广东省")};
  struct Case {
    bool isMoveMap, failed;
    std::vector<Placemark> answer;
    MapAnswer expected;
    bool after;
  };
  const std::vector<Case> cases = {
      {false, false, some, MapAnswer::Drop, true},  {true, false, some, MapAnswer::ShowName, true},
      {false, true, {}, MapAnswer::Ignore, false},  {true, true, {}, MapAnswer::Ignore, true},
      {false, false, {}, MapAnswer::Ignore, false},
  };
  for (const auto& c : cases) {
    // mapMoveAnswer takes the flag by reference: only a successful, non-empty answer while the
    // flag is clear sets it, and that answer is dropped; failed or empty answers leave the flag as
    // it was.
    bool isMoveMap = c.isMoveMap;
    EXPECT_EQ(mapMoveAnswer(isMoveMap, c.failed, c.answer), c.expected);
    EXPECT_EQ(isMoveMap, c.after);
  }
}

}  // namespace
