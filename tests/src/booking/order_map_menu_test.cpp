// The home map's side menu, its alerts and the order button, against a scripted app server.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "navigation/booking_handover.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/render.h"
#include "platform/ui/touch.h"
#include "src/booking/home_map_fixture.h"
#include "store/user_defaults_keys.h"

namespace {

using foundation::Preferences;
using foundation::Value;
using testsupport::ScriptedAppServer;
using tlvo::UserDefaultsKeys;

// The in-progress check is scripted per case on this path and its requests are counted after the
// tap.
constexpr const char* kInProgress = "owner/order-in-progress";

// dynamic_pointer_cast gives null when the top panel is no alert, so a false result means no alert
// is up.
std::shared_ptr<ui::AlertView> topAlert() {
  return std::dynamic_pointer_cast<ui::AlertView>(ui::Application::shared().keyWindow()->topPanel());
}

// The closing quote is part of the pattern, so only a toast with exactly this text matches.
bool showsToast(const std::string& text) {
  return ui::renderWindow().find("Toast \"" + text + "\"") != std::string::npos;
}

// An order form that records what the home map hands it, under the name of the form it stands for.
class RecordingForm : public ui::ViewController,
                      public tlvo::CargoFormCarrying,
                      public tlvo::TaxiFormCarrying {
 public:
  // RecordingForm implements both form interfaces, so either form's setters land here. screenName
  // returns the given name, so showing() can find a placeholder by what it stands for.
  explicit RecordingForm(std::string name) : name_(std::move(name)) {}
  // A setter that is never called leaves its pointer null, which is how the cargo and taxi paths
  // are told apart.
  void setWalkerType(std::shared_ptr<tlvo::WalkerType> type) override { walkerType = std::move(type); }
  void setTaxi(std::shared_ptr<tlvo::WalkerType> type) override { taxi = std::move(type); }
  void setStartAddress(std::string address) override { startAddress = std::move(address); }
  void setStartCoordinate(location::Coordinate2D c) override { startCoordinate = c; }
  std::string screenName() const override { return name_; }
  std::shared_ptr<tlvo::WalkerType> walkerType, taxi;
  std::string startAddress;
  location::Coordinate2D startCoordinate;

 private:
  std::string name_;
};

class HomeMenuTest : public testsupport::HomeMapTest {
 protected:
  // Sets the login flag, the name shown in the menu's first row, the id sent as owner_id ("57")
  // and a token.
  void logIn() {
    auto& prefs = Preferences::standard();
    prefs.setBoolForKey(true, UserDefaultsKeys::kIsLogin);
    prefs.setObjectForKey("陈先生", UserDefaultsKeys::kName);
    prefs.setObjectForKey(57, UserDefaultsKeys::kUserId);
    prefs.setObjectForKey("tok", UserDefaultsKeys::kUserToken);
  }
  // Clears the three keys logIn adds; the base TearDown removes the login flag and the city.
  void TearDown() override {
    for (const char* key : {UserDefaultsKeys::kName, UserDefaultsKeys::kUserId, UserDefaultsKeys::kUserToken})
      Preferences::standard().removeObjectForKey(key);
    testsupport::HomeMapTest::TearDown();
  }
  std::string visible() { return driver.visibleScreen()->screenName(); }
  // Whether the screen on show is the named one (a placeholder is named as what it stands for).
  bool showing(const std::string& name) { return visible() == name; }
};

// A guest gets 7 rows and a signed-in user 8, the extra row 7 signing out. The menu reads the
// login state again only in viewWillAppear, so the test calls it by hand after logging in.
TEST_F(HomeMenuTest, RowsFollowTheLoginState) {
  showHome();
  wait(1);
  EXPECT_EQ(home->tblSideMenu->numberOfRowsInSection(0), 7);
  auto user =
      std::dynamic_pointer_cast<tlvo::OrderMapVC_Call_0>(home->tblSideMenu->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(user);
  EXPECT_EQ(user->lblName->text(), "请登录");
  EXPECT_EQ(user->imgUser->imageName(), "userIcon0");

  logIn();
  home->viewWillAppear(false);
  EXPECT_EQ(home->tblSideMenu->numberOfRowsInSection(0), 8);
  user = std::dynamic_pointer_cast<tlvo::OrderMapVC_Call_0>(home->tblSideMenu->cellForRowAtIndexPath({0, 0}));
  EXPECT_EQ(user->lblName->text(), "陈先生");
  // Row 3's icon name carries the row number.
  auto item =
      std::dynamic_pointer_cast<tlvo::OrderMapVC_Call_1>(home->tblSideMenu->cellForRowAtIndexPath({0, 3}));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->lblColumn->text(), "优惠券");
  EXPECT_EQ(item->imgIcon->imageName(), "sideMenuDirection3");
  EXPECT_TRUE(home->tblSideMenu->cellForRowAtIndexPath({0, 7}));
}

// Tags 10010 (login needed) and 10011 (sign out) matter to the alert delegate checked in
// AlertButtons. The guest's saved-routes alert carries tag 0.
TEST_F(HomeMenuTest, ARowOpensItsScreenOrAsks) {
  struct Case {
    int row;
    bool loggedIn;
    std::optional<std::string> screen;  // the screen on show afterwards
    std::optional<std::string> alert;   // or the alert's message
    int tag;
  } cases[] = {
      {0, false, "Main_iPhone/loginVC", std::nullopt, 0},
      {0, true, "Main_iPhone/eidtUserInfoVC", std::nullopt, 0},
      {1, false, "TLSearchLocationViewController", std::nullopt, 0},
      {2, false, std::nullopt, "需要登录才能查看,是否登录?", 10010},
      {2, true, "TLOrderManagerViewController", std::nullopt, 0},
      {3, false, std::nullopt, "请登录后再查看优惠券", 10010},
      {3, true, "TicketViewController", std::nullopt, 0},
      {4, false, "ActivityViewController", std::nullopt, 0},
      {5, false, std::nullopt, "未登录不能使用常用地址的功能!", 0},
      {5, true, "CommonRoute/commonRouteVC", std::nullopt, 0},
      {6, false, "Main_iPhone/aboutVC", std::nullopt, 0},
      {7, true, std::nullopt, "确认退出", 10011},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << (c.loggedIn ? " signed in" : " guest"));
    // The login must be set before showHome, so the new map builds its menu for it.
    if (c.loggedIn) logIn();
    showHome();
    wait(1);
    home->showSideMenu();
    driver.selectRow("tblSideMenu", {0, c.row});
    if (c.screen) {
      EXPECT_TRUE(showing(*c.screen)) << visible();
      EXPECT_FALSE(topAlert());
    }
    if (c.alert) {
      ASSERT_TRUE(topAlert());
      EXPECT_EQ(topAlert()->message(), *c.alert);
      EXPECT_EQ(topAlert()->tag(), c.tag);
      // Dismissed so the next case starts with no alert up.
      topAlert()->dismissWithClickedButtonIndex(0);
    }
    // Whatever the outcome, the row is deselected and the menu stays open.
    EXPECT_FALSE(home->tblSideMenu->indexPathForSelectedRow());
    EXPECT_EQ(home->sideMenuState, tlvo::side_menu::State::Open);  // the menu stays open
    // Resets the flag because logIn runs only in the signed-in cases.
    Preferences::standard().setBoolForKey(false, UserDefaultsKeys::kIsLogin);
  }
}

// With location denied, the saved-routes row shows the tag 1000 alert instead, leaves the row
// selected and opens no screen.
TEST_F(HomeMenuTest, SavedRoutesWithLocationDeniedAsksForLocationAndKeepsTheRowSelected) {
  logIn();
  showHome();
  wait(1);
  location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::denied);
  home->showSideMenu();
  driver.selectRow("tblSideMenu", {0, 5});
  ASSERT_TRUE(topAlert());
  EXPECT_EQ(topAlert()->tag(), 1000);
  EXPECT_EQ(home->tblSideMenu->indexPathForSelectedRow(), (ui::IndexPath{0, 5}));
  EXPECT_EQ(driver.visibleScreen(), home);
}

// The map is the delegate of each alert, so the tag alone decides. 10010 with OK opens the login
// screen. 10011 with OK signs out and opens it. 4003 signs out on any button. An unknown tag does
// nothing.
TEST_F(HomeMenuTest, AlertButtons) {
  struct Case {
    const char* what;
    int tag;
    int button;
    std::string screen;  // the screen on show afterwards
    bool signedOut;
  } cases[] = {
      {"login needed, OK", 10010, 1, "Main_iPhone/loginVC", false},
      {"login needed, cancel", 10010, 0, "OrderMapStoryboard/orderMapVC", false},
      {"sign out, OK", 10011, 1, "Main_iPhone/loginVC", true},
      {"sign out, cancel", 10011, 0, "OrderMapStoryboard/orderMapVC", false},
      {"login expired", 4003, 0, "Main_iPhone/loginVC", true},
      {"another tag", 77, 1, "OrderMapStoryboard/orderMapVC", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    logIn();
    showHome();
    wait(1);
    // "取消" is button 0 and "确定" is button 1.
    auto alert = std::make_shared<ui::AlertView>("", "", home->self<ui::AlertViewDelegate>(), "取消",
                                                 std::vector<std::string>{"确定"});
    alert->setTag(c.tag);
    alert->show();
    alert->tapButtonAtIndex(c.button);
    EXPECT_EQ(visible(), c.screen);
    EXPECT_EQ(Preferences::standard().boolForKey(UserDefaultsKeys::kIsLogin), !c.signedOut);
  }
}

// The menu button shows the dim view and slides the menu to x 0. A touch that goes down and up in
// place on the dim view closes the menu, back to minus its width.
TEST_F(HomeMenuTest, TheMenuOpensFromItsButtonAndClosesOnTheDimView) {
  showHome();
  wait(1);
  EXPECT_TRUE(home->blurView->isHidden());
  driver.tap("btnMenu");
  EXPECT_EQ(home->sideMenuState, tlvo::side_menu::State::Open);
  EXPECT_FALSE(home->blurView->isHidden());
  EXPECT_EQ(tlvo::frameX(*home->tblSideMenu), 0);
  driver.drag("blurView", {280, 300}, {280, 300});  // a finger down and up on the dim view
  EXPECT_EQ(home->sideMenuState, tlvo::side_menu::State::Closed);
  EXPECT_TRUE(home->blurView->isHidden());
  EXPECT_EQ(tlvo::frameX(*home->tblSideMenu), -tlvo::OrderMapVC::kMenuWidth);
}

// A finger that goes down at `from` (window points) and moves along y to each x, then lifts
// where it is. A pan takes the touch once the finger is more than 10 points from where it went
// down, and starts from that point.
void fingerAlong(const std::shared_ptr<ui::Window>& window, ui::Point from,
                 std::initializer_list<double> xs) {
  // A failing ASSERT here returns only from this helper; the test goes on to its own checks.
  auto finger = ui::Finger::down(window, from);
  ASSERT_TRUE(finger);
  for (double x : xs) {
    // The moves are spaced 0.02 s apart on the virtual clock.
    foundation::RunLoop::main().advance(0.02);
    finger->moveTo({x, from.y});
  }
  finger->lift();
}

// From 2 the pan starts at 14, because 8 is only 6 points away. From 200 it starts at 180, because
// 190 is exactly 10 points away, not more. A touch that starts away from the left edge on the
// closed map pans the map instead.
TEST_F(HomeMenuTest, FingersDragTheMenu) {
  using tlvo::side_menu::State;
  const double closedX = -tlvo::OrderMapVC::kMenuWidth;
  struct Case {
    const char* what;
    bool openFirst;
    ui::Point from;
    std::initializer_list<double> xs;
    State state;
    bool mapMoves;
  } cases[] = {
      // The pan starts at 14; the menu's right edge ends 120 points right of that: half its width.
      {"from the left edge, to exactly half", false, {2, 300}, {8, 14, 20, 134}, State::Open, false},
      {"from the left edge, a point short of half", false, {2, 300}, {8, 14, 20, 133}, State::Closed, false},
      {"from the left edge, leftwards", false, {18, 300}, {12, 6, 0}, State::Closed, false},
      {"across the map, away from the edge", false, {100, 300}, {110, 120, 250}, State::Closed, true},
      // The open menu: the pan starts at 180 and the menu follows from 0.
      {"the open menu, left to exactly half", true, {200, 300}, {190, 180, 170, 60}, State::Open, false},
      {"the open menu, left past half", true, {200, 300}, {190, 180, 170, 59}, State::Closed, false},
      {"the open menu, rightwards", true, {100, 300}, {110, 120, 130, 300}, State::Open, false},
      {"the dim view, leftwards", true, {300, 300}, {290, 280, 270, 100}, State::Closed, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    showHome();
    wait(1);
    if (c.openFirst) driver.tap("btnMenu");
    // The centre is recorded so the test can tell whether the drag reached the map.
    const auto centre = home->mapView->centerCoordinate();
    fingerAlong(window(), c.from, c.xs);
    // Lets the menu's slide finish before its frame and state are read.
    wait(1);
    EXPECT_EQ(home->sideMenuState, c.state);
    EXPECT_EQ(tlvo::frameX(*home->tblSideMenu), c.state == State::Open ? 0 : closedX);
    EXPECT_EQ(home->blurView->isHidden(), c.state == State::Closed);
    EXPECT_EQ(home->mapView->centerCoordinate() != centre, c.mapMoves);
    EXPECT_FALSE(home->tblSideMenu->indexPathForSelectedRow());  // a drag over the rows chooses none
  }
}

// The order button.
struct OrderCase {
  // reply is null when the case scripts no check, as for guests, who never send one.
  const char* what;
  bool loggedIn;
  Value reply;  // of the in-progress check
  int waType;   // the selected type (3 is the taxi here)
  bool emptyField;
  std::string screen;  // the screen on show afterwards ("" stays on the map)
  std::string toast;
  std::string alert;
  bool locationDenied = false;
};

// An x inside the slot of a 320-point screen with three types.
int slotX(int slot) {
  // Three slots of 106 points each; slot 1 gives x 50, slot 2 gives 156 and slot 3 gives 262.
  return (slot - 1) * 106 + 50;
}

// Wraps orders under "order" in a success reply; a single order object is also allowed.
Value inProgress(Value orders) {
  return ScriptedAppServer::success({{"order", std::move(orders)}});
}
Value order(Value status, Value paid) {
  return {{"id", 9}, {"status", std::move(status)}, {"payment_status", std::move(paid)}};
}

TEST_F(HomeMenuTest, TheOrderButtonChecksForAnUnpaidOrderThenOpensTheForm) {
  // Both forms are replaced by recorders, so the tap ends on a screen whose received values can be
  // checked.
  ui::ScreenRegistry::shared().registerScreen("Main_iPhone", "orderInfoVC",
                                              [] { return std::make_shared<RecordingForm>("cargo form"); });
  ui::ScreenRegistry::shared().registerClass("TaxiInfoViewController",
                                             [] { return std::make_shared<RecordingForm>("taxi form"); });
  const OrderCase cases[] = {
      {"guest", false, Value(), 2, false, "cargo form", "", ""},
      {"no order", true, inProgress(Value::array()), 2, false, "cargo form", "", ""},
      {"arrived and unpaid", true, inProgress({order(6, 0)}), 2, false, "", "您有未支付的订单,请先支付", ""},
      {"arrived and paid", true, inProgress({order(6, 1)}), 2, false, "cargo form", "", ""},
      {"under way and unpaid", true, inProgress({order(5, 0)}), 2, false, "cargo form", "", ""},
      {"status as text", true, inProgress({order("7", "0")}), 2, false, "", "您有未支付的订单,请先支付", ""},
      {"one order, not a list", true, inProgress(order(8, 0)), 2, false, "", "您有未支付的订单,请先支付", ""},
      {"a failure", true, ScriptedAppServer::failure(4010), 2, false, "", "网络出错", ""},
      {"login expired", true, ScriptedAppServer::failure(4003), 2, false, "", "", "登陆失效，请重新登陆"},
      {"taxi", false, Value(), 3, false, "taxi form", "", ""},
      {"no address yet", false, Value(), 2, true, "", "", "请等待地址加载"},
      {"location denied", false, Value(), 2, false, "", "",
       "塔卢沃快跑需要获取您的位置信息，以便司机可以准确的找到装货地点儿!", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.loggedIn) logIn();
    // Scripted only for logged-in cases; a guest's tap goes straight to the form.
    if (!c.reply.is_null()) server->reply(kInProgress, c.reply);
    showHome();
    wait(1);
    // Cleared after the map settles and before the tap whose request is counted below.
    server->clear();
    // Slides the car selector to the slot and releases it there, which selects that type.
    home->setBtnSelectCarEndX(slotX(c.waType), tlvo::CarSlider::Mode::Release);
    wait(1);
    // The form gets the field's text as it is when the button is pressed.
    home->txtPosition->setText(c.emptyField ? "" : "深南大道6009号");
    if (c.locationDenied)
      location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::denied);
    driver.tap("btnWantOrder");
    wait(0.1);
    // The stored user id 57 goes out as the text "57".
    EXPECT_EQ(server->requests(kInProgress).size(), c.loggedIn ? 1u : 0u);
    if (c.loggedIn) {
      EXPECT_EQ(server->requests(kInProgress).front().params.at("owner_id"), "57");
    }
    EXPECT_TRUE(showing(c.screen.empty() ? "OrderMapStoryboard/orderMapVC" : c.screen)) << visible();
    if (auto form = driver.visibleScreenAs<RecordingForm>()) {
      // waType counts from 1 into the shared list, so 3 picks the third entry, the type with id 7.
      const auto& selected = delegate->walkerTyperArray[static_cast<size_t>(c.waType) - 1];
      const bool taxi = c.screen == "taxi form";
      EXPECT_EQ(form->startAddress, "深南大道6009号");
      EXPECT_EQ(form->startCoordinate, home->theCoordinate);
      // The cargo form receives only setWalkerType and the taxi form only setTaxi.
      EXPECT_EQ(form->walkerType, taxi ? nullptr : selected);
      EXPECT_EQ(form->taxi, taxi ? selected : nullptr);
    }
    if (!c.toast.empty()) {
      EXPECT_TRUE(showsToast(c.toast)) << ui::renderWindow();
    }
    if (!c.alert.empty()) {
      ASSERT_TRUE(topAlert());
      EXPECT_EQ(topAlert()->message(), c.alert);
      topAlert()->dismissWithClickedButtonIndex(0);
    } else {
      EXPECT_FALSE(topAlert());
    }
    // Undoes the case's login and location changes, then lets what the case started run out before
    // the next one.
    Preferences::standard().setBoolForKey(false, UserDefaultsKeys::kIsLogin);
    location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
    wait(3);
  }
}

}  // namespace
