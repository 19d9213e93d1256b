#pragma once

#include <memory>
#include <string>

#include "platform/ui/table_view.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

namespace tlvo {

// The pay screen's rows, made in code as the storyboard would; outlets only.
// An address row ("payCellOne").
class TLPayCellOne : public ui::TableViewCell {
 public:
  TLPayCellOne();
  std::shared_ptr<ui::ImageView> imgBackground, imgIcon;
  std::shared_ptr<ui::Label> lblAddress;
};

// The closing distance row ("payCellTwo").
class TLPayCellTwo : public ui::TableViewCell {
 public:
  TLPayCellTwo();
  std::shared_ptr<ui::ImageView> imgBackground;
  std::shared_ptr<ui::Label> lblMileage, lblCount;
};

// A coupon row: cash ("payCouponCellOne", TLPayCouponCellOne) or discount ("payCouponCellTwo",
// TLPayCouponCellTwo); the same outlets.
class TLPayCouponCell : public ui::TableViewCell {
 public:
  explicit TLPayCouponCell(const std::string& reuseIdentifier);
  std::shared_ptr<ui::Label> lblCouponName, lblCouponInfo, lblCouponDate;
  std::shared_ptr<ui::ImageView> imgSwitch;
};
class TLPayCouponCellOne : public TLPayCouponCell {
 public:
  TLPayCouponCellOne() : TLPayCouponCell("payCouponCellOne") {}
};
class TLPayCouponCellTwo : public TLPayCouponCell {
 public:
  TLPayCouponCellTwo() : TLPayCouponCell("payCouponCellTwo") {}
};

// Registers the four row identifiers (the three above and "payCouponCellThree", the empty list's row)
// with a table.
void registerPayCells(ui::TableView& table);

}  // namespace tlvo
