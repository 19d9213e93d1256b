#include "app/subsystem_screens.h"
#include "promotions/activity_cell.h"
#include "promotions/discount_table_view_cell.h"

namespace tlvo {

void registerPromotionsScreens() {
  DiscountTableViewCell::registerNib();
  HeaderView::registerNib();
  ActivityCell::registerNib();
}

}  // namespace tlvo
