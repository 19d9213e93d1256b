/*
 * Registers the pay screen with the shared screen registry under its storyboard and screen ids, so
 * instantiating that pair builds a new TLPayViewController each time.
 */
#include "payment/payment_screens.h"

#include "navigation/storyboard_screen_ids.h"
#include "payment/tl_pay_view_controller.h"
#include "platform/ui/screen_registry.h"

namespace tlvo {

void registerPaymentScreens() {
  using Ids = StoryboardScreenIds;
  ui::ScreenRegistry::shared().registerScreen(Ids::kTLPayViewController, Ids::kPayVC,
                                              [] { return std::make_shared<TLPayViewController>(); });
}

}  // namespace tlvo
