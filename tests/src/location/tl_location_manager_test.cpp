/*
 * Tests TLLocationManager, the shared wrapper around the platform location manager, against a
 * simulated device with its own clock and run loop. Starting services checks the services switch
 * and authorisation, shows alerts through a replaceable presenter and, on newer system versions,
 * asks for both kinds of permission. Each start then delivers one batch of fixes, converted from
 * WGS-84 to GCJ-02, as a single notification, and stops updates. The static geocoding helpers call
 * their blocks only later on the loop, and a new request on the shared geocoder cancels the
 * previous one.
 */
#include "location/tl_location_manager.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "location/coordinate_converter.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/preferences.h"
#include "support/location_device.h"
#include "support/temp_home.h"

namespace {

using location::AuthorizationRequest;
using location::AuthorizationStatus;
using location::ErrorCode;
using tlvo::TLLocationAlert;
using tlvo::TLLocationManager;

class TLLocationManagerTest : public testsupport::LocationDeviceTest {
 protected:
  void SetUp() override {
    LocationDeviceTest::SetUp();
    // The presenter and the observer both capture this. The presenter, the version provider and
    // the observer registration all outlive the fixture, so TearDown clears them; otherwise a
    // later test would call into a destroyed fixture.
    TLLocationManager::setAlertPresenter([this](const TLLocationAlert& alert) { alerts.push_back(alert); });
    center().addObserver(this, tlvo::kNotificationCurrentLocationUpdated, nullptr,
                         [this](const foundation::Notification& n) { notifications.push_back(n); });
  }
  void TearDown() override {
    // Services are stopped before the hooks are removed, which leaves the shared manager idle for
    // the next test.
    TLLocationManager::stopLocationServices();
    TLLocationManager::setAlertPresenter(nullptr);
    TLLocationManager::setSystemVersionProvider(nullptr);
    center().removeObserver(this);
    LocationDeviceTest::TearDown();
  }
  static foundation::NotificationCenter& center() { return foundation::NotificationCenter::defaultCenter(); }
  // Every call goes through sharedManager, which the first test shows returns the same instance
  // each time.
  static const std::shared_ptr<location::LocationManager>& platformManager() {
    return TLLocationManager::sharedManager()->locationManager();
  }
  // In the tests below, tag 1000 marks the services-off warning and tag 0 the first-start
  // permission alert.
  std::vector<int> alertTags() const {
    std::vector<int> tags;
    for (const auto& a : alerts) tags.push_back(a.tag);
    return tags;
  }

  testsupport::TempHome home;
  std::vector<TLLocationAlert> alerts;
  std::vector<foundation::Notification> notifications;
};

TEST_F(TLLocationManagerTest, TheSharedManagerIsMadeOnceForNavigation) {
  auto shared = TLLocationManager::sharedManager();
  EXPECT_EQ(TLLocationManager::sharedManager(), shared);
  // The manager asks for navigation accuracy and a 200 m distance filter, and installs the shared
  // TLLocationManager as the platform delegate.
  EXPECT_EQ(platformManager()->desiredAccuracy(), location::kLocationAccuracyBestForNavigation);
  EXPECT_EQ(platformManager()->distanceFilter(), 200);
  EXPECT_EQ(platformManager()->delegate(), shared);
}

TEST_F(TLLocationManagerTest, LocationIsOpenOnlyWithServicesOnAndTheAppAuthorised) {
  struct Case {
    bool servicesOn;
    AuthorizationStatus status;
    bool open;
  };
  const std::vector<Case> cases = {
      {true, AuthorizationStatus::notDetermined, false},
      {true, AuthorizationStatus::restricted, false},
      {true, AuthorizationStatus::denied, false},
      {true, AuthorizationStatus::authorizedAlways, true},
      {true, AuthorizationStatus::authorizedWhenInUse, true},
      {false, AuthorizationStatus::authorizedAlways, false},
  };
  for (const Case& c : cases) {
    device().setServicesEnabled(c.servicesOn);
    device().setAuthorizationStatus(c.status);
    // Location counts as open only with services on and one of the two authorised states;
    // notDetermined counts as closed.
    EXPECT_EQ(TLLocationManager::locationServicesIsOpen(), c.open)
        << c.servicesOn << " " << static_cast<int>(c.status);
  }
}

TEST_F(TLLocationManagerTest, WithServicesOffItWarnsAndStillStarts) {
  device().setServicesEnabled(false);
  device().setAuthorizationStatus(AuthorizationStatus::authorizedWhenInUse);
  // With services off but authorised, one warning with tag 1000 is shown, updates still begin and
  // no permission is requested.
  TLLocationManager::startLocationServices();

  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "”塔卢沃快跑“\n要使用您当前的位置");
  EXPECT_EQ(alerts[0].message, "塔卢沃快跑需要获取您的位置信息，以便司机可以准确的找到装货地点儿!");
  EXPECT_EQ(alerts[0].cancelButtonTitle, "设置");
  EXPECT_EQ(alerts[0].otherButtonTitles, std::vector<std::string>{"取消"});
  EXPECT_EQ(alerts[0].tag, 1000);
  EXPECT_TRUE(platformManager()->isUpdatingLocation());
  EXPECT_TRUE(device().authorizationRequests().empty());
}

TEST_F(TLLocationManagerTest, WithoutAuthorisationItAsksOnNewSystemsAndWarns) {
  struct Case {
    AuthorizationStatus status;
    std::string systemVersion;
    bool asks;
  };
  const std::vector<Case> cases = {
      {AuthorizationStatus::notDetermined, "9.2", true},
      {AuthorizationStatus::restricted, "8.0", true},
      {AuthorizationStatus::denied, "10.3.1", true},
      {AuthorizationStatus::notDetermined, "7.1.2", false},
      {AuthorizationStatus::authorizedAlways, "9.2", false},
      {AuthorizationStatus::authorizedWhenInUse, "9.2", false},
  };
  for (const Case& c : cases) {
    // Each case starts from a clean device with no alerts. With no authorisation answer set, the
    // status stays as the case sets it while the start runs.
    resetLocation();
    alerts.clear();
    device().setAuthorizationAnswer(std::nullopt);
    device().setAuthorizationStatus(c.status);
    // The provider captures c by reference. It is replaced on each pass and cleared in TearDown,
    // so it is only called while c exists.
    TLLocationManager::setSystemVersionProvider([&] { return c.systemVersion; });
    TLLocationManager::startLocationServices();
    loop().drain();

    const std::string label = std::to_string(static_cast<int>(c.status)) + " on " + c.systemVersion;
    // A status counts as authorised when its value is 3 or more, so the two authorised states must
    // follow the three others in the enum.
    bool authorised = static_cast<int>(c.status) >= 3;
    ASSERT_EQ(alerts.size(), authorised ? 0u : 1u) << label;
    if (!authorised) {
      EXPECT_EQ(alerts[0].title, "定位服务已关闭") << label;
      EXPECT_EQ(alerts[0].message,
                "请到设置->隐私->定位服务中开启【塔卢沃快跑】定位服务，以便司机能够更准确的获取您的位置信息");
      EXPECT_EQ(alerts[0].cancelButtonTitle, "我知道了");
      EXPECT_TRUE(alerts[0].otherButtonTitles.empty());
    }
    // Both kinds of permission are asked for, when-in-use before always. Versions 8.0, 9.2 and
    // 10.3.1 ask and 7.1.2 does not, so "10.3.1" must compare as newer than "8.0" by number, not
    // as text.
    const std::vector<AuthorizationRequest> asked = {AuthorizationRequest::whenInUse,
                                                     AuthorizationRequest::always};
    EXPECT_EQ(device().authorizationRequests(), c.asks ? asked : std::vector<AuthorizationRequest>{})
        << label;
    // An authorised start may already have got its fix during the drain and stopped, so only
    // unauthorised starts must still be updating.
    EXPECT_TRUE(platformManager()->isUpdatingLocation() || authorised) << label;
    TLLocationManager::stopLocationServices();
  }
}

TEST_F(TLLocationManagerTest, EachStartPostsOneConvertedBatchAndStops) {
  device().setAuthorizationStatus(AuthorizationStatus::authorizedAlways);
  TLLocationManager::startLocationServices();
  // Nothing is posted synchronously; the fix arrives only once the clock moves.
  EXPECT_TRUE(notifications.empty());
  advance(0.1);

  ASSERT_EQ(notifications.size(), 1u);
  // The notification has no sender, and the locations travel in userInfo under
  // kLocationUpdatedInfoKey.
  EXPECT_FALSE(notifications[0].sender);
  const foundation::Value& list =
      foundation::valueAt(notifications[0].userInfo, tlvo::kLocationUpdatedInfoKey);
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.size(), 1u);
  auto shown = location::Location::fromValue(list[0]);
  ASSERT_TRUE(shown);
  // The posted coordinate is the device position converted to GCJ-02. Its timestamp is the moment
  // of the start, 0.1 s before the clock's current time.
  EXPECT_EQ(shown->coordinate(), tlvo::CoordinateConverter::wgs84ToGcj02(device().position()));
  EXPECT_EQ(shown->timestamp(), clock->now() - 0.1);
  // After one batch the manager stops updates on its own.
  EXPECT_FALSE(platformManager()->isUpdatingLocation());

  // Stopped: walking away brings nothing more, until the next start.
  device().setPosition(northOfDefault(1000));
  advance(1);
  EXPECT_EQ(notifications.size(), 1u);
  TLLocationManager::startLocationServices();
  advance(1);
  // The second start yields a second notification.
  EXPECT_EQ(notifications.size(), 2u);

  // The location manager keeps the device's last fix (WGS-84) and writes no preference.
  EXPECT_EQ(platformManager()->location()->coordinate(), northOfDefault(1000));
  for (const char* key : {"latitude_now", "longitude_now", "cityNow"}) {
    EXPECT_TRUE(foundation::Preferences::standard().objectForKey(key).is_null()) << key;
  }
}

TEST_F(TLLocationManagerTest, AtFirstStartTheFixFollowsTheUsersPermission) {
  TLLocationManager::startLocationServices();  // undetermined: the prompt is up
  // Only the permission alert, tag 0, is shown; no warning follows it.
  EXPECT_EQ(alertTags(), std::vector<int>{0});
  advance(0.1);
  // Within 0.1 s the simulated device grants when-in-use, which opens location and lets the single
  // fix be posted.
  EXPECT_EQ(location::LocationManager::authorizationStatus(), AuthorizationStatus::authorizedWhenInUse);
  EXPECT_TRUE(TLLocationManager::locationServicesIsOpen());
  EXPECT_EQ(notifications.size(), 1u);
}

TEST_F(TLLocationManagerTest, ABatchOfTwoGivesOneNotificationWithBothConverted) {
  device().setAuthorizationStatus(AuthorizationStatus::authorizedAlways);
  TLLocationManager::startLocationServices();
  const std::vector<location::Location> batch = {
      location::Location({22.5431, 114.0579}, 12, 5, 30, 90, 4.5, 1767225600),
      location::Location({22.6094, 114.0293}, 0, 10, -1, -1, -1, 1767225601),
  };
  // The delegate method is called directly with a two-fix batch, without going through the device.
  // The second fix carries -1 for vertical accuracy, course and speed.
  TLLocationManager::sharedManager()->locationManagerDidUpdateLocations(*platformManager(), batch);

  ASSERT_EQ(notifications.size(), 1u);
  const foundation::Value& list =
      foundation::valueAt(notifications[0].userInfo, tlvo::kLocationUpdatedInfoKey);
  ASSERT_EQ(list.size(), 2u);
  for (size_t i = 0; i < batch.size(); ++i) {
    // Order is kept: each entry equals its own fix run through transformFromWGSToGCJ.
    EXPECT_EQ(location::Location::fromValue(list[i]), TLLocationManager::transformFromWGSToGCJ(batch[i]));
  }
  // A direct delegate call also ends updates.
  EXPECT_FALSE(platformManager()->isUpdatingLocation());
}

TEST_F(TLLocationManagerTest, TransformsKeepTheFixButTheCoordinate) {
  location::Location wgs({22.5431, 114.0579}, 12, 5, 30, 90, 4.5, 1767225600);
  location::Location gcj = TLLocationManager::transformFromWGSToGCJ(wgs);
  EXPECT_EQ(gcj.coordinate(), tlvo::CoordinateConverter::wgs84ToGcj02(wgs.coordinate()));
  // Everything but the coordinate comes over from the WGS fix: altitude 12, course 90, speed 4.5
  // and the timestamp.
  EXPECT_EQ(gcj.altitude(), 12);
  EXPECT_EQ(gcj.horizontalAccuracy(), 5);
  EXPECT_EQ(gcj.verticalAccuracy(), 5);  // the horizontal accuracy stands for both
  EXPECT_EQ(gcj.course(), 90);
  EXPECT_EQ(gcj.speed(), 4.5);
  EXPECT_EQ(gcj.timestamp(), 1767225600);
  location::Location back = TLLocationManager::transformFromGCJToWGS(gcj);
  // The reverse transform lands within 1 cm of the original fix.
  EXPECT_LT(back.distanceFromLocation(wgs), 0.01);
}

TEST_F(TLLocationManagerTest, GeocodingCallsOnlyTheBlockThatFits) {
  struct Calls {
    std::vector<std::string> successes;
    std::vector<ErrorCode> failures;
  };
  auto geocode = [&](double lat, double lng) {
    auto calls = std::make_shared<Calls>();
    // Each call gets its own Calls on the heap, shared by both blocks, so anything the blocks
    // record after this call returns is still there to read.
    TLLocationManager::coordinateWithLatitudeLongitudeOnSuccessOnFailure(
        lat, lng,
        [calls](const std::vector<location::Placemark>& p) {
          calls->successes.push_back(p.at(0).name.value());
        },
        [calls](const location::Error& e) { calls->failures.push_back(e.code); });
    EXPECT_TRUE(calls->successes.empty() && calls->failures.empty());  // never inside the call
    // Draining the run loop is what delivers the result.
    loop().drain();
    return *calls;
  };

  Calls found = geocode(22.5431, 114.0579);
  // The success block reads only the first placemark's name.
  EXPECT_EQ(found.successes, std::vector<std::string>{"深圳市民中心"});
  EXPECT_TRUE(found.failures.empty());

  // A forced network error turns this lookup into a failure, so only the failure block runs.
  location::Geocoder::setForcedError(location::Error{ErrorCode::network, "no network"});
  Calls failed = geocode(30.5, 114.3);
  EXPECT_TRUE(failed.successes.empty());
  EXPECT_EQ(failed.failures, std::vector<ErrorCode>{ErrorCode::network});
  // The forced error is set on Geocoder itself, not on one request, so it is cleared before the
  // next lookups.
  location::Geocoder::setForcedError(std::nullopt);

  // Absent blocks are simply not called, on either outcome.
  TLLocationManager::coordinateWithAddressOnSuccessOnFailure("深圳北站", nullptr, nullptr);
  TLLocationManager::coordinateWithAddressOnSuccessOnFailure("广州塔", nullptr, nullptr);
  // This passes if the drain completes with two null-block requests, one cancelling the other, and
  // nothing is called.
  loop().drain();
}

TEST_F(TLLocationManagerTest, ASecondRequestOnTheSharedGeocoderCancelsTheFirst) {
  std::vector<std::string> heard;
  // The second request reuses the shared geocoder before the first one has finished.
  TLLocationManager::coordinateWithAddressOnSuccessOnFailure(
      "深圳北", [&](const auto&) { heard.push_back("first found"); },
      [&](const location::Error& e) {
        heard.push_back("first failed " + std::to_string(static_cast<int>(e.code)));
      });
  TLLocationManager::coordinateWithAddressOnSuccessOnFailure(
      "深圳北站", [&](const std::vector<location::Placemark>& p) { heard.push_back(p.at(0).name.value()); },
      [&](const location::Error&) { heard.push_back("second failed"); });
  loop().drain();
  // The first request's failure block runs with code 10, ahead of the second's success, and its
  // success block never runs.
  EXPECT_EQ(heard, (std::vector<std::string>{"first failed 10", "深圳北站"}));
}

}  // namespace
