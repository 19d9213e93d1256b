/*
 * Implements a map view that keeps its camera as a centre map point and a requested size in map
 * points, and derives the visible rectangle, region and zoom from those and its bounds. Setters,
 * user drags and pans go through announceChange, which sends the will-change callback once per
 * burst, and postDidChange, which sends did-change on a later run-loop turn unless a pan is still
 * going. Showing the user location starts a UserLocationFeed with a location manager of its own,
 * whose fixes, passed through the process-wide transform, update the user-location annotation and
 * recentre the map while tracking. Annotations and overlays are kept in insertion order, with
 * their views and renderers keyed by raw pointer.
 */
#include "platform/map/map_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/foundation/run_loop.h"
#include "platform/location/location_manager.h"

namespace map {

namespace {

// One function-local static shared by every map, so setting the transform affects the later fixes
// of all maps.
MapView::CoordinateTransform& userLocationTransform() {
  static MapView::CoordinateTransform transform;
  return transform;
}

}  // namespace

// The device's fixes for one map, through a location manager of its own.
class MapView::UserLocationFeed : public location::LocationManagerDelegate {
 public:
  explicit UserLocationFeed(std::weak_ptr<MapView> map) : map_(std::move(map)) {
    // Every fix is wanted: with no distance filter the manager skips only a fix at the same
    // position as the last one.
    manager_->setDesiredAccuracy(location::kLocationAccuracyBest);
    manager_->setDistanceFilter(location::kDistanceFilterNone);
  }
  void start(const std::shared_ptr<UserLocationFeed>& self) {
    // The manager holds the feed only weakly; the map's userLocationFeed_ is what keeps the feed,
    // and so the delegate, alive.
    manager_->setDelegate(self);
    manager_->startUpdatingLocation();
  }
  void stop() { manager_->stopUpdatingLocation(); }

  void locationManagerDidUpdateLocations(location::LocationManager&,
                                         const std::vector<location::Location>& locations) override {
    auto map = map_.lock();
    if (!map || locations.empty()) return;
    // Only the newest fix of a batch matters to the map.
    const location::Location& fix = locations.back();
    const auto& transform = userLocationTransform();
    // The transform, when set, replaces only the coordinate; altitude, accuracies, course, speed
    // and timestamp are carried over unchanged.
    map->updateUserLocation(transform ? location::Location(transform(fix.coordinate()), fix.altitude(),
                                                           fix.horizontalAccuracy(), fix.verticalAccuracy(),
                                                           fix.course(), fix.speed(), fix.timestamp())
                                      : fix);
  }

 private:
  std::weak_ptr<MapView> map_;
  std::shared_ptr<location::LocationManager> manager_ = location::LocationManager::create();
};

void MapView::setUserLocationTransform(CoordinateTransform transform) {
  userLocationTransform() = std::move(transform);
}

void MapView::setShowsUserLocation(bool on) {
  showsUserLocation_ = on;
  if (!on) {
    // Turning off stops the manager before dropping the feed, and marks the user location as not
    // updating while it keeps its last fix.
    if (userLocationFeed_) userLocationFeed_->stop();
    userLocationFeed_.reset();
    userLocation_->updating_ = false;
    return;
  }
  // Already feeding: turning on again does not start a second manager.
  if (userLocationFeed_) return;
  // The view's weak self pointer is cast back to MapView because the feed needs a weak_ptr to the
  // map.
  auto self = std::dynamic_pointer_cast<MapView>(weak_from_this().lock());
  if (!self) return;  // a map no one holds has nothing to feed
  userLocationFeed_ = std::make_shared<UserLocationFeed>(self);
  userLocationFeed_->start(userLocationFeed_);
}

location::Coordinate2D UserLocation::coordinate() const {
  // Without a fix the coordinate is 0,0.
  return location_ ? location_->coordinate() : location::Coordinate2D{};
}

AnnotationView::AnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier)
    : annotation_(annotation), reuseIdentifier_(std::move(reuseIdentifier)) {}

MapView::MapView() : MapView(ui::Rect()) {}

MapView::MapView(const ui::Rect& frame)
    : ui::View(frame), pan_(std::make_shared<ui::PanGestureRecognizer>()) {
  // The initial camera covers 60 by 60 degrees around 0,0, stored as a centre map point and a
  // requested size.
  const MapRect r = mapRectForRegion(makeRegion({0, 0}, 60, 60));
  center_ = {r.midX(), r.midY()};
  requested_ = r.size;
  // The map's own pan: a person drags the map around.
  pan_->addAction([](ui::GestureRecognizer& g) {
    // The action captures nothing and finds the map through the recognizer's view, so it holds no
    // reference to the map.
    if (auto self = std::dynamic_pointer_cast<MapView>(g.view()))
      self->followPan(static_cast<ui::PanGestureRecognizer&>(g));
  });
  addBuiltInGestureRecognizer(pan_);
}

void MapView::setScrollEnabled(bool on) {
  scrollEnabled_ = on;
  pan_->setEnabled(on);
}

double MapView::pointsPerScreenPoint() const {
  const double w = bounds().width(), h = bounds().height();
  if (w <= 0 || h <= 0) return 0;
  // The larger ratio wins so the whole requested size fits in the bounds: requesting 1000 by 1000
  // map points in a 200 by 100 view gives 10, and the visible rectangle becomes 2000 by 1000.
  return std::max(requested_.width / w, requested_.height / h);
}

MapRect MapView::visibleMapRect() const {
  const double s = pointsPerScreenPoint();
  // With zero-size bounds the requested size is shown as it is.
  const MapSize size = s > 0 ? MapSize{bounds().width() * s, bounds().height() * s} : requested_;
  return mapRectMake(center_.x - size.width / 2, center_.y - size.height / 2, size.width, size.height);
}

double MapView::zoomScale() const {
  const double s = pointsPerScreenPoint();
  // Zero rather than infinity when the view has no size.
  return s > 0 ? 1 / s : 0;
}

CoordinateRegion MapView::region() const {
  return regionForMapRect(visibleMapRect());
}

CoordinateRegion MapView::regionThatFits(const CoordinateRegion& region) const {
  MapRect r = mapRectForRegion(region);
  const double w = bounds().width(), h = bounds().height();
  // Zero-size bounds or an empty region are returned unchanged.
  if (w <= 0 || h <= 0 || r.size.width <= 0 || r.size.height <= 0) return region;
  const double aspect = w / h;
  MapSize size = r.size;
  // The rectangle is widened in the direction it falls short, never narrowed, to match the view's
  // aspect: in a 2:1 view a 100 by 100 rectangle becomes 200 by 100 around the same middle.
  if (size.width / size.height < aspect) {
    size.width = size.height * aspect;
  } else {
    size.height = size.width / aspect;
  }
  return regionForMapRect(
      mapRectMake(r.midX() - size.width / 2, r.midY() - size.height / 2, size.width, size.height));
}

location::Coordinate2D MapView::centerCoordinate() const {
  return coordinateForMapPoint(center_);
}

void MapView::announceChange(bool animated, bool fromUser) {
  ++changeCount_;
  lastAnimated_ = animated;
  pendingAnimated_ = animated;
  changeFromUser_ = fromUser;
  // The will-change callback goes out once per burst; while a did-change is pending, further
  // changes only refresh the flags, and did-change later reports the latest animated value.
  if (didChangePending_) return;
  didChangePending_ = true;
  if (auto d = delegate()) d->mapViewRegionWillChangeAnimated(*this, animated);
}

void MapView::postDidChange() {
  std::weak_ptr<ui::View> weak = weak_from_this();
  foundation::RunLoop::main().post([weak] {
    auto self = std::static_pointer_cast<MapView>(weak.lock());
    // While a pan is in progress the did-change is held back, and the pan's end posts again. The
    // flag also makes duplicate posts harmless: only the first clears it and calls the delegate.
    if (!self || !self->didChangePending_ || self->panning_) return;
    self->didChangePending_ = false;
    if (auto d = self->delegate()) d->mapViewRegionDidChangeAnimated(*self, self->pendingAnimated_);
    self->changeFromUser_ = false;
  });
}

void MapView::beginChange(bool animated) {
  // Read before announceChange sets the flag, so only the first change of a burst posts the
  // did-change.
  const bool pending = didChangePending_;
  announceChange(animated, false);
  if (!pending) postDidChange();
}

void MapView::moveByScreenPoints(double dx, double dy) {
  const double s = pointsPerScreenPoint();
  // Dragging right moves the centre left, so the content follows the finger.
  center_.x -= dx * s;
  center_.y -= dy * s;
}

void MapView::followPan(ui::PanGestureRecognizer& pan) {
  const ui::Point t = pan.translationInView(this);
  // The translation is cumulative from the start of the gesture, so each step moves only by what
  // is new since panSeen_.
  switch (pan.state()) {
    case ui::GestureState::Began:
      // A user pan ends any tracking mode, so later fixes no longer recentre the map.
      trackingMode_ = UserTrackingMode::None;
      panning_ = true;
      panSeen_ = {};
      announceChange(false, true);
      break;
    case ui::GestureState::Changed:
      // Changed falls through to the move below the switch.
      break;
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled:
      // An end with no pan seen to begin is ignored.
      if (!panning_) return;
      moveByScreenPoints(t.x - panSeen_.x, t.y - panSeen_.y);
      panning_ = false;
      postDidChange();
      return;
    default:
      return;
  }
  moveByScreenPoints(t.x - panSeen_.x, t.y - panSeen_.y);
  panSeen_ = t;
}

void MapView::setRegion(const CoordinateRegion& region, bool animated) {
  // The region is first widened to the view's aspect and then stored as centre and size; later
  // reads derive from the requested size, not from the region passed in.
  const MapRect r = mapRectForRegion(regionThatFits(region));
  // Announced before the camera changes, so the will-change callback sees the old region.
  beginChange(animated);
  center_ = {r.midX(), r.midY()};
  requested_ = r.size;
}

void MapView::setCenterCoordinate(location::Coordinate2D center, bool animated) {
  beginChange(animated);
  // Only the centre moves; the size in map points stays, so the degrees shown vary with latitude.
  center_ = mapPointForCoordinate(center);
}

// Acts like a pan done in one step: it ends tracking and posts its did-change at once, as there is
// no gesture end to wait for.
void MapView::userDrag(double dx, double dy) {
  trackingMode_ = UserTrackingMode::None;
  const bool pending = didChangePending_;
  announceChange(false, true);
  if (!pending) postDidChange();
  moveByScreenPoints(dx, dy);
}

ui::Point MapView::offsetInRoot(const ui::View* view) const {
  ui::Point p;
  // Adds each view's frame origin less its superview's bounds origin, up to the root, giving the
  // view's origin in root coordinates with scroll offsets included.
  for (const ui::View* v = view; v; v = v->superview().get()) {
    const auto sup = v->superview();
    p.x += v->frame().origin.x - (sup ? sup->bounds().origin.x : 0);
    p.y += v->frame().origin.y - (sup ? sup->bounds().origin.y : 0);
  }
  return p;
}

location::Coordinate2D MapView::convertPointToCoordinateFromView(ui::Point point,
                                                                 const ui::View* view) const {
  if (view && view != this) {
    const ui::Point from = offsetInRoot(view), to = offsetInRoot(this);
    // Moved from the other view's space into this view's by the difference of the two root
    // offsets.
    point = {point.x + from.x - to.x, point.y + from.y - to.y};
  }
  const MapRect r = visibleMapRect();
  const double s = pointsPerScreenPoint();
  // Screen points from the bounds origin, times map points per screen point, added to the visible
  // rectangle's top-left corner.
  return coordinateForMapPoint(
      {r.minX() + (point.x - bounds().origin.x) * s, r.minY() + (point.y - bounds().origin.y) * s});
}

ui::Point MapView::convertCoordinateToPointToView(location::Coordinate2D coordinate,
                                                  const ui::View* view) const {
  const MapRect r = visibleMapRect();
  const double s = pointsPerScreenPoint();
  const MapPoint m = mapPointForCoordinate(coordinate);
  ui::Point p =
      s > 0 ? ui::Point{(m.x - r.minX()) / s + bounds().origin.x, (m.y - r.minY()) / s + bounds().origin.y}
            : ui::Point{};
  if (view && view != this) {
    const ui::Point from = offsetInRoot(this), to = offsetInRoot(view);
    p = {p.x + from.x - to.x, p.y + from.y - to.y};
  }
  return p;
}

bool MapView::isUserLocationVisible() const {
  // No fix yet counts as not visible, although coordinate() would give 0,0.
  if (!showsUserLocation_ || !userLocation_->location_) return false;
  const MapPoint p = mapPointForCoordinate(userLocation_->coordinate());
  const MapRect r = visibleMapRect();
  // Points on the edges count as visible.
  return p.x >= r.minX() && p.x <= r.maxX() && p.y >= r.minY() && p.y <= r.maxY();
}

void MapView::setUserTrackingMode(UserTrackingMode mode, bool animated) {
  trackingMode_ = mode;
  // Tracking turns on the user location, which starts the feed.
  if (mode != UserTrackingMode::None && !showsUserLocation_) setShowsUserLocation(true);
  // With no fix yet the map stays put; the first fix recentres it in updateUserLocation.
  if (mode != UserTrackingMode::None && userLocation_->location_) {
    setCenterCoordinate(userLocation_->coordinate(), animated);
  }
}

void MapView::updateUserLocation(const location::Location& fix) {
  // The fix is stored even while the user location is hidden; only the delegate callback depends
  // on showsUserLocation_. While tracking, every fix recentres with animation and starts a change
  // burst.
  userLocation_->location_ = fix;
  userLocation_->updating_ = true;
  if (showsUserLocation_) {
    if (auto d = delegate()) d->mapViewDidUpdateUserLocation(*this, *userLocation_);
  }
  if (trackingMode_ != UserTrackingMode::None) setCenterCoordinate(fix.coordinate(), true);
}

std::vector<std::shared_ptr<Annotation>> MapView::annotations() const {
  std::vector<std::shared_ptr<Annotation>> all;
  // The user location comes first, and only while it is shown.
  if (showsUserLocation_) all.push_back(userLocation_);
  all.insert(all.end(), annotations_.begin(), annotations_.end());
  return all;
}

std::shared_ptr<AnnotationView> MapView::makeView(const std::shared_ptr<Annotation>& annotation) {
  std::shared_ptr<AnnotationView> view;
  // The delegate may supply a view; otherwise a pin with an empty reuse identifier is made, which
  // never goes to the reuse queue on removal. setAnnotation binds the view to this annotation
  // whether it is new or dequeued.
  if (auto d = delegate()) view = d->mapViewViewForAnnotation(*this, annotation);
  if (!view) view = std::make_shared<PinAnnotationView>(annotation, "");
  view->setAnnotation(annotation);
  return view;
}

void MapView::addAnnotation(const std::shared_ptr<Annotation>& annotation) {
  // The user-location annotation never enters annotations_, and an annotation already present is
  // not added twice.
  if (!annotation || annotation == userLocation_) return;
  if (std::find(annotations_.begin(), annotations_.end(), annotation) != annotations_.end()) return;
  annotations_.push_back(annotation);
  views_[annotation.get()] = makeView(annotation);
}

void MapView::addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
  for (const auto& a : annotations) addAnnotation(a);
}

void MapView::removeAnnotation(const std::shared_ptr<Annotation>& annotation) {
  const auto it = std::find(annotations_.begin(), annotations_.end(), annotation);
  if (it == annotations_.end()) return;
  if (selected_ == annotation) deselectAnnotation(annotation);
  // The view is taken before erasing; only a view with a reuse identifier goes to the reuse queue,
  // under that identifier.
  auto view = views_[annotation.get()];
  views_.erase(annotation.get());
  annotations_.erase(it);
  if (view && !view->reuseIdentifier().empty()) reusable_[view->reuseIdentifier()].push_back(view);
}

void MapView::removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
  for (const auto& a : annotations) removeAnnotation(a);
}

std::shared_ptr<AnnotationView> MapView::viewForAnnotation(const std::shared_ptr<Annotation>& annotation) {
  if (!annotation) return nullptr;
  // The user location's view is made on first request and only while the user location is shown;
  // after that it stays in views_ even when hidden.
  if (annotation == userLocation_ && !views_.count(annotation.get())) {
    if (!showsUserLocation_) return nullptr;
    views_[annotation.get()] = makeView(annotation);
  }
  const auto it = views_.find(annotation.get());
  return it == views_.end() ? nullptr : it->second;
}

std::shared_ptr<AnnotationView> MapView::dequeueReusableAnnotationViewWithIdentifier(
    const std::string& identifier) {
  auto it = reusable_.find(identifier);
  if (it == reusable_.end() || it->second.empty()) return nullptr;
  // Last in, first out.
  auto view = it->second.back();
  it->second.pop_back();
  return view;
}

void MapView::selectAnnotation(const std::shared_ptr<Annotation>& annotation, bool /*animated*/) {
  auto view = viewForAnnotation(annotation);
  // Selecting the current selection, or an annotation without a view, does nothing; otherwise the
  // previous selection is deselected first, so at most one annotation is selected.
  if (!view || selected_ == annotation) return;
  if (selected_) deselectAnnotation(selected_);
  selected_ = annotation;
  view->selected_ = true;
  if (auto d = delegate()) d->mapViewDidSelectAnnotationView(*this, *view);
}

void MapView::deselectAnnotation(const std::shared_ptr<Annotation>& annotation, bool /*animated*/) {
  // Only the current selection can be deselected, and it is cleared before its view is looked up.
  if (!annotation || selected_ != annotation) return;
  selected_.reset();
  auto view = viewForAnnotation(annotation);
  if (!view) return;
  view->selected_ = false;
  if (auto d = delegate()) d->mapViewDidDeselectAnnotationView(*this, *view);
}

std::vector<std::shared_ptr<Annotation>> MapView::selectedAnnotations() const {
  if (!selected_) return {};
  return {selected_};
}

void MapView::addOverlay(const std::shared_ptr<Overlay>& overlay) {
  if (!overlay || std::find(overlays_.begin(), overlays_.end(), overlay) != overlays_.end()) return;
  overlays_.push_back(overlay);
  std::shared_ptr<OverlayRenderer> renderer;
  // The delegate's renderer, or null, is stored when the overlay is added; a delegate set later
  // does not fill it in.
  if (auto d = delegate()) renderer = d->mapViewViewForOverlay(*this, overlay);
  renderers_[overlay.get()] = renderer;
}

void MapView::removeOverlay(const std::shared_ptr<Overlay>& overlay) {
  const auto it = std::find(overlays_.begin(), overlays_.end(), overlay);
  if (it == overlays_.end()) return;
  renderers_.erase(overlay.get());
  overlays_.erase(it);
}

void MapView::removeOverlays(const std::vector<std::shared_ptr<Overlay>>& overlays) {
  for (const auto& o : overlays) removeOverlay(o);
}

std::shared_ptr<OverlayRenderer> MapView::rendererForOverlay(const std::shared_ptr<Overlay>& overlay) const {
  const auto it = renderers_.find(overlay.get());
  return it == renderers_.end() ? nullptr : it->second;
}

namespace {

std::string pair6(double a, double b) {
  char buf[64];
  // Six decimals resolve about a tenth of a metre of latitude.
  std::snprintf(buf, sizeof buf, "%.6f,%.6f", a, b);
  return buf;
}

}  // namespace

std::string MapView::renderedState() const {
  const CoordinateRegion r = region();
  return " centre=" + pair6(r.center.latitude, r.center.longitude) +
         " span=" + pair6(r.span.latitudeDelta, r.span.longitudeDelta);
}

std::vector<std::string> MapView::renderedItems() const {
  std::vector<std::string> lines;
  for (const auto& a : annotations()) {
    if (a == userLocation_ && !userLocation_->location()) continue;  // no fix yet: not on the map
    std::string line = "Pin";
    const auto v = views_.find(a.get());
    // Each annotation is written as Pin, with its view's image only when it has one, then its
    // coordinate and its title in quotes when not empty; the overlays follow, each in its own
    // rendered text.
    if (v != views_.end() && v->second && !v->second->image().empty()) line += " image=" + v->second->image();
    const auto c = a->coordinate();
    line += " " + pair6(c.latitude, c.longitude);
    if (!a->title().empty()) line += " \"" + a->title() + "\"";
    lines.push_back(line);
  }
  for (const auto& o : overlays_) lines.push_back(o->renderedText());
  return lines;
}

}  // namespace map
