// The single-destination form's order against the sandbox over loopback on virtual time: what the
// server stores from "owner/order-created" in both payment modes, and the poll that finds the
// order taken.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "booking/choose_pay_way_core.h"
#include "booking/choose_pay_way_vc.h"
#include "e2e/sandbox_app_test.h"
#include "model/order.h"
#include "model/walker_type.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/ui/alert.h"
#include "platform/ui/screen_registry.h"

namespace {

using foundation::Value;
namespace cp = tlvo::choose_pay_way;

class SingleDestinationEndToEnd : public testsupport::SandboxAppTest {
 protected:
  void SetUp() override {
    SandboxAppTest::SetUp();
    ASSERT_TRUE(launchSignedIn("13900000000", "654321"));
  }
  void TearDown() override {
    loop().settle();
    form.reset();
    window()->setRootViewController(nullptr);
    delegate->mainNavigationController = nullptr;
    delegate->order = nullptr;
    SandboxAppTest::TearDown();
  }

  // A van (type 2: 40 yuan for 5 km, then 4 a km) from 福田区福中三路2012号 to 南山区滨海大道, a
  // tip of 50, sent.
  void send(const std::string& payMode) {
    auto van = std::make_shared<tlvo::WalkerType>();
    van->id = 2;
    van->base_price = "40";
    van->price_per_kilometer = "4";
    van->price_per_minute = "1";
    form = std::dynamic_pointer_cast<tlvo::ChoosePayWayVC>(
        ui::ScreenRegistry::shared().instantiateClass(cp::kClassName));
    ASSERT_NE(form, nullptr);
    form->setWalkerType(van);
    form->setStartAddress("福田区福中三路2012号");
    form->setStartCoordinate({22.5433, 114.0577});
    form->payMode = payMode;
    delegate->mainNavigationController->presentViewController(form, false);
    loop().settle();
    form->searchAddressInMapWithCoordinateAndAddress({22.5097, 113.956}, "南山区滨海大道");
    driver.tap("btnTip3");
    driver.tap("btnOK");
    loop().settle();
    driver.pressAlertButton(cp::kConfirmTitle);
    loop().settle();
  }

  std::shared_ptr<tlvo::ChoosePayWayVC> form;
};

TEST_F(SingleDestinationEndToEnd, TheServerStoresTheOrderAsSentInBothPaymentModes) {
  struct Case {
    const char* payMode;
    int paymentMode;
  };
  for (const auto& c : {Case{cp::kBeforeTrip, 2}, Case{cp::kAfterTrip, 1}}) {
    SCOPED_TRACE(c.payMode);
    send(c.payMode);
    ASSERT_NE(form->order, nullptr);
    const long long id = foundation::integerOf(form->order->order_id);
    ASSERT_GT(id, 0);
    auto stored = server->store().order(id);
    ASSERT_TRUE(stored);
    const double metres = foundation::numberOf(form->order->estimate_distance);
    EXPECT_DOUBLE_EQ(foundation::numberOf((*stored)["estimate_distance"]), metres / 1000);  // sent in metres
    EXPECT_EQ(foundation::integerOf((*stored)["payment_mode"]), c.paymentMode);
    EXPECT_EQ(foundation::numberOf((*stored)["other_fee"]), 50);
    EXPECT_EQ(foundation::textOf((*stored)["total_cost"]), foundation::textOf(form->order->total_cost));
    EXPECT_EQ((*stored)["destination_address"], "南山区滨海大道");
    EXPECT_EQ(foundation::integerOf((*stored)["status"]), 1);
    EXPECT_TRUE(form->timingView && form->timingView->superview());
    // Cancelled from the overlay, so the next row starts afresh.
    driver.tap(cp::kCancelButtonTitle);
    loop().settle();
    EXPECT_EQ(foundation::integerOf((*server->store().order(id))["status"]), -3);
    driver.pressAlertButton("OK");
    form->dismissViewController(false);
    loop().settle();
  }
}

// A driver takes the order; the 30 s poll finds it and the progress screen replaces the form.
TEST_F(SingleDestinationEndToEnd, ThePollOpensTheProgressScreenOnceADriverTakesTheOrder) {
  send(cp::kBeforeTrip);
  const long long id = foundation::integerOf(form->order->order_id);
  ASSERT_EQ(server->dispatcher().accept(id), "");
  loop().settle();
  loop().advanceSettled(30);
  auto shown = window()->visibleViewController();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->screenName(), "Main_iPhone/orderProgressVC");
  EXPECT_EQ(form->presentingViewController(), nullptr);
  // The progress screen takes the order it was handed and then keeps the one its own poll fetches.
  ASSERT_NE(delegate->order, nullptr);
  EXPECT_EQ(foundation::integerOf(delegate->order->order_id), id);
  EXPECT_EQ(form->checkOrderProgressTimer, nullptr);
  EXPECT_EQ(form->requestWalkerTimer, nullptr);
}

}  // namespace
