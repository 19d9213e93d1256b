/*
 * Tests CrumbPath, a growing track of map points built from coordinates, and CrumbPathView, which
 * turns those points into stroked segments. A path starts with one point and storage space for
 * 1000, which doubles when full. Each accepted coordinate returns the map rectangle it dirtied,
 * and a null rectangle means the step was dropped. The view skips steps too short for the zoom,
 * clips segments to the drawn rectangle and issues one stroke. One test reads points() while
 * another thread appends, checking that every snapshot is a consistent prefix.
 */
#include "location/crumb_path.h"

#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "location/wag_location.h"

namespace {

using location::Coordinate2D;
using tlvo::CrumbPath;
using tlvo::CrumbPathView;

// The coordinate `metres` north of `from`.
Coordinate2D north(Coordinate2D from, double metres) {
  // One degree of latitude is taken as 111195 m, so 10 m is about 0.0000899°. Longitude is left
  // alone, so every step is due north.
  return {from.latitude + metres / 111195.0, from.longitude};
}

const Coordinate2D kStart{22.5431, 114.0579};

TEST(CrumbPathTest, StartsWithOnePointAndAQuarterWorldBox) {
  CrumbPath path(kStart);
  EXPECT_EQ(path.pointCount(), 1u);
  EXPECT_EQ(path.pointSpace(), 1000u);
  EXPECT_EQ(path.coordinate(), kStart);
  const auto box = path.boundingMapRect();
  // The first box spans a quarter of the world's width and is centred on the start point in x.
  EXPECT_DOUBLE_EQ(box.size.width, map::kWorldSize / 4);
  EXPECT_NEAR(box.midX(), path.points()[0].x, 1e-6);
  // Near the date line the box is clipped to the world.
  CrumbPath east({0, 179.9});
  // At longitude 179.9 a centred quarter-world box would pass the right edge, so it is cut at
  // kWorldSize and ends up narrower.
  EXPECT_DOUBLE_EQ(east.boundingMapRect().maxX(), map::kWorldSize);
  EXPECT_LT(east.boundingMapRect().size.width, map::kWorldSize / 4);
}

TEST(CrumbPathTest, StepsOfThreeMetresOrLessAreDropped) {
  CrumbPath path(kStart);
  // A 2 m step is refused: a null rect comes back and the count stays at 1.
  EXPECT_TRUE(map::mapRectIsNull(path.addCoordinate(north(kStart, 2))));
  EXPECT_EQ(path.pointCount(), 1u);
  const auto rect = path.addCoordinate(north(kStart, 10));
  ASSERT_EQ(path.pointCount(), 2u);
  const auto a = path.points()[0], b = path.points()[1];
  // The returned rectangle is exactly the bounding box of the new segment from the previous point,
  // so a caller can redraw just that area.
  EXPECT_EQ(rect, map::mapRectMake(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x),
                                   std::abs(a.y - b.y)));
  EXPECT_GT(rect.size.height, 0);
  // The conversion to map points keeps the 10 m step within 5 cm.
  EXPECT_NEAR(map::metersBetweenMapPoints(a, b), 10, 0.05);
}

TEST(CrumbPathTest, GrowsPastAThousandPointsKeepingEarlierOnes) {
  CrumbPath path(kStart);
  std::vector<map::MapPoint> expected{path.points()[0]};
  // This makes 1000 steps of 10 m. The 1001st point overflows the initial space of 1000 and
  // doubles it to 2000, and the comparison checks that every earlier point survived the move.
  for (int i = 1; i <= 1000; ++i) {
    path.addCoordinate(north(kStart, 10.0 * i));
    expected.push_back(map::mapPointForCoordinate(north(kStart, 10.0 * i)));
  }
  EXPECT_EQ(path.pointCount(), 1001u);
  EXPECT_EQ(path.pointSpace(), 2000u);
  EXPECT_EQ(path.points(), expected);
}

TEST(CrumbPathTest, ReadersSeeAWholePrefixWhileAnotherThreadAddsAndGrows) {
  CrumbPath path(kStart);
  std::thread writer([&] {
    for (int i = 1; i <= 3000; ++i) path.addCoordinate(north(kStart, 10.0 * i));
  });
  // Loops until the reader has seen all 3001 points. Each snapshot must be no shorter than the
  // last one, and its last point must be exactly the point for its index, so a torn copy or a
  // half-written point would fail.
  for (size_t seen = 1; seen < 3001;) {
    const std::vector<map::MapPoint> points = path.points();
    ASSERT_GE(points.size(), seen);
    ASSERT_EQ(points.back(), map::mapPointForCoordinate(north(kStart, 10.0 * (points.size() - 1))));
    seen = points.size();
  }
  writer.join();
  EXPECT_EQ(path.pointCount(), 3001u);
  // 3001 points pass both 1000 and 2000, so storage doubles twice to 4000.
  EXPECT_EQ(path.pointSpace(), 4000u);
}

TEST(CrumbPathViewTest, BuildsThePathFromVisibleStepsLongEnough) {
  const map::MapRect everywhere = map::mapRectWorld();
  const std::vector<map::MapPoint> one{{0, 0}};
  // One point gives no step to draw, so no path comes back.
  EXPECT_FALSE(CrumbPathView::newPathForPointsPointCountClipRectZoomScale(one.data(), 1, everywhere, 1));

  const std::vector<map::MapPoint> two{{10, 10}, {20, 20}};
  auto path = CrumbPathView::newPathForPointsPointCountClipRectZoomScale(two.data(), 2, everywhere, 1);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->segments, (std::vector<map::Path::Segment>{{{10, 10}, {20, 20}}}));

  // At zoom 1 a step must be at least 5 map points: (12,10) is skipped, the last point always ends it.
  const std::vector<map::MapPoint> track{{10, 10}, {12, 10}, {20, 10}, {21, 10}, {40, 10}};
  // From (20,10), the point (21,10) is only 1 away and is skipped too. That leaves the segments
  // 10→20 and 20→40.
  path = CrumbPathView::newPathForPointsPointCountClipRectZoomScale(track.data(), 5, everywhere, 1);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->segments, (std::vector<map::Path::Segment>{{{10, 10}, {20, 10}}, {{20, 10}, {40, 10}}}));

  // Only the segments that meet the clip rectangle are drawn; none meeting it gives no path.
  path = CrumbPathView::newPathForPointsPointCountClipRectZoomScale(track.data(), 5,
                                                                    map::mapRectMake(30, 0, 5, 20), 1);
  // The clip spans x 30 to 35, and only the 20→40 segment crosses it.
  ASSERT_TRUE(path);
  EXPECT_EQ(path->segments, (std::vector<map::Path::Segment>{{{20, 10}, {40, 10}}}));
  // A clip at y 100 to 105 misses every segment at y 10, so no path comes back.
  EXPECT_FALSE(CrumbPathView::newPathForPointsPointCountClipRectZoomScale(track.data(), 5,
                                                                          map::mapRectMake(0, 100, 5, 5), 1));
}

TEST(CrumbPathViewTest, DrawsOneRoundCappedLine) {
  auto path = std::make_shared<CrumbPath>(kStart);
  path->addCoordinate(north(kStart, 50));
  CrumbPathView view(path);
  EXPECT_EQ(view.boundingMapRect(), path->boundingMapRect());
  map::DrawingContext context;
  // At zoom scale 1/16 the line width must match roadWidthAtZoomScale for that scale.
  view.drawMapRect(path->boundingMapRect(), 1.0 / 16, context);
  ASSERT_EQ(context.strokes.size(), 1u);
  EXPECT_EQ(context.strokes[0].color, ui::Color::rgb(0.12, 0.68, 0.89, 0.9));
  EXPECT_EQ(context.strokes[0].cap, map::LineCap::Round);
  EXPECT_EQ(context.strokes[0].lineWidth, map::roadWidthAtZoomScale(1.0 / 16));
}

TEST(WAGLocationTest, NameMustBeATextAndCoordinateValid) {
  // Title and subtitle are both text, so both pass through, and the map item carries the subtitle
  // under "Street".
  tlvo::WAGLocation named("家", "深南大道6008号", kStart);
  EXPECT_EQ(named.title(), "家");
  EXPECT_EQ(named.subtitle(), "深南大道6008号");
  EXPECT_EQ(named.coordinate(), kStart);
  const auto item = named.mapItem();
  EXPECT_EQ(item.name, "家");
  EXPECT_EQ(item.addressDictionary["Street"], "深南大道6008号");

  // A non-text title falls back to "Unknown name", and latitude 91, beyond the valid range, makes
  // the coordinate (0,0).
  tlvo::WAGLocation odd(42, "x", {91, 0});
  EXPECT_EQ(odd.title(), "Unknown name");
  EXPECT_EQ(odd.coordinate(), (Coordinate2D{0, 0}));
}

}  // namespace
