// The address pickers presented over their caller, on virtual time with the location stand-ins:
// searching as the customer types, the rows of the current city, choosing, confirming, going back,
// and answers that arrive after the picker has gone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "booking/choose_start_routes_vc.h"
#include "platform/foundation/preferences.h"
#include "platform/location/device.h"
#include "platform/location/gazetteer.h"
#include "platform/location/geocoder.h"
#include "platform/net/reachability.h"
#include "platform/ui/alert.h"
#include "platform/ui/screen_registry.h"
#include "src/app/app_test_support.h"
#include "store/user_defaults_keys.h"
#include "tracking/storyboard_screen_ids.h"

namespace {

using Ids = tlvo::StoryboardScreenIds;
using location::Coordinate2D;

// The caller: presents the picker and keeps what it reports.
class Caller : public ui::ViewController, public tlvo::SearchMapDelegate {
 public:
  void searchAddressInMapWithCoordinateAndAddress(Coordinate2D coordinate, const std::string& address) override {
    reports.push_back({coordinate, address});
  }
  struct Report {
    Coordinate2D coordinate;
    std::string address;
  };
  std::vector<Report> reports;
};

class AddressPickerTest : public testsupport::AppDelegateTest {
 protected:
  void SetUp() override {
    AppDelegateTest::SetUp();
    resetLocation();
    location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
    net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
    ui::ScreenRegistry::shared().reset();
    tlvo::registerStartupScreens();
    foundation::Preferences::standard().setObjectForKey("深圳市", tlvo::UserDefaultsKeys::kCityNow);
    caller = std::make_shared<Caller>();
    window()->setRootViewController(caller);
  }
  void TearDown() override {
    window()->setRootViewController(nullptr);
    caller.reset();
    loop().drain();
    resetLocation();
    foundation::Preferences::standard().removeObjectForKey(tlvo::UserDefaultsKeys::kCityNow);
    ui::ScreenRegistry::shared().reset();
    AppDelegateTest::TearDown();
  }
  static void resetLocation() {
    location::Device::shared().reset();
    location::Gazetteer::shared().reset();
    location::Geocoder::setForcedError(std::nullopt);
    net::Reachability::shared().reset();
  }

  std::shared_ptr<tlvo::ChooseStartRoutesVC> presentListPicker() {
    auto picker = std::dynamic_pointer_cast<tlvo::ChooseStartRoutesVC>(
        ui::ScreenRegistry::shared().instantiate(Ids::kMainIPhone, Ids::kChooseStartRoutesVC));
    EXPECT_NE(picker, nullptr);
    picker->delegate = caller;
    caller->presentViewController(picker, true);
    return picker;
  }
  std::vector<std::string> rows(const tlvo::AddressSearchScreen& picker) { return picker.addressArray; }

  std::shared_ptr<Caller> caller;
};

TEST_F(AddressPickerTest, TheListPickerSearchesAsTheCustomerTypesAndReportsARow) {
  auto picker = presentListPicker();
  EXPECT_EQ(picker->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
  driver.typeText("txtStartBoutes", "深圳");
  loop().drain();
  EXPECT_THAT(rows(*picker), testing::Contains("南山区南海大道3688号"));  // 深圳大学
  driver.typeText("txtStartBoutes", "湾");
  loop().drain();
  EXPECT_EQ(rows(*picker), (std::vector<std::string>{"南山区滨海大道", "南山区滨海大道3001号", "南山区东滨路"}));
  EXPECT_EQ(picker->coordArray[0], "113.956000,22.509700");
  EXPECT_EQ(picker->tblBoutes->numberOfRowsInSection(0), 3);

  // The OK button searches the whole text again.
  driver.tap("ok");
  EXPECT_TRUE(rows(*picker).empty());
  loop().drain();
  EXPECT_EQ(rows(*picker).size(), 3u);

  driver.selectRow("tblBoutes", ui::IndexPath::forRow(2, 0));
  ASSERT_EQ(caller->reports.size(), 1u);
  EXPECT_EQ(caller->reports[0].address, "南山区东滨路");
  EXPECT_EQ(caller->reports[0].coordinate.latitude, static_cast<double>(22.5043f));
  EXPECT_EQ(caller->reports[0].coordinate.longitude, static_cast<double>(113.9451f));
  EXPECT_EQ(caller->presentedViewController(), nullptr);
}

TEST_F(AddressPickerTest, TheListPickerKeepsToTheCurrentCity) {
  struct Case {
    const char* name;
    std::optional<std::string> cityNow;
    size_t rows;
  };
  for (const auto& c : {Case{"no city known", std::nullopt, 0}, Case{"another city", "广州市", 0},
                        Case{"the same city", "深圳市", 3}}) {
    SCOPED_TRACE(c.name);
    auto& prefs = foundation::Preferences::standard();
    if (c.cityNow) {
      prefs.setObjectForKey(*c.cityNow, tlvo::UserDefaultsKeys::kCityNow);
    } else {
      prefs.removeObjectForKey(tlvo::UserDefaultsKeys::kCityNow);
    }
    auto picker = presentListPicker();
    driver.typeText("txtStartBoutes", "深圳湾");
    loop().drain();
    EXPECT_EQ(rows(*picker).size(), c.rows);
    driver.tap("back");
    EXPECT_EQ(caller->presentedViewController(), nullptr);
  }
  EXPECT_TRUE(caller->reports.empty());
}

TEST_F(AddressPickerTest, TheListPickerWarnsOnceWhenLocationServicesAreOff) {
  location::Device::shared().setServicesEnabled(false);
  auto picker = presentListPicker();
  ASSERT_NE(driver.topPanel(), nullptr);
  auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topPanel());
  EXPECT_EQ(alert->message(), "您的地图定位没有打开");
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
  driver.pressAlertButton(0);
  EXPECT_EQ(driver.topPanel(), nullptr);
  EXPECT_EQ(picker->locationManager, nullptr);
  EXPECT_EQ(picker->cityCenterCoord, (Coordinate2D{0, 0}));
}

TEST_F(AddressPickerTest, TheListPickerStartsFromTheLastKnownLocation) {
  location::Device::shared().setLastFix(location::Location(22.55, 114.06));
  auto picker = presentListPicker();
  ASSERT_NE(picker->locationManager, nullptr);
  EXPECT_TRUE(picker->locationManager->isUpdatingLocation());
  EXPECT_DOUBLE_EQ(picker->locationManager->distanceFilter(), 200);
  EXPECT_EQ(picker->cityCenterCoord, (Coordinate2D{22.55, 114.06}));
}

TEST_F(AddressPickerTest, AnAnswerAfterTheListPickerWentChangesNothing) {
  auto picker = presentListPicker();
  driver.typeText("txtStartBoutes", "深圳湾");
  driver.tap("back");
  loop().drain();
  EXPECT_TRUE(rows(*picker).empty());
  EXPECT_TRUE(caller->reports.empty());
}

}  // namespace
