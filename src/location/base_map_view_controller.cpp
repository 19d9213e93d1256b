/*
 * Makes the map on load only when the map_type preference is unset; that map covers the screen's
 * bounds, reports to this controller and shows the user.
 */
#include "location/base_map_view_controller.h"

#include "platform/foundation/preferences.h"

namespace tlvo {

void BaseMapViewController::viewDidLoad() {
  initMap();
}

void BaseMapViewController::initMap() {
  if (!foundation::Preferences::standard().objectForKey(kMapTypeKey).is_null()) return;
  const ui::Rect screen = ui::screenBounds();
  maMapView = std::make_shared<map::MapView>(ui::Rect(0, 0, screen.width(), screen.height()));
  maMapView->setName("maMapView");
  maMapView->setDelegate(self<map::MapViewDelegate>());
  maMapView->setShowsUserLocation(true);
  view()->addSubview(maMapView);
}

}  // namespace tlvo
