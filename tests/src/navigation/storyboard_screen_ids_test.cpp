#include "navigation/storyboard_screen_ids.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "model/order.h"
#include "navigation/order_carrying.h"
#include "navigation/push_payload.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "src/app/app_test_support.h"

namespace {

using Ids = tlvo::StoryboardScreenIds;

class StoryboardScreenIdsTest : public testsupport::AppDelegateTest {};

TEST_F(StoryboardScreenIdsTest, EveryPairBecomesAPlaceholderUnlessAScreenIsBuilt) {
  auto& registry = ui::ScreenRegistry::shared();
  auto built = std::make_shared<ui::ViewController>();
  registry.registerScreen(Ids::kCommonRoute, Ids::kCommonRouteVC, [built] { return built; });

  Ids::registerPlaceholders();

  std::set<std::pair<std::string, std::string>> seen;
  for (const auto& pair : Ids::kAll) {
    SCOPED_TRACE(std::string(pair.storyboard) + "/" + pair.identifier);
    EXPECT_TRUE(seen.emplace(pair.storyboard, pair.identifier).second) << "listed twice";
    auto screen = registry.instantiate(pair.storyboard, pair.identifier);
    EXPECT_EQ(screen->storyboardName(), pair.storyboard);
    EXPECT_EQ(screen->storyboardIdentifier(), pair.identifier);
    bool isBuilt = std::string(pair.storyboard) == Ids::kCommonRoute &&
                   std::string(pair.identifier) == Ids::kCommonRouteVC;
    EXPECT_EQ(screen == built, isBuilt);
    EXPECT_EQ(std::dynamic_pointer_cast<ui::PlaceholderViewController>(screen) != nullptr, !isBuilt);
  }
}

TEST_F(StoryboardScreenIdsTest, EveryPlainClassBecomesAPlaceholderUnlessBuilt) {
  auto& registry = ui::ScreenRegistry::shared();
  auto built = std::make_shared<ui::ViewController>();
  registry.registerClass("TicketViewController", [built] { return built; });

  Ids::registerPlaceholders();

  std::set<std::string> seen;
  for (const char* className : Ids::kPlainClasses) {
    SCOPED_TRACE(className);
    EXPECT_TRUE(seen.insert(className).second) << "listed twice";
    auto screen = registry.instantiateClass(className);
    bool isBuilt = std::string(className) == "TicketViewController";
    EXPECT_EQ(screen == built, isBuilt);
    if (!isBuilt) {
      EXPECT_EQ(screen->screenName(), className);
    }
  }
}

TEST_F(StoryboardScreenIdsTest, AnOrderScreensPlaceholderShowsItsOrderAndTheOrderEventsWhileItShows) {
  Ids::registerPlaceholders();
  auto& registry = ui::ScreenRegistry::shared();
  EXPECT_FALSE(
      std::dynamic_pointer_cast<tlvo::OrderCarrying>(registry.instantiate(Ids::kMainIPhone, Ids::kAboutVC)));
  auto screen = registry.instantiate(Ids::kMainIPhone, Ids::kOrderProgressVC);
  auto carrying = std::dynamic_pointer_cast<tlvo::OrderCarrying>(screen);
  ASSERT_TRUE(carrying);
  auto order = std::make_shared<tlvo::Order>();
  order->id = 102;
  order->status = 5;
  carrying->setOrder(order);
  auto post = [](const char* name, const foundation::Value& info) {
    foundation::NotificationCenter::defaultCenter().post(name, nullptr, info);
  };

  post(tlvo::kNotificationOrderStatusChange, {{"orderState", 5}});  // before it shows: unheard
  delegate->setNavigationControllerRootViewController(screen);
  EXPECT_TRUE(driver.isShowing("order 102, state 5"));
  EXPECT_TRUE(driver.isShowing("last event: none"));
  post(tlvo::kNotificationTaxiDriverCancelOrder, {{"orderId", 102}, {"remark", "车坏了"}});
  EXPECT_TRUE(driver.isShowing("last event: TaxiDriverCancelOrder orderId=102 remark=车坏了"))
      << driver.render();

  delegate->setNavigationControllerRootViewController(std::make_shared<ui::ViewController>());
  post(tlvo::kNotificationOrderStatusChange, {{"orderState", 6}});
  EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(screen->view()->subviews().back())->text(),
            "last event: TaxiDriverCancelOrder orderId=102 remark=车坏了")
      << "gone from the window, it hears no more";
}

TEST_F(StoryboardScreenIdsTest, TheLaunchRegistersEveryPair) {
  ui::Application::shared().launch();
  loop().drain();
  for (const auto& pair : Ids::kAll)
    EXPECT_TRUE(ui::ScreenRegistry::shared().hasScreen(pair.storyboard, pair.identifier))
        << pair.storyboard << "/" << pair.identifier;
  for (const char* className : Ids::kPlainClasses)
    EXPECT_TRUE(ui::ScreenRegistry::shared().hasClass(className)) << className;
  EXPECT_TRUE(ui::ScreenRegistry::shared().hasClass("MapManagerViewController"));
}

}  // namespace
