#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/location/location.h"
#include "platform/map/geometry.h"
#include "platform/map/overlay.h"
#include "platform/ui/gesture.h"
#include "platform/ui/view.h"

namespace map {

// Something placed on the map at a coordinate. Subclass it (or use PointAnnotation); the map holds
// annotations by std::shared_ptr.
class Annotation {
 public:
  virtual ~Annotation() = default;
  virtual location::Coordinate2D coordinate() const = 0;
  virtual std::string title() const { return ""; }
  virtual std::string subtitle() const { return ""; }
};

class PointAnnotation : public Annotation {
 public:
  location::Coordinate2D coordinate() const override { return coordinate_; }
  void setCoordinate(location::Coordinate2D c) { coordinate_ = c; }
  std::string title() const override { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  std::string subtitle() const override { return subtitle_; }
  void setSubtitle(std::string s) { subtitle_ = std::move(s); }

 private:
  location::Coordinate2D coordinate_;
  std::string title_;
  std::string subtitle_;
};

// The blue dot: the device's position as the map last heard it (see MapView::updateUserLocation).
class UserLocation : public Annotation {
 public:
  location::Coordinate2D coordinate() const override;
  std::string title() const override { return "Current Location"; }
  const std::optional<location::Location>& location() const { return location_; }
  bool isUpdating() const { return updating_; }

 private:
  friend class MapView;
  std::optional<location::Location> location_;
  bool updating_ = false;
};

// The view that shows an annotation. A class may be both the view and the annotation, as
// the app's pin records are. Not placed in the view tree: the map keeps them.
class AnnotationView : public ui::View {
 public:
  AnnotationView() = default;
  AnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier);
  std::string kind() const override { return "AnnotationView"; }

  // Weak: a view may serve as its own annotation.
  std::shared_ptr<Annotation> annotation() const { return annotation_.lock(); }
  void setAnnotation(const std::shared_ptr<Annotation>& annotation) { annotation_ = annotation; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }

  // The image by resource name ("" for the default pin).
  const std::string& image() const { return image_; }
  void setImage(std::string name) { image_ = std::move(name); }
  bool canShowCallout() const { return canShowCallout_; }
  void setCanShowCallout(bool on) { canShowCallout_ = on; }
  bool isDraggable() const { return draggable_; }
  void setDraggable(bool on) { draggable_ = on; }
  bool isSelected() const { return selected_; }

 private:
  friend class MapView;
  std::weak_ptr<Annotation> annotation_;
  std::string reuseIdentifier_;
  std::string image_;
  bool canShowCallout_ = false;
  bool draggable_ = false;
  bool selected_ = false;
};

// The default view of an annotation whose delegate gave none.
class PinAnnotationView : public AnnotationView {
 public:
  using AnnotationView::AnnotationView;
  std::string kind() const override { return "PinAnnotationView"; }
};

class MapView;

// What the map tells its delegate. Every operation has a harmless default.
class MapViewDelegate {
 public:
  virtual ~MapViewDelegate() = default;
  // The view for an annotation, asked when it is added; null gives a PinAnnotationView.
  virtual std::shared_ptr<AnnotationView> mapViewViewForAnnotation(MapView&,
                                                                   const std::shared_ptr<Annotation>&) {
    return nullptr;
  }
  virtual void mapViewDidSelectAnnotationView(MapView&, AnnotationView&) {}
  virtual void mapViewDidDeselectAnnotationView(MapView&, AnnotationView&) {}
  virtual void mapViewRegionWillChangeAnimated(MapView&, bool /*animated*/) {}
  virtual void mapViewRegionDidChangeAnimated(MapView&, bool /*animated*/) {}
  virtual void mapViewDidUpdateUserLocation(MapView&, UserLocation&) {}
  // The renderer of an overlay, asked when it is added; null shows nothing for it. The map asks
  // mapViewViewForOverlay, which by default answers with mapViewRendererForOverlay: implement either.
  virtual std::shared_ptr<OverlayRenderer> mapViewRendererForOverlay(MapView&,
                                                                     const std::shared_ptr<Overlay>&) {
    return nullptr;
  }
  virtual std::shared_ptr<OverlayRenderer> mapViewViewForOverlay(MapView& map,
                                                                 const std::shared_ptr<Overlay>& o) {
    return mapViewRendererForOverlay(map, o);
  }
};

enum class UserTrackingMode { None, Follow, FollowWithHeading };
enum class MapType { Standard, Satellite, Hybrid };

// A map in a view. Nothing is drawn: it keeps the region, the annotations and overlays with
// their views, and answers the projection between its points and coordinates.
//
// The region shown always fits the view's shape: setRegion shows regionThatFits(region) (the
// requested span widened in one direction to the view's aspect ratio, same centre). A view of
// zero size shows the region as given.
//
// Region-change callbacks. A change starts with regionWillChange and ends with one
// regionDidChange, which the map posts to the main run loop (it never runs inside the call that
// moved the map). A change started while another's did-change is still pending joins it: no second
// will-change, and the single did-change carries the animated flag of the last move. So:
//   setRegion(r, a)                     -> will(a) now;    did(a) on a later turn
//   setCenterCoordinate(c, a)           -> will(a) now;    did(a) on a later turn
//   setRegion then setCenterCoordinate  -> will(first) now; one did(second) on a later turn
//     in the same turn                     (e.g. a placemark's region, then its centre)
//   a person's pan (the map's own pan   -> will(false) when the pan begins; the map follows the
//     recogniser; userDrag(dx, dy) is      finger; did(false) on a later turn once the finger
//     one at once)                           lifts; tracking mode goes back to None; both callbacks
//                                          see isChangeFromUser()
//   updateUserLocation with Follow      -> as setCenterCoordinate(fix, true) after the
//                                          didUpdateUserLocation callback
//   setUserTrackingMode(Follow) with a
//     known user location              -> as setCenterCoordinate(fix, animated)
// Resizing the view re-fits the requested region to the new shape without callbacks.
class MapView : public ui::View {
 public:
  MapView();
  explicit MapView(const ui::Rect& frame);
  std::string kind() const override { return "MapView"; }

  void setDelegate(std::weak_ptr<MapViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<MapViewDelegate> delegate() const { return delegate_.lock(); }

  // Region. The first region is centred on 0, 0 with a span of 60 x 60 degrees (fitted).
  CoordinateRegion region() const;
  void setRegion(const CoordinateRegion& region, bool animated = false);
  CoordinateRegion regionThatFits(const CoordinateRegion& region) const;
  location::Coordinate2D centerCoordinate() const;
  // Moves the centre and keeps the zoom (the size of the shown map rectangle).
  void setCenterCoordinate(location::Coordinate2D center, bool animated = false);
  MapRect visibleMapRect() const;
  // Screen points per map point.
  double zoomScale() const;
  // The animated flag of the last move, and the number of moves (tests and the renderer).
  bool lastChangeAnimated() const { return lastAnimated_; }
  int regionChangeCount() const { return changeCount_; }
  // Whether the region change under way (from its will-change to its did-change) is a
  // person's pan.
  bool isChangeFromUser() const { return changeFromUser_; }

  // A map keeps the raw touches that reach it; nothing answers them (its pan is a recogniser).
  void touchesBegan(const ui::TouchSet& touches, const ui::Event&) override { keepUnanswered(touches); }
  void touchesMoved(const ui::TouchSet& touches, const ui::Event&) override { keepUnanswered(touches); }
  void touchesEnded(const ui::TouchSet& touches, const ui::Event&) override { keepUnanswered(touches); }
  void touchesCancelled(const ui::TouchSet& touches, const ui::Event&) override { keepUnanswered(touches); }

  // A person's pan by (dx, dy) points, at once: the content follows the finger, so the centre
  // moves the opposite way.
  void userDrag(double dx, double dy);

  // Projection between the map and a view point. `view` is this map or any view of the same
  // tree (null: this map). Points outside the map extrapolate.
  location::Coordinate2D convertPointToCoordinateFromView(ui::Point point,
                                                          const ui::View* view = nullptr) const;
  ui::Point convertCoordinateToPointToView(location::Coordinate2D coordinate,
                                           const ui::View* view = nullptr) const;

  // User location. While the map shows it, the map follows the device as the phone's map does:
  // its own location updates (no distance filter) bring every fix of the device to
  // updateUserLocation, once the app may have fixes. Setting a tracking mode other than None
  // turns it on.
  bool showsUserLocation() const { return showsUserLocation_; }
  void setShowsUserLocation(bool on);
  // How the map places the device's WGS-84 fix on its own datum (the maps of the service area
  // show GCJ-02); unchanged until the app sets it.
  using CoordinateTransform = std::function<location::Coordinate2D(location::Coordinate2D)>;
  static void setUserLocationTransform(CoordinateTransform transform);
  const std::shared_ptr<UserLocation>& userLocation() const { return userLocation_; }
  bool isUserLocationVisible() const;
  UserTrackingMode userTrackingMode() const { return trackingMode_; }
  void setUserTrackingMode(UserTrackingMode mode, bool animated = false);
  // The device's fix reaches the map (the location layer, a test or the driver calls it). The
  // map keeps it; when it shows the user's location it tells its delegate; when following it
  // recentres.
  void updateUserLocation(const location::Location& fix);

  // Looks and gestures (recorded).
  bool isZoomEnabled() const { return zoomEnabled_; }
  void setZoomEnabled(bool on) { zoomEnabled_ = on; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool on);
  MapType mapType() const { return mapType_; }
  void setMapType(MapType type) { mapType_ = type; }

  // Annotations, in the order added; the user location comes first while it is shown (it is
  // never removed by removeAnnotation).
  std::vector<std::shared_ptr<Annotation>> annotations() const;
  void addAnnotation(const std::shared_ptr<Annotation>& annotation);
  void addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
  void removeAnnotation(const std::shared_ptr<Annotation>& annotation);
  void removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
  // The view shown for an annotation on the map (the user location's is made when first asked).
  std::shared_ptr<AnnotationView> viewForAnnotation(const std::shared_ptr<Annotation>& annotation);
  // A view of a removed annotation kept for reuse under the identifier, or null.
  std::shared_ptr<AnnotationView> dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier);

  // Selection (one at a time): the view is marked and the delegate told.
  void selectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated = false);
  void deselectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated = false);
  std::vector<std::shared_ptr<Annotation>> selectedAnnotations() const;

  // Overlays, in the order added, each with the renderer its delegate gave when it was added.
  const std::vector<std::shared_ptr<Overlay>>& overlays() const { return overlays_; }
  void addOverlay(const std::shared_ptr<Overlay>& overlay);
  void removeOverlay(const std::shared_ptr<Overlay>& overlay);
  void removeOverlays(const std::vector<std::shared_ptr<Overlay>>& overlays);
  std::shared_ptr<OverlayRenderer> rendererForOverlay(const std::shared_ptr<Overlay>& overlay) const;

  // The renderer's text: " centre=LAT,LNG span=LAT,LNG" (6 decimals), then a line per
  // annotation ("Pin image=NAME LAT,LNG \"title\"", the user's location first while shown
  // and known)
  // and per overlay.
  std::string renderedState() const override;
  std::vector<std::string> renderedItems() const override;

 private:
  // Map points per screen point in each direction (the larger one of the fitted shape).
  double pointsPerScreenPoint() const;
  void beginChange(bool animated);
  // The will-change of a change (none while a did-change is pending), and its did-change.
  void announceChange(bool animated, bool fromUser);
  void postDidChange();
  void moveByScreenPoints(double dx, double dy);
  void followPan(ui::PanGestureRecognizer& pan);
  std::shared_ptr<AnnotationView> makeView(const std::shared_ptr<Annotation>& annotation);
  ui::Point offsetInRoot(const ui::View* view) const;

  std::weak_ptr<MapViewDelegate> delegate_;
  // The shown region: its centre and the map size asked for; the view's shape widens it.
  MapPoint center_;
  MapSize requested_;
  bool lastAnimated_ = false;
  int changeCount_ = 0;
  bool didChangePending_ = false;
  bool pendingAnimated_ = false;
  bool changeFromUser_ = false;
  bool panning_ = false;
  ui::Point panSeen_;  // the pan's translation the map has followed so far
  std::shared_ptr<ui::PanGestureRecognizer> pan_;

  bool showsUserLocation_ = false;
  class UserLocationFeed;
  std::shared_ptr<UserLocationFeed> userLocationFeed_;
  std::shared_ptr<UserLocation> userLocation_ = std::make_shared<UserLocation>();
  UserTrackingMode trackingMode_ = UserTrackingMode::None;
  bool zoomEnabled_ = true;
  bool scrollEnabled_ = true;
  MapType mapType_ = MapType::Standard;

  std::vector<std::shared_ptr<Annotation>> annotations_;
  std::map<const Annotation*, std::shared_ptr<AnnotationView>> views_;
  std::map<std::string, std::vector<std::shared_ptr<AnnotationView>>> reusable_;
  std::shared_ptr<Annotation> selected_;

  std::vector<std::shared_ptr<Overlay>> overlays_;
  std::map<const Overlay*, std::shared_ptr<OverlayRenderer>> renderers_;
};

}  // namespace map
