/*
 * Checks the side menu's pure logic: its rows by login state, the action each row leads to given
 * login and location permission, what each alert button does by the alert's tag, and the drag of a
 * menu kWidth wide. The pan functions share a PanMemory that panBegan fills and each panChanged
 * reads. Drag plays one whole gesture through them and applies panEnded's snap, with the closed
 * menu at -kWidth and the open one at 0.
 */
#include "booking/side_menu_core.h"

#include <string>

#include <gtest/gtest.h>

namespace {

namespace menu = tlvo::side_menu;
using menu::Action;
using menu::State;

TEST(SideMenu, RowsFollowTheLoginState) {
  // The sign-out row, row 7, exists only when logged in.
  EXPECT_EQ(menu::rowCount(true), 8);
  EXPECT_EQ(menu::rowCount(false), 7);
  // The profile row is 100 high, the city row and the sign-out row are 70, and the five item rows
  // are 40.
  const double heights[] = {100, 70, 40, 40, 40, 40, 40, 70};
  for (int r = 0; r < 8; ++r) EXPECT_EQ(menu::rowHeight(r), heights[r]) << r;
  EXPECT_EQ(menu::row(7).kind, menu::RowKind::SignOut);
  const std::pair<std::string, std::string> items[] = {{"sideMenuDirection2", "订单管理"},
                                                       {"sideMenuDirection3", "优惠券"},
                                                       {"sideMenuDirection4", "活动中心"},
                                                       {"sideMenuDirection5", "常用路线"},
                                                       {"sideMenuDirection10", "关于塔卢沃"}};
  for (int r = 2; r <= 6; ++r) {
    EXPECT_EQ(menu::row(r).icon, items[r - 2].first);
    EXPECT_EQ(menu::row(r).text, items[r - 2].second);
  }
}

// Row 8 is past the last row and does nothing. For row 5 the location check comes before the login
// check, so a refused location wins whether or not the customer is logged in.
TEST(SideMenu, ARowLeadsToItsScreenOrAnAlert) {
  struct Case {
    int row;
    bool loggedIn;
    bool location;
    Action action;
  } cases[] = {
      {0, true, true, Action::PresentProfileEditor},
      {0, false, true, Action::PushLogin},
      {1, false, false, Action::OpenCitySearch},
      {2, true, true, Action::PushOrderManager},
      {2, false, true, Action::AskToLogIn},
      {3, true, true, Action::PushTickets},
      {3, false, true, Action::AskToLogInForCoupons},
      {4, false, false, Action::PushActivities},
      {5, true, true, Action::PushSavedRoutes},
      {5, false, true, Action::SavedRoutesNeedLogin},
      {5, true, false, Action::LocationRefused},
      {5, false, false, Action::LocationRefused},
      {6, false, true, Action::PushAbout},
      {7, true, true, Action::AskToSignOut},
      {8, true, true, Action::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << " " << c.loggedIn << " " << c.location);
    EXPECT_EQ(menu::actionForRow(c.row, c.loggedIn, c.location), c.action);
  }
}

// Only the saved routes ask the location gate: with location refused every other row still acts.
TEST(SideMenu, OnlyTheSavedRoutesAskForLocation) {
  // Row 8, past the end, is included and must not ask either.
  for (int row = 0; row <= 8; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(menu::asksLocation(row), row == 5);
    EXPECT_EQ(menu::actionForRow(row, true, false) == Action::LocationRefused, row == 5);
  }
}

// Unknown tags and other buttons have no effect; for 10010 and 10011 only button 1 acts, while for
// 1000 and 4003 it is button 0.
TEST(SideMenu, AlertButtonsByTag) {
  using E = menu::AlertEffect;
  struct Case {
    int tag;
    int button;
    E effect;
  } cases[] = {
      {1000, 0, E::OpenSettings}, {1000, 1, E::None},  {4003, 0, E::JumpToLogin},
      {10010, 1, E::PushLogin},   {10010, 0, E::None}, {10011, 1, E::JumpToLogin},
      {10011, 0, E::None},        {0, 0, E::None},     {12, 1, E::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(menu::alertEffect(c.tag, c.button), c.effect) << c.tag << "/" << c.button;
}

// Closed, the menu sits at -kWidth; open, it sits at 0.
constexpr double kWidth = 240;

// A whole drag: began at `from`, one change at `to` per step, then the finger lifts.
struct Drag {
  State state;
  double menuX;
};
Drag drag(State state, double menuX, double from, std::initializer_list<double> moves) {
  menu::PanMemory memory;
  // Only the state is kept from panBegan; the start point stays in memory for the changes.
  state = menu::panBegan(memory, state, from).state;
  for (double x : moves) {
    auto step = menu::panChanged(memory, state, x, menuX, kWidth);
    state = step.state;
    // A change may leave the menu where it is, as the first change into Moving does; menuX then
    // keeps its value.
    if (step.movesMenu) menuX = step.menuX;
  }
  auto end = menu::panEnded(state, menuX, kWidth);
  // A snap puts the menu fully open or fully closed; without a state change, menuX stays where the
  // finger left it.
  if (end.stateChanged) menuX = end.state == State::Open ? 0 : -kWidth;
  return {end.state, menuX};
}

// Traced: the menu follows the finger's travel from the start. Closed, from 0 to 150 gives -240 +
// 150 = -90 and opens; at 120 the menu is at -120, exactly half, and opens, while 119 gives -121
// and closes. Open, from 200 to 60 gives -140 and closes, and to 80 gives exactly -120 and stays
// open.
TEST(SideMenu, DraggingTheMenu) {
  struct Case {
    const char* what;
    State state;
    double menuX;
    double from;
    std::initializer_list<double> moves;
    State result;
  } cases[] = {
      {"closed, a drag to the right past half opens", State::Closed, -kWidth, 0, {10, 150}, State::Open},
      {"closed, a short drag to the right closes again", State::Closed, -kWidth, 0, {10, 100}, State::Closed},
      {"closed, exactly half stays open", State::Closed, -kWidth, 0, {10, 120}, State::Open},
      {"closed, a point short of half closes", State::Closed, -kWidth, 0, {10, 119}, State::Closed},
      {"closed, leftward does nothing", State::Closed, -kWidth, 100, {90, 20}, State::Closed},
      {"open, left past half closes", State::Open, 0, 200, {190, 60}, State::Closed},
      {"open, left to exactly half stays open", State::Open, 0, 200, {190, 80}, State::Open},
      {"open, a drag to the right stays open", State::Open, 0, 100, {110, 300}, State::Open},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(drag(c.state, c.menuX, c.from, c.moves).state, c.result);
  }
}

TEST(SideMenu, TheFingerMovesTheMenuWithinItsTrack) {
  menu::PanMemory memory;
  menu::panBegan(memory, State::Closed, 0);
  auto hold = menu::panChanged(memory, State::Closed, 10, -kWidth, kWidth);
  EXPECT_EQ(hold.state, State::Moving);
  EXPECT_TRUE(hold.stateChanged);
  EXPECT_FALSE(hold.movesMenu);
  // -240 + 50 = -190; far moves either way clamp to 0 and -kWidth.
  EXPECT_EQ(menu::panChanged(memory, State::Moving, 50, -kWidth, kWidth).menuX, -190);
  EXPECT_EQ(menu::panChanged(memory, State::Moving, 900, -kWidth, kWidth).menuX, 0);
  EXPECT_EQ(menu::panChanged(memory, State::Moving, -900, -kWidth, kWidth).menuX, -kWidth);
  // A lift while not moving changes nothing.
  EXPECT_FALSE(menu::panEnded(State::Open, 0, kWidth).stateChanged);
  EXPECT_FALSE(menu::panEnded(State::Closed, -kWidth, kWidth).stateChanged);
}

TEST(SideMenu, TheSlideTakesHalfASecondForTheWholeWidth) {
  // The slide time is proportional to the distance: 240 points take 0.5 s, 120 take 0.25 s and
  // none take 0.
  EXPECT_DOUBLE_EQ(menu::slideSeconds(-kWidth, 0, kWidth), 0.5);
  EXPECT_DOUBLE_EQ(menu::slideSeconds(-120, 0, kWidth), 0.25);
  EXPECT_DOUBLE_EQ(menu::slideSeconds(0, 0, kWidth), 0);
}

}  // namespace
