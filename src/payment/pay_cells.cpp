#include "payment/pay_cells.h"

#include "platform/ui/views.h"
#include "util/screen_layout.h"

namespace tlvo {

namespace {

constexpr double kWidth = 320;

}  // namespace

TLPayCellOne::TLPayCellOne() : ui::TableViewCell(ui::CellStyle::Default, "payCellOne") {
  imgBackground = layout::addView<ui::ImageView>(*contentView(), "imgBackground", ui::Rect(0, 0, kWidth, 36));
  imgIcon = layout::addView<ui::ImageView>(*contentView(), "imgIcon", ui::Rect(10, 8, 20, 20));
  lblAddress = layout::addView<ui::Label>(*contentView(), "lblAddress", ui::Rect(40, 8, kWidth - 50, 20));
}

TLPayCellTwo::TLPayCellTwo() : ui::TableViewCell(ui::CellStyle::Default, "payCellTwo") {
  imgBackground = layout::addView<ui::ImageView>(*contentView(), "imgBackground", ui::Rect(0, 0, kWidth, 36));
  lblMileage = layout::addView<ui::Label>(*contentView(), "lblMileage", ui::Rect(10, 8, 150, 20));
  lblCount = layout::addView<ui::Label>(*contentView(), "lblCount", ui::Rect(170, 8, 140, 20));
}

TLPayCouponCell::TLPayCouponCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::CellStyle::Default, reuseIdentifier) {
  lblCouponName = layout::addView<ui::Label>(*contentView(), "lblCouponName", ui::Rect(10, 4, 150, 20));
  lblCouponInfo = layout::addView<ui::Label>(*contentView(), "lblCouponInfo", ui::Rect(170, 4, 80, 20));
  lblCouponDate = layout::addView<ui::Label>(*contentView(), "lblCouponDate", ui::Rect(10, 26, 240, 20));
  imgSwitch = layout::addView<ui::ImageView>(*contentView(), "imgSwitch", ui::Rect(kWidth - 60, 10, 50, 30));
}

void registerPayCells(ui::TableView& table) {
  table.registerCell("payCellOne", [] { return std::make_shared<TLPayCellOne>(); });
  table.registerCell("payCellTwo", [] { return std::make_shared<TLPayCellTwo>(); });
  table.registerCell("payCouponCellOne", [] { return std::make_shared<TLPayCouponCellOne>(); });
  table.registerCell("payCouponCellTwo", [] { return std::make_shared<TLPayCouponCellTwo>(); });
  table.registerCell("payCouponCellThree", [] {
    auto cell = std::make_shared<ui::TableViewCell>(ui::CellStyle::Default, "payCouponCellThree");
    cell->textLabel()->setText("暂无可用优惠券");
    return cell;
  });
}

}  // namespace tlvo
