#pragma once

#include "platform/location/location.h"

namespace map {

// A span of degrees around a centre.
struct CoordinateSpan {
  double latitudeDelta = 0;
  double longitudeDelta = 0;
  bool operator==(const CoordinateSpan&) const = default;
};

// What the map shows: the centre coordinate and the degrees of latitude and longitude across.
struct CoordinateRegion {
  location::Coordinate2D center;
  CoordinateSpan span;
  bool operator==(const CoordinateRegion&) const = default;
};

CoordinateRegion makeRegion(location::Coordinate2D center, double latitudeDelta, double longitudeDelta);

// The flat projection of the map (spherical Web Mercator): the world is a square of
// kWorldSize x kWorldSize map points, x growing east from longitude -180 and y growing
// south from the top latitude (about 85.05 degrees).
inline constexpr double kWorldSize = 268435456.0;  // 2^28

struct MapPoint {
  double x = 0;
  double y = 0;
  bool operator==(const MapPoint&) const = default;
};

struct MapSize {
  double width = 0;
  double height = 0;
  bool operator==(const MapSize&) const = default;
};

struct MapRect {
  MapPoint origin;
  MapSize size;

  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  bool operator==(const MapRect&) const = default;
};

MapPoint mapPointForCoordinate(location::Coordinate2D coordinate);
location::Coordinate2D coordinateForMapPoint(MapPoint point);
// Metres between the coordinates of two map points (great circle).
double metersBetweenMapPoints(MapPoint a, MapPoint b);
// Map points per metre at a latitude.
double mapPointsPerMeterAtLatitude(double latitude);

MapRect mapRectMake(double x, double y, double width, double height);
MapRect mapRectWorld();
// The rectangle of "nothing" (origin at infinity): what an empty intersection gives.
MapRect mapRectNull();
bool mapRectIsNull(const MapRect& rect);
MapRect mapRectIntersection(const MapRect& a, const MapRect& b);
// Whether the two rectangles share any point (touching edges count).
bool mapRectIntersectsRect(const MapRect& a, const MapRect& b);
// The rectangle grown by dx on the left and right and dy at the top and bottom (shrunk when negative).
MapRect mapRectInset(const MapRect& rect, double dx, double dy);

// The rectangle a region covers, and the region of a rectangle.
MapRect mapRectForRegion(const CoordinateRegion& region);
CoordinateRegion regionForMapRect(const MapRect& rect);

// The width in map points that a road line is drawn with at a zoom scale (screen points per map
// point): a little wider when zoomed out so that tracks stay visible.
double roadWidthAtZoomScale(double zoomScale);

}  // namespace map
