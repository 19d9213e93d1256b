#pragma once

#include <string>

namespace tlvo::side_menu {

// The home map's side menu as plain rules: its rows, what choosing one leads to, what the
// buttons of the screen's alerts do, and how a finger drags the menu in and out.

// 0 closed, 1 moving with a finger, 2 open.
enum class State : unsigned long long { Closed = 0, Moving = 1, Open = 2 };

// Eight rows for a signed-in customer (the last one signs out), seven for a guest.
int rowCount(bool loggedIn);
double rowHeight(int row);

enum class RowKind { User, City, Item, SignOut };
struct Row {
  RowKind kind = RowKind::Item;
  const char* icon = "";  // items only
  const char* text = "";  // items only
};
Row row(int row);

// What choosing a row leads to.
enum class Action {
  None,
  PresentProfileEditor,  // "Main_iPhone"/"eidtUserInfoVC", presented
  PushLogin,             // "Main_iPhone"/"loginVC", pushed on the main navigation
  OpenCitySearch,        // TLSearchLocationViewController, pushed on the screen's navigation
  PushOrderManager,      // TLOrderManagerViewController with the sending list
  AskToLogIn,            // "登录" / "需要登录才能查看,是否登录?", tag 10010
  PushTickets,           // TicketViewController
  AskToLogInForCoupons,  // "提醒" / "请登录后再查看优惠券", tag 10010
  PushActivities,        // ActivityViewController
  PushSavedRoutes,       // "CommonRoute"/"commonRouteVC" with type 1
  SavedRoutesNeedLogin,  // "未登录" / "未登录不能使用常用地址的功能!", "知道了", no delegate
  LocationRefused,       // the location gate said no (its own alert, if any, is up): the row stays selected
  PushAbout,             // "Main_iPhone"/"aboutVC"
  AskToSignOut,          // "提醒" / "确认退出", tag 10011
};
// Whether choosing the row asks the location gate first (the saved routes only); the gate's
// answer is actionForRow's locationUsable, which no other row reads.
bool asksLocation(int row);
Action actionForRow(int row, bool loggedIn, bool locationUsable);

// Alert tags of the home screen.
inline constexpr int kLocationOffTag = 1000;
inline constexpr int kLoginExpiredTag = 4003;
inline constexpr int kLoginNeededTag = 10010;
inline constexpr int kSignOutTag = 10011;

enum class AlertEffect { None, OpenSettings, JumpToLogin, PushLogin };
AlertEffect alertEffect(int tag, int buttonIndex);

// The drag of the menu. The start x and the menu's x when a drag took hold are shared by every
// home screen of the process, as they always were.
struct PanMemory {
  double startX = 0;
  double menuXAtHold = 0;
};
// What a pan event does to the menu.
struct PanStep {
  State state = State::Closed;
  bool stateChanged = false;  // run the state change (dim view, menu slide)
  bool movesMenu = false;     // the menu's x becomes menuX
  double menuX = 0;
};
PanStep panBegan(PanMemory& memory, State state, double x);
PanStep panChanged(PanMemory& memory, State state, double x, double menuX, double menuWidth);
PanStep panEnded(State state, double menuX, double menuWidth);

// The menu's slide to x takes this long: |target - from| / width x 0.5 s.
double slideSeconds(double fromX, double toX, double menuWidth);

}  // namespace tlvo::side_menu
