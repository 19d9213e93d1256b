/*
 * Lays out the search picker under the top bar and starts location updates with empty options. OK
 * runs the address search. A row tap sends that row's place to the delegate and then dismisses the
 * picker.
 */
#include "booking/choose_start_routes_vc.h"

#include "platform/ui/actions.h"

namespace tlvo {

void ChooseStartRoutesVC::viewDidLoad() {
  const ui::Rect bounds = view()->bounds();
  buildSearchLayout({0, kTopBarHeight, bounds.size.width, bounds.size.height - kTopBarHeight});
  startLocationManager({});
}

void ChooseStartRoutesVC::ok() {
  searchAddress();
}

void ChooseStartRoutesVC::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
  std::string address;
  location::Coordinate2D coord;
  // A row without a place returns here, so the picker stays open.
  if (!rowPlace(path.row, address, coord)) return;
  ui::callDelegate(
      delegate, [&](SearchMapDelegate& d) { d.searchAddressInMapWithCoordinateAndAddress(coord, address); });
  dismissViewController(true);
}

}  // namespace tlvo
