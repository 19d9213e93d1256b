/*
 * Lays out the coupon row and the list header in code and registers each under its nib name, so
 * that loadFramNib can build them. showCouponRow fills a row from a TicketCore::Row.
 */
#include "promotions/discount_table_view_cell.h"

#include "platform/ui/screen_registry.h"
#include "platform/ui/view_controller.h"
#include "util/screen_layout.h"

namespace tlvo {

DiscountTableViewCell::DiscountTableViewCell() : ui::TableViewCell(ui::CellStyle::Default, kReuseIdentifier) {
  const double width = ui::screenBounds().width();
  setFrame({0, 0, width, kRowHeight});
  auto& content = *contentView();
  ticketImage = std::make_shared<ui::ImageView>("ticket_bg");
  // The ticket background is inset 10 on each side and 5 above and below, so it is 90 high in a
  // row 100 high.
  ticketImage->setFrame({10, 5, width - 20, kRowHeight - 10});
  ticketImage->setName("ticketImage");
  content.addSubview(ticketImage);
  ticketTypeImage = layout::addImage(content, "ticketTypeImage", {20, 20, 40, 40});
  ticketNameLabel = layout::addLabel(content, "ticketNameLabel", {70, 15, 120, 20});
  ticketTypeLabel = layout::addLabel(content, "ticketTypeLabel", {190, 15, 80, 20});
  numberLabel = layout::addLabel(content, "numberLabel", {70, 40, 120, 25});
  startTimeLabel = layout::addLabel(content, "startTimeLabel", {70, 70, 90, 20});
  endTimeLab = layout::addLabel(content, "endTimeLab", {170, 70, 90, 20});
}

void DiscountTableViewCell::registerNib() {
  ui::ScreenRegistry::shared().registerNib(kNibName,
                                           [] { return std::make_shared<DiscountTableViewCell>(); });
}

// Sets text and image names only, so any colour a caller sets, such as the gray value on the
// expired screen, is left as it is.
void showCouponRow(DiscountTableViewCell& cell, const TicketCore::Row& row) {
  cell.ticketTypeImage->setImageName(row.typeImage);
  cell.ticketNameLabel->setText(row.name);
  cell.ticketTypeLabel->setText(row.typeLabel);
  cell.numberLabel->setText(row.number);
  cell.startTimeLabel->setText(row.startTime);
  cell.endTimeLab->setText(row.endTime);
}

HeaderView::HeaderView() {
  setFrame({0, 0, ui::screenBounds().width(), 30});
  label = std::make_shared<ui::Label>(ui::Rect(10, 5, ui::screenBounds().width() - 20, 20));
  label->setName("label");
  // The usable-coupons text is the default, and the expired screen overwrites it.
  label->setText(kLaidOutText);
  addSubview(label);
}

void HeaderView::registerNib() {
  ui::ScreenRegistry::shared().registerNib(kNibName, [] { return std::make_shared<HeaderView>(); });
}

}  // namespace tlvo
