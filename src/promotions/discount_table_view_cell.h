#pragma once

#include <memory>

#include "platform/ui/table_view.h"
#include "promotions/ticket_core.h"

namespace tlvo {

// A coupon row (nib "DiscountTableViewCell", reuse identifier "discount"): the coupon's ticket
// picture, the kind picture, name, kind, value and the dates of validity.
class DiscountTableViewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kNibName = "DiscountTableViewCell";
  static constexpr const char* kReuseIdentifier = "discount";
  static constexpr double kRowHeight = 100;

  DiscountTableViewCell();
  static void registerNib();

  // Outlets.
  std::shared_ptr<ui::ImageView> ticketImage;
  std::shared_ptr<ui::ImageView> ticketTypeImage;
  std::shared_ptr<ui::Label> ticketNameLabel;
  std::shared_ptr<ui::Label> ticketTypeLabel;
  std::shared_ptr<ui::Label> numberLabel;
  std::shared_ptr<ui::Label> startTimeLabel;
  std::shared_ptr<ui::Label> endTimeLab;
};

// Fills the row's outlets: the kind picture, name, kind, value and the two dates.
void showCouponRow(DiscountTableViewCell& cell, const TicketCore::Row& row);

// The line above a non-empty coupon list (nib "HeaderView").
class HeaderView : public ui::View {
 public:
  static constexpr const char* kNibName = "HeaderView";
  static constexpr const char* kLaidOutText = "以下是您可以使用的塔卢沃券";

  HeaderView();
  static void registerNib();

  // Outlet.
  std::shared_ptr<ui::Label> label;
};

}  // namespace tlvo
