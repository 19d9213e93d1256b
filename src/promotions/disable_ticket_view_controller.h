#pragma once

#include <memory>

#include "platform/foundation/notification_center.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "promotions/ticket_core.h"

namespace ui {
class Button;
class SegmentedControl;
}  // namespace ui

namespace tlvo {

// The expired coupons, presented over the coupon list: the lists the coupon list set aside, cargo
// or ride by a two-segment control, without the coupons that are no longer usable. The lists
// arrive through "noti", which the coupon list posts as this screen is presented; it observes
// "noti" from its loading until it is released.
class DisableTicketViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
 public:
  ~DisableTicketViewController() override;

  void loadView() override;
  void viewDidLoad() override;

  void loadNavBar();
  // Takes the lists of the notification and shows the selected segment's list from them.
  void receivedData(const foundation::Notification& notification);
  // Shows the selected segment's list, cleaned of the coupons that are no longer usable.
  void segmentClick();
  // Removes the coupons that are no longer usable from the list itself (the coupon list's own).
  void disposeArr(const SharedCouponList& list);
  void backBtnClick();
  void howToUseBtnClick();

  int numberOfSectionsInTableView(ui::TableView&) override { return 1; }
  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& table, int section) override;
  double tableViewHeightForHeaderInSection(ui::TableView& table, int section) override;

  // Outlets.
  std::shared_ptr<ui::SegmentedControl> ticketTypeSegment;
  std::shared_ptr<ui::TableView> disableTableView;
  std::shared_ptr<ui::Button> backBtn;
  std::shared_ptr<ui::Button> howToUseBtn;

  SharedCouponList trainArr, taxiArr;  // the coupon list's set-aside lists, once received
  CouponList tableArr;                 // a copy of the list shown
};

}  // namespace tlvo
