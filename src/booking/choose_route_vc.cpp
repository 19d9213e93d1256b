/*
 * Runs the map picker: lays the list over a map with a centre pin, turns map stops into a named
 * selection, and reports it. The selection stays in WGS-84 while the map is driven in GCJ-02, so
 * every hand-off converts: locatePoint going in, the region change coming out.
 */
#include "booking/choose_route_vc.h"

#include "location/coordinate_converter.h"
#include "navigation/app_shell.h"
#include "platform/foundation/preferences.h"
#include "platform/location/geocoder.h"
#include "platform/map/geometry.h"
#include "platform/ui/actions.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture.h"
#include "server/app_texts.h"
#include "store/user_defaults_keys.h"

namespace tlvo {

// layOutUnderList needs mapView and centerPoint, so both are created before it runs.
void ChooseRoute::viewDidLoad() {
  AddressSearchScreen::viewDidLoad();
  const double width = view()->bounds().size.width;
  buildSearchLayout({0, kTopBarHeight, width, 0});
  // Reset so that the first region change, caused by initMap's centring, is skipped.
  firstComin = false;

  mapView = std::make_shared<map::MapView>(ui::Rect{});
  mapView->setName("mapView");
  // Below the list, so the list slides in over the map's top.
  view()->insertSubviewBelow(mapView, tblBoutes);
  centerPoint = std::make_shared<ui::ImageView>(ui::Rect{0, 0, kPinWidth, kPinHeight});
  centerPoint->setName("centerPoint");
  centerPoint->setImageName("main_driver1");
  view()->insertSubviewAbove(centerPoint, mapView);
  layOutUnderList(0);

  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  // The closure captures this; the weak target ties the action's life to the screen.
  tap->addTarget(weak_from_this(), [this](ui::GestureRecognizer&) { tapGestureAction(); });
  mapView->addGestureRecognizer(tap);

  initMap();
  getCityCoord();
}

// E.g. a 320×568 view with listHeight 150 gives mapTop 214 and a map 354 high; centreY is 391, so
// the pin sits at x 141, y 335, its bottom edge on the centre.
void ChooseRoute::layOutUnderList(double listHeight) {
  const ui::Rect bounds = view()->bounds();
  const double mapTop = kTopBarHeight + listHeight;
  tblBoutes->setFrame({0, kTopBarHeight, bounds.size.width, listHeight});
  mapView->setFrame({0, mapTop, bounds.size.width, bounds.size.height - mapTop});
  // The pin's tip on the map's centre.
  const double centreY = mapTop + (bounds.size.height - mapTop) / 2;
  centerPoint->setFrame({bounds.size.width / 2 - kPinWidth / 2, centreY - kPinHeight, kPinWidth, kPinHeight});
}

void ChooseRoute::initMap() {
  mapView->setDelegate(self<map::MapViewDelegate>());
  mapView->setZoomEnabled(true);
  mapView->setScrollEnabled(true);
  mapView->setShowsUserLocation(true);
  startLocationManager({});
  locatePoint(cityCenterCoord);
}

// Stores the city only if the lookup succeeds, the screen is still shown and the first placemark
// names a city; otherwise the stored one stays.
void ChooseRoute::getCityCoord() {
  startLocationManager({});
  geocoder->reverseGeocodeLocation(location::Location(cityCenterCoord.latitude, cityCenterCoord.longitude),
                                   weakly([this](const std::vector<location::Placemark>& placemarks,
                                                 const std::optional<location::Error>& error) {
                                     if (error || !isOnScreen()) return;
                                     auto city = choose_route::cityOf(placemarks);
                                     if (!city) return;
                                     auto& preferences = foundation::Preferences::standard();
                                     preferences.setObjectForKey(*city, UserDefaultsKeys::kCityNow);
                                     preferences.synchronize();
                                   }));
}

void ChooseRoute::locatePoint(location::Coordinate2D coordinate) {
  // The span is 0.005 degrees each way; the fitted region is shown but the unfitted one is kept in
  // region.
  region = map::makeRegion(CoordinateConverter::wgs84ToGcj02(coordinate), choose_route::kSpan,
                           choose_route::kSpan);
  mapView->setRegion(mapView->regionThatFits(region), true);
}

void ChooseRoute::showTableView() {
  ui::View::animate(kShowSeconds, [this] { layOutUnderList(kListHeight); });
}

void ChooseRoute::hiddenTableView() {
  ui::View::animate(kHideSeconds, [this] { layOutUnderList(0); });
}

void ChooseRoute::tapGestureAction() {
  hiddenTableView();
  txtStartBoutes->endEditing(true);
}

void ChooseRoute::mapViewRegionDidChangeAnimated(map::MapView& map, bool) {
  // The offline alert shows on every change, the skipped first one included.
  if (!AppShell::connected()) {
    auto alert = std::make_shared<ui::AlertView>(AppTexts::kOfflineTitle, AppTexts::kOffline,
                                                 self<ui::AlertViewDelegate>(), ui::localizedString("OK"));
    alert->show();
  }
  // The first change is the map's own set-up.
  if (!firstComin) {
    firstComin = true;
    return;
  }
  if (!AppShell::connected()) return;
  const ui::Rect bounds = map.bounds();
  // The view's centre is where layOutUnderList puts the pin's tip, so this is the point under the
  // pin.
  const auto coord = CoordinateConverter::gcj02ToWgs84(
      map.convertPointToCoordinateFromView({bounds.size.width / 2, bounds.size.height / 2}, &map));
  geocoder->reverseGeocodeLocation(location::Location(coord.latitude, coord.longitude),
                                   weakly([this, coord](const std::vector<location::Placemark>& placemarks,
                                                        const std::optional<location::Error>& error) {
                                     if (error || !isOnScreen()) return;
                                     // The point and its address change together, only when the lookup names
                                     // it.
                                     auto address = choose_route::locatedAddress(placemarks);
                                     // No address leaves the previous selection untouched, keeping
                                     // point and address paired.
                                     if (!address) return;
                                     selection = {coord, address};
                                     txtStartBoutes->setText(*address);
                                   }));
}

bool ChooseRoute::textFieldShouldReturn(ui::TextField& field) {
  searchAddress();  // slides the list in first
  field.endEditing(true);
  return true;
}

void ChooseRoute::scrollViewDidScroll(ui::ScrollView&) {
  txtStartBoutes->endEditing(true);
}

void ChooseRoute::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  hiddenTableView();
  table.deselectRowAtIndexPath(path, true);
  std::string address;
  location::Coordinate2D coord;
  // If the row has no readable place, the list is already hidden and nothing is chosen.
  if (!rowPlace(path.row, address, coord)) return;
  txtStartBoutes->setText(address);
  selection = {coord, address};
  locatePoint(coord);
  txtStartBoutes->endEditing(true);
  // Emptied so the old results don't show the next time the list slides in.
  addressArray.clear();
  reloadRows();
}

void ChooseRoute::ok() {
  txtStartBoutes->endEditing(true);
  if (choose_route::canConfirm(selection)) {
    report();
    return;
  }
  auto alert = std::make_shared<ui::AlertView>("", choose_route::kEmptyChoiceMessage,
                                               self<ui::AlertViewDelegate>(), ui::localizedString("OK"));
  alert->setTag(choose_route::kEmptyChoiceTag);
  alert->show();
}

// Only the empty-choice alert reports; any other tag does nothing, whichever button is pressed.
void ChooseRoute::alertViewClickedButtonAtIndex(ui::AlertView& alert, int) {
  if (alert.tag() == choose_route::kEmptyChoiceTag) report();
}

void ChooseRoute::report() {
  // Copied before the dismissal, and a missing address goes out as "".
  const auto chosen = selection;
  ui::callDelegate(delegate, [&](SearchRouteMapDelegate& d) {
    d.searchAddressInMapWithCoordinateAndAddressAndTag(chosen.coord, chosen.address.value_or(""), tag);
  });
  // Closes the picker even when no delegate received the report.
  dismissViewController(true);
}

}  // namespace tlvo
