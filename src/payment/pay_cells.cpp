#include "payment/pay_cells.h"

#include "platform/ui/views.h"

namespace tlvo {

namespace {

constexpr double kWidth = 320;

template <class V>
std::shared_ptr<V> add(ui::TableViewCell& cell, const char* name, const ui::Rect& frame) {
  auto view = std::make_shared<V>(frame);
  view->setName(name);
  cell.contentView()->addSubview(view);
  return view;
}

}  // namespace

TLPayCellOne::TLPayCellOne() : ui::TableViewCell(ui::CellStyle::Default, "payCellOne") {
  imgBackground = add<ui::ImageView>(*this, "imgBackground", ui::Rect(0, 0, kWidth, 36));
  imgIcon = add<ui::ImageView>(*this, "imgIcon", ui::Rect(10, 8, 20, 20));
  lblAddress = add<ui::Label>(*this, "lblAddress", ui::Rect(40, 8, kWidth - 50, 20));
}

TLPayCellTwo::TLPayCellTwo() : ui::TableViewCell(ui::CellStyle::Default, "payCellTwo") {
  imgBackground = add<ui::ImageView>(*this, "imgBackground", ui::Rect(0, 0, kWidth, 36));
  lblMileage = add<ui::Label>(*this, "lblMileage", ui::Rect(10, 8, 150, 20));
  lblCount = add<ui::Label>(*this, "lblCount", ui::Rect(170, 8, 140, 20));
}

TLPayCouponCell::TLPayCouponCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::CellStyle::Default, reuseIdentifier) {
  lblCouponName = add<ui::Label>(*this, "lblCouponName", ui::Rect(10, 4, 150, 20));
  lblCouponInfo = add<ui::Label>(*this, "lblCouponInfo", ui::Rect(170, 4, 80, 20));
  lblCouponDate = add<ui::Label>(*this, "lblCouponDate", ui::Rect(10, 26, 240, 20));
  imgSwitch = add<ui::ImageView>(*this, "imgSwitch", ui::Rect(kWidth - 60, 10, 50, 30));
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
