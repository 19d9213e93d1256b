/*
 * Edits one stop of an order form. It fills the fields from the OrderInfoVC stop at selectCount
 * and keeps a pin over the map's centre. Each new centre is reverse-geocoded into the address
 * field, and typed text is geocoded into a candidate list whose rows recentre the map. OK checks
 * the name and phone before writing the stop back, while Back writes without checking. Two
 * location managers run: one centres the map, the other finds the current city, which the search
 * reads later from preferences.
 */
#include "booking/edit_routes_info_vc.h"

#include "booking/choose_route_core.h"
#include "booking/edit_routes_info_core.h"
#include "booking/order_info_vc.h"
#include "location/coordinate_converter.h"
#include "navigation/app_shell.h"
#include "platform/foundation/preferences.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/views.h"
#include "platform/ui/window.h"
#include "server/app_texts.h"
#include "store/user_defaults_keys.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

using layout::addButton;
using layout::addField;
using layout::addImage;
using layout::addLabel;

namespace {

constexpr double kLocationDistanceFilter = 200;

// The alert has no delegate, so OK only closes it.
void showLocationOffAlert() {
  std::make_shared<ui::AlertView>("", AppTexts::kLocationOff, std::weak_ptr<ui::AlertViewDelegate>{},
                                  ui::localizedString("OK"))
      ->show();
}

}  // namespace

// Both labels are inset 10 on each side; the table fills only lblAddress1.
EditRoutesInfoVC_Cell_0::EditRoutesInfoVC_Cell_0() : ui::TableViewCell(ui::CellStyle::Default, "cell0") {
  const double W = ui::screenBounds().width();
  lblAddress1 = layout::addLabel(*contentView(), "lblAddress1", ui::Rect(10, 4, W - 20, 20));
  lblAddress2 = layout::addLabel(*contentView(), "lblAddress2", ui::Rect(10, 24, W - 20, 16));
}

// Stops the managers that initMap and getCityCoord started, when they exist.
EditRoutesInfoVC::~EditRoutesInfoVC() {
  if (locationManager) locationManager->stopUpdatingLocation();
  if (cityLocationManager_) cityLocationManager_->stopUpdatingLocation();
}

void EditRoutesInfoVC::buildLayout() {
  const double W = ui::screenBounds().width(), H = ui::screenBounds().height();
  auto root = view();
  root->setBackgroundColor(ui::Color::white(1));
  std::weak_ptr<const void> target = weak_from_this();

  auto backButton = addButton(*root, "back", ui::Rect(0, 20, 60, 44), "返回");
  backButton->setImage("back");
  backButton->addTarget(
      target, [this](ui::Control&) { back(); }, ui::ControlEvent::TouchUpInside);
  btnOK = addButton(*root, "btnOK", ui::Rect(W - 60, 20, 60, 44), "确定");
  btnOK->addTarget(
      target, [this](ui::Control&) { ok(); }, ui::ControlEvent::TouchUpInside);

  // Rows stack down from the top-bar height, each kFieldHeight tall with 4 between rows.
  double y = kTopBarHeight;
  txtAddress = addField(*root, "txtAddress", ui::Rect(10, y, W - 60, kFieldHeight), "请输入地址");
  txtAddress->setReturnKeyType(ui::ReturnKeyType::Search);
  btnClearAddress = addButton(*root, "btnClearAddress", ui::Rect(W - 50, y, 40, kFieldHeight), "清除");
  btnClearAddress->addTarget(
      target, [this](ui::Control&) { clearAddress(); }, ui::ControlEvent::TouchUpInside);
  y += kFieldHeight + 4;
  // Name and phone share one row, each W/2 - 15 wide: for example, W 320 gives 145-wide fields at
  // x 10 and 165, with 10 between them.
  txtName = addField(*root, "txtName", ui::Rect(10, y, W / 2 - 15, kFieldHeight), "收货人姓名");
  txtPhone = addField(*root, "txtPhone", ui::Rect(W / 2 + 5, y, W / 2 - 15, kFieldHeight), "收货人电话");
  txtPhone->setKeyboardType(ui::KeyboardType::PhonePad);
  y += kFieldHeight + 4;

  // The map takes all the height left below the fields.
  mapView = layout::addView<map::MapView>(*root, "mapView", ui::Rect(0, y, W, H - y));
  // Placed at the origin here; initMap moves it over the map's centre.
  centerPoint = layout::addImage(*root, "centerPoint", ui::Rect(0, 0, kPinSide, kPinSide));
  centerPoint->setImageName("centerPoint");

  // The candidates cover the map while a search shows them.
  tableView = layout::addView<ui::TableView>(*root, "tableView", ui::Rect(0, y, W, H - y));
  tableView->setTableFooterView(std::make_shared<ui::View>());
}

void EditRoutesInfoVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  buildLayout();
  // 1. The stop's fields.
  if (m_OrderInfoVC) {
    const auto& stops = m_OrderInfoVC->allAddressArray;
    const int at = m_OrderInfoVC->selectCount;
    if (at >= 0 && at < static_cast<int>(stops.size())) {
      txtAddress->setText(stops[at].address);
      txtName->setText(stops[at].name);
      txtPhone->setText(stops[at].phone);
    }
  }
  // 2.
  geocoder = std::make_unique<location::Geocoder>();
  addressArray.clear();
  coordArray.clear();
  // All three fields share this controller as delegate, but only txtAddress starts searches on a
  // text change.
  for (const auto& field : {txtAddress, txtName, txtPhone}) field->setDelegate(self<ui::TextFieldDelegate>());
  tableView->setDataSource(self<ui::TableViewDataSource>());
  tableView->setDelegate(self<ui::TableViewDelegate>());
  // 3.-4.
  initMap();
  getCityCoord();
  // 5.
  tableView->setHidden(true);
}

std::shared_ptr<location::LocationManager> EditRoutesInfoVC::makeLocationManager() {
  // With location services off, this shows the alert and returns null; callers then fall back to a
  // 0,0 coordinate.
  if (!location::LocationManager::locationServicesEnabled()) {
    showLocationOffAlert();
    return nullptr;
  }
  auto manager = location::LocationManager::create();
  manager->setDelegate(self<location::LocationManagerDelegate>());
  manager->setDistanceFilter(kLocationDistanceFilter);
  manager->setDesiredAccuracy(location::kLocationAccuracyBest);
  return manager;
}

void EditRoutesInfoVC::initMap() {
  // The pin over the map's centre.
  setFrameOrigin(*centerPoint, {(ui::screenBounds().width() - kPinSide) / 2,
                                frameY(*mapView) + (frameHeight(*mapView) - kPinSide) / 2});
  mapView->setDelegate(self<map::MapViewDelegate>());
  mapGeocoder_ = std::make_unique<location::Geocoder>();
  mapView->setZoomEnabled(true);
  mapView->setScrollEnabled(true);
  mapView->setShowsUserLocation(true);
  locationManager = makeLocationManager();
  // Stays 0,0 when services are off or no fix is cached yet, so the map opens there.
  location::Coordinate2D known{};
  if (locationManager) {
    locationManager->startUpdatingLocation();
    if (auto last = locationManager->location()) known = last->coordinate();
  }
  locatePoint(known);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  // A tap on the map takes the keyboard away from whichever field holds it.
  tap->addTarget(weak_from_this(), [this](ui::GestureRecognizer&) {
    for (const auto& field : {txtAddress, txtName, txtPhone}) field->resignFirstResponder();
  });
  // Touches still reach the map, so the tap does not stop panning or zooming.
  tap->setCancelsTouchesInView(false);
  mapView->addGestureRecognizer(tap);
}

void EditRoutesInfoVC::getCityCoord() {
  cityLocationManager_ = makeLocationManager();
  // Reset to 0,0 before the manager's last fix is tried.
  cityCenterCoord = {};
  if (cityLocationManager_) {
    cityLocationManager_->startUpdatingLocation();
    if (auto last = cityLocationManager_->location()) cityCenterCoord = last->coordinate();
  }
  cityGeocoder_ = std::make_unique<location::Geocoder>();
  // This lookup has its own geocoder, so cancelGeocode on the search geocoder does not reach it.
  cityGeocoder_->reverseGeocodeLocation(
      location::Location(cityCenterCoord.latitude, cityCenterCoord.longitude),
      weakly([](const std::vector<location::Placemark>& placemarks, const std::optional<location::Error>&) {
        // The city is stored only when one is found; otherwise kCityNow keeps its earlier value.
        if (auto city = choose_route::cityOf(placemarks)) {
          auto& preferences = foundation::Preferences::standard();
          preferences.setObjectForKey(*city, UserDefaultsKeys::kCityNow);
          preferences.synchronize();
        }
      }));
}

void EditRoutesInfoVC::locatePoint(location::Coordinate2D wgs) {
  // The stored coordinate is WGS-84 and the map uses GCJ-02, so the point is converted before the
  // region is built.
  region = map::makeRegion(CoordinateConverter::wgs84ToGcj02(wgs), choose_route::kSpan, choose_route::kSpan);
  mapView->setRegion(mapView->regionThatFits(region), true);
}

bool EditRoutesInfoVC::isOnScreen() {
  // True only while the view is loaded and in a window, so answers that arrive after the screen
  // has gone are dropped.
  return isViewLoaded() && view()->window() != nullptr;
}

void EditRoutesInfoVC::mapViewRegionWillChangeAnimated(map::MapView&, bool) {
  txtAddress->resignFirstResponder();
  // A move begins: what is typed from now on is the customer's own address for the new point.
  typedSinceMove_ = false;
}

void EditRoutesInfoVC::mapViewRegionDidChangeAnimated(map::MapView&, bool) {
  // While offline, every region change shows the offline alert and skips the lookup.
  if (!AppShell::connected()) {
    if (auto app = sharedAppShell()) app->alertMsg(AppTexts::kOfflineTitle, AppTexts::kOffline);
    return;
  }
  // While firstComin is false, one change is used up without a lookup. At load this is the region
  // set by locatePoint, so the address taken from the stop stays in the field.
  if (!firstComin) {
    firstComin = true;
    return;
  }
  const ui::Rect bounds = mapView->bounds();
  const auto centre =
      mapView->convertPointToCoordinateFromView({bounds.width() / 2, bounds.height() / 2}, mapView.get());
  // The map centre is GCJ-02, and the selection is stored as WGS-84.
  selectedCoord = CoordinateConverter::gcj02ToWgs84(centre);
  mapGeocoder_->reverseGeocodeLocation(
      location::Location(selectedCoord.latitude, selectedCoord.longitude),
      weakly([this](const std::vector<location::Placemark>& placemarks,
                    const std::optional<location::Error>& error) {
        // A newer move cancelled this lookup: its own answer follows.
        if (error && error->code == location::ErrorCode::geocodeCanceled) return;
        // An error is treated the same as finding no address.
        const auto located = error ? std::nullopt : choose_route::locatedAddress(placemarks);
        // selectedAddress keeps the last address found, and a miss leaves it unchanged.
        if (located) selectedAddress = *located;
        if (auto text = edit_routes_info::addressAfterLookup(located, typedSinceMove_))
          txtAddress->setText(*text);
      }));
}

void EditRoutesInfoVC::searchAddress() {
  searchAddress(txtAddress->text());
}

void EditRoutesInfoVC::searchAddress(const std::string& text) {
  // Old candidates are cleared before the new request, so rows from an earlier search do not mix
  // in.
  emptyList();
  geocode(text);
}

void EditRoutesInfoVC::emptyList() {
  addressArray.clear();
  coordArray.clear();
  tableView->reloadData();
}

void EditRoutesInfoVC::geocode(const std::string& text) {
  geocoder->geocodeAddressString(
      text, weakly([this](const std::vector<location::Placemark>& placemarks,
                          const std::optional<location::Error>& error) {
        // An error, no results or a screen no longer shown leaves the list as it is.
        if (error || placemarks.empty() || !isOnScreen()) return;
        tableView->setHidden(false);
        const auto cityNow = foundation::Preferences::standard().stringForKey(UserDefaultsKeys::kCityNow);
        // Rows come filtered by the stored city; both arrays grow together, so index i refers to
        // the same place in each.
        for (const auto& row : choose_route::searchRows(placemarks, cityNow)) {
          addressArray.push_back(row.address);
          coordArray.push_back(row.coord);
          // The table reloads after each appended row.
          tableView->reloadData();
        }
      }));
}

void EditRoutesInfoVC::clearAddress() {
  txtAddress->setText("");
}

int EditRoutesInfoVC::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  // Counts the shorter array, so every row has both an address and a coordinate.
  return static_cast<int>(std::min(addressArray.size(), coordArray.size()));
}

std::shared_ptr<ui::TableViewCell> EditRoutesInfoVC::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCell<EditRoutesInfoVC_Cell_0>("cell0");
  // A new cell is made when none can be reused.
  if (!cell) cell = std::make_shared<EditRoutesInfoVC_Cell_0>();
  if (path.row >= 0 && path.row < static_cast<int>(addressArray.size()))
    cell->lblAddress1->setText(addressArray[path.row]);
  return cell;
}

double EditRoutesInfoVC::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return kRowHeight;
}

void EditRoutesInfoVC::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  // Hides the keyboard and the list so the map shows before it is recentred.
  view()->endEditing(true);
  tableView->setHidden(true);
  if (path.row < 0 || path.row >= static_cast<int>(coordArray.size())) return;
  locatePoint(choose_route::rowCoordinate(coordArray[path.row]));
}

bool EditRoutesInfoVC::textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField& field,
                                                                               ui::Range,
                                                                               const std::string&) {
  if (&field == txtAddress.get()) {
    // Marks that the customer typed, so a reverse-geocode answer that finds nothing leaves the
    // typed text in place.
    typedSinceMove_ = true;
    // Searched once the turn's keystrokes are done; nothing of an earlier search may answer in between.
    emptyList();
    geocoder->cancelGeocode();
    searchTypedAddress_.request();
  }
  // Every edit is accepted; the callback only starts side effects.
  return true;
}

bool EditRoutesInfoVC::textFieldShouldReturn(ui::TextField& field) {
  // Return searches with the field's whole text, then hides the keyboard.
  searchAddress();
  field.resignFirstResponder();
  return true;
}

void EditRoutesInfoVC::writeStop() {
  // Without a form, or with selectCount out of range, nothing is written.
  if (!m_OrderInfoVC) return;
  auto& stops = m_OrderInfoVC->allAddressArray;
  const int at = m_OrderInfoVC->selectCount;
  if (at < 0 || at >= static_cast<int>(stops.size())) return;
  // The stop takes selectedCoord, the last map centre, together with the field texts as they are.
  stops[at] = order_info::makeStop(txtAddress->text(), selectedCoord, txtName->text(), txtPhone->text());
}

void EditRoutesInfoVC::pop() {
  // Pops only inside a navigation stack; otherwise the screen stays.
  if (auto nav = navigationController()) nav->popViewController(true);
}

void EditRoutesInfoVC::ok() {
  std::shared_ptr<ui::TextField> missing;
  // The name is checked before the phone, so with both empty only the name alert shows.
  switch (edit_routes_info::check(txtName->text(), txtPhone->text())) {
    case edit_routes_info::Check::NameMissing:
      missing = txtName;
      break;
    case edit_routes_info::Check::PhoneMissing:
      missing = txtPhone;
      break;
    case edit_routes_info::Check::Write:
      writeStop();
      pop();
      return;
  }
  // missing is set whenever this line runs, because the Write case returns inside the switch.
  const char* message =
      missing == txtName ? edit_routes_info::kNameMissingMessage : edit_routes_info::kPhoneMissingMessage;
  std::make_shared<ui::AlertView>("", message, std::weak_ptr<ui::AlertViewDelegate>{},
                                  edit_routes_info::kConfirmTitle)
      ->show();
  // Focus moves to the missing field while the alert is up.
  missing->becomeFirstResponder();
}

void EditRoutesInfoVC::back() {
  // Back writes the fields without the name and phone check, then pops.
  writeStop();
  pop();
}

}  // namespace tlvo
