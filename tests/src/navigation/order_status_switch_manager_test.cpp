/*
 * Tests OrderStatusSwitchManager's jumps between screens. Each jumpCases row names a jump and
 * gives the storyboard and identifier of the screen it must show. It also says whether the jump
 * replaces the stack with a new navigation controller or pushes onto it, whether it hands over the
 * order, and which login keys it removes. Every row runs twice, once with placeholder screens and
 * once with registered OrderScreen builders that record the hand-over. Preferences are seeded with
 * every login key before each jump and reloaded afterwards to see what is still stored.
 */
#include "navigation/order_status_switch_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/order.h"
#include "navigation/order_carrying.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/ui/render.h"
#include "platform/ui/screen_registry.h"
#include "server/response_model.h"
#include "src/app/app_test_support.h"

namespace {

using tlvo::OrderStatusSwitchManager;
using Ids = tlvo::StoryboardScreenIds;
using OrderPtr = std::shared_ptr<tlvo::Order>;
using Screen = std::shared_ptr<ui::ViewController>;

// A built screen that takes an order: keeps it, and notes what the app delegate held when
// the screen came on show.
class OrderScreen : public ui::ViewController, public tlvo::OrderCarrying {
 public:
  // Records that an order was handed over, even a null one.
  void setOrder(OrderPtr order) override {
    this->order = std::move(order);
    handed = true;
  }
  // Noting the hand-over here lets a test check that setOrder, and the delegate's order, were both
  // set before the screen came on show.
  void viewWillAppear(bool) override {
    handedBeforeShown = handed;
    delegateOrderWhenShown = tlvo::sharedAppDelegate()->order;
  }
  OrderPtr order;
  bool handed = false;
  bool handedBeforeShown = false;
  OrderPtr delegateOrderWhenShown;
};

// kLoginKeys lists every key seeded. The router logout removes name but keeps email, while the
// login-utility logout removes email but keeps name. Neither removes deviceToken, verify_id or
// cityNow.
const std::vector<std::string> kLoginKeys = {"phoneNumber", "password", "portrait", "usertoken",
                                             "userid",      "name",     "email",    "deviceToken",
                                             "verify_id",   "cityNow"};
const std::set<std::string> kRouterLogout = {"phoneNumber", "password", "portrait",
                                             "usertoken",   "name",     "userid"};
const std::set<std::string> kLoginUtilLogout = {"phoneNumber", "password", "portrait",
                                                "usertoken",   "userid",   "email"};

void seedLogin() {
  auto& preferences = foundation::Preferences::standard();
  // Each key gets the value "v-" plus its name, and synchronize writes them out so that the reload
  // in storedKeys still sees them.
  for (const auto& key : kLoginKeys) preferences.setObjectForKey("v-" + key, key);
  preferences.setBoolForKey(true, "islogin");
  preferences.synchronize();
}

// The keys still stored after a restart, and whether "islogin" reads as signed in.
std::set<std::string> storedKeys() {
  auto& preferences = foundation::Preferences::standard();
  preferences.reload();
  std::set<std::string> stored;
  for (const auto& key : kLoginKeys)
    if (!preferences.objectForKey(key).is_null()) stored.insert(key);
  return stored;
}

// The keys expected to stay stored once a jump has removed its logout set.
std::set<std::string> keysWithout(const std::set<std::string>& removed) {
  std::set<std::string> left;
  for (const auto& key : kLoginKeys)
    if (!removed.count(key)) left.insert(key);
  return left;
}

enum class Shown { Root, Pushed };

struct JumpCase {
  const char* name;
  std::function<void(const Screen&, const OrderPtr&)> jump;
  const char* storyboard;
  const char* identifier;
  Shown shown;
  // The comment below refers to the logout field: an empty set also means "islogin" must stay
  // true.
  bool animated;  // for the pushed ones
  bool carriesOrder;
  std::set<std::string> logout;  // the keys it removes
};

const std::vector<JumpCase>& jumpCases() {
  using M = OrderStatusSwitchManager;
  // The table is built once. Lambdas adapt the jumps that take no order to the shared signature,
  // and the order-taking jumps are stored as function pointers.
  static const std::vector<JumpCase> cases = {
      {"home", [](const Screen& f, const OrderPtr&) { M::jumpToHomeWithVC(f); }, Ids::kMainIPhone,
       Ids::kHomeVC, Shown::Root, false, false, kRouterLogout},
      {"login", [](const Screen& f, const OrderPtr&) { M::jumpToLoginWithVC(f); }, Ids::kMainIPhone,
       Ids::kLoginVC, Shown::Root, false, false, kLoginUtilLogout},
      {"register", [](const Screen& f, const OrderPtr&) { M::jumpToRegisterWithVC(f); }, Ids::kMainIPhone,
       Ids::kRegisterVC, Shown::Pushed, true, false, kRouterLogout},
      {"first page",
       [](const Screen& f, const OrderPtr&) { M::jumpToFirstPagefromView(f); },
       Ids::kOrderMapStoryboard,
       Ids::kOrderMapVC,
       Shown::Root,
       false,
       false,
       {}},
      {"in progress",
       M::jumpToInprogressfromViewAndOrder,
       Ids::kMainIPhone,
       Ids::kOrderProgressVC,
       Shown::Root,
       false,
       true,
       {}},
      {"taxi in progress",
       M::jumpToTaxiInprogressfromViewAndOrder,
       Ids::kPassengerCarProgressOrder,
       Ids::kPassengerCarOrderProgressVC,
       Shown::Root,
       false,
       true,
       {}},
      {"pay",
       M::jumpToPayVCfromViewAndOrder,
       Ids::kTLPayViewController,
       Ids::kPayVC,
       Shown::Root,
       false,
       true,
       {}},
      {"broadcasting",
       M::jumpToBroadCastingfromViewAndOrder,
       Ids::kMainIPhone,
       Ids::kBroadcastVC,
       Shown::Root,
       false,
       true,
       {}},
      {"taxi broadcasting",
       M::jumpToTaxiBroadCastingfromViewAndOrder,
       Ids::kTLTaxiBoradcastingStoryboard,
       Ids::kTaxibroadcastVC,
       Shown::Pushed,
       false,
       true,
       {}},
      {"rating",
       M::jumpToRatingPageFromViewAndOrder,
       Ids::kMainIPhone,
       Ids::kFeedbackAdviceVC,
       Shown::Root,
       false,
       true,
       {}},
  };
  return cases;
}

class RouterTest : public testsupport::AppDelegateTest {
 protected:
  // The main stack holds one screen of the app's own, the one that asks for the jump.
  std::weak_ptr<ui::ViewController> openAskingScreen() {
    auto asking = std::make_shared<ui::ViewController>();
    delegate->setNavigationControllerRootViewController(asking);
    return asking;
  }
};

TEST_F(RouterTest, EachJumpShowsItsScreenWithItsOrderAndLogsOutAsItSays) {
  for (bool built : {false, true}) {
    for (const auto& c : jumpCases()) {
      SCOPED_TRACE(std::string(c.name) + (built ? " (built screen)" : " (placeholder)"));
      // Clearing the registry keeps one iteration's builders from reaching the next. In the built
      // pass every listed screen gets an OrderScreen builder before the placeholders are
      // registered.
      ui::ScreenRegistry::shared().reset();
      if (built)
        for (const auto& pair : Ids::kAll)
          ui::ScreenRegistry::shared().registerScreen(pair.storyboard, pair.identifier,
                                                      [] { return std::make_shared<OrderScreen>(); });
      Ids::registerPlaceholders();
      seedLogin();
      auto earlier = std::make_shared<tlvo::Order>();
      // Putting an earlier order in the delegate shows whether a jump replaced it.
      delegate->order = earlier;
      // Only a weak pointer to the asking screen is kept, so its release can be observed.
      auto asking = openAskingScreen();
      auto stack = delegate->mainNavigationController;
      auto order = std::make_shared<tlvo::Order>();

      c.jump(asking.lock(), order);

      auto shown = driver.visibleScreen();
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->storyboardName(), c.storyboard);
      EXPECT_EQ(shown->storyboardIdentifier(), c.identifier);
      EXPECT_EQ(window()->rootViewController(), delegate->mainNavigationController);
      EXPECT_EQ(delegate->mainNavigationController->topViewController(), shown);
      if (!built) {
        EXPECT_THAT(ui::renderWindow(),
                    testing::HasSubstr(std::string("placeholder: ") + c.storyboard + "/" + c.identifier));
      }

      if (c.shown == Shown::Root) {
        // A root jump installs a new navigation controller holding just the shown screen. Once the
        // local handle to the old stack is reset, the asking screen must be freed.
        EXPECT_NE(delegate->mainNavigationController, stack);
        EXPECT_EQ(delegate->mainNavigationController->viewControllers().size(), 1u);
        stack.reset();
        EXPECT_TRUE(asking.expired()) << "the old stack is dropped";
      } else {
        EXPECT_EQ(delegate->mainNavigationController, stack);
        EXPECT_EQ(shown->lastTransitionAnimated(), c.animated);
        // A pushed jump keeps the stack, so going back must land on the asking screen.
        driver.goBack();
        EXPECT_EQ(driver.visibleScreen(), asking.lock()) << "back returns to the asking screen";
      }

      // Jumps that carry the order set it on the delegate; the others leave the earlier one in
      // place.
      EXPECT_EQ(delegate->order, c.carriesOrder ? order : earlier);
      if (auto screen = std::dynamic_pointer_cast<OrderScreen>(shown)) {
        EXPECT_EQ(screen->handed, c.carriesOrder);
        if (c.carriesOrder) {
          EXPECT_EQ(screen->order, order);
          EXPECT_TRUE(screen->handedBeforeShown);
          EXPECT_EQ(screen->delegateOrderWhenShown, order);
        }
      }

      EXPECT_EQ(storedKeys(), keysWithout(c.logout));
      // "islogin" stays true only for jumps that remove no keys.
      EXPECT_EQ(foundation::Preferences::standard().objectForKey("islogin"),
                foundation::Value(c.logout.empty()));
    }
  }
}

// Each builder sets an order in advance, so finding a null order afterwards shows that
// setOrder(nullptr) overwrote it. The delegate's order is cleared the same way.
TEST_F(RouterTest, ANullOrderIsHandedOverAsIs) {
  for (const auto& c : jumpCases()) {
    if (!c.carriesOrder) continue;
    SCOPED_TRACE(c.name);
    ui::ScreenRegistry::shared().reset();
    for (const auto& pair : Ids::kAll)
      ui::ScreenRegistry::shared().registerScreen(pair.storyboard, pair.identifier, [] {
        auto screen = std::make_shared<OrderScreen>();
        screen->order = std::make_shared<tlvo::Order>();
        return screen;
      });
    delegate->order = std::make_shared<tlvo::Order>();
    auto asking = openAskingScreen();
    c.jump(asking.lock(), nullptr);
    auto screen = driver.visibleScreenAs<OrderScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->handed);
    EXPECT_EQ(screen->order, nullptr);
    EXPECT_EQ(delegate->order, nullptr);
  }
}

TEST_F(RouterTest, AnExpiredLoginLogsOutAndOpensTheLoginScreen) {
  // The launch is drained first so that the seeded keys are written after start-up.
  ui::Application::shared().launch();
  loop().drain();
  seedLogin();  // after the launch: the password and token now live in the credential store
  auto screen = delegate->mainNavigationController->topViewController();
  // Code "4004" must be treated as an expired login, which shows an alert.
  ASSERT_TRUE(tlvo::ResponseModel::showLoginExpiredAlert(std::string("4004"), screen));
  // Pressing OK opens the login screen as the only screen and removes the login-utility keys,
  // leaving "islogin" false.
  driver.pressAlertButton("OK");

  auto shown = driver.visibleScreen();
  EXPECT_EQ(shown->storyboardName(), "Main_iPhone");
  EXPECT_EQ(shown->storyboardIdentifier(), "loginVC");
  EXPECT_THAT(ui::renderWindow(), testing::HasSubstr("TextField #txtPhone"));
  EXPECT_EQ(delegate->mainNavigationController->viewControllers().size(), 1u);
  EXPECT_EQ(storedKeys(), keysWithout(kLoginUtilLogout));
  EXPECT_EQ(foundation::Preferences::standard().objectForKey("islogin"), foundation::Value(false));
}

}  // namespace
