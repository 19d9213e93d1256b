// The home map against a scripted app server, on virtual time: the load, the device's location and
// the map's moves, the slider's snaps and the nearby drivers, the position field and its pickers.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "booking/booking_handover.h"
#include "booking/select_car_view.h"
#include "booking/walker_annotation.h"
#include "location/coordinate_converter.h"
#include "location/tl_location_manager.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/render.h"
#include "src/booking/home_map_fixture.h"
#include "store/db_file.h"
#include "store/local_tables.h"
#include "store/user_defaults_keys.h"

namespace {

using foundation::Preferences;
using foundation::Value;
using testsupport::ScriptedAppServer;
using tlvo::OrderMapVC;
using tlvo::UserDefaultsKeys;

constexpr const char* kNearby = "owner/nearby-walkers";

Value walkers(std::initializer_list<std::pair<double, double>> at) {
  Value list = Value::array();
  int id = 301;
  for (auto [lat, lng] : at) list.push_back({{"id", std::to_string(id++)}, {"latitude", lat}, {"longitude", lng}, {"type", 2}});
  return ScriptedAppServer::success({{"walkers", list}});
}

std::vector<std::shared_ptr<tlvo::WalkerAnnotation>> pins(map::MapView& map) {
  std::vector<std::shared_ptr<tlvo::WalkerAnnotation>> out;
  for (const auto& a : map.annotations())
    if (auto pin = std::dynamic_pointer_cast<tlvo::WalkerAnnotation>(a)) out.push_back(pin);
  return out;
}

std::shared_ptr<ui::AlertView> topAlert() {
  return std::dynamic_pointer_cast<ui::AlertView>(ui::Application::shared().keyWindow()->topPanel());
}

class OrderMapTest : public testsupport::HomeMapTest {};

TEST_F(OrderMapTest, LoadSelectsTheSecondTypeAndAsksForItsDriversAtTheDevice) {
  showHome();
  wait(1);

  EXPECT_EQ(home->waType, 2);
  EXPECT_EQ(home->currentCarIndex, 0);
  EXPECT_EQ(home->lblCarInfo6->text(), "40元(5公里)");
  EXPECT_EQ(home->lblCarInfo8->text(), "4元");
  EXPECT_TRUE(delegate->mainNavigationController->isNavigationBarHidden());
  EXPECT_EQ(tlvo::frameX(*home->btnSelectCar), 137);
  ASSERT_EQ(home->m_carAllName.size(), 3u);
  EXPECT_EQ(home->m_carAllName[1]->text(), "中面包车");
  EXPECT_EQ(tlvo::frameY(*home->m_carAllName[1]), 8);
  EXPECT_EQ(tlvo::frameY(*home->m_carAllName[0]), 17);
  EXPECT_EQ(delegate->strCurrentVC_name, "orderMapVC");

  auto asked = server->requests(kNearby);
  ASSERT_FALSE(asked.empty());
  const auto& params = asked.back().params;
  EXPECT_EQ(params.at("type"), "2");
  EXPECT_NEAR(foundation::leadingNumber(params.at("latitude")), home->theCoordinate.latitude, 1e-9);
  EXPECT_NEAR(foundation::leadingNumber(params.at("longitude")), home->theCoordinate.longitude, 1e-9);
  EXPECT_FALSE(params.count("owner_id"));
  EXPECT_FALSE(params.count("token"));

  // The address of the point under the pin, without country, province or city.
  const std::string address = home->txtPosition->text();
  EXPECT_FALSE(address.empty());
  EXPECT_EQ(address.find("中国"), std::string::npos);
  EXPECT_EQ(address.find("深圳市"), std::string::npos);
  EXPECT_EQ(Preferences::standard().stringForKey(UserDefaultsKeys::kCityNow), "深圳市");
}

TEST_F(OrderMapTest, DriversBecomePinsNamedAfterTheLastSnappedSlot) {
  server->reply(kNearby, walkers({{22.54, 114.05}, {22.55, 114.06}}));
  showHome();
  wait(1);
  auto shown = pins(*home->mapView);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]->coordinate(), (location::Coordinate2D{22.54, 114.05}));  // as the server sent it
  EXPECT_EQ(shown[0]->title(), "2");
  EXPECT_EQ(home->mapView->viewForAnnotation(shown[0])->image(), "annotation_car_Icon0");

  // A tap on the first slot: the type follows once the snap's animation has ended.
  server->clear();
  home->setBtnSelectCarEndX(10, tlvo::CarSlider::Mode::Release);
  EXPECT_EQ(home->waType, 2);
  wait(0.3);
  EXPECT_EQ(home->waType, 1);
  EXPECT_EQ(home->currentCarIndex, 1);
  EXPECT_EQ(tlvo::frameX(*home->btnSelectCar), 31);
  EXPECT_EQ(home->lblCarInfo6->text(), "30元(5公里)");
  ASSERT_EQ(server->requests(kNearby).size(), 1u);
  EXPECT_EQ(server->requests(kNearby).front().params.at("type"), "1");
  shown = pins(*home->mapView);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(home->mapView->viewForAnnotation(shown[1])->image(), "annotation_car_Icon1");
  // The user's own position has a pin view of the same kind.
  EXPECT_TRUE(std::dynamic_pointer_cast<tlvo::WalkerAnnotation>(
      home->mapView->viewForAnnotation(home->mapView->userLocation())));
}

TEST_F(OrderMapTest, DraggingKeepsTheHandleUnderTheFingerUntilRelease) {
  showHome();
  wait(1);
  server->clear();
  home->dragMoving(200);
  EXPECT_EQ(home->btnSelectCar->center().x, 200);
  EXPECT_EQ(home->currentCarIndex, 2);
  wait(0.3);
  EXPECT_TRUE(server->requests(kNearby).empty());  // nothing is asked while dragging
  home->dragEnded(290);
  wait(0.3);
  EXPECT_EQ(home->waType, 3);
  EXPECT_EQ(tlvo::frameX(*home->btnSelectCar), 243);
  EXPECT_EQ(server->requests(kNearby).size(), 1u);
  EXPECT_TRUE(home->btnCloseCarInfoView->isHidden());  // far from where it started: no panel
}

TEST_F(OrderMapTest, AReleaseNearItsStartTogglesTheInfoPanel) {
  showHome();
  wait(1);
  const double H = ui::screenBounds().height();
  home->dragEnded(140);  // a tap on the handle
  wait(0.3);
  EXPECT_FALSE(home->btnCloseCarInfoView->isHidden());
  EXPECT_EQ(tlvo::frameY(*home->selectCarView), H - OrderMapVC::kSliderHeight - OrderMapVC::kCarInfoHeight);
  EXPECT_EQ(tlvo::frameY(*home->mapView), 0);
  EXPECT_EQ(tlvo::frameY(*home->topView), -OrderMapVC::kTopBarHeight);
  home->dragEnded(140);
  wait(0.3);
  EXPECT_TRUE(home->btnCloseCarInfoView->isHidden());
  EXPECT_EQ(tlvo::frameY(*home->selectCarView), H - OrderMapVC::kSliderHeight);
  EXPECT_EQ(tlvo::frameY(*home->mapView), OrderMapVC::kTopBarHeight);
}

TEST_F(OrderMapTest, FlicksOnTheSliderAreaShowAndHideThePanel) {
  showHome();
  wait(1);
  auto area = home->selectCarView;
  area->touchBegan({150, 40}, 10.0);
  area->touchMoved({150, 20}, {150, 40}, 10.05);
  EXPECT_FALSE(home->btnCloseCarInfoView->isHidden());
  area->touchEnded({150, 20}, {150, 40});
  area->touchBegan({150, 40}, 11.0);
  area->touchMoved({150, 60}, {150, 40}, 11.05);
  EXPECT_TRUE(home->btnCloseCarInfoView->isHidden());
  EXPECT_EQ(tlvo::frameX(*home->btnSelectCar), 137);  // the handle never moved
}

TEST_F(OrderMapTest, IconsArriveFromTheWebWithoutHoldingTheScreenUp) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\0');
  server->replyText("icon/2.png", png, "image/png");
  delegate->walkerTyperArray[0]->icon = "file:///etc/passwd";  // not fetched: the default icon stays
  delegate->walkerTyperArray[1]->icon = server->url("icon/2.png");
  showHome();
  EXPECT_EQ(home->btnSelectCar->imageForState(ui::ControlState::Normal), "carIcon2");  // until it arrives
  wait(1);
  EXPECT_EQ(home->btnSelectCar->imageForState(ui::ControlState::Normal), server->url("icon/2.png"));
  EXPECT_EQ(home->selectCarTpe->imageURL(), server->url("icon/2.png"));
  home->setBtnSelectCarEndX(10, tlvo::CarSlider::Mode::Release);
  EXPECT_EQ(home->btnSelectCar->imageForState(ui::ControlState::Normal), "carIcon2");
  EXPECT_EQ(server->requests("etc/passwd").size(), 0u);
}

TEST_F(OrderMapTest, NearbyDriverFailures) {
  struct Case {
    const char* what;
    bool offline;
    Value reply;
    bool sent;
    int alertTag;
    const char* alertText;  // nullptr: no alert
  } cases[] = {
      {"offline", true, Value(), false, 0, "网络繁忙，请稍后再试."},
      {"login expired", false, ScriptedAppServer::failure(4003), true, 4003, "登陆失效，请重新登陆"},
      {"token expired", false, ScriptedAppServer::failure(4004), true, 4003, "登陆失效，请重新登陆"},
      {"another failure", false, ScriptedAppServer::failure(4001), true, 0, "无法定位到周边司机信息"},
      {"no reply", false, Value("not json"), true, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server->reply(kNearby, walkers({{22.54, 114.05}}));
    showHome();
    wait(1);
    ASSERT_EQ(pins(*home->mapView).size(), 1u);
    server->clear();
    if (c.offline) net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
    if (c.reply.is_string())
      server->replyText(kNearby, "<html>");
    else if (!c.reply.is_null())
      server->reply(kNearby, c.reply);
    home->getAllWalkers();
    wait(0.1);
    EXPECT_EQ(server->requests(kNearby).size(), c.sent ? 1u : 0u);
    EXPECT_EQ(pins(*home->mapView).size(), 1u);  // a failure keeps the pins
    auto alert = topAlert();
    if (c.alertText) {
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->message(), c.alertText);
      EXPECT_EQ(alert->tag(), c.alertTag);
      alert->dismissWithClickedButtonIndex(0);
    } else {
      EXPECT_FALSE(alert);
    }
    net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
    wait(3);
  }
}

TEST_F(OrderMapTest, TheLoginExpiredAlertLeadsToTheLoginScreen) {
  server->reply(kNearby, ScriptedAppServer::failure(4004));
  showHome();
  wait(1);
  ASSERT_TRUE(topAlert());
  ASSERT_EQ(topAlert()->tag(), 4003);
  topAlert()->tapButtonAtIndex(0);
  EXPECT_EQ(driver.visibleScreen()->screenName(), "Main_iPhone/loginVC");
}

TEST_F(OrderMapTest, WithoutCarTypesNothingIsSelectedOrAsked) {
  delegate->walkerTyperArray.clear();
  showHome();
  wait(1);
  ASSERT_TRUE(topAlert());
  EXPECT_EQ(topAlert()->message(), "车型数据没有请求到");
  topAlert()->dismissWithClickedButtonIndex(0);
  EXPECT_EQ(home->carTypeCount, 0);
  EXPECT_TRUE(home->m_carAllName.empty());
  EXPECT_EQ(home->lblCarInfo6->text(), "");
  home->dragMoving(100);
  home->dragEnded(100);
  home->setBtnSelectCarEndX(300, tlvo::CarSlider::Mode::Release);
  home->wantOrder();
  wait(1);
  EXPECT_TRUE(server->requests(kNearby).empty());
  EXPECT_EQ(driver.visibleScreen(), home);
}

TEST_F(OrderMapTest, CarTypesComeFromTheTableWhenTheListIsEmpty) {
  delegate->walkerTyperArray.clear();
  ASSERT_TRUE(tlvo::LocalTables::createWalkerTypesTable());
  for (const char* id : {"1", "2"}) {
    std::vector<std::string> row(17, "");
    row[0] = "2.5";
    row[1] = "30";
    row[5] = id;
    row[9] = std::string("车") + id;
    ASSERT_TRUE(tlvo::DbFile::insertList(tlvo::tables::kWalkerTypesTable, tlvo::tables::kWalkerTypeColumns, row));
  }
  showHome();
  wait(1);
  ASSERT_EQ(delegate->walkerTyperArray.size(), 2u);
  EXPECT_EQ(delegate->walkerTyperArray[0]->base_miles, Value(2));
  EXPECT_EQ(home->carTypeCount, 2);
  EXPECT_EQ(home->waType, 2);
  EXPECT_EQ(home->lblCarInfo6->text(), "30元(2公里)");
}

TEST_F(OrderMapTest, LocationOffThenOnSetsTheMapUpWithinOneTick) {
  location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::notDetermined);
  location::Device::shared().setAuthorizationAnswer(std::nullopt);
  showHome();
  wait(2);
  EXPECT_FALSE(home->locationManager);
  EXPECT_TRUE(home->txtPosition->text().empty());
  EXPECT_TRUE(server->requests(kNearby).empty());
  ASSERT_TRUE(home->m_timerLocationIsOn);

  location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
  loop().drain();
  advance(OrderMapVC::kLocationOnInterval);
  ASSERT_TRUE(home->locationManager);
  EXPECT_FALSE(home->m_timerLocationIsOn);
  const auto manager = home->locationManager;
  wait(5);
  EXPECT_EQ(home->locationManager, manager);  // set up once
  EXPECT_FALSE(home->txtPosition->text().empty());
  EXPECT_FALSE(server->requests(kNearby).empty());
}

TEST_F(OrderMapTest, ThePointUnderThePinsTipIsThePickUpPoint) {
  showHome();
  wait(1);
  for (bool panelShown : {false, true}) {
    SCOPED_TRACE(panelShown);
    if (panelShown) home->showCarInfoView();
    const size_t asked = server->requests(kNearby).size();
    home->mapView->userDrag(30, -50);
    EXPECT_EQ(tlvo::frameY(*home->imgDriver), home->m_imgDriverH - 20);  // lifted while the map moves
    EXPECT_TRUE(home->driverInfoView->isHidden());
    wait(1);
    EXPECT_EQ(tlvo::frameY(*home->imgDriver), home->m_imgDriverH);
    EXPECT_FALSE(home->driverInfoView->isHidden());
    const ui::Point tip{home->imgDriver->frame().midX(), home->imgDriver->frame().maxY()};
    const auto under = home->mapView->convertPointToCoordinateFromView(tip, home->mapView.get());
    EXPECT_NEAR(under.latitude, home->theCoordinate.latitude, 1e-9);
    EXPECT_NEAR(under.longitude, home->theCoordinate.longitude, 1e-9);
    EXPECT_EQ(server->requests(kNearby).size(), asked + 1);  // one request per move
  }
}

TEST_F(OrderMapTest, AFixAfterADragBringsTheMapBackToTheDevice) {
  showHome();
  wait(1);
  home->mapView->userDrag(100, 100);
  wait(1);
  const auto dragged = home->theCoordinate;
  location::Device::shared().setPosition({22.5431 + 250 / 111195.0, 114.0579});  // 250 m north
  wait(1);
  EXPECT_NE(home->theCoordinate, dragged);
  const auto centre = tlvo::CoordinateConverter::wgs84ToGcj02({22.5431 + 250 / 111195.0, 114.0579});
  EXPECT_NEAR(home->mapView->centerCoordinate().latitude, centre.latitude, 1e-6);
}

TEST_F(OrderMapTest, ThePickedAddressBecomesThePickUpPoint) {
  showHome();
  wait(1);
  const auto before = home->theCoordinate;
  const std::string text = home->txtPosition->text();
  home->searchAddressInMapWithCoordinateAndAddressAndTag({0, 0}, "无处", "");
  EXPECT_EQ(home->theCoordinate, before);
  EXPECT_EQ(home->txtPosition->text(), text);

  const location::Coordinate2D library{22.5468, 114.0565};
  home->searchAddressInMapWithCoordinateAndAddressAndTag(library, "深圳图书馆", "ignored");
  EXPECT_EQ(home->theCoordinate, library);
  EXPECT_EQ(home->txtPosition->text(), "深圳图书馆");
  const auto centre = tlvo::CoordinateConverter::wgs84ToGcj02(library);
  EXPECT_NEAR(home->mapView->centerCoordinate().latitude, centre.latitude, 1e-6);
  wait(1);
  EXPECT_NE(home->txtPosition->text(), "深圳图书馆");  // the new centre's address replaces it
}

TEST_F(OrderMapTest, APlaceFromTheSearchRecentresTheMapAndNamesTheCity) {
  showHome();
  wait(1);
  location::Placemark place;
  place.name = "莲花山公园";
  place.administrativeArea = "广东省";
  place.coordinate = {22.5558, 114.0551};
  foundation::NotificationCenter::defaultCenter().post(tlvo::kNotificationSearchLocationUpdated, nullptr,
                                                       Value{{tlvo::kLocationUpdatedInfoKey, place.toValue()}});
  EXPECT_EQ(Preferences::standard().stringForKey(UserDefaultsKeys::kCityNow), "广东省");
  const auto centre = tlvo::CoordinateConverter::wgs84ToGcj02(place.coordinate);
  EXPECT_NEAR(home->mapView->centerCoordinate().latitude, centre.latitude, 1e-9);
  EXPECT_NEAR(home->mapView->centerCoordinate().longitude, centre.longitude, 1e-9);
}

TEST_F(OrderMapTest, ThePositionFieldOpensTheAddressPickerInsteadOfEditing) {
  showHome();
  wait(1);
  driver.tap("txtPosition");
  EXPECT_FALSE(home->txtPosition->isFirstResponder());
  EXPECT_EQ(driver.visibleScreen()->screenName(), "Main_iPhone/chooseRoutesVC");
}

TEST_F(OrderMapTest, ADeniedLocationAsksOnlyWhenAnActionNeedsIt) {
  location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::denied);
  showHome();
  wait(1);
  EXPECT_FALSE(topAlert());
  home->myLocatin();
  ASSERT_TRUE(topAlert());
  EXPECT_EQ(topAlert()->tag(), 1000);
  EXPECT_EQ(topAlert()->buttonTitleAtIndex(0), "设置");
  topAlert()->tapButtonAtIndex(0);
  EXPECT_EQ(ui::Application::shared().openedURLs().back(), ui::kOpenSettingsURLString);
  // Not yet decided: no word.
  location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::notDetermined);
  EXPECT_FALSE(home->isLocation());
  EXPECT_FALSE(topAlert());
}

TEST_F(OrderMapTest, TheCityObserverFillsTheMenusCityRow) {
  showHome();
  wait(1);
  ASSERT_TRUE(home->cityCell);
  Preferences::standard().setObjectForKey("广州市", UserDefaultsKeys::kCityNow);
  EXPECT_EQ(home->cityCell->cityName(), "广州市");
  EXPECT_EQ(home->cityCell->btnCity->titleForState(ui::ControlState::Normal), "广州市");
}

// Lifetimes: a home map the router replaced goes quiet once its timer and geocoding end.
TEST_F(OrderMapTest, ADroppedHomeMapWaitingForLocationGoesWithItsTimer) {
  location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::notDetermined);
  location::Device::shared().setAuthorizationAnswer(std::nullopt);
  showHome();
  std::weak_ptr<OrderMapVC> dropped = home;
  home.reset();
  wait(1);
  delegate->setNavigationControllerRootViewController(std::make_shared<ui::ViewController>());
  ASSERT_FALSE(dropped.expired());  // its timer holds it
  Preferences::standard().removeObjectForKey(UserDefaultsKeys::kCityNow);
  location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
  wait(1);
  EXPECT_TRUE(dropped.expired());
  wait(5);
  EXPECT_TRUE(server->requests(kNearby).empty());
  EXPECT_FALSE(Preferences::standard().stringForKey(UserDefaultsKeys::kCityNow));
}

TEST_F(OrderMapTest, ADroppedHomeMapIgnoresItsPendingGeocodeAndReplies) {
  showHome();
  std::weak_ptr<OrderMapVC> dropped = home;
  home.reset();
  loop().drain();
  delegate->setNavigationControllerRootViewController(std::make_shared<ui::ViewController>());
  Preferences::standard().removeObjectForKey(UserDefaultsKeys::kCityNow);
  settle();  // what was sent before the drop arrives, and its answer finds the screen gone
  const size_t asked = server->requests(kNearby).size();
  wait(5);
  EXPECT_TRUE(dropped.expired());
  EXPECT_EQ(server->requests(kNearby).size(), asked);
  EXPECT_FALSE(Preferences::standard().stringForKey(UserDefaultsKeys::kCityNow));
}

}  // namespace
