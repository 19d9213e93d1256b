#include "app/subsystem_screens.h"
#include "booking/broadcast_view_controller.h"
#include "booking/choose_route_vc.h"
#include "booking/choose_start_routes_vc.h"
#include "booking/order_map_vc.h"
#include "booking/order_vc.h"
#include "booking/side_menu_cells.h"
#include "booking/taxi_info_view_controller.h"
#include "platform/ui/screen_registry.h"
#include "tracking/storyboard_screen_ids.h"

namespace tlvo {

void registerBookingScreens() {
  using Ids = StoryboardScreenIds;
  auto& registry = ui::ScreenRegistry::shared();
  registry.registerScreen(Ids::kOrderMapStoryboard, Ids::kOrderMapVC, [] { return std::make_shared<OrderMapVC>(); });
  registry.registerClass("OrderVC", [] { return std::make_shared<OrderVC>(); });
  registry.registerClass("SelectCityVC", [] { return std::make_shared<SelectCityVC>(); });
  registry.registerClass(TaxiInfoViewController::kClassName, [] { return std::make_shared<TaxiInfoViewController>(); });
  TLMainSliderMenuCityCell::registerNib();
  registry.registerScreen(Ids::kMainIPhone, Ids::kBroadcastVC,
                          [] { return std::make_shared<BroadcastViewController>(); });
  registry.registerScreen(Ids::kTLTaxiBoradcastingStoryboard, Ids::kTaxibroadcastVC,
                          [] { return std::make_shared<TLTaxiBroadcastingViewController>(); });
  registry.registerScreen(Ids::kMainIPhone, Ids::kChooseStartRoutesVC,
                          [] { return std::make_shared<ChooseStartRoutesVC>(); });
  registry.registerScreen(Ids::kMainIPhone, Ids::kChooseRoutesVC, [] { return std::make_shared<ChooseRoute>(); });
}

}  // namespace tlvo
