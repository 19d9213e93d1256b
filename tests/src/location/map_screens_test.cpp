/*
 * Drives two map screens under a simulated location device. TLMapView reports the placemark under
 * its centre pin to a delegate. MapManagerViewController lets its stored auto-switch preference
 * set the switch and the layout. PlacemarkRecorder collects every placemark the delegate hears.
 * Time moves only through the fixture's advance, so settle gives the screens 2.5 s of simulated
 * time to finish their lookups.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "location/map_manager_view_controller.h"
#include "location/tl_map_view.h"
#include "platform/foundation/preferences.h"
#include "platform/location/gazetteer.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "support/location_device.h"

namespace {

using tlvo::TLMapView;

struct PlacemarkRecorder : tlvo::TLMapViewDelegate {
  void mapViewLocationUpdatedNewPlacemark(TLMapView&, const location::Placemark& placemark) override {
    placemarks.push_back(placemark);
  }
  std::vector<location::Placemark> placemarks;
};

class MapScreensTest : public testsupport::LocationDeviceTest {
 protected:
  void SetUp() override {
    LocationDeviceTest::SetUp();
    // UI state is reset after the device base is set up and again before the base is torn down, so
    // no window or root screen carries over between tests.
    ui::resetForTesting();
  }
  void TearDown() override {
    ui::resetForTesting();
    LocationDeviceTest::TearDown();
  }
  void settle() {
    for (int i = 0; i < 5; ++i) advance(0.5);
  }
};

TEST_F(MapScreensTest, CentrePinMapReportsThePlaceUnderThePinOncePerMove) {
  TLMapView::registerNib();
  auto view = TLMapView::newMapView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->btnAnchor->isHidden());
  EXPECT_EQ(view->mapView->userTrackingMode(), map::UserTrackingMode::Follow);
  EXPECT_EQ(view->mapView->delegate(), view);
  auto recorder = std::make_shared<PlacemarkRecorder>();
  // The recorder is held here for the whole test, so what the view reports can be read back
  // afterwards.
  view->setDelegate(recorder);

  const location::Placemark place = location::Gazetteer::shared().places().front();
  view->setPlacemark(place);
  // Setting a placemark centres the map on its coordinate.
  EXPECT_NEAR(view->mapView->centerCoordinate().latitude, place.coordinate.latitude, 1e-9);
  EXPECT_NEAR(view->mapView->region().span.latitudeDelta, 0.001,
              1e-7);  // the square view widens the other span
  EXPECT_GT(view->mapView->region().span.longitudeDelta, 0.001);
  settle();
  // One settled move yields exactly one report, and the view's own placemark is the same one the
  // delegate got.
  ASSERT_EQ(recorder->placemarks.size(), 1u);
  ASSERT_TRUE(view->placemark());
  EXPECT_EQ(*view->placemark(), recorder->placemarks[0]);

  // Nothing known under the pin: neither the placemark nor the delegate hears of it.
  view->mapView->setCenterCoordinate({0, 0});
  settle();
  // (0,0) has no gazetteer entry, so the count stays at 1 and the earlier placemark is kept rather
  // than cleared.
  EXPECT_EQ(recorder->placemarks.size(), 1u);
  EXPECT_EQ(*view->placemark(), recorder->placemarks[0]);
}

TEST_F(MapScreensTest, MapSettingsFollowTheStoredAutoState) {
  // A stored "0" means auto is off: the switch starts off and useAMapView sits at y 132.
  foundation::Preferences::standard().setObjectForKey("0", tlvo::MapManagerViewController::kAutoStateKey);
  auto screen = std::make_shared<tlvo::MapManagerViewController>();
  // view() loads the screen before its outlets are read.
  screen->view();
  EXPECT_FALSE(screen->autoChangeSwitch->isOn());
  EXPECT_EQ(screen->useAMapView->frame().minY(), 132);
  ASSERT_NE(screen->baseMap, nullptr);
  EXPECT_NE(screen->baseMap->maMapView, nullptr);
  EXPECT_TRUE(screen->baseMap->maMapView->showsUserLocation());
  EXPECT_EQ(screen->view()->subviews().front(), screen->baseMap->view());
  // The map screen is a child screen: it appears and disappears with its parent.
  EXPECT_EQ(screen->baseMap->parentViewController(), screen);
  ui::Application::shared().keyWindow()->setRootViewController(screen);
  // Making the screen the window's root shows it. Replacing it with an empty controller hides the
  // child along with it.
  EXPECT_TRUE(screen->baseMap->isAppeared());
  ui::Application::shared().keyWindow()->setRootViewController(std::make_shared<ui::ViewController>());
  EXPECT_FALSE(screen->baseMap->isAppeared());

  // Turning the switch on moves the view up to y 72 and stores "1", the same layout as when
  // nothing is stored.
  screen->autoChangeSwitch->toggle();
  EXPECT_EQ(screen->useAMapView->frame().minY(), 72);
  EXPECT_EQ(foundation::Preferences::standard().stringForKey(tlvo::MapManagerViewController::kAutoStateKey),
            "1");

  foundation::Preferences::standard().removeObjectForKey(tlvo::MapManagerViewController::kAutoStateKey);
  // With the auto key removed, the switch defaults to on. With this map type stored, the base map
  // gets no maMapView.
  foundation::Preferences::standard().setObjectForKey("baidu", tlvo::BaseMapViewController::kMapTypeKey);
  auto unset = std::make_shared<tlvo::MapManagerViewController>();
  unset->view();
  EXPECT_TRUE(unset->autoChangeSwitch->isOn());
  EXPECT_EQ(unset->useAMapView->frame().minY(), 72);
  EXPECT_EQ(unset->baseMap->maMapView, nullptr);
}

}  // namespace
