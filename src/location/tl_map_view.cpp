/*
 * Builds the map-with-pin view in code under the nib name, wires its buttons and reverse-geocodes
 * the point under the pin after every map move. Results are kept as the current placemark and
 * passed on to the weakly held delegate. setPlacemark moves the map the other way, from a
 * placemark to the map.
 */
#include "location/tl_map_view.h"
#include "location/tl_location_manager.h"
#include "platform/ui/screen_registry.h"
#include "util/view_helpers.h"

namespace tlvo {

void TLMapView::registerNib() {
  ui::ScreenRegistry::shared().registerNib(kNibName, [] {
    auto view = std::make_shared<TLMapView>();
    view->setFrame({0, 0, 320, 320});
    view->mapView = std::make_shared<map::MapView>(ui::Rect(0, 0, 320, 320));
    view->mapView->setName("mapView");
    view->addSubview(view->mapView);
    view->centerImage = std::make_shared<ui::ImageView>("main_driver1");
    view->centerImage->setName("centerImage");
    // A 38 x 56 frame at 141, 132 has its centre at 160, 160, the centre of the 320 x 320 map.
    view->centerImage->setFrame({141, 132, 38, 56});
    view->addSubview(view->centerImage);
    view->btnAnchor = std::make_shared<ui::Button>();
    view->btnAnchor->setName("btnAnchor");
    view->btnAnchor->setFrame({270, 270, 40, 40});
    view->addSubview(view->btnAnchor);
    // The current-position button, wired to btnCurrentOnClick (no outlet).
    auto current = std::make_shared<ui::Button>();
    current->setName("btnCurrent");
    current->setFrame({10, 270, 40, 40});
    // The handler holds the view weakly, so the button it owns does not keep the view alive.
    std::weak_ptr<ui::View> weak = view;
    current->addTarget(
        weak,
        [weak](ui::Control&) {
          if (auto self = std::static_pointer_cast<TLMapView>(weak.lock())) self->btnCurrentOnClick();
        },
        ui::ControlEvent::TouchUpInside);
    view->addSubview(current);
    // Runs after every outlet is set, because it hides the anchor and hooks up the map delegate.
    view->awakeFromNib();
    return view;
  });
}

std::shared_ptr<TLMapView> TLMapView::newMapView() {
  return loadFramNib<TLMapView>(kNibName);
}

TLMapView::TLMapView() = default;

void TLMapView::awakeFromNib() {
  if (btnAnchor) btnAnchor->setHidden(true);
  if (mapView) {
    // The map reports region changes back to this view, and the map follows the user's position.
    mapView->setDelegate(std::dynamic_pointer_cast<map::MapViewDelegate>(shared_from_this()));
    mapView->setUserTrackingMode(map::UserTrackingMode::Follow);
  }
}

void TLMapView::btnCurrentOnClick() {
  TLLocationManager::startLocationServices();
}

void TLMapView::mapViewRegionDidChangeAnimated(map::MapView& map, bool /*animated*/) {
  if (!centerImage) return;
  const ui::Point pin = centerImage->center();
  const auto superview = centerImage->superview();
  // The pin's centre is in its superview's coordinates; the map itself is used when the pin has no
  // superview.
  const auto coordinate = map.convertPointToCoordinateFromView(pin, superview ? superview.get() : &map);
  std::weak_ptr<ui::View> weak = weak_from_this();
  TLLocationManager::coordinateWithLatitudeLongitudeOnSuccessOnFailure(
      coordinate.latitude, coordinate.longitude,
      [weak](const std::vector<location::Placemark>& placemarks) {
        auto self = std::static_pointer_cast<TLMapView>(weak.lock());
        // An empty result or a destroyed view is ignored. A failure reaches no block, since none
        // is given.
        if (!self || placemarks.empty()) return;
        self->placemark_ = placemarks.front();
        if (auto d = self->delegate_.lock()) d->mapViewLocationUpdatedNewPlacemark(*self, placemarks.front());
      },
      nullptr);
}

void TLMapView::setPlacemark(const location::Placemark& placemark) {
  placemark_ = placemark;
  if (!mapView) return;
  // The 0.001-degree region is set first, then the centre, both animated.
  mapView->setRegion(map::makeRegion(placemark.coordinate, 0.001, 0.001), true);
  mapView->setCenterCoordinate(placemark.coordinate, true);
}

}  // namespace tlvo
