#pragma once

#include <memory>
#include <optional>
#include <shared_mutex>
#include <vector>

#include "platform/map/geometry.h"
#include "platform/map/overlay.h"

namespace tlvo {

// A growing track drawn as one line. Points are added from any thread under the write lock;
// every reader takes the read lock through the accessors, which hand out copies, so no reader
// holds a pointer into the array while a writer grows it.
class CrumbPath : public map::Overlay {
 public:
  explicit CrumbPath(location::Coordinate2D center);
  static std::shared_ptr<CrumbPath> initWithCenterCoordinate(location::Coordinate2D center) {
    return std::make_shared<CrumbPath>(center);
  }

  // Appends the point when it lies more than 3 m from the last one (doubling the room when full)
  // and returns the rectangle spanned by the two; otherwise the null rectangle.
  map::MapRect addCoordinate(location::Coordinate2D coordinate);

  // The first point's coordinate.
  location::Coordinate2D coordinate() const override { return coordinate_; }
  // A square a quarter of the world wide, centred on the first point, clipped to the world.
  map::MapRect boundingMapRect() const override { return boundingMapRect_; }

  // The points in use (a copy), their number and the room; each read under the read lock.
  std::vector<map::MapPoint> points() const;
  unsigned pointCount() const;
  unsigned pointSpace() const;

 private:
  std::vector<map::MapPoint> points_;
  unsigned pointCount_ = 0;
  unsigned pointSpace_ = 0;
  location::Coordinate2D coordinate_;
  map::MapRect boundingMapRect_;
  mutable std::shared_mutex lock_;
};

// Draws a CrumbPath: a round-capped line of the map's road width, thinned to steps of at least
// 5 screen points, only where it meets the drawn rectangle.
class CrumbPathView : public map::OverlayRenderer {
 public:
  explicit CrumbPathView(std::shared_ptr<CrumbPath> path);

  map::MapRect boundingMapRect() const;
  // Kept but read by nothing.
  void setBoundingMapRect(const map::MapRect& rect) { ownBoundingMapRect_ = rect; }

  void drawMapRect(const map::MapRect& mapRect, double zoomScale, map::DrawingContext& context) override;
  static std::optional<map::Path> newPathForPointsPointCountClipRectZoomScale(const map::MapPoint* points,
                                                                              unsigned pointCount,
                                                                              const map::MapRect& clipRect,
                                                                              double zoomScale);

 private:
  std::shared_ptr<CrumbPath> path_;
  map::MapRect ownBoundingMapRect_;
};

}  // namespace tlvo
