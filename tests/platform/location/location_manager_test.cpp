/*
 * Checks LocationManager on the simulated device from LocationDeviceTest. Fixes reach the delegate
 * on a later loop turn, moves are filtered by distance and merged within a turn, and starting
 * depends on services and authorisation. The device position is kept in Settings. Each test
 * changes the device, drains the loop and then inspects what the RecordingLocationDelegate heard;
 * fixes() flattens its batches into coordinates for counting. A last test covers distanceBetween
 * and the Location value round-trip.
 */
#include "platform/location/location_manager.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/settings.h"
#include "support/location_device.h"

namespace {

using location::AuthorizationRequest;
using location::AuthorizationStatus;
using location::Coordinate2D;
using location::ErrorCode;
using location::LocationManager;

class LocationManagerTest : public testsupport::LocationDeviceTest {
 protected:
  void SetUp() override {
    // The base SetUp runs before the manager is created, so the manager starts on the device state
    // the base prepares.
    LocationDeviceTest::SetUp();
    delegate = std::make_shared<testsupport::RecordingLocationDelegate>();
    manager = LocationManager::create();
    // The manager does not keep its delegate alive: AGoneDelegateOrManagerHearsNothing drops the
    // fixture's pointer and the delegate is then gone.
    manager->setDelegate(delegate);
  }
  void authorise() { device().setAuthorizationStatus(AuthorizationStatus::authorizedWhenInUse); }
  // Flattens every delivered batch, in order, into one list of coordinates.
  std::vector<Coordinate2D> fixes() const {
    std::vector<Coordinate2D> out;
    for (const auto& batch : delegate->batches) {
      for (const auto& fix : batch) out.push_back(fix.coordinate());
    }
    return out;
  }

  std::shared_ptr<testsupport::RecordingLocationDelegate> delegate;
  std::shared_ptr<LocationManager> manager;
};

TEST_F(LocationManagerTest, StartsWithTheDefaultsOfTheDemoCity) {
  EXPECT_TRUE(LocationManager::locationServicesEnabled());
  EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::notDetermined);
  // The default device position is the same city-centre point the geocoder tests use.
  EXPECT_EQ(device().position(), (Coordinate2D{22.5431, 114.0579}));
  EXPECT_FALSE(device().lastFix());
}

TEST_F(LocationManagerTest, DeliversAFixOfTheDevicePositionOnALaterTurn) {
  authorise();
  EXPECT_FALSE(manager->location());  // no fix taken yet
  manager->startUpdatingLocation();
  // Starting delivers nothing inside the call.
  EXPECT_TRUE(delegate->batches.empty());
  loop().drain();

  ASSERT_EQ(delegate->batches.size(), 1u);
  ASSERT_EQ(delegate->batches[0].size(), 1u);
  const location::Location& fix = delegate->batches[0][0];
  EXPECT_EQ(fix.coordinate(), device().position());
  // The fix is stamped with the virtual clock's current time.
  EXPECT_EQ(fix.timestamp(), clock->now());
  EXPECT_EQ(manager->location(), fix);
  EXPECT_EQ(device().lastFix(), fix);

  // The last fix is the device's: a new manager sees it, but only while the app may read it.
  EXPECT_EQ(LocationManager::create()->location(), fix);
  // Denying access hides the last fix, even from the manager that took it.
  device().setAuthorizationStatus(AuthorizationStatus::denied);
  EXPECT_FALSE(manager->location());
}

TEST_F(LocationManagerTest, ReportsMovesPastTheDistanceFilter) {
  authorise();
  manager->setDistanceFilter(200);
  manager->startUpdatingLocation();
  loop().drain();
  ASSERT_EQ(fixes().size(), 1u);

  struct Move {
    double metresNorth;
    bool reported;
  };
  // Distances are measured from the default position, and the filter compares each move with the
  // last reported fix. 150 and 199 are under 200. 250 is reported and becomes the new reference.
  // 300 is only 50 from it. 460 is 210 from it and is reported.
  const std::vector<Move> moves = {{150, false}, {199, false}, {250, true}, {300, false}, {460, true}};
  for (const Move& move : moves) {
    size_t before = fixes().size();
    device().setPosition(northOfDefault(move.metresNorth));
    loop().drain();
    EXPECT_EQ(fixes().size(), before + (move.reported ? 1 : 0)) << move.metresNorth;
  }
  EXPECT_NEAR(fixes().back().latitude, northOfDefault(460).latitude, 1e-12);

  // Without a filter every move is reported, but staying put is not a move.
  manager->setDistanceFilter(location::kDistanceFilterNone);
  size_t before = fixes().size();
  // 461 is one metre from the last fix at 460, and without a filter that is reported.
  device().setPosition(northOfDefault(461));
  loop().drain();
  // The same position again is not a move, so the count rises by one only.
  device().setPosition(northOfDefault(461));
  loop().drain();
  EXPECT_EQ(fixes().size(), before + 1);
}

TEST_F(LocationManagerTest, SeveralMovesInOneTurnGiveOneFixOfTheLatestPosition) {
  authorise();
  manager->startUpdatingLocation();
  // Both moves come before the drain, together with the fix the start queued, and all three merge
  // into one fix.
  device().setPosition(northOfDefault(1000));
  device().setPosition(northOfDefault(2000));
  loop().drain();
  ASSERT_EQ(fixes().size(), 1u);
  // The merged fix is exactly the latest position, not the starting one.
  EXPECT_EQ(fixes()[0], northOfDefault(2000));
}

TEST_F(LocationManagerTest, StoppingDropsTheFixOnItsWayAndLaterMoves) {
  authorise();
  manager->startUpdatingLocation();
  // Stopping before the drain drops the fix the start had queued.
  manager->stopUpdatingLocation();
  loop().drain();
  device().setPosition(northOfDefault(1000));
  loop().drain();
  EXPECT_TRUE(delegate->batches.empty());
  EXPECT_FALSE(manager->isUpdatingLocation());

  // Every start brings a fresh fix, also where the last one was taken.
  manager->startUpdatingLocation();
  loop().drain();
  // Stop and start in one turn at the same place: the start still brings a fix, so the count
  // reaches two.
  manager->stopUpdatingLocation();
  manager->startUpdatingLocation();
  loop().drain();
  EXPECT_EQ(fixes().size(), 2u);
}

TEST_F(LocationManagerTest, StartingWithoutAccessFailsWithDeniedExceptWhileUndetermined) {
  struct Case {
    std::string name;
    bool servicesOn;
    AuthorizationStatus status;
    bool fails;
  };
  const std::vector<Case> cases = {
      {"services off", false, AuthorizationStatus::authorizedAlways, true},
      {"denied", true, AuthorizationStatus::denied, true},
      {"restricted", true, AuthorizationStatus::restricted, true},
      {"undetermined", true, AuthorizationStatus::notDetermined, false},
  };
  for (const Case& c : cases) {
    // Each case starts from a reset device, so state from the previous case does not carry over.
    resetLocation();
    // No prompt answer is queued, so only the lines below change the status during this case.
    device().setAuthorizationAnswer(std::nullopt);
    device().setServicesEnabled(c.servicesOn);
    device().setAuthorizationStatus(c.status);
    auto recorder = std::make_shared<testsupport::RecordingLocationDelegate>();
    auto m = LocationManager::create();
    m->setDelegate(recorder);
    m->startUpdatingLocation();
    EXPECT_TRUE(recorder->failures.empty()) << c.name;  // never inside the call
    loop().drain();
    EXPECT_TRUE(recorder->batches.empty()) << c.name;
    // An undetermined status is not a failure; the manager waits for a decision.
    ASSERT_EQ(recorder->failures.size(), c.fails ? 1u : 0u) << c.name;
    if (c.fails) {
      EXPECT_EQ(recorder->failures[0].code, ErrorCode::denied) << c.name;
    }

    // Granting access brings the fix the manager was waiting for.
    device().setServicesEnabled(true);
    device().setAuthorizationStatus(AuthorizationStatus::authorizedAlways);
    loop().drain();
    EXPECT_EQ(recorder->batches.size(), 1u) << c.name;
  }
}

TEST_F(LocationManagerTest, LosingAccessWhileUpdatingFailsOnceAndRegainingItBringsAFreshFix) {
  authorise();
  manager->startUpdatingLocation();
  loop().drain();
  device().setServicesEnabled(false);
  device().setPosition(northOfDefault(5000));  // still off: neither a fix nor another failure
  loop().drain();
  // Losing access while updating gives exactly one denied failure.
  ASSERT_EQ(delegate->failures.size(), 1u);
  EXPECT_EQ(delegate->failures[0].code, ErrorCode::denied);
  EXPECT_EQ(fixes().size(), 1u);

  device().setPosition(northOfDefault(0));  // back where the last fix was taken
  device().setServicesEnabled(true);        // regained access brings a fix all the same
  loop().drain();
  // The new fix comes although the position equals the last fix, so regaining access skips the
  // distance check.
  EXPECT_EQ(fixes().size(), 2u);
  EXPECT_EQ(delegate->failures.size(), 1u);
}

TEST_F(LocationManagerTest, AuthorisationRequestsAreRecordedAndThePromptIsAnsweredOnALaterTurn) {
  manager->startUpdatingLocation();
  // Requests are recorded in the order made, and the status stays undetermined until the drain.
  manager->requestWhenInUseAuthorization();
  manager->requestAlwaysAuthorization();
  EXPECT_EQ(
      device().authorizationRequests(),
      (std::vector<AuthorizationRequest>{AuthorizationRequest::whenInUse, AuthorizationRequest::always}));
  EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::notDetermined);
  loop().drain();
  // The prompt's answer is when-in-use, even though an always request followed.
  EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::authorizedWhenInUse);
  EXPECT_EQ(fixes().size(), 1u);  // the waiting manager got its fix

  // Once decided, asking again changes nothing; an unanswered prompt leaves the status undetermined.
  device().setAuthorizationStatus(AuthorizationStatus::denied);
  manager->requestWhenInUseAuthorization();
  loop().drain();
  EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::denied);
  device().setAuthorizationStatus(AuthorizationStatus::notDetermined);
  device().setAuthorizationAnswer(std::nullopt);
  manager->requestWhenInUseAuthorization();
  loop().drain();
  EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::notDetermined);
  // Four requests: the two at the start, the one after the denial and the unanswered one. Each is
  // recorded whatever the status.
  EXPECT_EQ(device().authorizationRequests().size(), 4u);
}

TEST_F(LocationManagerTest, AGoneDelegateOrManagerHearsNothing) {
  authorise();
  manager->startUpdatingLocation();
  // Drops the fixture's only reference, so the manager has no delegate when the fix arrives.
  delegate.reset();
  loop().drain();  // no delegate: the fix is still taken
  EXPECT_TRUE(device().lastFix());

  auto recorder = std::make_shared<testsupport::RecordingLocationDelegate>();
  manager->setDelegate(recorder);
  device().setPosition(northOfDefault(1000));
  manager.reset();  // gone before its fix
  loop().drain();
  // The recorder was set as delegate, but once the manager is released its pending fix never
  // arrives.
  EXPECT_TRUE(recorder->batches.empty());
}

TEST_F(LocationManagerTest, ThePositionLivesInTheSettings) {
  foundation::Settings::shared().set(location::Device::kLatitudeSetting, 22.6094);
  // A string setting is read as a number.
  foundation::Settings::shared().set(location::Device::kLongitudeSetting, "114.0293");
  EXPECT_EQ(device().position(), (Coordinate2D{22.6094, 114.0293}));

  // A valid position is accepted and written back to the settings.
  EXPECT_TRUE(device().setPosition({22.5, 114.1}));
  EXPECT_EQ(foundation::Settings::shared().number(location::Device::kLatitudeSetting), 22.5);
  // Latitude past 90, longitude past -180 and NaN are refused and leave the stored position as it
  // was.
  for (Coordinate2D invalid : {Coordinate2D{91, 0}, Coordinate2D{0, -180.5}, Coordinate2D{NAN, 0}}) {
    EXPECT_FALSE(device().setPosition(invalid));
  }
  EXPECT_EQ(device().position(), (Coordinate2D{22.5, 114.1}));
}

TEST(LocationTest, DistancesAndValues) {
  // One degree of longitude on the equator, and of latitude anywhere: ~111.2 km.
  EXPECT_NEAR(location::distanceBetween({0, 0}, {0, 1}), 111195, 1);
  EXPECT_NEAR(location::distanceBetween({22, 114}, {23, 114}), 111195, 1);
  // About 7.87 km between the two points, within 100 m.
  EXPECT_NEAR(location::distanceBetween({22.5431, 114.0579}, {22.6094, 114.0293}), 7870, 100);

  // Every field gets a different value, so the round-trip checks each one.
  location::Location fix({22.5, 114.1}, 12, 5, 8, 90, 3.5, 1767225600.5);
  EXPECT_EQ(location::Location::fromValue(fix.toValue()), fix);
  // A plain string value does not hold a Location's fields, so fromValue gives nothing.
  EXPECT_FALSE(location::Location::fromValue(foundation::Value("22.5,114.1")));
}

}  // namespace
