/*
 * Fills the process-wide screen registry with factories for the booking flow's screens.
 * Registering builds nothing: each lambda makes a new shared instance each time its key is looked
 * up. One class can sit under several keys, as CommonRouteVC and EstimateCostVC do, and each key
 * keeps its own factory. The same pass also registers the side menu city cell's layout.
 */
#include "booking/booking_screens.h"

#include "booking/add_route_vc.h"
#include "booking/broadcast_view_controller.h"
#include "booking/choose_pay_way_core.h"
#include "booking/choose_pay_way_vc.h"
#include "booking/choose_route_vc.h"
#include "booking/choose_start_routes_vc.h"
#include "booking/common_route_vc.h"
#include "booking/edit_routes_info_vc.h"
#include "booking/estimate_cost_vc.h"
#include "booking/modify_route_vc.h"
#include "booking/order_info_vc.h"
#include "booking/order_map_vc.h"
#include "booking/order_vc.h"
#include "booking/side_menu_cells.h"
#include "booking/taxi_info_view_controller.h"
#include "booking/tl_search_location_view_controller.h"
#include "navigation/storyboard_screen_ids.h"
#include "platform/ui/screen_registry.h"

namespace tlvo {

void registerBookingScreens() {
  using Ids = StoryboardScreenIds;
  // These entries live in the shared registry, so they must be in place before anything
  // instantiates these screens by these keys.
  auto& registry = ui::ScreenRegistry::shared();
  registry.registerScreen(Ids::kOrderMapStoryboard, Ids::kOrderMapVC,
                          [] { return std::make_shared<OrderMapVC>(); });
  registry.registerClass("OrderVC", [] { return std::make_shared<OrderVC>(); });
  registry.registerClass("SelectCityVC", [] { return std::make_shared<SelectCityVC>(); });
  registry.registerClass(TaxiInfoViewController::kClassName,
                         [] { return std::make_shared<TaxiInfoViewController>(); });
  // Unlike the lines around it, this registers a table cell layout, not a screen factory.
  TLMainSliderMenuCityCell::registerNib();
  registry.registerScreen(Ids::kMainIPhone, Ids::kBroadcastVC,
                          [] { return std::make_shared<BroadcastViewController>(); });
  registry.registerScreen(Ids::kTLTaxiBoradcastingStoryboard, Ids::kTaxibroadcastVC,
                          [] { return std::make_shared<TLTaxiBroadcastingViewController>(); });
  registry.registerScreen(Ids::kMainIPhone, Ids::kChooseStartRoutesVC,
                          [] { return std::make_shared<ChooseStartRoutesVC>(); });
  registry.registerScreen(Ids::kCommonRoute, Ids::kCommonRouteVC,
                          [] { return std::make_shared<CommonRouteVC>(); });
  // The second key for CommonRouteVC lets the main storyboard build the same class as the common
  // route storyboard does.
  registry.registerScreen(Ids::kMainIPhone, Ids::kCommonRouteVC,
                          [] { return std::make_shared<CommonRouteVC>(); });
  // The kChangeRouteVC identifier builds ModifyRouteVC, so lookups use the identifier and not the
  // class name.
  registry.registerScreen(Ids::kCommonRoute, Ids::kChangeRouteVC,
                          [] { return std::make_shared<ModifyRouteVC>(); });
  registry.registerScreen(Ids::kCommonRoute, Ids::kAddRouteVC, [] { return std::make_shared<AddRouteVC>(); });
  registry.registerClass("TLSearchLocationViewController",
                         [] { return std::make_shared<TLSearchLocationViewController>(); });
  registry.registerScreen(Ids::kMainIPhone, Ids::kChooseRoutesVC,
                          [] { return std::make_shared<ChooseRoute>(); });
  registry.registerScreen(Ids::kMainIPhone, Ids::kOrderInfoVC,
                          [] { return std::make_shared<OrderInfoVC>(); });
  registry.registerScreen(Ids::kMainIPhone, Ids::kEditRoutesInfoVC,
                          [] { return std::make_shared<EditRoutesInfoVC>(); });
  // EstimateCostVC answers both to its own storyboard and, below, to the main storyboard.
  registry.registerScreen(Ids::kEstimateCostViewController, Ids::kEstimateCostViewControllerId,
                          [] { return std::make_shared<EstimateCostVC>(); });
  registry.registerScreen(Ids::kMainIPhone, Ids::kEstimateCostVC,
                          [] { return std::make_shared<EstimateCostVC>(); });
  // The key is choose_pay_way::kClassName from the choose_pay_way core header, not a literal.
  registry.registerClass(choose_pay_way::kClassName, [] { return std::make_shared<ChoosePayWayVC>(); });
}

}  // namespace tlvo
