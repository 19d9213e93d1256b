/*
 * Keeps the side menu's rules as data. The fixed row table gives each row's kind and height, and
 * together with the login state and the location gate's answer it picks each row's action. An
 * alert's tag and button index map to one effect. The pan functions move the menu between Closed,
 * Moving and Open, using a PanMemory that the caller keeps between events: panBegan records the
 * start x, panChanged takes hold and moves the menu, and panEnded snaps it.
 */
#include "booking/side_menu_core.h"

#include <algorithm>
#include <cmath>

namespace tlvo::side_menu {

namespace {
// A guest sees only the first seven rows, so the sign-out row (index 7) is counted only when
// signed in.
constexpr int kRowsLoggedIn = 8;
constexpr int kRowsGuest = 7;
// This is the index of the "sideMenuDirection5" row in kRows; both asksLocation and the switch in
// actionForRow key on it.
constexpr int kSavedRoutesRow = 5;

// The position in this table is the row number that rowHeight, row and actionForRow use.
constexpr Row kRows[] = {
    {RowKind::User},
    {RowKind::City},
    {RowKind::Item, "sideMenuDirection2", "订单管理"},
    {RowKind::Item, "sideMenuDirection3", "优惠券"},
    {RowKind::Item, "sideMenuDirection4", "活动中心"},
    {RowKind::Item, "sideMenuDirection5", "常用路线"},
    {RowKind::Item, "sideMenuDirection10", "关于塔卢沃"},
    {RowKind::SignOut},
};
}  // namespace

int rowCount(bool loggedIn) {
  return loggedIn ? kRowsLoggedIn : kRowsGuest;
}

// This goes through row(r), so an out-of-range r gets the default Item row and a height of 40. For
// example, row 0 is 100, row 7 is 70 and row 9 is 40.
double rowHeight(int r) {
  switch (row(r).kind) {
    case RowKind::User:
      return 100;
    case RowKind::City:
    case RowKind::SignOut:
      return 70;
    case RowKind::Item:
      return 40;
  }
  return 40;
}

Row row(int r) {
  // The bound is the signed-in count, so row 7 can be read even for a guest. Anything outside the
  // range gives an Item with an empty icon and empty text.
  if (r < 0 || r >= kRowsLoggedIn) return {};
  return kRows[r];
}

bool asksLocation(int r) {
  return r == kSavedRoutesRow;
}

Action actionForRow(int r, bool loggedIn, bool locationUsable) {
  // This runs before the switch, so row 5 with an unusable location gives LocationRefused whatever
  // the login state.
  if (asksLocation(r) && !locationUsable) return Action::LocationRefused;
  switch (r) {
    case 0:
      return loggedIn ? Action::PresentProfileEditor : Action::PushLogin;
    case 1:
      return Action::OpenCitySearch;
    case 2:
      return loggedIn ? Action::PushOrderManager : Action::AskToLogIn;
    case 3:
      return loggedIn ? Action::PushTickets : Action::AskToLogInForCoupons;
    case 4:
      return Action::PushActivities;
    case kSavedRoutesRow:
      return loggedIn ? Action::PushSavedRoutes : Action::SavedRoutesNeedLogin;
    case 6:
      return Action::PushAbout;
    case 7:
      return loggedIn ? Action::AskToSignOut : Action::None;
    default:
      return Action::None;
  }
}

AlertEffect alertEffect(int tag, int buttonIndex) {
  // Each tag has one acting button: index 0 for location-off and login-expired, index 1 for
  // login-needed and sign-out. Any other pair, such as (10011, 0), gives None.
  if (tag == kLocationOffTag && buttonIndex == 0) return AlertEffect::OpenSettings;
  if (tag == kLoginExpiredTag && buttonIndex == 0) return AlertEffect::JumpToLogin;
  if (tag == kLoginNeededTag && buttonIndex == 1) return AlertEffect::PushLogin;
  if (tag == kSignOutTag && buttonIndex == 1) return AlertEffect::JumpToLogin;
  return AlertEffect::None;
}

// This only records the start x; the state comes back unchanged, with no change flag set.
PanStep panBegan(PanMemory& memory, State state, double x) {
  memory.startX = x;
  return {state};
}

PanStep panChanged(PanMemory& memory, State state, double x, double menuX, double menuWidth) {
  switch (state) {
    // The first move while the menu is open does not move it. It records the menu's x and switches
    // to Moving, and later moves are measured from that x.
    case State::Open:
      memory.menuXAtHold = menuX;
      return {State::Moving, true};
    case State::Moving:
      // For example, with start 50, the finger at 120, the menu held at -240 and a width of 240,
      // the result is 120 - 50 - 240 = -170. The clamp keeps the menu between fully hidden
      // (-width) and fully open (0).
      return {State::Moving, false, true,
              std::clamp(x - memory.startX + memory.menuXAtHold, -menuWidth, 0.0)};
    case State::Closed:
      // From Closed, only a drag to the right of the start takes hold.
      if (x > memory.startX) {
        memory.menuXAtHold = menuX;
        return {State::Moving, true};
      }
      return {State::Closed};
  }
  return {state};
}

PanStep panEnded(State state, double menuX, double menuWidth) {
  if (state != State::Moving) return {state};
  // The menu snaps open when at least half of it shows. With a width of 240, menuX -120 gives 120
  // >= 120, so it opens; menuX -121 closes it.
  return {menuX + menuWidth >= menuWidth / 2 ? State::Open : State::Closed, true};
}

double slideSeconds(double fromX, double toX, double menuWidth) {
  // A width of zero or less gives no duration rather than a division by zero.
  if (menuWidth <= 0) return 0;
  // Sliding the full width takes 0.5 s: from -240 to 0 with a width of 240 takes 0.5 s, and half
  // that distance takes 0.25 s.
  return std::fabs(toX - fromX) / menuWidth * 0.5;
}

}  // namespace tlvo::side_menu
