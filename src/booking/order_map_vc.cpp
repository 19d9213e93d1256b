// The home map: its layout, loading and lifecycle, the device's location, the map's moves and
// the position field.

#include "booking/order_map_vc.h"

#include <cmath>

#include "booking/order_map_core.h"
#include "booking/select_car_view.h"
#include "location/coordinate_converter.h"
#include "location/tl_location_manager.h"
#include "navigation/app_shell.h"
#include "navigation/storyboard_screen_ids.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/run_loop.h"
#include "platform/location/geocoder.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/window.h"
#include "store/user_defaults_keys.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

namespace {

// Name of the notification posted each time currentAddress changes; initMap subscribes
// appendAddress to it, and that copies the address into the position field.
constexpr const char* kAddressAppend = "addressAppend";
// Passed as both spans of the region around a located point; the search choice uses the wider
// kSearchRegionSpan.
constexpr double kRegionSpan = 0.005;
constexpr double kSearchRegionSpan = 0.01;
// How far the pin rises above its resting y while the map is moving.
constexpr double kPinLift = 20;
// Passed to the location manager as its distance filter in initMap.
constexpr double kLocationDistanceFilter = 200;

double screenWidth() {
  return ui::screenBounds().width();
}
double screenHeight() {
  return ui::screenBounds().height();
}

// A coordinate of exactly 0,0 stands for "no place" in the search callback.
bool atOrigin(location::Coordinate2D c) {
  return c.latitude == 0 && c.longitude == 0;
}

// True for a system version of 8.0 or later.
bool systemAtLeast8() {
  return TLLocationManager::compareVersions(ui::Application::shared().systemVersion(), "8.0") >= 0;
}

}  // namespace

OrderMapVC::OrderMapVC() = default;

// Removes this screen from the observers set up in viewDidLoad and initMap and stops location
// updates.
OrderMapVC::~OrderMapVC() {
  foundation::NotificationCenter::defaultCenter().removeObserver(foundation::ObjectId(this));
  foundation::Preferences::standard().keyObservers().removeObserver(foundation::ObjectId(this));
  if (locationManager) locationManager->stopUpdatingLocation();
}

void OrderMapVC::buildLayout() {
  const double W = screenWidth(), H = screenHeight();
  auto root = view();
  root->setBackgroundColor(ui::Color::white(1));

  mapView = layout::addView<map::MapView>(*root, "mapView",
                                          ui::Rect(0, kTopBarHeight, W, H - kSliderHeight - kTopBarHeight));
  // The pin's tip on the point read as the pick-up point.
  imgDriver = std::make_shared<ui::ImageView>(
      ui::Rect(W / 2 - kPinWidth / 2, H / 2 - kPinHeight, kPinWidth, kPinHeight));
  imgDriver->setName("imgDriver");
  imgDriver->setImageName("main_driver1");
  mapView->addSubview(imgDriver);
  // Centred over the pin, 30 points above its top edge and 100 points wide.
  driverInfoView = layout::addView<ui::View>(*mapView, "driverInfoView",
                                             ui::Rect(W / 2 - 50, H / 2 - kPinHeight - 30, 100, 28));

  // Sits 60 points above the slider's top, near the left edge.
  btnMayLocation =
      layout::addView<ui::Button>(*root, "btnMayLocation", ui::Rect(10, H - kSliderHeight - 60, 40, 40));
  btnMayLocation->setImage("btnMyLocation");
  btnMayLocation->addTarget(
      weak_from_this(), [this](ui::Control&) { myLocatin(); }, ui::ControlEvent::TouchUpInside);

  // Built at the origin; viewDidLoad step 5 moves it to the middle of the map.
  positionView = std::make_shared<ui::View>(ui::Rect(0, 0, kPositionWidth, kPositionHeight));
  positionView->setName("positionView");
  txtPosition = layout::addView<ui::TextField>(*positionView, "txtPosition",
                                               ui::Rect(0, 0, kPositionWidth, kPositionHeight));
  txtPosition->setTextAlignment(ui::TextAlignment::Center);
  root->addSubview(positionView);

  searchView = std::make_shared<ui::View>(ui::Rect(10, kTopBarHeight + 10, W - 20, 30));
  root->addSubview(searchView);

  topView = std::make_shared<ui::View>(ui::Rect(0, 0, W, kTopBarHeight));
  topView->setName("topView");
  btnMenu = layout::addView<ui::Button>(*topView, "btnMenu", ui::Rect(10, 27, 25, 25));
  btnMenu->setImage("menuImage");
  btnMenu->addTarget(
      weak_from_this(), [this](ui::Control&) { showSideMenu(); }, ui::ControlEvent::TouchUpInside);
  // Centred: half of its 100-point width to the left of the middle.
  auto logo = std::make_shared<ui::ImageView>(ui::Rect(W / 2 - 50, 22, 100, 35));
  logo->setImageName("logo1");
  topView->addSubview(logo);
  root->addSubview(topView);

  buildSlider();
  buildCarInfoPanel();
  buildSideMenu();
}

void OrderMapVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  // Every step below reads or moves views that buildLayout creates, so it has to run first.
  buildLayout();
  const double W = screenWidth(), H = screenHeight();

  // 1. Slider lists, dim view, close button, moved flag.
  m_carAllIcon.clear();
  m_carAllName.clear();
  blurView->setHidden(true);
  btnCloseCarInfoView->setHidden(true);
  isBtnMove = false;
  // 2. Delegates.
  txtPosition->setDelegate(self<ui::TextFieldDelegate>());
  tblSideMenu->setDelegate(self<ui::TableViewDelegate>());
  tblSideMenu->setDataSource(self<ui::TableViewDataSource>());
  // 3. The location search's choice.
  foundation::NotificationCenter::defaultCenter().addObserver(self<OrderMapVC>(),
                                                              kNotificationSearchLocationUpdated, nullptr,
                                                              &OrderMapVC::onNotifiedSearchLocationUpdated);
  // 4. The menu waits off screen to the left.
  setFrameX(*tblSideMenu, -frameWidth(*tblSideMenu));
  // 5. The position bubble over the map's middle.
  const double A = frameHeight(*allCarView), T = frameHeight(*topView);
  // Centred across, with the bubble's bottom edge at the middle of the map's height between the
  // top bar and the slider. With H 667, T 64 and A 150, that middle lies at 64 + 226.5 = 290.5,
  // and the bubble's top is placed its own height above it.
  setFrameOrigin(*positionView,
                 {(W - frameWidth(*positionView)) / 2, T + (H - A - T) / 2 - frameHeight(*positionView)});
  // 6. The map between the top bar and the slider.
  mapView->setFrame(ui::Rect(0, T, frameWidth(*mapView), H - A - T));
  // 7. The navigation item: no back button, the menu button, the logo.
  navigationItem().setHidesBackButton(true);
  auto menuButton = std::make_shared<ui::Button>(ui::Rect(0, 0, 25, 25));
  menuButton->setImage("menuImage");
  menuButton->addTarget(
      weak_from_this(), [this](ui::Control&) { showSideMenu(); }, ui::ControlEvent::TouchUpInside);
  navigationItem().setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(menuButton));
  auto titleView = std::make_shared<ui::View>(ui::Rect(0, -5, 100, 30));
  titleView->addSubview(std::make_shared<ui::ImageView>("logo1"));
  setFrameSize(*titleView->subviews().front(), {100, 35});
  navigationItem().setTitleView(titleView);
  // 8. The pin's resting y.
  m_imgDriverH = static_cast<int>(frameY(*imgDriver));
  // 9. Location and car types.
  initVC();
  // 10. The handle.
  m_oneWidth = slider().oneWidth();
  m_carBtnWidth = static_cast<int>(frameWidth(*btnSelectCar));
  connectHandle();
  showIconOfSlot(waType);
  // With an empty slider the handle keeps the frame the layout gave it.
  if (auto s = slider(); !s.empty()) {
    setFrameX(*btnSelectCar, s.handleXForSlot(waType));
    m_btnBeginX = s.handleXForSlot(waType);
  }
  // 11. No navigation bar.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  // 12. Wait for location.
  if (!TLLocationManager::locationServicesIsOpen()) {
    // Repeats until location services are on. The closure holds the screen, and timerLocationIsOn
    // ends the timer once services are open.
    m_timerLocationIsOn = foundation::RunLoop::main().schedule(
        kLocationOnInterval, true,
        [screen = self<OrderMapVC>()](foundation::Timer&) { screen->timerLocationIsOn(); });
  }
  // 13. The menu's gestures.
  addGesture();
  // 14. The city.
  foundation::Preferences::standard().keyObservers().addObserver(
      self<OrderMapVC>(), UserDefaultsKeys::kCityNow, nullptr,
      [](OrderMapVC& self, const foundation::Notification& n) { self.cityNowChanged(n.userInfo); });
}

void OrderMapVC::viewWillAppear(bool animated) {
  BaseVC::viewWillAppear(animated);
  tblSideMenu->reloadData();
  if (!blurView->isHidden()) tblSideMenu->reloadData();
  // Records this screen as the current one in the app shell.
  if (auto app = sharedAppShell()) app->strCurrentVC_name = StoryboardScreenIds::kOrderMapVC;
}

void OrderMapVC::viewWillDisappear(bool animated) {
  BaseVC::viewWillDisappear(animated);
  // The in-progress check stops whenever the screen leaves view.
  inValideProgressCheckTimer();
}

// Safe to call repeatedly: once the timer is null, later calls do nothing.
void OrderMapVC::inValideProgressCheckTimer() {
  if (!checkOrderProgressTimer) return;
  checkOrderProgressTimer->invalidate();
  checkOrderProgressTimer = nullptr;
}

void OrderMapVC::back() {
  if (presentingViewController()) dismissViewController(true);
}

// Climbs to the top parent, then to whoever presented it, and repeats until nothing presents. The
// screen counts as shown only when that top controller is the key window's root. The async
// callbacks use this to drop results that arrive after the screen has left.
bool OrderMapVC::belongsToWindow() {
  std::shared_ptr<ui::ViewController> vc = shared_from_this();
  for (;;) {
    while (auto parent = vc->parentViewController()) vc = parent;
    auto presenter = vc->presentingViewController();
    if (!presenter) break;
    vc = presenter;
  }
  auto window = ui::Application::shared().keyWindow();
  return window && window->rootViewController() == vc;
}

void OrderMapVC::initVC() {
  waType = 2;
  if (TLLocationManager::locationServicesIsOpen()) {
    initMap();
    getAddressFromMap();
  }
  auto app = sharedAppShell();
  // Uses the car types the app shell already holds; otherwise dBLoadCartypes reads them from the
  // local table.
  if (app && !app->walkerTyperArray.empty()) {
    carTypeCount = static_cast<int>(app->walkerTyperArray.size());
    waType = 2;
  } else {
    dBLoadCartypes();
  }
  loadCarTypes();
  loadCarInfo();
}

void OrderMapVC::initMap() {
  // initMap can run both from initVC and from the location timer; the flag keeps the address
  // notification from being observed twice.
  if (!locationObserved_) {
    foundation::NotificationCenter::defaultCenter().addObserver(
        self<OrderMapVC>(), kAddressAppend, nullptr,
        [](OrderMapVC& self, const foundation::Notification&) { self.appendAddress(); });
    locationObserved_ = true;
  }
  mapView->setDelegate(self<map::MapViewDelegate>());
  // Each run replaces the geocoder; reverseGeocode does nothing while it is still null.
  geocoder = std::make_unique<location::Geocoder>();
  mapView->setZoomEnabled(true);
  mapView->setScrollEnabled(true);
  mapView->setShowsUserLocation(true);
  mapView->setMapType(map::MapType::Standard);
  locationManager = location::LocationManager::create();
  locationManager->setDelegate(self<location::LocationManagerDelegate>());
  locationManager->setDistanceFilter(kLocationDistanceFilter);
  locationManager->setDesiredAccuracy(location::kLocationAccuracyBest);
  locationManager->startUpdatingLocation();
}

void OrderMapVC::timerLocationIsOn() {
  if (!TLLocationManager::locationServicesIsOpen()) return;
  // The timer stops itself, and lets the screen go with it.
  auto keep = shared_from_this();
  if (m_timerLocationIsOn) m_timerLocationIsOn->invalidate();
  m_timerLocationIsOn = nullptr;
  // Services are on, but a screen no longer in the window only stops the timer.
  if (!belongsToWindow()) return;
  initMap();
  getAddressFromMap();
}

bool OrderMapVC::locateSelf() {
  // Without a manager, which initMap creates, there is never a fix.
  auto fix = locationManager ? locationManager->location() : std::nullopt;
  if (!fix) return false;  // no fix yet: nothing to centre on
  theCoordinate = fix->coordinate();
  // The fix is WGS-84 and the map shows GCJ-02, so only the region is converted; theCoordinate
  // keeps the fix as read.
  region = map::makeRegion(CoordinateConverter::wgs84ToGcj02(theCoordinate), kRegionSpan, kRegionSpan);
  mapView->setRegion(mapView->regionThatFits(region), true);
  return true;
}

void OrderMapVC::reverseGeocode(
    location::Coordinate2D coordinate,
    std::function<void(OrderMapVC&, const std::vector<location::Placemark>&)> then) {
  if (!geocoder) return;
  geocoder->reverseGeocodeLocation(
      location::Location(coordinate.latitude, coordinate.longitude),
      weakly([this, then = std::move(then)](const std::vector<location::Placemark>& placemarks,
                                            const std::optional<location::Error>& error) {
        // On an error, no placemarks, or a screen that has left the window, then is never called.
        if (error || placemarks.empty() || !belongsToWindow()) return;
        then(*this, placemarks);
      }));
}

void OrderMapVC::getAddressFromMap() {
  if (!locateSelf()) return;
  const auto wgs = TLLocationManager::transformFromGCJToWGS(
      location::Location(theCoordinate.latitude, theCoordinate.longitude));
  reverseGeocode(wgs.coordinate(), [](OrderMapVC& self, const std::vector<location::Placemark>& placemarks) {
    // Only the first placemark is used here, unlike the region handler, which walks them all.
    const auto address = placemarks.front().addressDictionary();
    self.writeCityNow(foundation::valueAt(address, "City"));
    self.currentAddress = order_map::firstAddress(address);
    // Posted instead of set directly, so the field always changes through appendAddress and its
    // "(null)" check.
    foundation::NotificationCenter::defaultCenter().post(kAddressAppend, foundation::ObjectId(&self));
  });
}

void OrderMapVC::writeCityNow(const foundation::Value& city) {
  // A place without a city leaves the last one in place (the pickers' searches are filtered on it).
  if (city.is_null()) return;
  auto& preferences = foundation::Preferences::standard();
  preferences.setObjectForKey(city, UserDefaultsKeys::kCityNow);
  preferences.synchronize();
}

void OrderMapVC::locationManagerDidUpdateLocations(location::LocationManager&,
                                                   const std::vector<location::Location>&) {
  // Ignored when the screen is not shown or there is no fix yet.
  if (!belongsToWindow() || !locateSelf()) return;
  const auto wgs = TLLocationManager::transformFromGCJToWGS(
      location::Location(theCoordinate.latitude, theCoordinate.longitude));
  reverseGeocode(wgs.coordinate(), [](OrderMapVC& self, const std::vector<location::Placemark>& placemarks) {
    self.refreshTableDataWithAddress(foundation::valueAt(placemarks.front().addressDictionary(), "City"));
  });
}

void OrderMapVC::refreshTableDataWithAddress(const foundation::Value& city) {
  writeCityNow(city);
  tblSideMenu->reloadData();
}

void OrderMapVC::mapViewRegionWillChangeAnimated(map::MapView&, bool) {
  // Lifts the pin by kPinLift and hides the info bubble until the map settles.
  setFrameY(*imgDriver, m_imgDriverH - kPinLift);
  driverInfoView->setHidden(true);
}

void OrderMapVC::mapViewRegionDidChangeAnimated(map::MapView&, bool) {
  setFrameY(*imgDriver, m_imgDriverH);
  driverInfoView->setHidden(false);
  // The middle of the bounds, read in the map view's coordinates, is where the pin's tip rests, so
  // the pick-up point is the place under the pin.
  const ui::Rect bounds = view()->bounds();
  theCoordinate =
      mapView->convertPointToCoordinateFromView({bounds.width() / 2, bounds.height() / 2}, mapView.get());
  // The nearby drivers are asked for again after every move, around the new centre.
  getAllWalkers();
  // theCoordinate comes from the map in GCJ-02 and is turned back to WGS-84 for the geocoder.
  reverseGeocode(CoordinateConverter::gcj02ToWgs84(theCoordinate),
                 [](OrderMapVC& self, const std::vector<location::Placemark>& placemarks) {
                   // Every placemark that has a line overwrites currentAddress and posts again, so
                   // the field ends up showing the last one.
                   for (const auto& placemark : placemarks) {
                     const auto address = placemark.addressDictionary();
                     self.writeCityNow(foundation::valueAt(address, "City"));
                     // Without an address line the field keeps its text.
                     auto line = order_map::addressLine(address);
                     if (!line) continue;
                     self.currentAddress = *line;
                     foundation::NotificationCenter::defaultCenter().post(kAddressAppend,
                                                                          foundation::ObjectId(&self));
                   }
                 });
}

void OrderMapVC::appendAddress() {
  // An address that holds "(null)" leaves the field's current text in place.
  txtPosition->setText(order_map::fieldTextAfterAppend(txtPosition->text(), currentAddress));
}

void OrderMapVC::onNotifiedSearchLocationUpdated(const foundation::Notification& notification) {
  auto placemark =
      location::Placemark::fromValue(foundation::valueAt(notification.userInfo, kLocationUpdatedInfoKey));
  // A notification without a readable placemark changes nothing.
  if (!placemark) return;
  const auto city = order_map::cityOfSearchPlace(placemark->locality, placemark->administrativeArea);
  // The search speaks WGS-84; the map shows GCJ-02.
  const auto centre = CoordinateConverter::wgs84ToGcj02(placemark->coordinate);
  mapView->setRegion(map::makeRegion(centre, kSearchRegionSpan, kSearchRegionSpan), true);
  mapView->setCenterCoordinate(centre, true);
  // With neither a locality nor a province the value is null, so writeCityNow keeps the saved city
  // and only the menu reloads.
  refreshTableDataWithAddress(city ? foundation::Value(*city) : foundation::Value());
}

void OrderMapVC::cityNowChanged(const foundation::Value& newValue) {
  // A removed or non-string city shows as an empty name.
  if (cityCell) cityCell->setCityName(newValue.is_string() ? newValue.get<std::string>() : "");
}

bool OrderMapVC::textFieldShouldBeginEditing(ui::TextField& field) {
  // The field never takes typing (the method always returns false); a tap opens the route picker
  // only when location can be used.
  if (&field == txtPosition.get() && isLocation()) {
    auto picker = ui::ScreenRegistry::shared().instantiate(StoryboardScreenIds::kMainIPhone,
                                                           StoryboardScreenIds::kChooseRoutesVC);
    if (auto picking = std::dynamic_pointer_cast<SearchRouteMapPicking>(picker))
      picking->setDelegate(self<SearchRouteMapDelegate>());
    presentViewController(picker, true);
  }
  return false;
}

void OrderMapVC::searchAddressInMapWithCoordinateAndAddressAndTag(location::Coordinate2D coordinate,
                                                                  const std::string& address,
                                                                  const std::string&) {
  // The picker sends 0,0 when it has no place, and that leaves the map and the field untouched.
  if (atOrigin(coordinate)) return;
  theCoordinate = coordinate;
  // The picked coordinate is treated as WGS-84 and converted only for the region.
  region = map::makeRegion(CoordinateConverter::wgs84ToGcj02(coordinate), kRegionSpan, kRegionSpan);
  mapView->setRegion(mapView->regionThatFits(region), true);
  txtPosition->setText(address);
}

bool OrderMapVC::isLocation() {
  // Only open services return true. Otherwise authorization is requested on 8.0 and later, and an
  // alert appears only when access was denied.
  if (TLLocationManager::locationServicesIsOpen()) return true;
  const auto status = location::LocationManager::authorizationStatus();
  if (systemAtLeast8() && locationManager) locationManager->requestWhenInUseAuthorization();
  if (status != location::AuthorizationStatus::denied) return false;
  // Only a denial is told, with the alert of the system's generation.
  const TLLocationAlert a =
      systemAtLeast8() ? TLLocationManager::servicesOffAlert() : TLLocationManager::notAuthorizedAlert();
  // On systems before 8.0 the alert gets no delegate, so its buttons lead nowhere on this screen.
  auto delegate = systemAtLeast8() ? self<ui::AlertViewDelegate>() : std::shared_ptr<ui::AlertViewDelegate>();
  auto alert =
      std::make_shared<ui::AlertView>(a.title, a.message, delegate, a.cancelButtonTitle, a.otherButtonTitles);
  alert->setTag(a.tag);
  alert->show();
  return false;
}

void OrderMapVC::myLocatin() {
  if (!isLocation()) return;
  auto fix = locationManager ? locationManager->location() : std::nullopt;
  // Both parts of the fix must exceed 1 degree in size, so a fix at latitude 0.5 is not centred
  // on. locateSelf then reads the fix again.
  if (fix && std::abs(fix->coordinate().latitude) > 1 && std::abs(fix->coordinate().longitude) > 1)
    locateSelf();
}

}  // namespace tlvo
