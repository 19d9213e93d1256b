// The address pickers presented over their caller, on virtual time with the location stand-ins:
// searching as the customer types, the rows of the current city, choosing, confirming, going back,
// and answers that arrive after the picker has gone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "booking/choose_route_vc.h"
#include "booking/choose_start_routes_vc.h"
#include "location/coordinate_converter.h"
#include "navigation/storyboard_screen_ids.h"
#include "platform/foundation/preferences.h"
#include "platform/location/device.h"
#include "platform/location/gazetteer.h"
#include "platform/location/geocoder.h"
#include "platform/net/reachability.h"
#include "platform/ui/alert.h"
#include "platform/ui/screen_registry.h"
#include "src/app/app_test_support.h"
#include "store/user_defaults_keys.h"

namespace {

using Ids = tlvo::StoryboardScreenIds;
using location::Coordinate2D;

// The caller: presents the picker and keeps what it reports.
class Caller : public ui::ViewController,
               public tlvo::SearchMapDelegate,
               public tlvo::SearchRouteMapDelegate {
 public:
  void searchAddressInMapWithCoordinateAndAddress(Coordinate2D coordinate,
                                                  const std::string& address) override {
    reports.push_back({coordinate, address, ""});
  }
  void searchAddressInMapWithCoordinateAndAddressAndTag(Coordinate2D coordinate, const std::string& address,
                                                        const std::string& tag) override {
    reports.push_back({coordinate, address, tag});
  }
  struct Report {
    Coordinate2D coordinate;
    std::string address;
    std::string tag;
  };
  std::vector<Report> reports;
};

// Fixture for the picker tests. Each test starts with location authorized, the network reachable,
// a fresh screen registry and the current city stored as 深圳市, with the Caller as the window's root
// so the pickers can be presented over it.
class AddressPickerTest : public testsupport::AppDelegateTest {
 protected:
  void SetUp() override {
    AppDelegateTest::SetUp();
    // Shared location state is reset before authorization and reachability are set, so a last fix
    // or forced geocoder error left by another test cannot reach this one.
    resetLocation();
    location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
    net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
    ui::ScreenRegistry::shared().reset();
    tlvo::registerStartupScreens();
    // The current city is stored before any picker is made; TheListPickerKeepsToTheCurrentCity
    // shows that the list's rows depend on it.
    foundation::Preferences::standard().setObjectForKey("深圳市", tlvo::UserDefaultsKeys::kCityNow);
    caller = std::make_shared<Caller>();
    window()->setRootViewController(caller);
  }
  void TearDown() override {
    // The root is detached and the caller dropped before the loop drains, so answers still queued
    // arrive with no picker on screen. Shared state is reset only after that drain.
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

  // Instantiates the list picker by storyboard and screen id. EXPECT_NE is used rather than
  // ASSERT_NE because gtest's ASSERT macros only work in functions returning void.
  std::shared_ptr<tlvo::ChooseStartRoutesVC> presentListPicker() {
    auto picker = std::dynamic_pointer_cast<tlvo::ChooseStartRoutesVC>(
        ui::ScreenRegistry::shared().instantiate(Ids::kMainIPhone, Ids::kChooseStartRoutesVC));
    EXPECT_NE(picker, nullptr);
    picker->delegate = caller;
    caller->presentViewController(picker, true);
    return picker;
  }
  // The default tag "end_Address" is the one TheMapPickerNamesThePointUnderThePinOnceTheMapIsMoved
  // expects back in the report.
  std::shared_ptr<tlvo::ChooseRoute> presentMapPicker(const std::string& tag = "end_Address") {
    auto picker = std::dynamic_pointer_cast<tlvo::ChooseRoute>(
        ui::ScreenRegistry::shared().instantiate(Ids::kMainIPhone, Ids::kChooseRoutesVC));
    EXPECT_NE(picker, nullptr);
    picker->setTag(tag);
    picker->setDelegate(caller);
    caller->presentViewController(picker, true);
    return picker;
  }
  // Drags the map a little and lets it stop.
  void moveMap(double dy = 40) { driver.drag("mapView", {100, 200}, {100, 200 + dy}); }
  // Returns null both when nothing is on top and when the top panel is not an AlertView.
  std::shared_ptr<ui::AlertView> alert() const {
    return std::dynamic_pointer_cast<ui::AlertView>(driver.topPanel());
  }
  // A copy of the picker's addressArray, the rows its table shows.
  std::vector<std::string> rows(const tlvo::AddressSearchScreen& picker) { return picker.addressArray; }

  std::shared_ptr<Caller> caller;
};

TEST_F(AddressPickerTest, TheListPickerSearchesAsTheCustomerTypesAndReportsARow) {
  auto picker = presentListPicker();
  EXPECT_EQ(picker->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
  driver.typeText("txtStartBoutes", "深圳");
  // Search answers arrive on the virtual-time loop, so each keystroke is followed by a drain
  // before the rows are read.
  loop().drain();
  EXPECT_THAT(rows(*picker), testing::Contains("南山区南海大道3688号"));  // 深圳大学
  // The keystroke appends to the field, so it now holds 深圳湾 and gets the same three rows the other
  // tests get for that text.
  driver.typeText("txtStartBoutes", "湾");
  loop().drain();
  EXPECT_EQ(rows(*picker),
            (std::vector<std::string>{"南山区滨海大道", "南山区滨海大道3001号", "南山区东滨路"}));
  // coordArray runs parallel to the rows as "longitude,latitude" strings: the first row is at
  // longitude 113.956 and latitude 22.5097.
  EXPECT_EQ(picker->coordArray[0], "113.956000,22.509700");
  EXPECT_EQ(picker->tblBoutes->numberOfRowsInSection(0), 3);

  // The OK button searches the whole text again.
  driver.tap("ok");
  // The tap clears the rows at once; the new search fills them again only after the drain.
  EXPECT_TRUE(rows(*picker).empty());
  loop().drain();
  EXPECT_EQ(rows(*picker).size(), 3u);

  // Row 2 is 南山区东滨路. Selecting it reports straight away and dismisses the picker, with no OK
  // needed.
  driver.selectRow("tblBoutes", ui::IndexPath::forRow(2, 0));
  ASSERT_EQ(caller->reports.size(), 1u);
  EXPECT_EQ(caller->reports[0].address, "南山区东滨路");
  // The reported coordinate equals the float-rounded values widened to double, not the double
  // literals 22.5043 and 113.9451.
  EXPECT_EQ(caller->reports[0].coordinate.latitude, static_cast<double>(22.5043f));
  EXPECT_EQ(caller->reports[0].coordinate.longitude, static_cast<double>(113.9451f));
  EXPECT_EQ(caller->presentedViewController(), nullptr);
}

// The text is searched when the turn of its keystrokes ends; a search still on its way when the
// customer types is dropped at the keystroke, so its rows never mix with those of the new text.
TEST_F(AddressPickerTest, AKeystrokeDropsTheSearchOnItsWay) {
  auto picker = presentListPicker();
  driver.typeText("txtStartBoutes", "深圳");
  loop().drain();
  driver.tap("ok");  // a search of "深圳" on its way
  driver.typeText("txtStartBoutes", "湾");
  // Read before any drain: the keystroke has already emptied the rows and dropped the OK search.
  EXPECT_TRUE(rows(*picker).empty());
  loop().drain();
  // After the drain only the three rows for 深圳湾 are present, with none left over from the dropped
  // search for 深圳.
  EXPECT_EQ(rows(*picker),
            (std::vector<std::string>{"南山区滨海大道", "南山区滨海大道3001号", "南山区东滨路"}));
}

TEST_F(AddressPickerTest, TheListPickerKeepsToTheCurrentCity) {
  struct Case {
    const char* name;
    std::optional<std::string> cityNow;
    size_t rows;
  };
  // 深圳湾 finds its three rows only when the stored city is 深圳市; with no city, or with 广州市, it finds
  // none. Each case leaves by back, which reports nothing, so the caller presents nothing when the
  // next case starts.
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
  // With services off the list picker shows one alert on presentation, creates no location manager
  // and leaves cityCenterCoord at (0, 0).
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
  // With a last fix the list picker starts location updates with a distance filter of 200 and
  // takes the fix as its centre.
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
  // Back is tapped before any drain, so the search answer arrives only after the picker has gone
  // and fills nothing.
  driver.tap("back");
  loop().drain();
  EXPECT_TRUE(rows(*picker).empty());
  EXPECT_TRUE(caller->reports.empty());
}

// The map picker, starting where the device last was: 深圳大学.
constexpr Coordinate2D kUniversity{22.5352, 113.9326};

TEST_F(AddressPickerTest, TheMapPickerNamesThePointUnderThePinOnceTheMapIsMoved) {
  // The city key is removed first so the check below shows that the city lookup on presentation
  // stores 深圳市 again.
  foundation::Preferences::standard().removeObjectForKey(tlvo::UserDefaultsKeys::kCityNow);
  location::Device::shared().setLastFix(location::Location(kUniversity.latitude, kUniversity.longitude));
  auto picker = presentMapPicker();
  loop().drain();
  // The map shows the device's place; the move that set it up only marks the first change, and
  // the city lookup keeps the city.
  EXPECT_TRUE(picker->firstComin);
  // The region centre is the WGS-84 fix converted to GCJ-02, and the map view's own centre matches
  // it to within 1e-9.
  EXPECT_EQ(picker->region.center, tlvo::CoordinateConverter::wgs84ToGcj02(kUniversity));
  EXPECT_NEAR(picker->mapView->region().center.latitude, picker->region.center.latitude, 1e-9);
  // The selection stays empty after presentation because the setup move only sets firstComin.
  EXPECT_EQ(picker->selection.coord, (Coordinate2D{0, 0}));
  EXPECT_EQ(picker->selection.address, std::nullopt);
  EXPECT_EQ(picker->txtStartBoutes->text(), "");
  EXPECT_EQ(foundation::Preferences::standard().stringForKey(tlvo::UserDefaultsKeys::kCityNow), "深圳市");

  // moveMap drags 40 points down. After the drain, the geocoder's answer fills both the selection
  // and the text field.
  moveMap();
  loop().drain();
  ASSERT_TRUE(picker->selection.address);
  EXPECT_EQ(*picker->selection.address, "南山区南海大道3688号");
  EXPECT_EQ(picker->txtStartBoutes->text(), "南山区南海大道3688号");
  // The point under the pin, back in WGS-84: north of where the map started (dragged down).
  const auto under = picker->selection.coord;
  // Dragging down moves the map's content down, so the point under the fixed pin lies north of the
  // start. Latitude rises while longitude stays within 1e-5.
  EXPECT_GT(under.latitude, kUniversity.latitude);
  EXPECT_NEAR(under.longitude, kUniversity.longitude, 1e-5);

  // With an address located, OK reports at once, using the selection's WGS-84 coordinate and the
  // picker's tag.
  driver.tap("ok");
  ASSERT_EQ(caller->reports.size(), 1u);
  EXPECT_EQ(caller->reports[0].coordinate, under);
  EXPECT_EQ(caller->reports[0].address, "南山区南海大道3688号");
  EXPECT_EQ(caller->reports[0].tag, "end_Address");
  EXPECT_EQ(caller->presentedViewController(), nullptr);
}

TEST_F(AddressPickerTest, ConfirmingBeforeAnythingIsLocatedAsksFirstAndThenReportsWhatThereIs) {
  struct Case {
    const char* name;
    bool moveWhileAlertIsUp;
    const char* address;
  };
  for (const auto& c : {Case{"nothing located", false, ""},
                        Case{"located while the alert is up", true, "南山区南海大道3688号"}}) {
    SCOPED_TRACE(c.name);
    // The caller persists across iterations, so its reports are cleared each time to keep the
    // single-report check valid.
    caller->reports.clear();
    location::Device::shared().setLastFix(location::Location(kUniversity.latitude, kUniversity.longitude));
    auto picker = presentMapPicker("chooseRoute_start_Address");
    loop().drain();
    driver.tap("ok");
    ASSERT_NE(alert(), nullptr);
    // Confirming with nothing located raises alert 2001 and reports nothing. Pressing its button
    // reports whatever the selection holds at that moment.
    EXPECT_EQ(alert()->tag(), 2001);
    EXPECT_EQ(alert()->title(), "");
    EXPECT_EQ(alert()->message(), "搜索地址为空，请搜索地址或者在下图地图上定位您的地址！");
    EXPECT_EQ(alert()->buttonTitleAtIndex(0), "OK");
    EXPECT_TRUE(caller->reports.empty());
    if (c.moveWhileAlertIsUp) {
      // The map is centred in GCJ-02. The report's latitude near 22.536 shows the point is
      // converted back to WGS-84 and was located while the alert was up.
      picker->mapView->setCenterCoordinate(tlvo::CoordinateConverter::wgs84ToGcj02({22.536, 113.9326}),
                                           false);
      loop().drain();
    }
    driver.pressAlertButton(0);
    ASSERT_EQ(caller->reports.size(), 1u);
    EXPECT_EQ(caller->reports[0].tag, "chooseRoute_start_Address");
    EXPECT_EQ(caller->reports[0].address, c.address);
    if (c.moveWhileAlertIsUp) {
      EXPECT_NEAR(caller->reports[0].coordinate.latitude, 22.536, 1e-4);
    } else {
      // With nothing located the report carries the empty address and the zero coordinate.
      EXPECT_EQ(caller->reports[0].coordinate, (Coordinate2D{0, 0}));
    }
    EXPECT_EQ(caller->presentedViewController(), nullptr);
  }
}

TEST_F(AddressPickerTest, TheMapPickerListsTheCitysPlacesAndARowMovesTheMapThere) {
  location::Device::shared().setLastFix(location::Location(kUniversity.latitude, kUniversity.longitude));
  auto picker = presentMapPicker();
  loop().drain();
  // The view's height is used below to work out the shrunk map's frame.
  const double height = picker->view()->bounds().size.height;
  EXPECT_EQ(picker->tblBoutes->frame().size.height, 0);

  // A keystroke slides the list in over the shrunk map, the pin at the map's new centre.
  driver.typeText("txtStartBoutes", "深圳湾");
  // The list takes 150 points, and the map moves from its usual origin at 64 to 64 + 150 = 214.
  // The pin's bottom edge sits at the shrunk map's centre; for example, a height of 568 gives 214
  // + 354 / 2 = 391.
  EXPECT_EQ(picker->tblBoutes->frame().size.height, 150);
  EXPECT_EQ(picker->mapView->frame(), (ui::Rect{0, 214, picker->view()->bounds().size.width, height - 214}));
  EXPECT_EQ(picker->centerPoint->frame().origin.y + picker->centerPoint->frame().size.height,
            214 + (height - 214) / 2);
  loop().drain();
  EXPECT_EQ(rows(*picker),
            (std::vector<std::string>{"南山区滨海大道", "南山区滨海大道3001号", "南山区东滨路"}));

  // A row: its place, in single precision, until the map's move names the point under the pin.
  driver.selectRow("tblBoutes", ui::IndexPath::forRow(1, 0));
  // Selecting a row hides the list, clears the rows and sets the selection to the row's address
  // and its float coordinates.
  EXPECT_EQ(picker->tblBoutes->frame().size.height, 0);
  EXPECT_EQ(picker->txtStartBoutes->text(), "南山区滨海大道3001号");
  EXPECT_EQ(picker->selection.coord, (Coordinate2D{22.517f, 113.9445f}));
  EXPECT_EQ(picker->selection.address, "南山区滨海大道3001号");
  EXPECT_TRUE(rows(*picker).empty());
  // After the drain the map's move replaces the selection with the geocoded point under the pin.
  // That point is a double near 22.517, not the float value, while the text stays the same.
  loop().drain();
  EXPECT_EQ(picker->txtStartBoutes->text(), "南山区滨海大道3001号");
  EXPECT_NEAR(picker->selection.coord.latitude, 22.517, 1e-4);
  EXPECT_NE(picker->selection.coord.latitude, static_cast<double>(22.517f));

  // Return searches the whole text again; nothing found lists the message.
  picker->txtStartBoutes->setText("");
  driver.typeText("txtStartBoutes", "无此地");
  driver.pressReturn("txtStartBoutes");
  loop().drain();
  EXPECT_TRUE(rows(*picker).empty());
  EXPECT_TRUE(driver.isShowing("没有查询到路线"));

  // A tap on the map hides the list.
  driver.tap("mapView");
  // Tapping the map collapses the list and restores the map's origin to 64.
  EXPECT_EQ(picker->tblBoutes->frame().size.height, 0);
  EXPECT_EQ(picker->mapView->frame().origin.y, 64);
}

TEST_F(AddressPickerTest, TheMapPickerLocatesNothingWhileOffline) {
  location::Device::shared().setLastFix(location::Location(kUniversity.latitude, kUniversity.longitude));
  auto picker = presentMapPicker();
  loop().drain();
  // The network goes offline after the map is placed. Each move then raises the network alert and
  // locates nothing, and the picker stays presented.
  net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
  for (int move = 0; move < 2; ++move) {
    moveMap();
    loop().drain();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "网路状态");
    EXPECT_EQ(alert()->message(), "网络繁忙，请稍后再试.");
    driver.pressAlertButton(0);
  }
  EXPECT_EQ(picker->selection.address, std::nullopt);
  EXPECT_EQ(picker->selection.coord, (Coordinate2D{0, 0}));
  EXPECT_EQ(caller->presentedViewController(), picker);
  EXPECT_TRUE(caller->reports.empty());
}

TEST_F(AddressPickerTest, TheMapPickerWarnsTwiceWhenLocationServicesAreOffAndStartsAtZero) {
  // The map picker shows the services-off alert twice, where the list picker shows it once.
  // Afterwards it centres on (0, 0) converted to GCJ-02.
  location::Device::shared().setServicesEnabled(false);
  auto picker = presentMapPicker();
  for (int shown = 0; shown < 2; ++shown) {
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->message(), "您的地图定位没有打开");
    driver.pressAlertButton(0);
  }
  EXPECT_EQ(alert(), nullptr);
  EXPECT_EQ(picker->region.center, tlvo::CoordinateConverter::wgs84ToGcj02({0, 0}));
}

TEST_F(AddressPickerTest, AnAnswerAfterTheMapPickerWentChangesNothing) {
  location::Device::shared().setLastFix(location::Location(kUniversity.latitude, kUniversity.longitude));
  auto picker = presentMapPicker();
  loop().drain();
  // The map moves and back is tapped before any drain, so the geocoder's answer arrives after the
  // picker left and changes neither the selection nor the text.
  moveMap();
  driver.tap("back");
  loop().drain();
  EXPECT_EQ(picker->selection.address, std::nullopt);
  EXPECT_EQ(picker->txtStartBoutes->text(), "");
  EXPECT_TRUE(caller->reports.empty());
}

}  // namespace
