#include "app/subsystem_screens.h"
#include "platform/ui/screen_registry.h"
#include "tracking/order_progress_vc.h"
#include "tracking/storyboard_screen_ids.h"

namespace tlvo {

void registerTrackingScreens() {
  using Ids = StoryboardScreenIds;
  ui::ScreenRegistry::shared().registerScreen(Ids::kMainIPhone, Ids::kOrderProgressVC,
                                              [] { return std::make_shared<OrderProgressVC>(); });
}

}  // namespace tlvo
