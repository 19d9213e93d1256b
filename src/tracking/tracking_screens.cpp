/*
 * Fills the shared ui::ScreenRegistry so the app can build tracking screens by storyboard name and
 * identifier, or by class name. Each factory returns a new default-constructed screen. Cell nibs
 * for the order manager and history lists are registered in the same pass.
 */
#include "tracking/tracking_screens.h"

#include "navigation/storyboard_screen_ids.h"
#include "platform/ui/screen_registry.h"
#include "tracking/feedback_advice_vc.h"
#include "tracking/order_history_vc.h"
#include "tracking/order_manager_cells.h"
#include "tracking/order_progress_vc.h"
#include "tracking/tl_order_manager_view_controller.h"
#include "tracking/tl_passenger_car_progress_order_view_controller.h"

namespace tlvo {

// Call before any of these screens is requested, since the registry only knows them afterwards.
void registerTrackingScreens() {
  using Ids = StoryboardScreenIds;
  ui::ScreenRegistry::shared().registerScreen(Ids::kMainIPhone, Ids::kOrderProgressVC,
                                              [] { return std::make_shared<OrderProgressVC>(); });
  // The taxi progress screen is the only one here under its own storyboard instead of the main
  // iPhone one.
  ui::ScreenRegistry::shared().registerScreen(
      Ids::kPassengerCarProgressOrder, Ids::kPassengerCarOrderProgressVC,
      [] { return std::make_shared<TLPassengerCarProgressOrderViewController>(); });
  ui::ScreenRegistry::shared().registerScreen(Ids::kMainIPhone, Ids::kFeedbackAdviceVC,
                                              [] { return std::make_shared<FeedbackAdviceVC>(); });
  ui::ScreenRegistry::shared().registerScreen(Ids::kMainIPhone, Ids::kReceiptVC,
                                              [] { return std::make_shared<ReceiptVC>(); });
  // Found by class name, not by storyboard identifier.
  ui::ScreenRegistry::shared().registerClass(TLOrderManagerViewController::kClassName,
                                             [] { return std::make_shared<TLOrderManagerViewController>(); });
  // The manager's list cells are registered right after the manager itself.
  registerOrderManagerCellNibs();
  // Only the layout makes the history (as a tab); registered by class so that the shell reaches it.
  ui::ScreenRegistry::shared().registerClass(OrderHistoryVC::kClassName,
                                             [] { return std::make_shared<OrderHistoryVC>(); });
  registerOrderHistoryCellNib();
}

}  // namespace tlvo
