/*
 * Checks MapView together with the map geometry helpers and Directions. Recorder is the map
 * delegate. It logs region callbacks with their animated flag, user-location updates and
 * selections as strings. It supplies a reusable view only for annotations titled "pin", and a blue
 * renderer only for polylines. MapViewTest builds a 320×480 map centred on the city, drains the
 * set-up's region change and clears the log, so each test sees only its own callbacks: willChange
 * arrives inside a call and didChange on a later loop turn. DirectionsTest runs on virtual time
 * and removes the Directions settings after each test.
 */
#include "platform/map/map_view.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/settings.h"
#include "platform/map/directions.h"
#include "support/location_device.h"
#include "support/main_loop.h"

namespace {

using location::Coordinate2D;

// Records the region callbacks as "will(1)" / "did(0)" and the other calls by name.
class Recorder : public map::MapViewDelegate {
 public:
  std::vector<std::string> calls;
  void mapViewRegionWillChangeAnimated(map::MapView&, bool animated) override {
    // std::to_string of the bool gives "1" or "0", so an animated change is logged as "will(1)".
    calls.push_back("will(" + std::to_string(animated) + ")");
  }
  void mapViewRegionDidChangeAnimated(map::MapView&, bool animated) override {
    calls.push_back("did(" + std::to_string(animated) + ")");
  }
  void mapViewDidUpdateUserLocation(map::MapView&, map::UserLocation&) override { calls.push_back("user"); }
  void mapViewDidSelectAnnotationView(map::MapView&, map::AnnotationView& view) override {
    calls.push_back("select " + view.reuseIdentifier());
  }
  std::shared_ptr<map::AnnotationView> mapViewViewForAnnotation(
      map::MapView& map, const std::shared_ptr<map::Annotation>& annotation) override {
    // Only annotations titled "pin" get a view from here. For others the map uses its own default
    // view, which the annotations test sees as kind "PinAnnotationView".
    if (annotation->title() != "pin") return nullptr;
    // Dequeuing first lets a view freed by a removed annotation be reused, as the annotations test
    // checks.
    auto view = map.dequeueReusableAnnotationViewWithIdentifier("pin");
    if (!view) view = std::make_shared<map::AnnotationView>(annotation, "pin");
    return view;
  }
  std::shared_ptr<map::OverlayRenderer> mapViewViewForOverlay(
      map::MapView&, const std::shared_ptr<map::Overlay>& o) override {
    // Overlays that are not polylines get no renderer.
    auto line = std::dynamic_pointer_cast<map::Polyline>(o);
    if (!line) return nullptr;
    auto r = std::make_shared<map::PolylineRenderer>(line);
    r->setStrokeColor(ui::Color::blue());
    r->setLineWidth(5);
    return r;
  }
};

// The device is in its default state: authorisation undetermined, so no fix reaches a map until a
// test grants it.
class MapViewTest : public testsupport::LocationDeviceTest {
 protected:
  void SetUp() override {
    LocationDeviceTest::SetUp();
    // 320 wide and 480 tall, so the view is taller than wide.
    map = std::make_shared<map::MapView>(ui::Rect(0, 0, 320, 480));
    recorder = std::make_shared<Recorder>();
    map->setDelegate(recorder);
    // Both spans of 0.005 are asked for; the map fits them to the view's shape.
    map->setRegion(map::makeRegion(shenzhen, 0.005, 0.005));
    // The set-up's didChange arrives only on a later turn, so draining before clearing keeps it
    // out of each test's log.
    loop().drain();
    recorder->calls.clear();
  }
  const Coordinate2D shenzhen{22.5431, 114.0579};
  std::shared_ptr<map::MapView> map;
  std::shared_ptr<Recorder> recorder;
};

TEST_F(MapViewTest, PointsAndCoordinatesConvertBothWays) {
  // Corners and an off-grid point must go to a coordinate and back to within a millionth of a
  // point.
  for (ui::Point p : {ui::Point{160, 240}, ui::Point{0, 0}, ui::Point{320, 480}, ui::Point{17.5, 403}}) {
    const auto c = map->convertPointToCoordinateFromView(p);
    const auto back = map->convertCoordinateToPointToView(c);
    EXPECT_NEAR(back.x, p.x, 1e-6);
    EXPECT_NEAR(back.y, p.y, 1e-6);
  }
  // The view's middle point is the region's centre.
  const auto centre = map->convertPointToCoordinateFromView({160, 240});
  EXPECT_NEAR(centre.latitude, shenzhen.latitude, 1e-9);
  EXPECT_NEAR(centre.longitude, shenzhen.longitude, 1e-9);
  // North is up and east is right.
  const auto topRight = map->convertPointToCoordinateFromView({320, 0});
  EXPECT_GT(topRight.latitude, shenzhen.latitude);
  EXPECT_GT(topRight.longitude, shenzhen.longitude);
}

TEST_F(MapViewTest, PointsOfAnotherViewOfTheTreeAreTakenInTheMapsSpace) {
  auto container = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 600));
  container->addSubview(map);
  // The map sits 100 points down in its container, so container point (160, 340) is map point
  // (160, 240).
  map->setFrame({0, 100, 320, 480});
  // The last argument names the view whose coordinate space the point is given in.
  const auto viaContainer = map->convertPointToCoordinateFromView({160, 340}, container.get());
  const auto direct = map->convertPointToCoordinateFromView({160, 240});
  EXPECT_NEAR(viaContainer.latitude, direct.latitude, 1e-12);
  EXPECT_NEAR(viaContainer.longitude, direct.longitude, 1e-12);
}

TEST_F(MapViewTest, RegionIsFittedToTheViewShape) {
  const auto fitted = map->region();
  EXPECT_NEAR(fitted.center.latitude, shenzhen.latitude, 1e-9);
  EXPECT_NEAR(fitted.span.longitudeDelta, 0.005, 1e-9);  // the narrow side keeps the span asked for
  // Because the view is taller than wide, the fitted latitude span grows past the 0.005 asked for.
  EXPECT_GT(fitted.span.latitudeDelta, 0.005);
  const auto r = map->visibleMapRect();
  // The visible map rect keeps the view's 2 to 3 aspect ratio.
  EXPECT_NEAR(r.size.width / r.size.height, 320.0 / 480.0, 1e-9);
  // Fitting an already fitted region leaves it unchanged.
  EXPECT_NEAR(map->regionThatFits(map->region()).span.longitudeDelta, map->region().span.longitudeDelta,
              1e-9);
}

TEST_F(MapViewTest, EachMoveGivesOneWillChangeNowAndOneDidChangeOnALaterTurn) {
  // Animated: will(1) is logged inside the call, and did(1) only after the drain.
  map->setRegion(map::makeRegion({22.6, 114.1}, 0.01, 0.01), true);
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"will(1)"}));
  loop().drain();
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"will(1)", "did(1)"}));

  recorder->calls.clear();
  // Not animated, so both callbacks carry 0.
  map->setCenterCoordinate(shenzhen, false);
  loop().drain();
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"will(0)", "did(0)"}));
  EXPECT_NEAR(map->centerCoordinate().latitude, shenzhen.latitude, 1e-9);

  // A region then its centre in the same turn is one change.
  recorder->calls.clear();
  // Two changes in one turn give a single will/did pair.
  map->setRegion(map::makeRegion({22.6, 114.1}, 0.001, 0.001), true);
  map->setCenterCoordinate({22.6, 114.1}, true);
  loop().drain();
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"will(1)", "did(1)"}));
  // regionChangeCount counts each setter call even when the callbacks merge: one in the set-up,
  // the two single moves, and these two make 5.
  EXPECT_EQ(map->regionChangeCount(), 5);  // with the one of the set-up
}

TEST_F(MapViewTest, AUserDragMovesTheCentreAgainstTheFingerAndStopsFollowing) {
  // The user location is set directly on the map, not through the device.
  map->updateUserLocation(location::Location(shenzhen.latitude, shenzhen.longitude));
  map->setUserTrackingMode(map::UserTrackingMode::Follow);
  loop().drain();
  recorder->calls.clear();
  const auto before = map->centerCoordinate();
  map->userDrag(0, 100);  // finger moves down: the map shows what lies north
  // A drag sends an unanimated willChange at once and its didChange after the drain.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"will(0)"}));
  loop().drain();
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"will(0)", "did(0)"}));
  EXPECT_GT(map->centerCoordinate().latitude, before.latitude);
  // A drag ends following.
  EXPECT_EQ(map->userTrackingMode(), map::UserTrackingMode::None);
}

TEST_F(MapViewTest, FollowingRecentresOnEachFixAfterTellingTheDelegate) {
  map->setShowsUserLocation(true);
  map->setUserTrackingMode(map::UserTrackingMode::Follow);
  EXPECT_TRUE(recorder->calls.empty());  // no fix yet: nothing moves
  map->updateUserLocation(location::Location(22.55, 114.06));
  loop().drain();
  // The delegate hears of the new user location before the animated region change that recentres
  // on it.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"user", "will(1)", "did(1)"}));
  EXPECT_NEAR(map->centerCoordinate().latitude, 22.55, 1e-9);
  EXPECT_TRUE(map->isUserLocationVisible());
}

TEST_F(MapViewTest, AMapShowingTheUserLocationFollowsTheDevice) {
  struct Case {
    const char* what;
    map::UserTrackingMode mode;
    bool recentres;
  };
  const Coordinate2D moved{22.5512, 114.0637};
  // The same steps run once while following and once while only showing the user location.
  for (const Case c : {Case{"following", map::UserTrackingMode::Follow, true},
                       Case{"only showing", map::UserTrackingMode::None, false}}) {
    SCOPED_TRACE(c.what);
    // Resets the device, so authorisation is undetermined again for each case.
    resetLocation();
    // A fresh map for each case; the recorder is shared between cases and cleared below.
    map = std::make_shared<map::MapView>(ui::Rect(0, 0, 320, 480));
    map->setDelegate(recorder);
    map->setRegion(map::makeRegion({22.6, 114.1}, 0.005, 0.005));
    map->setShowsUserLocation(true);
    map->setUserTrackingMode(c.mode);
    loop().drain();
    recorder->calls.clear();
    EXPECT_FALSE(map->userLocation()->location()) << "no fix before the app may have one";

    // Granting authorisation is enough for a map showing the user location to get the device's
    // position after the drain.
    device().setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
    loop().drain();
    ASSERT_TRUE(map->userLocation()->location());
    EXPECT_EQ(map->userLocation()->coordinate(), device().position());

    recorder->calls.clear();
    ASSERT_TRUE(device().setPosition(moved));  // what the shell's "location LAT LNG" does
    loop().drain();
    EXPECT_EQ(map->userLocation()->coordinate(), moved);
    const auto centre = map->centerCoordinate();
    if (c.recentres) {
      EXPECT_EQ(recorder->calls, (std::vector<std::string>{"user", "will(1)", "did(1)"}));
      EXPECT_NEAR(centre.latitude, moved.latitude, 1e-9);
      EXPECT_NEAR(centre.longitude, moved.longitude, 1e-9);
    } else {
      // While only showing, the user location moves but the region stays at its 22.6 centre.
      EXPECT_EQ(recorder->calls, std::vector<std::string>{"user"});
      EXPECT_NEAR(centre.latitude, 22.6, 1e-9);
    }

    // Once it no longer shows the user's location the map hears nothing more.
    map->setUserTrackingMode(map::UserTrackingMode::None);
    map->setShowsUserLocation(false);
    recorder->calls.clear();
    ASSERT_TRUE(device().setPosition(shenzhen));
    loop().drain();
    EXPECT_TRUE(recorder->calls.empty());
    // The user location keeps the last coordinate it received.
    EXPECT_EQ(map->userLocation()->coordinate(), moved);
  }
}

TEST_F(MapViewTest, TheUserLocationIsPlacedOnTheMapsDatum) {
  // The transform is static on MapView. It shifts each device coordinate 0.001 degree north before
  // the map uses it.
  map::MapView::setUserLocationTransform([](Coordinate2D c) {
    return Coordinate2D{c.latitude + 0.001, c.longitude};
  });
  device().setAuthorizationStatus(location::AuthorizationStatus::authorizedAlways);
  // Follow mode alone turns on showing the user location, as the check below shows.
  map->setUserTrackingMode(map::UserTrackingMode::Follow);
  loop().drain();
  // Cleared after the drain so later tests see untransformed positions.
  map::MapView::setUserLocationTransform(nullptr);
  EXPECT_TRUE(map->showsUserLocation());
  // Both the user location and the centre carry the shift.
  EXPECT_NEAR(map->userLocation()->coordinate().latitude, device().position().latitude + 0.001, 1e-12);
  EXPECT_NEAR(map->centerCoordinate().latitude, device().position().latitude + 0.001, 1e-9);
}

TEST_F(MapViewTest, NoDidChangeReachesAMapThatIsGone) {
  map->setRegion(map::makeRegion(shenzhen, 0.01, 0.01), true);
  // The map is released between its willChange and the pending didChange.
  map.reset();
  loop().drain();
  // The willChange was heard inside the call; the didChange is dropped.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"will(1)"}));
}

TEST_F(MapViewTest, AnnotationsGetTheDelegatesViewsWhichAreReusedAfterRemoval) {
  // Showing the user location puts its annotation first in annotations().
  map->setShowsUserLocation(true);
  auto pin = std::make_shared<map::PointAnnotation>();
  pin->setTitle("pin");
  auto other = std::make_shared<map::PointAnnotation>();
  map->addAnnotations({pin, other});
  // The user location plus the two added annotations.
  ASSERT_EQ(map->annotations().size(), 3u);
  EXPECT_EQ(map->annotations().front(), map->userLocation());
  auto pinView = map->viewForAnnotation(pin);
  EXPECT_EQ(pinView->reuseIdentifier(), "pin");
  EXPECT_EQ(map->viewForAnnotation(other)->kind(), "PinAnnotationView");

  // Selecting marks the view as selected and tells the delegate, which is the last logged call.
  map->selectAnnotation(pin);
  EXPECT_TRUE(pinView->isSelected());
  EXPECT_EQ(recorder->calls.back(), "select pin");

  // Removing all annotations keeps the user location and clears the selection.
  map->removeAnnotations(map->annotations());  // the user location stays
  EXPECT_EQ(map->annotations().size(), 1u);
  EXPECT_TRUE(map->selectedAnnotations().empty());
  auto again = std::make_shared<map::PointAnnotation>();
  again->setTitle("pin");
  // The new "pin" annotation gets the view freed by the removed one, and the view now points at
  // it.
  map->addAnnotation(again);
  EXPECT_EQ(map->viewForAnnotation(again), pinView);
  EXPECT_EQ(pinView->annotation(), again);
}

TEST_F(MapViewTest, OverlaysKeepTheRendererTheirDelegateGave) {
  auto line = map::Polyline::withCoordinates({shenzhen, {22.55, 114.06}, {22.56, 114.07}});
  map->addOverlay(line);
  // The renderer is the one the delegate made, kept by the map for this overlay.
  auto renderer = map->rendererForOverlay(line);
  ASSERT_NE(renderer, nullptr);
  map::DrawingContext context;
  // Drawing the visible rect gives one stroke in the colour the delegate set.
  renderer->drawMapRect(map->visibleMapRect(), map->zoomScale(), context);
  ASSERT_EQ(context.strokes.size(), 1u);
  EXPECT_EQ(context.strokes[0].color, ui::Color::blue());
  map->removeOverlay(line);
  EXPECT_TRUE(map->overlays().empty());
  // Removing the overlay drops its renderer as well.
  EXPECT_EQ(map->rendererForOverlay(line), nullptr);
}

TEST(MapGeometryTest, MapPointsRoundTripAndMeasureMetres) {
  const Coordinate2D c{22.5431, 114.0579};
  const auto p = map::mapPointForCoordinate(c);
  const auto back = map::coordinateForMapPoint(p);
  EXPECT_NEAR(back.latitude, c.latitude, 1e-9);
  EXPECT_NEAR(back.longitude, c.longitude, 1e-9);
  // Coordinate 0,0 is the centre of the world square.
  EXPECT_EQ(map::mapPointForCoordinate({0, 0}), (map::MapPoint{map::kWorldSize / 2, map::kWorldSize / 2}));
  const auto q = map::mapPointForCoordinate({c.latitude + 0.001, c.longitude});
  // 0.001 degree of latitude is about 111.2 m: 111,195 m per degree divided by 1000.
  EXPECT_NEAR(map::metersBetweenMapPoints(p, q), 111.2, 0.5);
  // Disjoint rects give a null intersection.
  EXPECT_TRUE(map::mapRectIsNull(
      map::mapRectIntersection(map::mapRectMake(0, 0, 1, 1), map::mapRectMake(2, 2, 1, 1))));
}

class DirectionsTest : public testsupport::VirtualTimeTest {
 protected:
  // Removes the three Directions settings before the base TearDown, so no value reaches another
  // test.
  void TearDown() override {
    foundation::Settings::shared().remove(map::kFailureReasonSetting);
    foundation::Settings::shared().remove(map::kDetourFactorSetting);
    foundation::Settings::shared().remove(map::kAverageSpeedSetting);
    VirtualTimeTest::TearDown();
  }
  // Both ends lie on the same latitude, 0.01 degree of longitude apart.
  map::DirectionsRequest request{map::MapItem::forCoordinate({22.5431, 114.0579}),
                                 map::MapItem::forCoordinate({22.5431, 114.0679}), true};
};

TEST_F(DirectionsTest, AnswersTheDetouredGreatCircleDistanceAndTimeOnALaterTurn) {
  // The calculation reads these two settings: the detour factor and the average speed.
  foundation::Settings::shared().set(map::kDetourFactorSetting, 1.5);
  foundation::Settings::shared().set(map::kAverageSpeedSetting, 10.0);
  const double straight =
      location::distanceBetween(request.source.coordinate, request.destination.coordinate);
  ASSERT_NEAR(straight, 1027.8, 1.0);  // 0.01 degree of longitude at 22.5 degrees north
  std::optional<map::DirectionsResponse> got;
  bool called = false;
  map::Directions directions(request);
  directions.calculateDirectionsWithCompletionHandler(
      [&](const std::optional<map::DirectionsResponse>& response,
          const std::optional<map::DirectionsError>& error) {
        called = true;
        got = response;
        EXPECT_FALSE(error);
      });
  // The handler is not called inside the call.
  EXPECT_FALSE(called);
  EXPECT_TRUE(directions.isCalculating());
  loop().drain();
  ASSERT_TRUE(got);
  // Two routes come back; only the first is checked.
  ASSERT_EQ(got->routes.size(), 2u);
  // Route distance is the straight distance times the detour factor: 1027.8 × 1.5 ≈ 1541.7 m.
  // Travel time is that divided by the speed setting, ≈ 154.2.
  EXPECT_NEAR(got->routes[0].distance, straight * 1.5, 1e-6);
  EXPECT_NEAR(got->routes[0].expectedTravelTime, straight * 1.5 / 10, 1e-6);
}

TEST_F(DirectionsTest, AnInjectedFailureCarriesItsReasonAndCancelledRequestsAnswerNothing) {
  // With a failure reason set, the answer is an error carrying that reason and no response.
  foundation::Settings::shared().set(map::kFailureReasonSetting, "路线不可用");
  std::optional<map::DirectionsError> failure;
  map::Directions failing(request);
  failing.calculateDirectionsWithCompletionHandler([&](const std::optional<map::DirectionsResponse>& response,
                                                       const std::optional<map::DirectionsError>& error) {
    EXPECT_FALSE(response);
    failure = error;
  });
  int cancelledCalls = 0;
  map::Directions cancelled(request);
  cancelled.calculateDirectionsWithCompletionHandler([&](const auto&, const auto&) { ++cancelledCalls; });
  // Cancelled before the drain, so its handler is never called.
  cancelled.cancel();
  loop().drain();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->failureReason, "路线不可用");
  EXPECT_EQ(cancelledCalls, 0);
}

// A place never chosen sits at 0,0: no road leads there or from there.
TEST_F(DirectionsTest, AnEndAtZeroZeroHasNoRoute) {
  // Each pair has at least one end at exactly 0,0.
  const location::Coordinate2D city{22.5431, 114.0579}, nowhere{0, 0};
  const std::vector<std::pair<location::Coordinate2D, location::Coordinate2D>> ends = {
      {city, nowhere}, {nowhere, city}, {nowhere, nowhere}};
  for (const auto& [from, to] : ends) {
    map::DirectionsError error;
    // answer works synchronously. False means no route, and the error is written through the
    // pointer.
    EXPECT_FALSE(map::Directions::answer({map::MapItem::forCoordinate(from), map::MapItem::forCoordinate(to)},
                                         &error));
    EXPECT_EQ(error.code, map::Directions::kDirectionsNotFoundError);
    EXPECT_EQ(error.failureReason, map::kNoRouteReason);
  }
  // Only the exact point: a place on the zero meridian still has its road.
  EXPECT_TRUE(map::Directions::answer(
      {map::MapItem::forCoordinate({51.47, 0}), map::MapItem::forCoordinate({51.48, 0})}, nullptr));
}

TEST_F(DirectionsTest, ASecondRequestWhileCalculatingIsAnsweredWithAnErrorAndTheFirstStillAnswers) {
  map::Directions directions(request);
  std::vector<std::string> answers;
  // Makes a handler that logs its tag, then "route" if a response came and the error code if an
  // error came.
  auto record = [&](const char* which) {
    return [&answers, which](const std::optional<map::DirectionsResponse>& response,
                             const std::optional<map::DirectionsError>& error) {
      answers.push_back(std::string(which) + (response ? " route" : "") +
                        (error ? " error " + std::to_string(error->code) : ""));
    };
  };
  directions.calculateDirectionsWithCompletionHandler(record("first"));
  // Asked again while the first request is still calculating.
  directions.calculateDirectionsWithCompletionHandler(record("second"));
  EXPECT_TRUE(answers.empty()) << "nothing answers inside the call";
  loop().drain();
  // The first answers with a route; the second gets only an error, and after the first.
  EXPECT_EQ(answers, (std::vector<std::string>{"first route", "second error 3"}));
  EXPECT_FALSE(directions.isCalculating());

  // Once answered, or cancelled, the object takes a new request; a cancelled answer stays away.
  answers.clear();
  directions.calculateDirectionsWithCompletionHandler(record("cancelled"));
  // Cancelling frees the object, so the next request is taken; the cancelled handler never runs.
  directions.cancel();
  directions.calculateDirectionsWithCompletionHandler(record("third"));
  loop().drain();
  EXPECT_EQ(answers, (std::vector<std::string>{"third route"}));
}

}  // namespace
