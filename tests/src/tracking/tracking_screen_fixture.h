#pragma once

#include <memory>

#include "app/subsystem_screens.h"
#include "app/tl_navigation_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/value.h"
#include "platform/location/device.h"
#include "platform/net/reachability.h"
#include "platform/ui/alert.h"
#include "platform/ui/screen_registry.h"
#include "src/app/app_test_support.h"
#include "store/user_defaults_keys.h"
#include "support/scripted_app_server.h"
#include "tracking/storyboard_screen_ids.h"

namespace testsupport {

// The tracking screens on virtual time with the app's delegate (over Base, a fixture that has
// one): the location stand-ins with the app authorised, the network reachable, the tracking
// screens registered and every other pair a placeholder. signIn() stores a customer's identity,
// which TearDown removes again.
template <class Base>
class TrackingScreens : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    location::Device::shared().reset();
    location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
    net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
    ui::ScreenRegistry::shared().reset();
    tlvo::registerTrackingScreens();
    tlvo::StoryboardScreenIds::registerPlaceholders();
  }
  void TearDown() override {
    this->delegate->mainNavigationController = nullptr;
    this->window()->setRootViewController(nullptr);
    this->loop().drain();
    location::Device::shared().reset();
    auto& preferences = foundation::Preferences::standard();
    preferences.removeObjectForKey(tlvo::UserDefaultsKeys::kUserId);
    preferences.removeObjectForKey(tlvo::UserDefaultsKeys::kUserToken);
    ui::ScreenRegistry::shared().reset();
    Base::TearDown();
  }

  static void signIn(const foundation::Value& ownerId, const foundation::Value& token) {
    auto& preferences = foundation::Preferences::standard();
    preferences.setObjectForKey(ownerId, tlvo::UserDefaultsKeys::kUserId);
    preferences.setObjectForKey(token, tlvo::UserDefaultsKeys::kUserToken);
  }
  // Runs what is due now, and every request in flight to its reply and what follows from it.
  static void settle() { settleRequests(); }
  // Moves virtual time, letting each request finish first.
  void wait(double seconds) {
    settle();
    this->advance(seconds);
    settle();
  }
  // The alert in front, or null.
  std::shared_ptr<ui::AlertView> alert() const {
    return std::dynamic_pointer_cast<ui::AlertView>(this->driver.topPanel());
  }
  // The top screen of the main navigation.
  std::shared_ptr<ui::ViewController> topScreen() const {
    const auto& navigation = this->delegate->mainNavigationController;
    return navigation ? navigation->topViewController() : nullptr;
  }
};

using TrackingScreenTest = TrackingScreens<AppDelegateTest>;

}  // namespace testsupport
