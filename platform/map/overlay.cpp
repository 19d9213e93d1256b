/*
 * Builds polylines from map points or coordinates, bounds them, and records their strokes. A
 * Polyline keeps its points in order, and its bounding rectangle gives its centre coordinate.
 * PolylineRenderer strokes only the segments whose boxes meet the clip rectangle derived from the
 * drawn rectangle and the line width.
 */
#include "platform/map/overlay.h"

#include <algorithm>

namespace map {

std::shared_ptr<Polyline> Polyline::withPoints(std::vector<MapPoint> points) {
  auto line = std::make_shared<Polyline>();
  line->points_ = std::move(points);
  return line;
}

std::shared_ptr<Polyline> Polyline::withCoordinates(const std::vector<location::Coordinate2D>& coordinates) {
  std::vector<MapPoint> points;
  points.reserve(coordinates.size());
  // Each coordinate is projected once here, so the polyline stores only map points.
  for (const auto& c : coordinates) points.push_back(mapPointForCoordinate(c));
  return withPoints(std::move(points));
}

MapRect Polyline::boundingMapRect() const {
  if (points_.empty()) return mapRectNull();
  // Seeding from the first point makes a lone point give a zero-size rectangle at that point.
  double x0 = points_[0].x, y0 = points_[0].y, x1 = x0, y1 = y0;
  for (const auto& p : points_) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return mapRectMake(x0, y0, x1 - x0, y1 - y0);
}

location::Coordinate2D Polyline::coordinate() const {
  // Without points this gives a default coordinate rather than the middle of the null rectangle.
  if (points_.empty()) return {};
  const auto r = boundingMapRect();
  return coordinateForMapPoint({r.midX(), r.midY()});
}

PolylineRenderer::PolylineRenderer(std::shared_ptr<Polyline> polyline)
    : OverlayRenderer(polyline), polyline_(std::move(polyline)) {}

void PolylineRenderer::drawMapRect(const MapRect& mapRect, double zoomScale, DrawingContext& context) {
  if (!polyline_ || polyline_->pointCount() < 2 || !strokeColor() || zoomScale <= 0) return;
  // Line width is in screen points, so dividing by zoomScale gives map points: 4 points at 0.5
  // screen points per map point is 8 map points.
  const double width = lineWidth() / zoomScale;
  const MapRect clip = mapRectInset(mapRect, width, width);
  Path path;
  const auto& pts = polyline_->points();
  for (size_t i = 1; i < pts.size(); ++i) {
    // Min corner plus absolute deltas gives a valid box whichever way the segment runs.
    const MapRect seg = mapRectMake(std::min(pts[i - 1].x, pts[i].x), std::min(pts[i - 1].y, pts[i].y),
                                    std::abs(pts[i].x - pts[i - 1].x), std::abs(pts[i].y - pts[i - 1].y));
    if (mapRectIntersectsRect(seg, clip)) path.addSegment(pts[i - 1], pts[i]);
  }
  // A rectangle that no segment meets records no stroke.
  if (path.segments.empty()) return;
  context.strokes.push_back({path, *strokeColor(), width, LineCap::Round, LineJoin::Round});
}

}  // namespace map
