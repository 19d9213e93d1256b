// The order-in-progress map: set-up, the region, the pins, the track's polyline and the zoom.

#include "model/order.h"
#include "model/walk_location.h"
#include "platform/map/overlay.h"
#include "platform/ui/application.h"
#include "server/app_texts.h"
#include "tracking/order_progress_screen.h"
#include "tracking/reuse_annotation.h"

namespace tlvo {

namespace op = order_progress;

// Stores the order's pick-up point as ownerCoordinate, which the zoom buttons and the route plan
// also use. Location updates start only when location services are on; otherwise an alert is shown
// with tag 0. The map is centred on the pick-up point either way.
void OrderProgressScreen::mapInit() {
  ownerCoordinate = op::pickUpOf(*order);
  mapView->setZoomEnabled(true);
  mapView->setScrollEnabled(true);
  mapView->setUserTrackingMode(map::UserTrackingMode::Follow);
  mapView->setShowsUserLocation(false);
  if (location::LocationManager::locationServicesEnabled()) {
    locationManager = location::LocationManager::create();
    locationManager->setDelegate(self<location::LocationManagerDelegate>());
    locationManager->setDistanceFilter(op::kLocationDistanceFilter);
    locationManager->setDesiredAccuracy(location::kLocationAccuracyBest);
    locationManager->startUpdatingLocation();
  } else {
    showAlert(0, "", AppTexts::kLocationOff);
  }
  locatePoint(ownerCoordinate);
}

// When regionAround yields nothing for the point, both the stored region and the map's visible
// area stay as they were.
void OrderProgressScreen::locatePoint(location::Coordinate2D point) {
  auto around = op::regionAround(point);
  if (!around) return;
  region = *around;
  mapView->setRegion(mapView->regionThatFits(region), true);
}

// Before the first track reply walkerTrack is absent, so the plan is built from an empty track.
// The pick-up pin is always added, the driver pin only when the plan has a driver point, and only
// then is the map recentred on the driver.
void OrderProgressScreen::drawRoute() {
  static const std::vector<std::shared_ptr<WalkLocation>> kNoTrack;
  const op::DrawPlan plan = op::drawPlan(walkerTrack ? *walkerTrack : kNoTrack, ownerCoordinate);
  std::vector<std::shared_ptr<map::Annotation>> pins{
      std::make_shared<ReuseAnnotation>(plan.pickUp, kind_.userPin)};
  if (plan.driver) pins.push_back(std::make_shared<ReuseAnnotation>(*plan.driver, kind_.driverPin));
  mapView->addAnnotations(pins);
  setMapRoutes(plan.line);
  if (plan.driver) locatePoint(*plan.driver);
}

// An empty line leaves the previous overlay on the map. Otherwise the old routeLine is removed
// first, so the map holds at most one route overlay.
void OrderProgressScreen::setMapRoutes(const std::vector<location::Coordinate2D>& line) {
  if (line.empty()) return;
  if (routeLine) mapView->removeOverlay(routeLine);
  routeLine = map::Polyline::withCoordinates(line);
  mapView->addOverlay(routeLine);
}

// Zooms in by kZoomStep around the pick-up point, not around the map's current centre.
void OrderProgressScreen::zoomAdd() {
  region = op::zoomed(region, ownerCoordinate, op::kZoomStep);
  mapView->setRegion(mapView->regionThatFits(region), true);
}

// Same as zoomAdd with the step negated, so it zooms out around the pick-up point.
void OrderProgressScreen::zoomMinus() {
  region = op::zoomed(region, ownerCoordinate, -op::kZoomStep);
  mapView->setRegion(mapView->regionThatFits(region), true);
}

// Only ReuseAnnotation pins get a view. Both pins share one reuse identifier, so a reused view is
// rebound to this annotation and its image is set on every call.
std::shared_ptr<map::AnnotationView> OrderProgressScreen::mapViewViewForAnnotation(
    map::MapView& map, const std::shared_ptr<map::Annotation>& annotation) {
  auto pin = std::dynamic_pointer_cast<ReuseAnnotation>(annotation);
  if (!pin) return nullptr;
  auto pinView = map.dequeueReusableAnnotationViewWithIdentifier(op::kReuseIdentifier);
  if (pinView) {
    pinView->setAnnotation(annotation);
  } else {
    pinView = std::make_shared<map::PinAnnotationView>(annotation, op::kReuseIdentifier);
    pinView->setCanShowCallout(true);
  }
  pinView->setImage(pin->annoImage);
  return pinView;
}

// Only the current routeLine gets a renderer. Overlays from earlier lines, or any other overlay,
// get none.
std::shared_ptr<map::OverlayRenderer> OrderProgressScreen::mapViewViewForOverlay(
    map::MapView&, const std::shared_ptr<map::Overlay>& overlay) {
  if (!routeLine || overlay != routeLine) return nullptr;
  routeLineView = std::make_shared<map::PolylineRenderer>(routeLine);
  routeLineView->setFillColor(ui::Color::blue());
  routeLineView->setStrokeColor(ui::Color::blue());
  routeLineView->setLineWidth(5);
  return routeLineView;
}

}  // namespace tlvo
