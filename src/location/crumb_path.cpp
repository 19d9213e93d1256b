/*
 * Stores a track as map points in a vector that grows by doubling, guarded by a shared mutex, and
 * draws it. addCoordinate takes the write lock, skips points within 3 m of the last one and
 * returns the rectangle that changed. The renderer copies the points under the read lock, then
 * builds a thinned path clipped to each drawn rectangle without holding the lock.
 */
#include "location/crumb_path.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tlvo {

namespace {
// The vector always holds pointSpace_ elements, of which the first pointCount_ are in use.
constexpr unsigned kInitialSpace = 1000;
constexpr double kMinimumDelta = 3;  // metres

map::MapRect spanned(map::MapPoint a, map::MapPoint b) {
  return map::mapRectMake(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y));
}
}  // namespace

CrumbPath::CrumbPath(location::Coordinate2D center) : pointSpace_(kInitialSpace), coordinate_(center) {
  points_.resize(pointSpace_);
  points_[0] = map::mapPointForCoordinate(center);
  pointCount_ = 1;
  // A centre at map point x gives the square from x − kWorldSize/8 to x + kWorldSize/8, cut at the
  // world's edges.
  const double side = map::kWorldSize / 4;
  const auto origin = points_[0];
  boundingMapRect_ = map::mapRectIntersection(
      map::mapRectMake(origin.x - side / 2, origin.y - side / 2, side, side), map::mapRectWorld());
}

map::MapRect CrumbPath::addCoordinate(location::Coordinate2D coordinate) {
  std::unique_lock guard(lock_);
  const map::MapPoint next = map::mapPointForCoordinate(coordinate);
  // pointCount_ is at least 1 from the constructor on, so there is always a last point.
  const map::MapPoint last = points_[pointCount_ - 1];
  // A fix 2.5 m from the last one adds nothing and returns the null rectangle, so there is nothing
  // to redraw.
  if (map::metersBetweenMapPoints(next, last) <= kMinimumDelta) return map::mapRectNull();
  if (pointCount_ == pointSpace_) {
    // Grows 1000 → 2000 → 4000. The resize keeps the points already in use.
    pointSpace_ *= 2;
    points_.resize(pointSpace_);
  }
  points_[pointCount_++] = next;
  // Covers only the new segment, from the last point to the new one.
  return spanned(last, next);
}

std::vector<map::MapPoint> CrumbPath::points() const {
  std::shared_lock guard(lock_);
  // The copy is made under the read lock, so the caller's vector stays valid while a writer
  // resizes.
  return {points_.begin(), points_.begin() + pointCount_};
}

unsigned CrumbPath::pointCount() const {
  std::shared_lock guard(lock_);
  return pointCount_;
}

unsigned CrumbPath::pointSpace() const {
  std::shared_lock guard(lock_);
  return pointSpace_;
}

CrumbPathView::CrumbPathView(std::shared_ptr<CrumbPath> path)
    : map::OverlayRenderer(path), path_(std::move(path)) {}

map::MapRect CrumbPathView::boundingMapRect() const {
  return path_->boundingMapRect();
}

void CrumbPathView::drawMapRect(const map::MapRect& mapRect, double zoomScale, map::DrawingContext& context) {
  const double lineWidth = map::roadWidthAtZoomScale(zoomScale);
  const map::MapRect clip = map::mapRectInset(mapRect, lineWidth, lineWidth);
  const std::vector<map::MapPoint> points = path_->points();
  // Drawing works on the copy, so no lock is held while the path is built.
  auto path = newPathForPointsPointCountClipRectZoomScale(points.data(), static_cast<unsigned>(points.size()),
                                                          clip, zoomScale);
  if (!path) return;
  context.strokes.push_back({std::move(*path), ui::Color::rgb(0.12, 0.68, 0.89, 0.9), lineWidth,
                             map::LineCap::Round, map::LineJoin::Round});
}

std::optional<map::Path> CrumbPathView::newPathForPointsPointCountClipRectZoomScale(
    const map::MapPoint* points, unsigned pointCount, const map::MapRect& clipRect, double zoomScale) {
  // Fewer than two points leave nothing to draw.
  if (pointCount < 2 || zoomScale <= 0) return std::nullopt;
  // 5 screen points in map points. At zoomScale 0.5, a point must lie at least 10 map points (100
  // squared) from the last kept one.
  const double minDelta = 5 / zoomScale;
  const double minSquared = minDelta * minDelta;
  std::optional<map::Path> path;
  auto addIfVisible = [&](map::MapPoint from, map::MapPoint to) {
    // A segment whose bounding rectangle misses the clip adds nothing. The path is created at the
    // first visible segment, so a track wholly outside the clip yields no path.
    if (!map::mapRectIntersectsRect(spanned(from, to), clipRect)) return;
    if (!path) path.emplace();
    path->addSegment(from, to);
  };
  map::MapPoint lastKept = points[0];
  // The last point is left out here and always joined at the end, so the line reaches the newest
  // fix even when it is closer than minDelta.
  for (unsigned i = 1; i + 1 < pointCount; ++i) {
    const map::MapPoint p = points[i];
    const double dx = p.x - lastKept.x, dy = p.y - lastKept.y;
    if (dx * dx + dy * dy >= minSquared) {
      addIfVisible(lastKept, p);
      lastKept = p;
    }
  }
  addIfVisible(lastKept, points[pointCount - 1]);
  return path;
}

}  // namespace tlvo
