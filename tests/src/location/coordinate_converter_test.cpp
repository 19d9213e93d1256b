/*
 * Checks CoordinateConverter's WGS-84 to GCJ-02 conversion in three ways: forward offsets at three
 * cities against precomputed values, no change for points the converter counts as outside China,
 * and the inverse undoing the forward map over a grid across China. The distance checks go through
 * location::distanceBetween, so they also rely on its metric.
 */
#include "location/coordinate_converter.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using location::Coordinate2D;
using tlvo::CoordinateConverter;

TEST(CoordinateConverterTest, ShiftsPointsInChinaByThePublishedOffset) {
  // Offsets worked out separately from the published formula.
  struct Case {
    std::string place;
    Coordinate2D wgs;
    double dLat;
    double dLng;
  };
  const std::vector<Case> cases = {
      {"Shenzhen", {22.5431, 114.0579}, -0.0027171858, 0.0051139986},
      {"Beijing", {39.9042, 116.4074}, 0.0014033432, 0.0062422538},
      {"Shanghai", {31.2304, 121.4737}, -0.0019422624, 0.0045230593},
  };
  for (const Case& c : cases) {
    Coordinate2D gcj = CoordinateConverter::wgs84ToGcj02(c.wgs);
    EXPECT_NEAR(gcj.latitude - c.wgs.latitude, c.dLat, 1e-9) << c.place;
    EXPECT_NEAR(gcj.longitude - c.wgs.longitude, c.dLng, 1e-9) << c.place;
  }

  // In Shenzhen the map's grid lies about 300 m south and 520 m east of the device's: ~600 m in all.
  Coordinate2D wgs{22.5431, 114.0579};
  Coordinate2D gcj = CoordinateConverter::wgs84ToGcj02(wgs);
  // The latitude shift alone is 0.0027171858° at roughly 111 km per degree, which is about 302 m.
  EXPECT_NEAR(location::distanceBetween(wgs, {gcj.latitude, wgs.longitude}), 302, 5);
  // The longitude shift alone is 0.0051139986°, shrunk by the cosine of 22.5°, which is about 525
  // m.
  EXPECT_NEAR(location::distanceBetween(wgs, {wgs.latitude, gcj.longitude}), 525, 5);
  EXPECT_NEAR(location::distanceBetween(wgs, gcj), 603, 5);
}

TEST(CoordinateConverterTest, LeavesPointsOutsideChinaAlone) {
  const std::vector<Coordinate2D> outside = {
      {0, 0}, {51.5074, -0.1278}, {35.6762, 139.6503}, {-33.8688, 151.2093}, {60.0, 100.0}, {30.0, 70.0},
  };
  for (Coordinate2D c : outside) {
    EXPECT_TRUE(CoordinateConverter::isOutOfChina(c)) << c.latitude << "," << c.longitude;
    EXPECT_EQ(CoordinateConverter::wgs84ToGcj02(c), c);
    EXPECT_EQ(CoordinateConverter::gcj02ToWgs84(c), c);
  }
  // The Shenzhen point is the control case that must count as inside.
  EXPECT_FALSE(CoordinateConverter::isOutOfChina({22.5431, 114.0579}));
}

TEST(CoordinateConverterTest, TheInverseComesBackWellUnderAMetre) {
  // The lattice starts at 18.5° N and 74° E in steps of 3.5° and 6.1°. The bound is 0.01 m, one
  // centimetre. Points counted as outside pass trivially, because both directions leave them
  // unchanged.
  for (double lat = 18.5; lat < 53; lat += 3.5) {
    for (double lng = 74; lng < 135; lng += 6.1) {
      Coordinate2D wgs{lat, lng};
      Coordinate2D gcj = CoordinateConverter::wgs84ToGcj02(wgs);
      Coordinate2D back = CoordinateConverter::gcj02ToWgs84(gcj);
      EXPECT_LT(location::distanceBetween(wgs, back), 0.01) << lat << "," << lng;
      // And the other way round, starting from a map point.
      Coordinate2D wgsOfMap = CoordinateConverter::gcj02ToWgs84(wgs);
      EXPECT_LT(location::distanceBetween(CoordinateConverter::wgs84ToGcj02(wgsOfMap), wgs), 0.01);
    }
  }
}

}  // namespace
