#include "app/subsystem_screens.h"
#include "booking/order_map_vc.h"
#include "booking/order_vc.h"
#include "booking/side_menu_cells.h"
#include "platform/ui/screen_registry.h"
#include "tracking/storyboard_screen_ids.h"

namespace tlvo {

void registerBookingScreens() {
  auto& registry = ui::ScreenRegistry::shared();
  registry.registerScreen(StoryboardScreenIds::kOrderMapStoryboard, StoryboardScreenIds::kOrderMapVC,
                          [] { return std::make_shared<OrderMapVC>(); });
  registry.registerClass("OrderVC", [] { return std::make_shared<OrderVC>(); });
  registry.registerClass("SelectCityVC", [] { return std::make_shared<SelectCityVC>(); });
  TLMainSliderMenuCityCell::registerNib();
}

}  // namespace tlvo
