/*
 * Builds the promotion row in code: a 160-point-high frame as wide as the screen, an image inset
 * 10 points and 110 high, and a 25-high title label below it. registerNib registers a factory that
 * makes this cell under its nib name.
 */
#include "promotions/activity_cell.h"

#include "platform/ui/screen_registry.h"
#include "platform/ui/view_controller.h"
#include "util/screen_layout.h"

namespace tlvo {

ActivityCell::ActivityCell() : ui::TableViewCell(ui::CellStyle::Default, "cell") {
  setFrame({0, 0, ui::screenBounds().width(), 160});
  shareImage = layout::addImage(*contentView(), "shareImage", {10, 10, ui::screenBounds().width() - 20, 110});
  shareTitle = layout::addLabel(*contentView(), "shareTitle", {10, 125, ui::screenBounds().width() - 20, 25});
}

void ActivityCell::registerNib() {
  ui::ScreenRegistry::shared().registerNib(kNibName, [] { return std::make_shared<ActivityCell>(); });
}

}  // namespace tlvo
