#include "promotions/activity_cell.h"

#include "platform/ui/screen_registry.h"
#include "platform/ui/view_controller.h"

namespace tlvo {

ActivityCell::ActivityCell() : ui::TableViewCell(ui::CellStyle::Default, "cell") {
  setFrame({0, 0, ui::screenBounds().width(), 160});
  shareImage = std::make_shared<ui::ImageView>(ui::Rect(10, 10, ui::screenBounds().width() - 20, 110));
  shareImage->setName("shareImage");
  contentView()->addSubview(shareImage);
  shareTitle = std::make_shared<ui::Label>(ui::Rect(10, 125, ui::screenBounds().width() - 20, 25));
  shareTitle->setName("shareTitle");
  contentView()->addSubview(shareTitle);
}

void ActivityCell::registerNib() {
  ui::ScreenRegistry::shared().registerNib(kNibName, [] { return std::make_shared<ActivityCell>(); });
}

}  // namespace tlvo
