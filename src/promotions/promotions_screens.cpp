/*
 * Registers the promotions screens and nibs with the shared ScreenRegistry so they can be built by
 * name. Plain screens go through a default-constructing factory, the detail screen through its
 * promotion factory, and the row and header views through their own registerNib.
 */
#include "promotions/promotions_screens.h"

#include "platform/ui/screen_registry.h"
#include "promotions/activity_cell.h"
#include "promotions/activity_detail_view_controller.h"
#include "promotions/activity_view_controller.h"
#include "promotions/disable_ticket_view_controller.h"
#include "promotions/discount_table_view_cell.h"
#include "promotions/ticket_view_controller.h"
#include "promotions/use_rules_view_controller.h"

namespace tlvo {

namespace {

template <class Screen>
void registerClass(const char* className) {
  // Each call of the factory makes a new screen; no instance is shared.
  ui::ScreenRegistry::shared().registerClass(className, [] { return std::make_shared<Screen>(); });
}

}  // namespace

void registerPromotionsScreens() {
  registerClass<TicketViewController>("TicketViewController");
  registerClass<DisableTicketViewController>("DisableTicketViewController");
  registerClass<UseRulesViewController>("UseRulesViewController");
  registerClass<ActivityViewController>("ActivityViewController");
  // Made for one promotion; opened by its class alone it has none, and shows no page.
  ui::ScreenRegistry::shared().registerClass("ActivityDetailViewController", [] {
    return ActivityDetailViewController::initWithPromotions(nullptr);
  });
  DiscountTableViewCell::registerNib();
  HeaderView::registerNib();
  ActivityCell::registerNib();
}

}  // namespace tlvo
