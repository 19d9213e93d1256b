// The home map against a scripted app server, on virtual time: the load, the device's location and
// the map's moves, the slider's snaps and the nearby drivers, the position field and its pickers.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "booking/select_car_view.h"
#include "booking/walker_annotation.h"
#include "location/coordinate_converter.h"
#include "location/tl_location_manager.h"
#include "navigation/booking_handover.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/render.h"
#include "platform/ui/touch.h"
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

// Path of the nearby-drivers request; every test filters the scripted server's recorded requests
// and replies by it.
constexpr const char* kNearby = "owner/nearby-walkers";

// Builds a success reply with one walker per coordinate, ids counting up from 301 and type 2, so
// pins can be matched to the pairs in the order given.
Value walkers(std::initializer_list<std::pair<double, double>> at) {
  Value list = Value::array();
  int id = 301;
  for (auto [lat, lng] : at)
    list.push_back({{"id", std::to_string(id++)}, {"latitude", lat}, {"longitude", lng}, {"type", 2}});
  return ScriptedAppServer::success({{"walkers", list}});
}

// Keeps only the map's WalkerAnnotation entries, so the count follows the walkers the server sent
// (two walkers give two pins) and nothing else on the map.
std::vector<std::shared_ptr<tlvo::WalkerAnnotation>> pins(map::MapView& map) {
  std::vector<std::shared_ptr<tlvo::WalkerAnnotation>> out;
  for (const auto& a : map.annotations())
    if (auto pin = std::dynamic_pointer_cast<tlvo::WalkerAnnotation>(a)) out.push_back(pin);
  return out;
}

// Null when the key window's top panel is not an alert, which is how the tests check that no alert
// appeared.
std::shared_ptr<ui::AlertView> topAlert() {
  return std::dynamic_pointer_cast<ui::AlertView>(ui::Application::shared().keyWindow()->topPanel());
}

// The home screen (home), the scripted server, the app delegate, the gesture driver and the
// virtual clock's wait and advance all come from HomeMapTest.
class OrderMapTest : public testsupport::HomeMapTest {};

TEST_F(OrderMapTest, LoadSelectsTheSecondTypeAndAsksForItsDriversAtTheDevice) {
  showHome();
  wait(1);

  // At load the type is 2 while currentCarIndex is still 0; after any snap the two agree, as the
  // slider cases show.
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
  // The request's coordinates are parsed back and compared at 1e-9, so the text sent must carry
  // the device coordinate without rounding it away.
  EXPECT_NEAR(foundation::leadingNumber(params.at("latitude")), home->theCoordinate.latitude, 1e-9);
  EXPECT_NEAR(foundation::leadingNumber(params.at("longitude")), home->theCoordinate.longitude, 1e-9);
  // At load the nearby request carries no owner_id or token field.
  EXPECT_FALSE(params.count("owner_id"));
  EXPECT_FALSE(params.count("token"));

  // The address of the point under the pin, without country, province or city.
  const std::string address = home->txtPosition->text();
  EXPECT_FALSE(address.empty());
  EXPECT_EQ(address.find("中国"), std::string::npos);
  EXPECT_EQ(address.find("深圳市"), std::string::npos);
  // The stripped city is kept under kCityNow instead.
  EXPECT_EQ(Preferences::standard().stringForKey(UserDefaultsKeys::kCityNow), "深圳市");
}

TEST_F(OrderMapTest, DriversBecomePinsNamedAfterTheLastSnappedSlot) {
  server->reply(kNearby, walkers({{22.54, 114.05}, {22.55, 114.06}}));
  showHome();
  wait(1);
  auto shown = pins(*home->mapView);
  ASSERT_EQ(shown.size(), 2u);
  // The pin's coordinate is the server's pair, with no conversion applied.
  EXPECT_EQ(shown[0]->coordinate(), (location::Coordinate2D{22.54, 114.05}));  // as the server sent it
  // The title is the type the request asked for, 2 at load.
  EXPECT_EQ(shown[0]->title(), "2");
  // The pin image's suffix follows currentCarIndex: 0 here, and Icon1 once the index becomes 1.
  EXPECT_EQ(home->mapView->viewForAnnotation(shown[0])->image(), "annotation_car_Icon0");

  // A tap on the first slot: the type follows once the snap's animation has ended.
  server->clear();
  // x 10 falls in the first slot; waType still reads 2 right after the call and becomes 1 only
  // after the 0.3 s snap animation.
  home->setBtnSelectCarEndX(10, tlvo::CarSlider::Mode::Release);
  EXPECT_EQ(home->waType, 2);
  wait(0.3);
  EXPECT_EQ(home->waType, 1);
  EXPECT_EQ(home->currentCarIndex, 1);
  EXPECT_EQ(tlvo::frameX(*home->btnSelectCar), 31);
  EXPECT_EQ(home->lblCarInfo6->text(), "30元(5公里)");
  // Exactly one nearby request follows the snap, asking for the new type 1.
  ASSERT_EQ(server->requests(kNearby).size(), 1u);
  EXPECT_EQ(server->requests(kNearby).front().params.at("type"), "1");
  shown = pins(*home->mapView);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(home->mapView->viewForAnnotation(shown[1])->image(), "annotation_car_Icon1");
  // The user's own position has a pin view of the same kind.
  EXPECT_TRUE(std::dynamic_pointer_cast<tlvo::WalkerAnnotation>(
      home->mapView->viewForAnnotation(home->mapView->userLocation())));
}

// Fingers on the slider, in points of the slider area (the handle rests at 137...181 and its
// centre at y 49; the strip lies around it). Each gesture ends with one snap, then one drivers
// request for the type it selects.
TEST_F(OrderMapTest, FingersOnTheSliderChooseTheSlot) {
  // One gesture per case: the screen width, the finger's start and end in slider-area points, then
  // the expected type, the handle's left edge and whether the panel opened.
  struct Case {
    const char* what;
    int screenWidth;  // 375 brings a fourth car type
    ui::Point from;
    ui::Point to;
    int waType;
    int handleX;
    bool panelShown;
  } cases[] = {
      {"the handle released left of the first slot's centre", 320, {159, 49}, {52, 49}, 1, 31, false},
      {"the handle released on the first slot's centre", 320, {159, 49}, {53, 49}, 1, 31, false},
      {"the handle released on the last slot's centre", 320, {159, 49}, {265, 49}, 3, 243, false},
      {"the handle released right of the last slot's centre", 320, {159, 49}, {266, 49}, 3, 243, false},
      {"a tap on the handle", 320, {159, 49}, {159, 49}, 2, 137, true},
      // The tap test measures from the handle's left edge at load, 137.
      {"the handle dragged and released within 14 points of 137", 320, {159, 49}, {140, 49}, 2, 137, true},
      {"the handle dragged and released 38 points from 137", 320, {159, 49}, {175, 49}, 2, 137, false},
      {"a tap on the strip's first slot", 320, {30, 40}, {30, 40}, 1, 31, false},
      {"a tap on the strip's last point", 320, {319, 40}, {319, 40}, 3, 243, false},
      {"a drag along the strip, lifted in motion: the slot under the handle",
       320,
       {60, 40},
       {200, 40},
       3,
       243,
       false},
      // Steps of 9 points: the release is slow, and chooses the slot under the last step's start.
      {"a slow drag along the strip: the slot under the finger", 320, {60, 40}, {105, 40}, 1, 31, false},
      {"375 points, four types: a tap on the strip's last point", 375, {374, 40}, {374, 40}, 4, 303, false},
      {"375 points, four types: a tap 3 points from the edge", 375, {372, 40}, {372, 40}, 4, 303, false},
  };
  // Each case starts a fresh home screen at its width and clears the server's requests, so the
  // single request counted is the one the gesture caused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui::setScreenBounds(ui::Rect(0, 0, c.screenWidth, 568));
    window()->setFrame(ui::screenBounds());
    // At 375 points a fourth type joins the list; it is cut back to three at the end of the
    // iteration so later cases see three types again.
    if (c.screenWidth == 375) delegate->walkerTyperArray.push_back(carType(4, "中货车", "60"));
    showHome();
    wait(1);
    server->clear();
    driver.drag("selectCarView", c.from, c.to);
    wait(0.3);
    EXPECT_EQ(home->waType, c.waType);
    // After a gesture currentCarIndex equals waType, the 1-based slot number, so slot 3 has index
    // 3.
    EXPECT_EQ(home->currentCarIndex, c.waType);
    // The handle is 44 wide, so its left edge is the slot centre minus 22: centre 53 gives 31,
    // centre 159 gives 137 and centre 265 gives 243.
    EXPECT_EQ(tlvo::frameX(*home->btnSelectCar), c.handleX);
    EXPECT_EQ(!home->btnCloseCarInfoView->isHidden(), c.panelShown);
    auto asked = server->requests(kNearby);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().params.at("type"),
              foundation::textOf(delegate->walkerTyperArray[static_cast<size_t>(c.waType) - 1]->id));
    delegate->walkerTyperArray.resize(3);
  }
}

TEST_F(OrderMapTest, TheHandleFollowsTheFingerAndAsksNothingUntilItLifts) {
  showHome();
  wait(1);
  server->clear();
  // Converts a point on the handle's centre line (y 49) of the slider area into window coordinates
  // for the finger.
  const auto at = [&](double x) { return home->selectCarView->convertPointToView({x, 49}, nullptr); };
  auto finger = ui::Finger::down(window(), at(159));
  ASSERT_EQ(finger->view(), home->btnSelectCar);
  // Steps of 15 points every 0.05 s; the handle's centre follows the finger and the slot under it
  // is chosen while the finger is still down.
  for (double x : {170.0, 185.0, 200.0}) {
    advance(0.05);
    finger->moveTo(at(x));
  }
  EXPECT_EQ(home->btnSelectCar->center().x, 200);
  EXPECT_EQ(home->currentCarIndex, 2);  // the slot under the finger, chosen while dragging
  // Past the last slot's centre the handle waits; a finger that leaves it still drags it back.
  advance(0.05);
  finger->moveTo(at(290));
  // x 290 lies past the last slot's centre at 265, so the handle stays at 200.
  EXPECT_EQ(home->btnSelectCar->center().x, 200);
  advance(0.05);
  finger->moveTo(at(240));
  EXPECT_EQ(home->btnSelectCar->center().x, 240);
  EXPECT_EQ(home->currentCarIndex, 3);
  wait(1);
  // Nothing is requested and waType stays 2 while the finger is down, even a second later.
  EXPECT_TRUE(server->requests(kNearby).empty());
  EXPECT_EQ(home->waType, 2);
  // Lifting at 290 snaps the handle to slot 3, left edge 243, and sends the one request.
  finger->lift(at(290));
  wait(0.3);
  EXPECT_EQ(home->waType, 3);
  EXPECT_EQ(tlvo::frameX(*home->btnSelectCar), 243);
  EXPECT_EQ(server->requests(kNearby).size(), 1u);
}

// A quick vertical move of a finger on the strip (more than 10 points between two events, slower
// than 100 points a second sideways) shows or hides the panel instead of dragging the handle.
TEST_F(OrderMapTest, AQuickVerticalFlickOnTheStripShowsOrHidesThePanel) {
  showHome();
  wait(1);
  const double H = ui::screenBounds().height();
  // One move between down and lift, 0.05 s apart, with no sideways motion: 20 points of vertical
  // travel counts as a flick, 10 does not.
  const auto flick = [&](double x, double fromY, double toY) {
    auto finger = ui::Finger::down(window(), home->selectCarView->convertPointToView({x, fromY}, nullptr));
    advance(0.05);
    finger->moveTo(home->selectCarView->convertPointToView({x, toY}, nullptr));
    advance(0.05);
    finger->lift();
    wait(0.3);
  };
  flick(120, 40, 20);  // upwards, over the handle's slot
  EXPECT_FALSE(home->btnCloseCarInfoView->isHidden());
  // With the panel up the slider sits kCarInfoHeight higher, the map moves to y 0 and the top bar
  // is pushed above the screen by its own height.
  EXPECT_EQ(tlvo::frameY(*home->selectCarView), H - OrderMapVC::kSliderHeight - OrderMapVC::kCarInfoHeight);
  EXPECT_EQ(tlvo::frameY(*home->mapView), 0);
  EXPECT_EQ(tlvo::frameY(*home->topView), -OrderMapVC::kTopBarHeight);
  flick(120, 20, 40);  // downwards
  EXPECT_TRUE(home->btnCloseCarInfoView->isHidden());
  EXPECT_EQ(tlvo::frameY(*home->selectCarView), H - OrderMapVC::kSliderHeight);
  // With the panel down the map sits just below the top bar again.
  EXPECT_EQ(tlvo::frameY(*home->mapView), OrderMapVC::kTopBarHeight);
  EXPECT_EQ(tlvo::frameX(*home->btnSelectCar), 137);  // the handle never moved
  EXPECT_EQ(home->waType, 2);
  // A move of 10 points is no flick: the panel stays down.
  flick(120, 40, 30);
  EXPECT_TRUE(home->btnCloseCarInfoView->isHidden());
  // The close button puts the panel down again.
  flick(120, 40, 20);
  driver.tap("btnCloseCarInfoView");
  wait(0.3);
  EXPECT_TRUE(home->btnCloseCarInfoView->isHidden());
  EXPECT_EQ(tlvo::frameY(*home->selectCarView), H - OrderMapVC::kSliderHeight);
}

TEST_F(OrderMapTest, IconsArriveFromTheWebWithoutHoldingTheScreenUp) {
  // Eight signature bytes and forty zero bytes, served as image/png, as the second type's icon.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\0');
  server->replyText("icon/2.png", png, "image/png");
  delegate->walkerTyperArray[0]->icon = "file:///etc/passwd";  // not fetched: the default icon stays
  delegate->walkerTyperArray[1]->icon = server->url("icon/2.png");
  showHome();
  // Until the fetch completes the handle keeps its default image.
  EXPECT_EQ(home->btnSelectCar->imageForState(ui::ControlState::Normal), "carIcon2");  // until it arrives
  wait(1);
  // Once loaded, both the handle and selectCarTpe report the icon's URL.
  EXPECT_EQ(home->btnSelectCar->imageForState(ui::ControlState::Normal), server->url("icon/2.png"));
  EXPECT_EQ(home->selectCarTpe->imageURL(), server->url("icon/2.png"));
  home->setBtnSelectCarEndX(10, tlvo::CarSlider::Mode::Release);
  // After the snap to the first type, whose icon is a file URL, the handle shows carIcon2 again.
  EXPECT_EQ(home->btnSelectCar->imageForState(ui::ControlState::Normal), "carIcon2");
  // The file URL never reaches the server.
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
  // Each case loads one pin first, then forces one more nearby call with the case's condition in
  // place.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server->reply(kNearby, walkers({{22.54, 114.05}}));
    showHome();
    wait(1);
    ASSERT_EQ(pins(*home->mapView).size(), 1u);
    server->clear();
    if (c.offline) net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
    // A string reply stands for a body that is not JSON, served as text.
    if (c.reply.is_string())
      server->replyText(kNearby, "<html>");
    else if (!c.reply.is_null())
      server->reply(kNearby, c.reply);
    home->getAllWalkers();
    wait(0.1);
    EXPECT_EQ(server->requests(kNearby).size(), c.sent ? 1u : 0u);
    // In every case the pin from the earlier success stays on the map.
    EXPECT_EQ(pins(*home->mapView).size(), 1u);  // a failure keeps the pins
    auto alert = topAlert();
    if (c.alertText) {
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->message(), c.alertText);
      // Codes 4003 and 4004 both raise the alert tagged 4003; the offline case and code 4001 raise
      // untagged alerts with different messages.
      EXPECT_EQ(alert->tag(), c.alertTag);
      alert->dismissWithClickedButtonIndex(0);
    } else {
      EXPECT_FALSE(alert);
    }
    // Reachability is restored and the clock run on before the next case starts a new screen.
    net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
    wait(3);
  }
}

TEST_F(OrderMapTest, TheLoginExpiredAlertLeadsToTheLoginScreen) {
  server->reply(kNearby, ScriptedAppServer::failure(4004));
  showHome();
  wait(1);
  ASSERT_TRUE(topAlert());
  // A 4004 at load raises the same 4003-tagged alert.
  ASSERT_EQ(topAlert()->tag(), 4003);
  topAlert()->tapButtonAtIndex(0);
  // Its first button leads to the login screen.
  EXPECT_EQ(driver.visibleScreen()->screenName(), "Main_iPhone/loginVC");
}

TEST_F(OrderMapTest, WithoutCarTypesNothingIsSelectedOrAsked) {
  delegate->walkerTyperArray.clear();
  showHome();
  wait(1);
  ASSERT_TRUE(topAlert());
  EXPECT_EQ(topAlert()->message(), "车型数据没有请求到");
  topAlert()->dismissWithClickedButtonIndex(0);
  // With no types from the list or the table, the count is 0 and the strip has no names.
  EXPECT_EQ(home->carTypeCount, 0);
  EXPECT_TRUE(home->m_carAllName.empty());
  EXPECT_EQ(home->lblCarInfo6->text(), "");
  // Fingers on the handle and on the strip, and the order button: nothing to select or order.
  driver.drag("btnSelectCar", {22, 22}, {80, 22});
  driver.drag("selectCarView", {300, 40}, {300, 40});
  driver.drag("selectCarView", {30, 40}, {200, 40});
  driver.tap("btnWantOrder");
  wait(1);
  // None of the gestures or the order button changes waType from 2, asks for drivers or leaves the
  // home screen.
  EXPECT_EQ(home->waType, 2);
  EXPECT_EQ(home->lblCarInfo6->text(), "");
  EXPECT_TRUE(server->requests(kNearby).empty());
  EXPECT_EQ(driver.visibleScreen(), home);
}

TEST_F(OrderMapTest, CarTypesComeFromTheTableWhenTheListIsEmpty) {
  delegate->walkerTyperArray.clear();
  ASSERT_TRUE(tlvo::LocalTables::createWalkerTypesTable());
  for (const char* id : {"1", "2"}) {
    // Rows have 17 columns; only the first two, the id at 5 and the name at 9 are filled.
    std::vector<std::string> row(17, "");
    row[0] = "2.5";
    row[1] = "30";
    row[5] = id;
    row[9] = std::string("车") + id;
    ASSERT_TRUE(
        tlvo::DbFile::insertList(tlvo::tables::kWalkerTypesTable, tlvo::tables::kWalkerTypeColumns, row));
  }
  showHome();
  wait(1);
  ASSERT_EQ(delegate->walkerTyperArray.size(), 2u);
  // The 2.5 in the first column arrives as base_miles 2.
  EXPECT_EQ(delegate->walkerTyperArray[0]->base_miles, Value(2));
  EXPECT_EQ(home->carTypeCount, 2);
  EXPECT_EQ(home->waType, 2);
  // The label joins the second column's 30 with the 2 miles.
  EXPECT_EQ(home->lblCarInfo6->text(), "30元(2公里)");
}

TEST_F(OrderMapTest, LocationOffThenOnSetsTheMapUpWithinOneTick) {
  // Location undecided with no answer coming: no manager is made, the field stays empty, nothing
  // is asked and a timer keeps checking.
  location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::notDetermined);
  location::Device::shared().setAuthorizationAnswer(std::nullopt);
  showHome();
  wait(2);
  EXPECT_FALSE(home->locationManager);
  EXPECT_TRUE(home->txtPosition->text().empty());
  EXPECT_TRUE(server->requests(kNearby).empty());
  ASSERT_TRUE(home->m_timerLocationIsOn);

  location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
  // Once access is granted, one kLocationOnInterval tick is enough to create the manager and end
  // the timer.
  loop().drain();
  advance(OrderMapVC::kLocationOnInterval);
  ASSERT_TRUE(home->locationManager);
  EXPECT_FALSE(home->m_timerLocationIsOn);
  const auto manager = home->locationManager;
  wait(5);
  // The manager made on that tick is still the same one five seconds later.
  EXPECT_EQ(home->locationManager, manager);  // set up once
  EXPECT_FALSE(home->txtPosition->text().empty());
  EXPECT_FALSE(server->requests(kNearby).empty());
}

TEST_F(OrderMapTest, ThePointUnderThePinsTipIsThePickUpPoint) {
  showHome();
  wait(1);
  // The same checks run with the info panel down and with it up.
  for (bool panelShown : {false, true}) {
    SCOPED_TRACE(panelShown);
    if (panelShown) home->showCarInfoView();
    const size_t asked = server->requests(kNearby).size();
    const auto centre = home->mapView->centerCoordinate();
    // A finger on the map, clear of the bubble, the handle and the menu's edge.
    const auto at = [&](double x, double y) { return home->mapView->convertPointToView({x, y}, nullptr); };
    auto finger = ui::Finger::down(window(), at(250, 300));
    ASSERT_EQ(finger->view(), home->mapView);
    advance(0.05);
    finger->moveTo(at(265, 275));
    advance(0.05);
    finger->moveTo(at(280, 250));
    // While the map moves the pin image rises 20 points above its resting height and the bubble
    // hides.
    EXPECT_EQ(tlvo::frameY(*home->imgDriver), home->m_imgDriverH - 20);  // lifted while the map moves
    EXPECT_TRUE(home->driverInfoView->isHidden());
    finger->lift();
    wait(1);
    EXPECT_NE(home->mapView->centerCoordinate(), centre);
    EXPECT_EQ(tlvo::frameY(*home->imgDriver), home->m_imgDriverH);
    EXPECT_FALSE(home->driverInfoView->isHidden());
    // The pin's tip is its bottom centre; the map coordinate under it must equal theCoordinate to
    // 1e-9 after the move.
    const ui::Point tip{home->imgDriver->frame().midX(), home->imgDriver->frame().maxY()};
    const auto under = home->mapView->convertPointToCoordinateFromView(tip, home->mapView.get());
    EXPECT_NEAR(under.latitude, home->theCoordinate.latitude, 1e-9);
    EXPECT_NEAR(under.longitude, home->theCoordinate.longitude, 1e-9);
    // Each finished move sends exactly one more nearby request.
    EXPECT_EQ(server->requests(kNearby).size(), asked + 1);  // one request per move
  }
}

TEST_F(OrderMapTest, TheButtonAndEachFixBringTheMapBackToTheDevice) {
  showHome();
  wait(1);
  const auto device = home->theCoordinate;
  driver.drag("mapView", {250, 300}, {150, 200});
  wait(1);
  EXPECT_NE(home->theCoordinate, device);
  driver.tap("btnMayLocation");
  wait(1);
  EXPECT_EQ(home->theCoordinate, device);
  driver.drag("mapView", {250, 300}, {150, 200});
  wait(1);
  const auto dragged = home->theCoordinate;
  // 250 / 111195 is the latitude offset, in degrees, for 250 metres.
  location::Device::shared().setPosition({22.5431 + 250 / 111195.0, 114.0579});  // 250 m north
  wait(1);
  EXPECT_NE(home->theCoordinate, dragged);
  // Device fixes are WGS-84, and the map centre is compared with their GCJ-02 conversion, within
  // 1e-6.
  const auto centre = tlvo::CoordinateConverter::wgs84ToGcj02({22.5431 + 250 / 111195.0, 114.0579});
  EXPECT_NEAR(home->mapView->centerCoordinate().latitude, centre.latitude, 1e-6);
}

TEST_F(OrderMapTest, ThePickedAddressBecomesThePickUpPoint) {
  showHome();
  wait(1);
  const auto before = home->theCoordinate;
  const std::string text = home->txtPosition->text();
  // A pick at {0, 0} changes neither the point nor the field's text.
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
  // A second later the address looked up for the new centre replaces the picked name.
  EXPECT_NE(home->txtPosition->text(), "深圳图书馆");  // the new centre's address replaces it
}

TEST_F(OrderMapTest, APlaceFromTheSearchRecentresTheMapAndNamesTheCity) {
  showHome();
  wait(1);
  location::Placemark place;
  place.name = "莲花山公园";
  place.administrativeArea = "广东省";
  place.coordinate = {22.5558, 114.0551};
  foundation::NotificationCenter::defaultCenter().post(
      tlvo::kNotificationSearchLocationUpdated, nullptr,
      Value{{tlvo::kLocationUpdatedInfoKey, place.toValue()}});
  // The place has a province but no city, and the province is stored under kCityNow at once, with
  // no wait after the post.
  EXPECT_EQ(Preferences::standard().stringForKey(UserDefaultsKeys::kCityNow), "广东省");
  const auto centre = tlvo::CoordinateConverter::wgs84ToGcj02(place.coordinate);
  EXPECT_NEAR(home->mapView->centerCoordinate().latitude, centre.latitude, 1e-9);
  EXPECT_NEAR(home->mapView->centerCoordinate().longitude, centre.longitude, 1e-9);
}

TEST_F(OrderMapTest, APlaceWithoutACityKeepsTheLastCity) {
  // The gazetteer knows only this place, which has no city.
  location::Placemark nowhere;  // somewhere the gazetteer knows no city of
  nowhere.name = "无名码头";
  nowhere.thoroughfare = "海堤路";
  nowhere.coordinate = {22.5431, 114.0579};
  location::Gazetteer::shared().setPlaces({nowhere});
  Preferences::standard().setObjectForKey("深圳市", UserDefaultsKeys::kCityNow);
  const auto city = [] { return Preferences::standard().stringForKey(UserDefaultsKeys::kCityNow); };
  showHome();
  wait(1);  // the first fix, its address and the map's move
  // The stored city survives the first fix, a fix 250 m on, and the same place arriving from the
  // search.
  EXPECT_EQ(city(), "深圳市");
  location::Device::shared().setPosition({22.5431 + 250 / 111195.0, 114.0579});  // a fix 250 m on
  wait(1);
  EXPECT_EQ(city(), "深圳市");
  foundation::NotificationCenter::defaultCenter().post(
      tlvo::kNotificationSearchLocationUpdated, nullptr,
      Value{{tlvo::kLocationUpdatedInfoKey, nowhere.toValue()}});
  wait(1);
  EXPECT_EQ(city(), "深圳市");
}

TEST_F(OrderMapTest, ThePositionFieldOpensTheAddressPickerInsteadOfEditing) {
  showHome();
  wait(1);
  driver.tap("txtPosition");
  // The tap never starts editing; it opens the route chooser instead.
  EXPECT_FALSE(home->txtPosition->isFirstResponder());
  EXPECT_EQ(driver.visibleScreen()->screenName(), "Main_iPhone/chooseRoutesVC");
}

TEST_F(OrderMapTest, ADeniedLocationAsksOnlyWhenAnActionNeedsIt) {
  location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::denied);
  showHome();
  wait(1);
  // With access denied, loading alone raises no alert.
  EXPECT_FALSE(topAlert());
  // The locate button and the position field ask for it, and do nothing else.
  for (const char* control : {"btnMayLocation", "txtPosition"}) {
    SCOPED_TRACE(control);
    driver.tap(control);
    ASSERT_TRUE(topAlert());
    // Each control raises the alert tagged 1000; its first button opens the system settings URL
    // and the home screen stays visible.
    EXPECT_EQ(topAlert()->tag(), 1000);
    EXPECT_EQ(topAlert()->buttonTitleAtIndex(0), "设置");
    topAlert()->tapButtonAtIndex(0);
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), ui::kOpenSettingsURLString);
    EXPECT_EQ(driver.visibleScreen(), home);
  }
  // Not yet decided: no word.
  location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::notDetermined);
  // While access is undecided, isLocation is false and raises no alert.
  EXPECT_FALSE(home->isLocation());
  EXPECT_FALSE(topAlert());
}

TEST_F(OrderMapTest, TheCityObserverFillsTheMenusCityRow) {
  showHome();
  wait(1);
  ASSERT_TRUE(home->cityCell);
  Preferences::standard().setObjectForKey("广州市", UserDefaultsKeys::kCityNow);
  // The city row changes as soon as kCityNow is written, with no wait.
  EXPECT_EQ(home->cityCell->cityName(), "广州市");
  EXPECT_EQ(home->cityCell->btnCity->titleForState(ui::ControlState::Normal), "广州市");
  // The city button, like the rest of its row, opens the location search.
  driver.tap("btnMenu");
  driver.tap("btnCity");
  EXPECT_EQ(driver.visibleScreen()->screenName(), "TLSearchLocationViewController");
}

// Lifetimes: a home map the router replaced goes quiet once its timer and geocoding end.
TEST_F(OrderMapTest, ADroppedHomeMapWaitingForLocationGoesWithItsTimer) {
  location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::notDetermined);
  location::Device::shared().setAuthorizationAnswer(std::nullopt);
  showHome();
  // Only the weak pointer remains; the root is replaced after a second, while the screen is still
  // waiting for location access.
  std::weak_ptr<OrderMapVC> dropped = home;
  home.reset();
  wait(1);
  delegate->setNavigationControllerRootViewController(std::make_shared<ui::ViewController>());
  // The pending location timer is what keeps the screen alive.
  ASSERT_FALSE(dropped.expired());  // its timer holds it
  Preferences::standard().removeObjectForKey(UserDefaultsKeys::kCityNow);
  location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
  // Access granted now: within a second the screen is released, and over the next five seconds it
  // neither asks for drivers nor writes the city it cleared.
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
  // Replies to anything sent before the drop arrive after the screen is gone.
  settle();  // what was sent before the drop arrives, and its answer finds the screen gone
  const size_t asked = server->requests(kNearby).size();
  wait(5);
  EXPECT_TRUE(dropped.expired());
  // No further nearby request is sent, and the city stays unwritten.
  EXPECT_EQ(server->requests(kNearby).size(), asked);
  EXPECT_FALSE(Preferences::standard().stringForKey(UserDefaultsKeys::kCityNow));
}

}  // namespace
