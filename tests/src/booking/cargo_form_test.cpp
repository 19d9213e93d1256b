// The cargo form and its stop editor on virtual time, with the directions stand-in, the gazetteer
// and no app server: the stops and the add button, the tip, the chain of legs and its failure, and
// what the editor writes back into the form.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "booking/broadcast_view_controller.h"
#include "booking/cargo_fare.h"
#include "booking/edit_routes_info_vc.h"
#include "booking/estimate_cost_vc.h"
#include "booking/order_info_core.h"
#include "booking/order_info_vc.h"
#include "model/order.h"
#include "model/walker_type.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/location/device.h"
#include "platform/location/gazetteer.h"
#include "platform/location/geocoder.h"
#include "platform/map/directions.h"
#include "platform/net/reachability.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "src/app/app_test_support.h"
#include "store/db_file.h"
#include "store/local_tables.h"
#include "store/user_defaults_keys.h"
#include "support/scripted_app_server.h"

namespace {

using location::Coordinate2D;
using tlvo::CargoStop;
using Ids = tlvo::StoryboardScreenIds;
using Keys = tlvo::UserDefaultsKeys;
namespace info = tlvo::order_info;

// kCivicCentre is both the device's last fix and the start that openForm gives the form, so every
// chain of legs begins there; legKm measures the same pairs to get the distances the estimate
// should show.
const Coordinate2D kCivicCentre{22.5433, 114.0577};
const Coordinate2D kLotusHill{22.5558, 114.0551};
const Coordinate2D kExhibition{22.5335, 114.0556};

// Each test starts logged in with a name, phone and city in preferences, the network reachable,
// the startup screens registered and a bare home screen as root of the main navigation controller.
// TearDown undoes each of these, because they live in shared singletons and would otherwise carry
// over into the next test.
class CargoFormTest : public testsupport::AppDelegateTest {
 protected:
  void SetUp() override {
    AppDelegateTest::SetUp();
    // Reachability is set explicitly because the stop editor checks it on every map move;
    // OfflineAMapMoveAlertsAndKeepsThePlace flips it to notReachable.
    net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
    location::Device::shared().setLastFix(location::Location(kCivicCentre.latitude, kCivicCentre.longitude));
    // The registry is cleared and refilled so that instantiate in openForm finds the order form
    // under the main storyboard.
    ui::ScreenRegistry::shared().reset();
    tlvo::registerStartupScreens();
    auto& prefs = foundation::Preferences::standard();
    prefs.setBoolForKey(true, Keys::kIsLogin);
    prefs.setObjectForKey("王五", Keys::kName);
    prefs.setObjectForKey("13900000000", Keys::kPhoneNumber);
    prefs.setObjectForKey("深圳市", Keys::kCityNow);
    // With home as root, popToRootViewController in the estimate cases returns here and drops the
    // form and whatever it pushed.
    home = std::make_shared<ui::ViewController>();
    delegate->mainNavigationController = std::make_shared<tlvo::TLNavigationViewController>(home);
    window()->setRootViewController(delegate->mainNavigationController);
  }
  void TearDown() override {
    // Pending callbacks are drained first, while the form and navigation still exist, so none of
    // them runs against released objects.
    loop().drain();
    form.reset();
    window()->setRootViewController(nullptr);
    delegate->mainNavigationController = nullptr;
    // A successful measurement hands the form's order to the delegate, so it is cleared here as
    // well.
    delegate->order = nullptr;
    home.reset();
    auto& prefs = foundation::Preferences::standard();
    for (const char* key : {Keys::kIsLogin, Keys::kName, Keys::kPhoneNumber, Keys::kCityNow})
      prefs.removeObjectForKey(key);
    location::Gazetteer::shared().reset();
    location::Device::shared().reset();
    ui::ScreenRegistry::shared().reset();
    AppDelegateTest::TearDown();
  }

  // The van's tariff is base 40 and 4 per kilometre, as texts. The form is pushed without
  // animation, and the drain lets its view load before the test reads it; a fresh form holds two
  // rows, the start and one empty stop.
  void openForm() {
    auto van = std::make_shared<tlvo::WalkerType>();
    van->id = 2;
    van->base_price = "40";
    van->price_per_kilometer = "4";
    form = std::dynamic_pointer_cast<tlvo::OrderInfoVC>(
        ui::ScreenRegistry::shared().instantiate(Ids::kMainIPhone, Ids::kOrderInfoVC));
    ASSERT_NE(form, nullptr);
    form->setWalkerType(van);
    form->setStartAddress("福田区福中三路2012号");
    form->setStartCoordinate(kCivicCentre);
    nav()->pushViewController(form, false);
    loop().drain();
  }
  // The form with stops 1.. at these places, each with a receiver.
  void fillStops(const std::vector<Coordinate2D>& places) {
    // Row 0 is the start, so rows are added until there are places.size() + 1. For example, a
    // fresh form has 2 rows and two places make the loop run once, giving 3. Rows are never
    // removed, so extra rows are left as they are.
    for (size_t i = form->allAddressArray.size(); i < places.size() + 1; ++i) form->addMoreAddress();
    // Each stop is named "stopN" with receiver "r" and phone "1", enough for the form's
    // completeness check; the editor tests type onto these values.
    for (size_t i = 0; i < places.size(); ++i)
      form->allAddressArray[i + 1] = info::makeStop("stop" + std::to_string(i + 1), places[i], "r", "1");
  }
  std::shared_ptr<ui::NavigationController> nav() { return delegate->mainNavigationController; }
  std::shared_ptr<ui::ViewController> shown() { return nav()->topViewController(); }
  // It returns the empty string when the top panel is no alert, so comparing with "" also checks
  // that no alert is showing.
  std::string alertMessage() {
    auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topPanel());
    return alert ? alert->message() : "";
  }
  // The directions service is queried directly for one pair, and the first route's metres are
  // rounded with legKilometres, just as a cargo leg is counted.
  static double legKm(Coordinate2D from, Coordinate2D to) {
    auto answer = map::Directions::answer(
        {map::MapItem::forCoordinate(from), map::MapItem::forCoordinate(to), true}, nullptr);
    return tlvo::cargo_fare::legKilometres(answer->routes.front().distance);
  }

  std::shared_ptr<ui::ViewController> home;
  std::shared_ptr<tlvo::OrderInfoVC> form;
};

// Nine taps take the form from 2 rows to 11, where the add button hides. Each added row moves
// otherInfoView down by kRowHeight, and each deleted row moves it back up by the same amount.
TEST_F(CargoFormTest, FirstStopsAddButtonAndDeletableRows) {
  openForm();
  ASSERT_EQ(form->allAddressArray.size(), 2u);
  EXPECT_NE(driver.render().find("王五  13900000000"), std::string::npos);
  const double otherInfoY = form->otherInfoView->frame().minY();

  // The button's state is checked before each tap, so all nine additions happen with it visible.
  for (int i = 0; i < 9; ++i) {
    EXPECT_FALSE(form->btnAddAddress->isHidden()) << i;
    driver.tap("btnAddAddress");
  }
  EXPECT_EQ(form->allAddressArray.size(), 11u);
  EXPECT_TRUE(form->btnAddAddress->isHidden());
  EXPECT_EQ(form->otherInfoView->frame().minY(), otherInfoY + 9 * tlvo::OrderInfoVC::kRowHeight);

  // The ends offer no delete; a stop on the way goes and brings the add button back.
  for (int row : {0, 10}) EXPECT_FALSE(form->tableView->swipeToDelete(ui::IndexPath::forRow(row, 0))) << row;
  driver.deleteRow("tableView", ui::IndexPath::forRow(5, 0));
  EXPECT_EQ(form->allAddressArray.size(), 10u);
  EXPECT_FALSE(form->btnAddAddress->isHidden());
  EXPECT_EQ(form->otherInfoView->frame().minY(), otherInfoY + 8 * tlvo::OrderInfoVC::kRowHeight);
}

// Only the picker fills the tip; its value reaches the order at OK.
TEST_F(CargoFormTest, TheTipComesFromThePickerOnly) {
  openForm();
  // Tapping the field never makes it first responder, so no keyboard opens; the picker opens in
  // its place.
  driver.tap("txtTip");
  EXPECT_FALSE(form->txtTip->isFirstResponder());
  EXPECT_FALSE(form->selectTipPickerView->isHidden());
  driver.pickRow("selectTipPickerView", 0, "35元");
  driver.tap("btnHidePickerView");
  EXPECT_EQ(form->txtTip->text(), "35元");
  // A complete stop is needed, because OK refuses a form with an incomplete one.
  fillStops({kLotusHill});
  driver.tap("btnOK");
  loop().drain();
  EXPECT_EQ(form->order->other_fee, 35);
  // The tip picked at 35 reaches other_fee as a number, and the order also carries payment mode 2.
  EXPECT_EQ(form->order->payment_mode, 2);
}

TEST_F(CargoFormTest, LegsRunStopByStopIntoTheEstimate) {
  openForm();
  fillStops({kLotusHill, kExhibition});
  driver.tap("btnOK");
  // Between the tap and the drain, OK stays disabled and the loading overlay shows the measuring
  // text. A second tap in this window would otherwise start a second chain.
  EXPECT_FALSE(form->btnOK->isEnabled());
  ASSERT_NE(delegate->loadingView(), nullptr);
  EXPECT_NE(driver.render().find(info::kMeasuringText), std::string::npos);
  loop().drain();

  auto estimate = std::dynamic_pointer_cast<tlvo::EstimateCostVC>(shown());
  ASSERT_NE(estimate, nullptr);
  // Legs follow the rows in order: start to stop 1, then stop 1 to stop 2.
  const double leg0 = legKm(kCivicCentre, kLotusHill), leg1 = legKm(kLotusHill, kExhibition);
  ASSERT_EQ(estimate->allDistanceArray.size(), 2u);
  EXPECT_DOUBLE_EQ(std::stod(estimate->allDistanceArray[0]), leg0);
  EXPECT_DOUBLE_EQ(std::stod(estimate->allDistanceArray[1]), leg1);
  // estimate_distance is the sum of the already rounded legs, not a rounding of the summed metres.
  EXPECT_DOUBLE_EQ(foundation::numberOf(form->order->estimate_distance), leg0 + leg1);
  EXPECT_EQ(estimate->order, form->order);
  EXPECT_EQ(delegate->order, form->order);
  EXPECT_EQ(estimate->allAddressArray, form->allAddressArray);
  EXPECT_EQ(delegate->loadingView(), nullptr) << "the estimate hides the overlay as it loads";
  const double firstTime = estimate->expectedTravelTime;
  EXPECT_GT(firstTime, 0);

  // Back, then OK again: every leg is measured anew and only this run's time is handed on.
  nav()->popViewController(false);
  loop().drain();
  EXPECT_TRUE(form->btnOK->isEnabled());
  driver.tap("btnOK");
  loop().drain();
  estimate = std::dynamic_pointer_cast<tlvo::EstimateCostVC>(shown());
  ASSERT_NE(estimate, nullptr);
  EXPECT_EQ(estimate->allDistanceArray.size(), 2u);
  // Equality, not double: the time of the first run is not added to the second.
  EXPECT_EQ(estimate->expectedTravelTime, firstTime);
  EXPECT_DOUBLE_EQ(foundation::numberOf(form->order->estimate_distance), leg0 + leg1);
}

// A stop with an address but no place (0,0) has no route: the second leg fails.
TEST_F(CargoFormTest, AFailedLegShowsItsReasonAndLeavesOkUsable) {
  openForm();
  fillStops({kLotusHill, kExhibition});
  // The (0,0) stop in row 2 lets the first leg succeed and the second fail.
  form->allAddressArray[2] = info::makeStop("nowhere", {0, 0}, "r", "1");
  driver.tap("btnOK");
  loop().drain();
  EXPECT_EQ(shown(), form);
  EXPECT_NE(driver.render().find(info::directionsErrorText(map::kNoRouteReason)), std::string::npos);
  EXPECT_EQ(delegate->loadingView(), nullptr);
  EXPECT_TRUE(form->btnOK->isEnabled());
  // The run keeps the distance of the leg that succeeded, and only that one.
  EXPECT_EQ(form->run().distanceTexts().size(), 1u);

  form->allAddressArray[2] = info::makeStop("stop2", kExhibition, "r", "1");
  // The error toast is allowed to expire before the retry; the retry then measures both legs from
  // scratch.
  loop().advance(tlvo::AppDelegate::kToastSeconds);
  driver.tap("btnOK");
  loop().drain();
  auto estimate = std::dynamic_pointer_cast<tlvo::EstimateCostVC>(shown());
  ASSERT_NE(estimate, nullptr);
  EXPECT_EQ(estimate->allDistanceArray.size(), 2u);
}

// A form dropped while its legs are measured (a new root) is gone, and its answers do nothing.
TEST_F(CargoFormTest, ADroppedFormIgnoresItsLegs) {
  openForm();
  fillStops({kLotusHill, kExhibition});
  driver.tap("btnOK");
  // After this, only the weak pointer remains on the test's side; replacing the root and the
  // navigation controller releases the rest.
  std::weak_ptr<tlvo::OrderInfoVC> weak = form;
  form.reset();
  auto other = std::make_shared<ui::ViewController>();
  window()->setRootViewController(other);
  delegate->mainNavigationController = nullptr;
  // Answers still pending arrive now. delegate->order staying null shows that they did not run the
  // success path.
  loop().drain();
  EXPECT_EQ(weak.lock(), nullptr);
  EXPECT_EQ(window()->rootViewController(), other);
  EXPECT_EQ(delegate->order, nullptr);
}

// editRow selects a form row, which pushes the stop editor. It uses EXPECT rather than ASSERT, so
// callers ASSERT on the result themselves.
class StopEditorTest : public CargoFormTest {
 protected:
  std::shared_ptr<tlvo::EditRoutesInfoVC> editRow(int row) {
    driver.selectRow("tableView", ui::IndexPath::forRow(row, 0));
    loop().drain();
    auto editor = std::dynamic_pointer_cast<tlvo::EditRoutesInfoVC>(shown());
    EXPECT_NE(editor, nullptr);
    return editor;
  }
  // The editor of the form's one stop, at `place` under `address`.
  std::shared_ptr<tlvo::EditRoutesInfoVC> editStopAt(Coordinate2D place, const std::string& address) {
    openForm();
    fillStops({place});
    // The address is set after fillStops so the editor opens with a known text that the later
    // checks compare against.
    form->allAddressArray[1].address = address;
    return editRow(1);
  }
};

// On a fresh form, row 1 has no receiver. OK checks the name first and then the phone; each time
// it alerts and focuses the missing field.
TEST_F(StopEditorTest, OkAsksForTheNameThenThePhone) {
  openForm();
  auto editor = editRow(1);
  ASSERT_NE(editor, nullptr);
  driver.tap("btnOK");
  EXPECT_EQ(alertMessage(), "请输入收货人姓名");
  EXPECT_TRUE(editor->txtName->isFirstResponder());
  driver.pressAlertButton("确定");
  driver.typeText("txtName", "李四");
  driver.tap("btnOK");
  EXPECT_EQ(alertMessage(), "请输入收货人电话");
  EXPECT_TRUE(editor->txtPhone->isFirstResponder());
  driver.pressAlertButton("确定");
  driver.typeText("txtPhone", "13700000001");
  driver.tap("btnOK");
  loop().drain();
  // The editor pops back to the form and writes the name into the row even though the stop has no
  // place yet.
  EXPECT_EQ(shown(), form);
  // No place yet: the form's own OK reports the incomplete stop.
  EXPECT_EQ(form->allAddressArray[1].name, "李四");
  driver.tap("btnOK");
  EXPECT_EQ(alertMessage(), info::kIncompleteMessage);
}

TEST_F(StopEditorTest, WithoutAMapMoveOkWritesTheFormsPlaceBack) {
  openForm();
  // A six-decimal place checks that the editor writes back the form's own coordinates untouched
  // rather than values it rounded.
  fillStops({{22.555812, 114.055123}});
  const CargoStop before = form->allAddressArray[1];
  auto editor = editRow(1);
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->firstComin);
  driver.typeText("txtName", "2");
  driver.tap("btnOK");
  loop().drain();
  EXPECT_EQ(form->allAddressArray[1].starting_latitude, before.starting_latitude);
  EXPECT_EQ(form->allAddressArray[1].starting_longitude, before.starting_longitude);
  // The typed "2" is appended to the "r" that fillStops set, which shows the editor opened with
  // the row's receiver in the field.
  EXPECT_EQ(form->allAddressArray[1].name, "r2");
}

TEST_F(StopEditorTest, BackSavesWhatWasChanged) {
  openForm();
  fillStops({kLotusHill});
  auto editor = editRow(1);
  ASSERT_NE(editor, nullptr);
  driver.tap("txtPhone");
  // One deleteBackward clears the one-character phone "1", so the typed text becomes the whole
  // phone.
  driver.deleteBackward("txtPhone");
  driver.typeText("txtPhone", "13800000009");
  // The back button saves as well, without OK's checks for name and phone.
  driver.tap("back");
  loop().drain();
  EXPECT_EQ(shown(), form);
  EXPECT_EQ(form->allAddressArray[1].phone, "13800000009");
}

// Candidates of other cities are not listed; a chosen one moves the map, whose centre then gives
// the stop its place and its cleaned address.
TEST_F(StopEditorTest, SearchKeepsToTheCityAndACandidateMovesTheMap) {
  // A place of the same name is added in another city; the city in preferences keeps it out of the
  // candidates.
  auto places = location::Gazetteer::builtIn();
  location::Placemark elsewhere;
  elsewhere.name = "莲花广场";
  elsewhere.thoroughfare = "花城大道";
  elsewhere.subLocality = "天河区";
  elsewhere.locality = "广州市";
  elsewhere.administrativeArea = "广东省";
  elsewhere.country = "中国";
  elsewhere.coordinate = {23.1200, 113.3300};
  places.push_back(elsewhere);
  location::Gazetteer::shared().setPlaces(places);
  openForm();
  auto editor = editRow(1);
  ASSERT_NE(editor, nullptr);
  driver.typeText("txtAddress", "莲花");
  loop().drain();
  EXPECT_EQ(editor->addressArray, (std::vector<std::string>{"福田区红荔路6030号"}));
  EXPECT_FALSE(editor->tableView->isHidden());

  // Choosing the only candidate hides the list, takes its address, and moves the map so
  // selectedCoord lands at kLotusHill.
  driver.selectRow("tableView", ui::IndexPath::forRow(0, 0));
  loop().drain();
  EXPECT_TRUE(editor->tableView->isHidden());
  EXPECT_EQ(editor->txtAddress->text(), "福田区红荔路6030号");
  EXPECT_NEAR(editor->selectedCoord.latitude, 22.5558, 1e-4);
  EXPECT_NEAR(editor->selectedCoord.longitude, 114.0551, 1e-4);
}

// As in the address pickers, a keystroke drops the search on its way (the return key's here).
TEST_F(StopEditorTest, AKeystrokeDropsTheSearchOnItsWay) {
  openForm();
  auto editor = editRow(1);
  ASSERT_NE(editor, nullptr);
  // This first search is drained and answered before the return key queues the one that the next
  // keystroke drops.
  driver.typeText("txtAddress", "深圳");
  loop().drain();
  driver.pressReturn("txtAddress");  // a search of "深圳" on its way
  driver.typeText("txtAddress", "湾");
  loop().drain();
  // The list holds the answers to the text after the last keystroke, not to the search the return
  // key started.
  EXPECT_EQ(editor->addressArray,
            (std::vector<std::string>{"南山区滨海大道", "南山区滨海大道3001号", "南山区东滨路"}));
}

// A new centre outside the covered city has no address: the field empties rather than keep
// another place's address under the new point.
TEST_F(StopEditorTest, AnUnknownNewCentreLeavesNoOtherPlacesAddress) {
  auto editor = editStopAt(kLotusHill, "福田区红荔路6030号");
  ASSERT_NE(editor, nullptr);
  // A point outside every known place gets no address from reverse geocoding.
  editor->locatePoint({30.0, 100.0});
  loop().drain();
  EXPECT_NEAR(editor->selectedCoord.latitude, 30.0, 1e-4);
  EXPECT_EQ(editor->txtAddress->text(), "");

  // Typed since the move: the customer's text stays.
  editor->mapView->setRegion(map::makeRegion({31.0, 101.0}, 0.005, 0.005), false);
  driver.typeText("txtAddress", "仓库");
  loop().drain();
  EXPECT_EQ(editor->txtAddress->text(), "仓库");
}

// Offline, a map move only says so: the stop keeps its place and its address.
TEST_F(StopEditorTest, OfflineAMapMoveAlertsAndKeepsThePlace) {
  auto editor = editStopAt(kLotusHill, "福田区红荔路6030号");
  ASSERT_NE(editor, nullptr);
  const Coordinate2D before = editor->selectedCoord;
  net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
  // The map move happens while offline, so the editor alerts instead of looking up the new centre.
  editor->mapView->setRegion(map::makeRegion(kExhibition, 0.005, 0.005), false);
  loop().drain();
  auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topPanel());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "网路状态");
  EXPECT_EQ(alert->message(), "网络繁忙，请稍后再试.");
  EXPECT_EQ(editor->selectedCoord, before);
  EXPECT_EQ(editor->txtAddress->text(), "福田区红荔路6030号");
}

// The estimate screen against a scripted server: what it shows, and what each answer leads to.
class EstimateScreenTest : public CargoFormTest {
 protected:
  // The estimate screen sends the user id and token with the order request, so they are set here
  // and removed in TearDown before the parent cleans up.
  void SetUp() override {
    CargoFormTest::SetUp();
    auto& prefs = foundation::Preferences::standard();
    prefs.setObjectForKey(58, Keys::kUserId);
    prefs.setObjectForKey("tok", Keys::kUserToken);
  }
  void TearDown() override {
    auto& prefs = foundation::Preferences::standard();
    prefs.removeObjectForKey(Keys::kUserId);
    prefs.removeObjectForKey(Keys::kUserToken);
    CargoFormTest::TearDown();
  }
  std::shared_ptr<tlvo::EstimateCostVC> openEstimate(const std::vector<Coordinate2D>& places) {
    openForm();
    fillStops(places);
    driver.tap("btnOK");
    // settle is used rather than drain, as the estimate screen may be waiting on the scripted
    // server. A null return means the estimate was not shown.
    loop().settle();
    return std::dynamic_pointer_cast<tlvo::EstimateCostVC>(shown());
  }
  // value_or makes a missing order table count as zero rows.
  size_t orderRows() {
    return tlvo::DbFile::dataTableWithName(tlvo::tables::kOrderTable)
        .value_or(std::vector<tlvo::DictRow>{})
        .size();
  }
  testsupport::ScriptedAppServer server;
};

TEST_F(EstimateScreenTest, RowsLayoutAndRemark) {
  // Three stops plus the start produce the start, waypoint and destination labels checked below.
  auto estimate = openEstimate({kLotusHill, kExhibition, kCivicCentre});
  ASSERT_NE(estimate, nullptr);
  EXPECT_EQ(delegate->strCurrentVC_name, "estimateCostVC");
  const std::string screen = driver.render();
  for (const char* text : {"(发货地)", "(途经地)", "(目的地)", "里程", "预估时间"})
    EXPECT_NE(screen.find(text), std::string::npos) << text;
  EXPECT_EQ(estimate->tableView->numberOfRowsInSection(0), 5);
  // The table's frame is three row heights plus 60 here, whatever its row count.
  EXPECT_EQ(estimate->tableView->frame().height(), 3 * tlvo::EstimateCostVC::kRowHeight + 60);

  // The remark: the placeholder hides while there is text; the return key is refused and closes it.
  auto& remark = *estimate->txvRemarks;
  ASSERT_TRUE(remark.becomeFirstResponder());
  // setText alone does not hide the placeholder; the delegate call has to follow, as a keystroke
  // would trigger it.
  remark.setText("轻放");
  estimate->textViewDidChange(remark);
  EXPECT_TRUE(estimate->lblRemarks->isHidden());
  // The return key inserts no newline and ends editing.
  EXPECT_FALSE(estimate->textViewShouldChangeTextInRangeReplacementText(remark, {2, 0}, "\n"));
  EXPECT_EQ(remark.text(), "轻放");
  EXPECT_FALSE(remark.isFirstResponder());

  // Appearing again must write the screen's name back into the delegate.
  delegate->strCurrentVC_name = "elsewhere";
  estimate->viewWillAppear(false);
  EXPECT_EQ(delegate->strCurrentVC_name, "estimateCostVC");
}

TEST_F(EstimateScreenTest, LoggedOutOkOffersTheLoginScreen) {
  auto estimate = openEstimate({kLotusHill});
  ASSERT_NE(estimate, nullptr);
  foundation::Preferences::standard().setBoolForKey(false, Keys::kIsLogin);
  driver.tap("btnOK");
  EXPECT_EQ(alertMessage(), "您还未登录!");
  driver.pressAlertButton("登录");
  EXPECT_EQ(shown()->storyboardIdentifier(), Ids::kLoginVC);
  // The login path sends no order request at all.
  EXPECT_TRUE(server.requests("owner/batch-order-created").empty());
}

// What the answer to the order leads to: the waiting screen only with an order to wait on.
TEST_F(EstimateScreenTest, AnswersToTheOrder) {
  // reply holds what the server returns; waiting says whether the waiting screen shows and one
  // order row is saved locally; okEnabled and alert give the estimate screen's state afterwards.
  struct Case {
    const char* what;
    std::optional<foundation::Value> reply;  // nullopt: no answer the app can read
    bool waiting;
    bool okEnabled;
    const char* alert;
  };
  using S = testsupport::ScriptedAppServer;
  const std::vector<Case> cases = {
      {"an order",
       S::success({{"order",
                    {{"id", 9},
                     {"order_id", 9},
                     {"order_start_time", "2026-01-01 08:00:00"},
                     {"starting_address", "A"},
                     {"destination_address", "B"}}}}),
       // Its disappearance under the waiting screen enables OK; that screen's back never returns here.
       true, true, ""},
      {"success without an order", S::success(foundation::Value::object()), false, false, ""},
      {"a transport failure", std::nullopt, false, false, ""},
      {"login expired", S::failure(4004), false, true, "登陆失效，请重新登陆"},
      {"another error", S::failure(4001), false, true, "发单失败！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.reply) {
      server.reply("owner/batch-order-created", *c.reply);
    } else {
      // An HTML body sent as image/png cannot be read as a reply, which stands for a failed
      // transport.
      server.replyText("owner/batch-order-created", "<html>", "image/png");
    }
    auto estimate = openEstimate({kLotusHill});
    ASSERT_NE(estimate, nullptr);
    // Rows are counted before and after, so each case sees only its own saved order.
    const size_t rowsBefore = orderRows();
    driver.tap("btnOK");
    loop().settle();
    EXPECT_EQ(std::dynamic_pointer_cast<tlvo::BroadcastViewController>(shown()) != nullptr, c.waiting);
    EXPECT_EQ(orderRows() - rowsBefore, c.waiting ? 1u : 0u);
    EXPECT_EQ(estimate->btnOK->isEnabled(), c.okEnabled);
    auto alert = std::dynamic_pointer_cast<ui::AlertView>(window()->topPanel());
    EXPECT_EQ(alert ? alert->message() : "", c.alert);
    if (c.waiting) {
      EXPECT_EQ(form->order->order_id, 9);
      EXPECT_EQ(delegate->order, form->order);
    }
    // Each case is cleaned up: its alert dismissed, its toast expired, its screens popped and its
    // form released, so the next case starts fresh.
    if (alert) alert->dismissWithClickedButtonIndex(-1, false);
    loop().advance(tlvo::AppDelegate::kToastSeconds);
    nav()->popToRootViewController(false);
    loop().drain();
    form.reset();
  }
}

}  // namespace
