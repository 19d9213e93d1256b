/*
 * Implements the spherical Web Mercator projection between coordinates and map points, with
 * rectangle arithmetic in map points and conversions between regions and rectangles. Rectangles
 * are an origin plus a size; an infinite origin marks the null rectangle, which intersection
 * returns and passes on. Region conversions go through the projection, so a latitude span does not
 * map linearly to a height in map points.
 */
#include "platform/map/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace map {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kEarthCircumference = 40075016.685578488;  // metres at the equator
}  // namespace

CoordinateRegion makeRegion(location::Coordinate2D center, double latitudeDelta, double longitudeDelta) {
  return {center, {latitudeDelta, longitudeDelta}};
}

MapPoint mapPointForCoordinate(location::Coordinate2D c) {
  // Clamped to the latitude where the square ends, where y reaches 0 or kWorldSize; the poles
  // would otherwise give infinities. Longitude is not clamped, so values beyond ±180 land outside
  // the world square.
  const double lat = std::clamp(c.latitude, -85.05112878, 85.05112878) * kPi / 180;
  const double x = (c.longitude + 180) / 360 * kWorldSize;
  // The equator maps to y = kWorldSize / 2, and longitude 0 maps to x = kWorldSize / 2.
  const double y = (1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / kPi) / 2 * kWorldSize;
  return {x, y};
}

location::Coordinate2D coordinateForMapPoint(MapPoint p) {
  const double lon = p.x / kWorldSize * 360 - 180;
  const double n = kPi * (1 - 2 * p.y / kWorldSize);
  // Inverts the forward formula: atan(sinh(n)) is the Gudermannian function, which undoes log(tan
  // + sec).
  const double lat = std::atan(std::sinh(n)) * 180 / kPi;
  return {lat, lon};
}

double metersBetweenMapPoints(MapPoint a, MapPoint b) {
  return location::distanceBetween(coordinateForMapPoint(a), coordinateForMapPoint(b));
}

double mapPointsPerMeterAtLatitude(double latitude) {
  // At the equator this is kWorldSize over the circumference, about 6.7 points per metre; it grows
  // as 1/cos toward the poles and without bound near ±90.
  return kWorldSize / (kEarthCircumference * std::cos(latitude * kPi / 180));
}

MapRect mapRectMake(double x, double y, double width, double height) {
  return {{x, y}, {width, height}};
}

MapRect mapRectWorld() {
  return mapRectMake(0, 0, kWorldSize, kWorldSize);
}

MapRect mapRectNull() {
  const double inf = std::numeric_limits<double>::infinity();
  return mapRectMake(inf, inf, 0, 0);
}

// Only the origin is checked; a zero-size rectangle at a finite origin is not null.
bool mapRectIsNull(const MapRect& r) {
  return std::isinf(r.origin.x) || std::isinf(r.origin.y);
}

MapRect mapRectIntersection(const MapRect& a, const MapRect& b) {
  if (mapRectIsNull(a) || mapRectIsNull(b)) return mapRectNull();
  const double x0 = std::max(a.minX(), b.minX());
  const double y0 = std::max(a.minY(), b.minY());
  const double x1 = std::min(a.maxX(), b.maxX());
  const double y1 = std::min(a.maxY(), b.maxY());
  // Equal edges pass, so rectangles that only touch give a zero-width result, which is not null
  // and counts as intersecting.
  if (x1 < x0 || y1 < y0) return mapRectNull();
  return mapRectMake(x0, y0, x1 - x0, y1 - y0);
}

bool mapRectIntersectsRect(const MapRect& a, const MapRect& b) {
  return !mapRectIsNull(mapRectIntersection(a, b));
}

MapRect mapRectInset(const MapRect& r, double dx, double dy) {
  return mapRectMake(r.origin.x - dx, r.origin.y - dy, r.size.width + 2 * dx, r.size.height + 2 * dy);
}

MapRect mapRectForRegion(const CoordinateRegion& region) {
  const auto& c = region.center;
  const MapPoint topLeft = mapPointForCoordinate(
      {c.latitude + region.span.latitudeDelta / 2, c.longitude - region.span.longitudeDelta / 2});
  const MapPoint bottomRight = mapPointForCoordinate(
      {c.latitude - region.span.latitudeDelta / 2, c.longitude + region.span.longitudeDelta / 2});
  // The result is centred on the projected centre instead of running from topLeft to bottomRight,
  // because the projection stretches latitude unevenly and the two halves of the span differ in
  // height.
  const double cx = mapPointForCoordinate(c).x;
  const double cy = mapPointForCoordinate(c).y;
  const double w = bottomRight.x - topLeft.x;
  const double h = bottomRight.y - topLeft.y;
  return mapRectMake(cx - w / 2, cy - h / 2, w, h);
}

CoordinateRegion regionForMapRect(const MapRect& r) {
  const auto center = coordinateForMapPoint({r.midX(), r.midY()});
  const auto top = coordinateForMapPoint({r.midX(), r.minY()});
  const auto bottom = coordinateForMapPoint({r.midX(), r.maxY()});
  // The latitude span is measured along the centre column from the top edge to the bottom; the
  // longitude span is linear in width, so a full-width rectangle gives 360.
  return {center, {top.latitude - bottom.latitude, r.size.width / kWorldSize * 360}};
}

double roadWidthAtZoomScale(double zoomScale) {
  if (zoomScale <= 0) return 0;
  // 5 screen points, widened by a step for every halving of the scale below street level.
  const double level = std::max(0.0, -std::log2(zoomScale) - 3);
  // At zoomScale 1/16 the level is 1, giving 5.5 screen points, or 88 map points; at 1/8 or closer
  // the level is 0 and the road stays 5 screen points wide.
  return (5.0 + level * 0.5) / zoomScale;
}

}  // namespace map
