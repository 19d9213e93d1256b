// The car-type tab and the city screen against a scripted app server.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "booking/order_vc.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "src/booking/home_map_fixture.h"
#include "store/user_defaults_keys.h"

namespace {

using foundation::Preferences;
using foundation::Value;
using testsupport::ScriptedAppServer;
using tlvo::UserDefaultsKeys;

// Server path the tab asks for its car types; each test scripts its reply or counts the requests
// sent to it.
constexpr const char* kWalkerTypes = "owner/walker-types";

// One car type as the server lists it: only the id and the base price vary, and every other tariff
// field is fixed, so cell texts rest on the same numbers in every test, such as the loading price
// "5" and unit 10 that match the second row's expected charge text.
Value type(int id, const char* basePrice) {
  return {{"id", id},
          {"name", "车" + std::to_string(id)},
          {"base_price", basePrice},
          {"base_miles", 5},
          {"price_per_kilometer", "4"},
          {"free_loading_minute", 30},
          {"price_per_loading_time_unit", "5"},
          {"loading_time_unit", 10},
          {"icon", ""}};
}

// Null both when nothing is on top and when the top panel is not an alert, so
// EXPECT_FALSE(topAlert()) checks that no alert is up.
std::shared_ptr<ui::AlertView> topAlert() {
  return std::dynamic_pointer_cast<ui::AlertView>(ui::Application::shared().keyWindow()->topPanel());
}

class CarTypeTabTest : public testsupport::HomeMapTest {
 protected:
  // Each call puts a fresh tab at the root, so each call sends its own request; the short wait
  // lets the scripted reply arrive and fill the table before the caller asserts.
  std::shared_ptr<tlvo::OrderVC> showTab() {
    auto tab = std::make_shared<tlvo::OrderVC>();
    delegate->setNavigationControllerRootViewController(tab);
    wait(0.1);
    return tab;
  }
  // The identity is removed so that the logged-in half of one test cannot add owner_id and token
  // to the next test's request.
  void TearDown() override {
    for (const char* key : {UserDefaultsKeys::kUserId, UserDefaultsKeys::kUserToken})
      Preferences::standard().removeObjectForKey(key);
    testsupport::HomeMapTest::TearDown();
  }
};

// The types arrive out of id order (5, 2, 3), and the cell expectations below are given per row.
TEST_F(CarTypeTabTest, ListsTheTypesWithTheirCells) {
  server->reply(kWalkerTypes, ScriptedAppServer::success(
                                  {{"walker_types", {type(5, "20"), type(2, "100"), type(3, "99.5")}}}));
  auto tab = showTab();
  ASSERT_EQ(tab->tblCar->numberOfRowsInSection(0), 3);
  auto delivery = std::dynamic_pointer_cast<tlvo::OrderVC_Call_0>(tab->tblCar->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(delivery);
  EXPECT_EQ(delivery->lblInfo->text(), "送餐,送花,送水果,送小件,送包裹等");
  auto dear = std::dynamic_pointer_cast<tlvo::OrderVC_Call_1>(tab->tblCar->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(dear);
  EXPECT_EQ(dear->reuseIdentifier(), "cell2");
  EXPECT_EQ(dear->lblChargePrice->text(), "5元/10分钟");
  EXPECT_EQ(tab->tblCar->cellForRowAtIndexPath({0, 2})->reuseIdentifier(), "cell1");
  EXPECT_FALSE(topAlert());
}

TEST_F(CarTypeTabTest, AsksWithTheCustomersIdentityOrNone) {
  server->reply(kWalkerTypes, ScriptedAppServer::success({{"walker_types", Value::array()}}));
  showTab();
  ASSERT_EQ(server->requests(kWalkerTypes).size(), 1u);
  EXPECT_TRUE(server->requests(kWalkerTypes).front().params.empty());

  // Clearing the recorded requests makes the count below cover only the second tab.
  server->clear();
  Preferences::standard().setObjectForKey(57, UserDefaultsKeys::kUserId);
  Preferences::standard().setObjectForKey("tok", UserDefaultsKeys::kUserToken);
  auto tab = showTab();
  ASSERT_EQ(server->requests(kWalkerTypes).size(), 1u);
  const auto params = server->requests(kWalkerTypes).front().params;
  EXPECT_EQ(params.at("owner_id"), "57");
  EXPECT_EQ(params.at("token"), "tok");
  // An empty list leaves an empty table and says nothing.
  EXPECT_EQ(tab->tblCar->numberOfRowsInSection(0), 0);
  EXPECT_FALSE(topAlert());
}

// The three steps share one fixture, so each alert is dismissed before the next step and
// topAlert() then sees only the new one.
TEST_F(CarTypeTabTest, FailuresAndTheLoginExpiredAlert) {
  server->reply(kWalkerTypes, ScriptedAppServer::failure(4001));
  showTab();
  ASSERT_TRUE(topAlert());
  EXPECT_EQ(topAlert()->message(), "无法获取到车型列表");
  topAlert()->dismissWithClickedButtonIndex(0);

  net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
  server->clear();
  showTab();
  EXPECT_TRUE(server->requests(kWalkerTypes).empty());
  ASSERT_TRUE(topAlert());
  EXPECT_EQ(topAlert()->title(), "网路状态");
  topAlert()->dismissWithClickedButtonIndex(0);
  // Reachability is restored before the last step, or the third tab would again send nothing.
  net::Reachability::shared().setStatus(net::Reachability::Status::reachable);

  server->reply(kWalkerTypes, ScriptedAppServer::failure(4004));
  showTab();
  ASSERT_TRUE(topAlert());
  // Code 4004 is reported with tag 4003, and that alert's first button leads to the login screen.
  EXPECT_EQ(topAlert()->tag(), 4003);
  topAlert()->tapButtonAtIndex(0);
  EXPECT_EQ(driver.visibleScreen()->screenName(), "Main_iPhone/loginVC");
}

// Row 1 is the second listed type, id 3, which the presented map receives.
TEST_F(CarTypeTabTest, ARowOpensAHomeMapForItsType) {
  server->reply(kWalkerTypes, ScriptedAppServer::success({{"walker_types", {type(2, "40"), type(3, "55")}}}));
  auto tab = showTab();
  driver.selectRow("tblCar", {0, 1});
  auto map = std::dynamic_pointer_cast<tlvo::OrderMapVC>(tab->presentedViewController());
  ASSERT_TRUE(map);
  ASSERT_TRUE(map->walkerType);
  EXPECT_EQ(map->walkerType->id, Value(3));
  wait(1);
  EXPECT_EQ(map->waType, 2);  // the slider keeps its own selection
}

// An empty list lets the tab finish loading without cells, so only the tab item and the tint are
// checked.
TEST_F(CarTypeTabTest, InATabItShowsItsOwnItemAndTint) {
  server->reply(kWalkerTypes, ScriptedAppServer::success({{"walker_types", Value::array()}}));
  auto tab = std::make_shared<tlvo::OrderVC>();
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers({tab});
  delegate->setNavigationControllerRootViewController(tabs);
  wait(0.1);
  EXPECT_EQ(tab->tabBarItem()->image(), "tab_xiadan_normal");
  EXPECT_EQ(tab->tabBarItem()->selectedImage(), "tab_xiadan_pressed");
  EXPECT_EQ(tabs->tabBar()->selectedImageTintColor(), ui::Color::rgb(1, 120 / 255.0, 0, 1));
}

// The screen is presented on the host but found on its navigation controller; each pass builds a
// new screen, so the second pass starts with nothing presented.
TEST_F(CarTypeTabTest, TheCityScreenClosesEitherWay) {
  auto host = std::make_shared<ui::ViewController>();
  delegate->setNavigationControllerRootViewController(host);
  for (int way = 0; way < 2; ++way) {
    auto city = std::make_shared<tlvo::SelectCityVC>();
    host->presentViewController(city, false);
    ASSERT_EQ(host->navigationController()->presentedViewController(), city);
    if (way == 0)
      city->back();
    else
      city->selectCurrentCity();
    EXPECT_FALSE(host->navigationController()->presentedViewController());
  }
}

}  // namespace
