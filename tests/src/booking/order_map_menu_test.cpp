// The home map's side menu, its alerts and the order button, against a scripted app server.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "booking/booking_handover.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/render.h"
#include "src/booking/home_map_fixture.h"
#include "store/user_defaults_keys.h"

namespace {

using foundation::Preferences;
using foundation::Value;
using testsupport::ScriptedAppServer;
using tlvo::UserDefaultsKeys;

constexpr const char* kInProgress = "owner/order-in-progress";

std::shared_ptr<ui::AlertView> topAlert() {
  return std::dynamic_pointer_cast<ui::AlertView>(ui::Application::shared().keyWindow()->topPanel());
}

bool showsToast(const std::string& text) {
  return ui::renderWindow().find("Toast \"" + text + "\"") != std::string::npos;
}

// A cargo form that records what the home map hands it.
class RecordingCargoForm : public ui::ViewController, public tlvo::CargoFormCarrying {
 public:
  void setWalkerType(std::shared_ptr<tlvo::WalkerType> type) override { walkerType = std::move(type); }
  void setStartAddress(std::string address) override { startAddress = std::move(address); }
  void setStartCoordinate(location::Coordinate2D c) override { startCoordinate = c; }
  std::string screenName() const override { return "cargo form"; }
  std::shared_ptr<tlvo::WalkerType> walkerType;
  std::string startAddress;
  location::Coordinate2D startCoordinate;
};

class HomeMenuTest : public testsupport::HomeMapTest {
 protected:
  void logIn() {
    auto& prefs = Preferences::standard();
    prefs.setBoolForKey(true, UserDefaultsKeys::kIsLogin);
    prefs.setObjectForKey("陈先生", UserDefaultsKeys::kName);
    prefs.setObjectForKey(57, UserDefaultsKeys::kUserId);
    prefs.setObjectForKey("tok", UserDefaultsKeys::kUserToken);
  }
  void TearDown() override {
    for (const char* key : {UserDefaultsKeys::kName, UserDefaultsKeys::kUserId, UserDefaultsKeys::kUserToken})
      Preferences::standard().removeObjectForKey(key);
    testsupport::HomeMapTest::TearDown();
  }
  std::string visible() { return driver.visibleScreen()->screenName(); }
  // Whether the screen on show is the named one (a placeholder is named as what it stands for).
  bool showing(const std::string& name) {
    return visible() == name;
  }
};

TEST_F(HomeMenuTest, RowsFollowTheLoginState) {
  showHome();
  wait(1);
  EXPECT_EQ(home->tblSideMenu->numberOfRowsInSection(0), 7);
  auto user = std::dynamic_pointer_cast<tlvo::OrderMapVC_Call_0>(home->tblSideMenu->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(user);
  EXPECT_EQ(user->lblName->text(), "请登录");
  EXPECT_EQ(user->imgUser->imageName(), "userIcon0");

  logIn();
  home->viewWillAppear(false);
  EXPECT_EQ(home->tblSideMenu->numberOfRowsInSection(0), 8);
  user = std::dynamic_pointer_cast<tlvo::OrderMapVC_Call_0>(home->tblSideMenu->cellForRowAtIndexPath({0, 0}));
  EXPECT_EQ(user->lblName->text(), "陈先生");
  auto item = std::dynamic_pointer_cast<tlvo::OrderMapVC_Call_1>(home->tblSideMenu->cellForRowAtIndexPath({0, 3}));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->lblColumn->text(), "优惠券");
  EXPECT_EQ(item->imgIcon->imageName(), "sideMenuDirection3");
  EXPECT_TRUE(home->tblSideMenu->cellForRowAtIndexPath({0, 7}));
}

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
      topAlert()->dismissWithClickedButtonIndex(0);
    }
    EXPECT_FALSE(home->tblSideMenu->indexPathForSelectedRow());
    EXPECT_EQ(home->sideMenuState, tlvo::side_menu::State::Open);  // the menu stays open
    Preferences::standard().setBoolForKey(false, UserDefaultsKeys::kIsLogin);
  }
}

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
    auto alert = std::make_shared<ui::AlertView>("", "", home->self<ui::AlertViewDelegate>(), "取消",
                                                 std::vector<std::string>{"确定"});
    alert->setTag(c.tag);
    alert->show();
    alert->tapButtonAtIndex(c.button);
    EXPECT_EQ(visible(), c.screen);
    EXPECT_EQ(Preferences::standard().boolForKey(UserDefaultsKeys::kIsLogin), !c.signedOut);
  }
}

TEST_F(HomeMenuTest, TheMenuOpensFromItsButtonAndClosesOnTheDimView) {
  showHome();
  wait(1);
  EXPECT_TRUE(home->blurView->isHidden());
  driver.tap("btnMenu");
  EXPECT_EQ(home->sideMenuState, tlvo::side_menu::State::Open);
  EXPECT_FALSE(home->blurView->isHidden());
  EXPECT_EQ(tlvo::frameX(*home->tblSideMenu), 0);
  home->tapGestureAction();
  EXPECT_EQ(home->sideMenuState, tlvo::side_menu::State::Closed);
  EXPECT_TRUE(home->blurView->isHidden());
  EXPECT_EQ(tlvo::frameX(*home->tblSideMenu), -tlvo::OrderMapVC::kMenuWidth);
}

TEST_F(HomeMenuTest, AFingerDragsTheMenu) {
  showHome();
  wait(1);
  home->panAt(0, 0);
  home->panAt(1, 10);
  EXPECT_FALSE(home->blurView->isHidden());
  home->panAt(1, 150);
  EXPECT_EQ(tlvo::frameX(*home->tblSideMenu), -90);
  home->panAt(2, 150);
  EXPECT_EQ(home->sideMenuState, tlvo::side_menu::State::Open);
  EXPECT_EQ(tlvo::frameX(*home->tblSideMenu), 0);
}

// The order button.
struct OrderCase {
  const char* what;
  bool loggedIn;
  Value reply;        // of the in-progress check
  int waType;         // the selected type (3 is the taxi here)
  bool emptyField;
  std::string screen;  // the screen on show afterwards ("" stays on the map)
  std::string toast;
  std::string alert;
};

// An x inside the slot of a 320-point screen with three types.
int slotX(int slot) {
  return (slot - 1) * 106 + 50;
}

Value inProgress(Value orders) {
  return ScriptedAppServer::success({{"order", std::move(orders)}});
}
Value order(Value status, Value paid) {
  return {{"id", 9}, {"status", std::move(status)}, {"payment_status", std::move(paid)}};
}

TEST_F(HomeMenuTest, TheOrderButtonChecksForAnUnpaidOrderThenOpensTheForm) {
  ui::ScreenRegistry::shared().registerScreen("Main_iPhone", "orderInfoVC",
                                              [] { return std::make_shared<RecordingCargoForm>(); });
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
      {"taxi", false, Value(), 3, false, "TaxiInfoViewController", "", ""},
      {"no address yet", false, Value(), 2, true, "", "", "请等待地址加载"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.loggedIn) logIn();
    if (!c.reply.is_null()) server->reply(kInProgress, c.reply);
    showHome();
    wait(1);
    server->clear();
    home->setBtnSelectCarEndX(slotX(c.waType), tlvo::CarSlider::Mode::Release);
    wait(1);
    if (c.emptyField) home->txtPosition->setText("");
    const std::string address = home->txtPosition->text();
    driver.tap("btnWantOrder");
    wait(0.1);
    EXPECT_EQ(server->requests(kInProgress).size(), c.loggedIn ? 1u : 0u);
    if (c.loggedIn) {
      EXPECT_EQ(server->requests(kInProgress).front().params.at("owner_id"), "57");
    }
    EXPECT_TRUE(showing(c.screen.empty() ? "OrderMapStoryboard/orderMapVC" : c.screen)) << visible();
    if (auto form = driver.visibleScreenAs<RecordingCargoForm>()) {
      EXPECT_EQ(form->startAddress, address);
      EXPECT_EQ(form->startCoordinate, home->theCoordinate);
      EXPECT_EQ(form->walkerType, delegate->walkerTyperArray[1]);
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
    Preferences::standard().setBoolForKey(false, UserDefaultsKeys::kIsLogin);
    wait(3);
  }
}

}  // namespace
