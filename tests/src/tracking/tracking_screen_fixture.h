#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/subsystem_screens.h"
#include "model/order.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/value.h"
#include "platform/location/device.h"
#include "platform/net/reachability.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "src/app/app_test_support.h"
#include "store/user_defaults_keys.h"
#include "support/scripted_app_server.h"
#include "tracking/order_progress_core.h"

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
  // Moves virtual time; a request answers at the moment it went out, before the next timer.
  void wait(double seconds) { this->loop().advanceSettled(seconds); }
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

// An order-in-progress screen (Screen, made from its storyboard pair) pushed on a main navigation
// over a plain root, as the waiting screens show it, against a scripted app server that answers the
// detail with `initial` and the track with no points; the screen's own re-posts of its status
// notification are collected. The other screens stay placeholders.
template <class Screen>
class ProgressScreenTest : public TrackingScreenTest {
 protected:
  ProgressScreenTest(const char* storyboard, const char* identifier, const char* statusNotification,
                     foundation::Value initial)
      : storyboard_(storyboard),
        identifier_(identifier),
        status_(statusNotification),
        initial_(std::move(initial)) {}

  void SetUp() override {
    TrackingScreens::SetUp();
    signIn(57, "tok");
    server = std::make_unique<ScriptedAppServer>();
    detail(initial_);
    track(foundation::Value());
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, status_, nullptr, [this](const foundation::Notification& n) {
          if (screen && n.sender == foundation::ObjectId(screen)) reposts.push_back(n.userInfo);
        });
  }
  void TearDown() override {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    screen.reset();
    TrackingScreens::TearDown();
    server.reset();
  }

  void detail(const foundation::Value& order) {
    server->reply("owner/order-detail", ScriptedAppServer::success({{"order", order}}));
  }
  void track(const foundation::Value& points) {
    server->reply("owner/track", ScriptedAppServer::success({{"locations", points}}));
  }
  void open(const foundation::Value& opener) {
    delegate->setNavigationControllerRootViewController(std::make_shared<ui::ViewController>());
    screen =
        std::dynamic_pointer_cast<Screen>(ui::ScreenRegistry::shared().instantiate(storyboard_, identifier_));
    ASSERT_NE(screen, nullptr);
    screen->setOrder(tlvo::Order::initWithAttribute(opener));
    delegate->mainNavigationController->pushViewController(screen, false);
    settle();
  }
  size_t sent(const std::string& path) { return server->requests(path).size(); }
  // A notification as the app posts it.
  void post(const char* name, foundation::Value userInfo) {
    foundation::NotificationCenter::defaultCenter().post(name, foundation::ObjectId(delegate),
                                                         std::move(userInfo));
  }

  // The driver gives the order up: his push (`notification`) for another order changes nothing; for
  // this one (id 12) it raises its alert at once, and the next poll, which reads the order
  // `cancelled` (state -2), raises no second one; OK leads to the home map.
  void driverCancelShowsOneAlertAndGoesHome(const char* notification, const foundation::Value& cancelled) {
    post(notification, {{"remark", "车坏了"}, {"orderId", 99}});
    EXPECT_EQ(alert(), nullptr);
    post(notification, {{"remark", "车坏了"}, {"orderId", 12}});
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->tag(), tlvo::order_progress::kDriverCancelPushTag);
    EXPECT_EQ(alert()->title(), "司机取消订单");
    EXPECT_EQ(alert()->message(), "理由：车坏了");

    detail(cancelled);
    wait(10);
    EXPECT_EQ(alert()->tag(), tlvo::order_progress::kDriverCancelPushTag);
    this->driver.pressAlertButton("OK");
    EXPECT_EQ(alert(), nullptr);  // the poll's -2 raised none
    EXPECT_EQ(topScreen()->storyboardIdentifier(), tlvo::StoryboardScreenIds::kOrderMapVC);
  }

  // A poll goes out and the router replaces the stack before its answer comes: the screen is gone,
  // and nothing of it polls or ticks any more.
  void releaseWhilePolling() {
    std::weak_ptr<Screen> weak = screen;
    this->advance(10);
    screen.reset();
    tlvo::OrderStatusSwitchManager::jumpToFirstPagefromView(nullptr);
    settle();
    EXPECT_TRUE(weak.expired());
    server->clear();
    wait(30);
    EXPECT_EQ(sent("owner/order-detail"), 0u);
    EXPECT_EQ(this->loop().validTimerCount(), 0u);
  }

  std::unique_ptr<ScriptedAppServer> server;
  std::shared_ptr<Screen> screen;
  std::vector<foundation::Value> reposts;

 private:
  const char* storyboard_;
  const char* identifier_;
  const char* status_;
  foundation::Value initial_;
};

}  // namespace testsupport
