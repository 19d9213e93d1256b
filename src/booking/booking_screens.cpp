#include "app/subsystem_screens.h"
#include "booking/broadcast_view_controller.h"
#include "platform/ui/screen_registry.h"
#include "tracking/storyboard_screen_ids.h"

namespace tlvo {

void registerBookingScreens() {
  using Ids = StoryboardScreenIds;
  auto& registry = ui::ScreenRegistry::shared();
  registry.registerScreen(Ids::kMainIPhone, Ids::kBroadcastVC,
                          [] { return std::make_shared<BroadcastViewController>(); });
  registry.registerScreen(Ids::kTLTaxiBoradcastingStoryboard, Ids::kTaxibroadcastVC,
                          [] { return std::make_shared<TLTaxiBroadcastingViewController>(); });
}

}  // namespace tlvo
