#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/location/location.h"
#include "platform/map/geometry.h"
#include "platform/ui/geometry.h"

namespace map {

// Something drawn over an area of the map.
class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual location::Coordinate2D coordinate() const = 0;
  virtual MapRect boundingMapRect() const = 0;
  // How the text renderer names it ("Polyline points=12").
  virtual std::string renderedText() const { return "Overlay"; }
};

// A line through map points, in order.
class Polyline : public Overlay {
 public:
  static std::shared_ptr<Polyline> withPoints(std::vector<MapPoint> points);
  static std::shared_ptr<Polyline> withCoordinates(const std::vector<location::Coordinate2D>& coordinates);

  const std::vector<MapPoint>& points() const { return points_; }
  size_t pointCount() const { return points_.size(); }
  // The middle of the bounding rectangle.
  location::Coordinate2D coordinate() const override;
  // The smallest rectangle holding every point; the null rectangle without points.
  MapRect boundingMapRect() const override;
  std::string renderedText() const override { return "Polyline points=" + std::to_string(points_.size()); }

 private:
  std::vector<MapPoint> points_;
};

// A path in map points: moves and line segments, as a renderer builds it.
struct Path {
  struct Segment {
    MapPoint from;
    MapPoint to;
    bool operator==(const Segment&) const = default;
  };
  std::vector<Segment> segments;
  void addSegment(MapPoint from, MapPoint to) { segments.push_back({from, to}); }
  bool operator==(const Path&) const = default;
};

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// Where a renderer "draws": the strokes are recorded (nothing becomes pixels).
struct DrawingContext {
  struct Stroke {
    Path path;
    ui::Color color;
    double lineWidth = 0;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
  };
  std::vector<Stroke> strokes;
};

// Shows an overlay. Subclasses draw their overlay in drawMapRect.
class OverlayRenderer {
 public:
  explicit OverlayRenderer(std::shared_ptr<Overlay> overlay) : overlay_(std::move(overlay)) {}
  virtual ~OverlayRenderer() = default;

  const std::shared_ptr<Overlay>& overlay() const { return overlay_; }
  std::optional<ui::Color> fillColor() const { return fillColor_; }
  void setFillColor(std::optional<ui::Color> c) { fillColor_ = c; }
  std::optional<ui::Color> strokeColor() const { return strokeColor_; }
  void setStrokeColor(std::optional<ui::Color> c) { strokeColor_ = c; }
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double w) { lineWidth_ = w; }

  // Draws the part of the overlay inside mapRect at the zoom scale (screen points per map point).
  virtual void drawMapRect(const MapRect& /*mapRect*/, double /*zoomScale*/, DrawingContext& /*context*/) {}

 private:
  std::shared_ptr<Overlay> overlay_;
  std::optional<ui::Color> fillColor_;
  std::optional<ui::Color> strokeColor_;
  double lineWidth_ = 0;
};

// Strokes a polyline with its stroke colour and line width (in screen points).
class PolylineRenderer : public OverlayRenderer {
 public:
  explicit PolylineRenderer(std::shared_ptr<Polyline> polyline);
  const std::shared_ptr<Polyline>& polyline() const { return polyline_; }
  void drawMapRect(const MapRect& mapRect, double zoomScale, DrawingContext& context) override;

 private:
  std::shared_ptr<Polyline> polyline_;
};

}  // namespace map
