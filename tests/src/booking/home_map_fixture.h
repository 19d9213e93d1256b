#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "booking/order_map_vc.h"
#include "booking/side_menu_cells.h"
#include "model/walker_type.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/settings.h"
#include "platform/location/device.h"
#include "platform/location/gazetteer.h"
#include "platform/location/geocoder.h"
#include "platform/net/http_client.h"
#include "platform/net/reachability.h"
#include "platform/ui/screen_registry.h"
#include "src/app/app_test_support.h"
#include "store/user_defaults_keys.h"
#include "support/scripted_app_server.h"
#include "util/view_helpers.h"

namespace testsupport {

// The home map on virtual time with the app's delegate, the location stand-ins at their defaults
// (services on, the app authorised unless a test says otherwise), the booking screens registered,
// three car types in the shared list and a scripted app server.
class HomeMapTest : public AppDelegateTest {
 protected:
  void SetUp() override {
    AppDelegateTest::SetUp();
    resetLocation();
    location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
    net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
    ui::ScreenRegistry::shared().reset();
    tlvo::registerStartupScreens();
    delegate->walkerTyperArray = {carType(1, "小面包车", "30"), carType(2, "中面包车", "40"),
                                  carType(7, "出租车", "10")};
    server = std::make_unique<ScriptedAppServer>();
    server->reply("owner/nearby-walkers",
                  ScriptedAppServer::success({{"walkers", foundation::Value::array()}}));
  }
  void TearDown() override {
    home.reset();
    delegate->walkerTyperArray.clear();
    delegate->mainNavigationController = nullptr;
    window()->setRootViewController(nullptr);
    loop().drain();
    server.reset();
    resetLocation();
    foundation::Preferences::standard().removeObjectForKey(tlvo::UserDefaultsKeys::kCityNow);
    foundation::Preferences::standard().removeObjectForKey(tlvo::UserDefaultsKeys::kIsLogin);
    ui::ScreenRegistry::shared().reset();
    AppDelegateTest::TearDown();
  }
  static void resetLocation() {
    location::Device::shared().reset();
    location::Gazetteer::shared().reset();
    location::Geocoder::setForcedError(std::nullopt);
    net::Reachability::shared().reset();
  }

  static std::shared_ptr<tlvo::WalkerType> carType(int id, const char* name, const char* basePrice) {
    auto t = std::make_shared<tlvo::WalkerType>();
    t->id = id;
    t->name = name;
    t->base_price = basePrice;
    t->base_miles = 5;
    t->price_per_kilometer = "4";
    t->weight = "1吨";
    t->size = "2.7米";
    t->icon = "";
    return t;
  }

  // The home map as the root of a new main navigation, as the router shows it.
  void showHome() {
    home = std::dynamic_pointer_cast<tlvo::OrderMapVC>(ui::ScreenRegistry::shared().instantiate(
        tlvo::StoryboardScreenIds::kOrderMapStoryboard, tlvo::StoryboardScreenIds::kOrderMapVC));
    delegate->setNavigationControllerRootViewController(home);
  }
  // Runs what is due now, and every request in flight to its reply and what follows from it.
  static void settle() { loop().settle(); }
  // Moves virtual time, letting each request finish first.
  void wait(double seconds) {
    settle();
    advance(seconds);
    settle();
  }

  std::unique_ptr<ScriptedAppServer> server;
  std::shared_ptr<tlvo::OrderMapVC> home;
};

}  // namespace testsupport
