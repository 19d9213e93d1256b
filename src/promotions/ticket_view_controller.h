#pragma once

#include <memory>

#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "promotions/ticket_core.h"

namespace ui {
class Button;
class SegmentedControl;
}  // namespace ui

namespace tlvo {

enum class TLRunningType;

// The coupon list: the customer's usable cargo and ride coupons in two tables, one shown at a
// time by a two-segment control. It asks for both kinds once, when it loads, and sets the expired
// and no-longer-usable coupons aside; the expired-coupon screen gets those through "noti", which
// this screen posts every time it is about to disappear.
class TicketViewController : public ui::ViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate {
 public:
  void loadView() override;
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  // Set-up and the two coupon requests, sent together.
  void loadNavBar();
  // One request: the HUD, then the reply sorted into the usable and set-aside lists.
  void loadCouponDataViableTableViewDisable(TLRunningType type, const SharedCouponList& viable,
                                            const std::shared_ptr<ui::TableView>& tableView,
                                            const SharedCouponList& disable);
  void segmentClick();
  void moreTicketClick();
  void useButtonClick();
  void backButtonClick();

  int numberOfSectionsInTableView(ui::TableView&) override { return 1; }
  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& table, int section) override;
  double tableViewHeightForHeaderInSection(ui::TableView& table, int section) override;

  // Outlets.
  std::shared_ptr<ui::View> navView;
  std::shared_ptr<ui::SegmentedControl> ticketTypeSegment;
  std::shared_ptr<ui::TableView> ticketListTableView;    // cargo, tag 1
  std::shared_ptr<ui::TableView> ridingTicketTableView;  // ride
  std::shared_ptr<ui::Button> backButton;
  std::shared_ptr<ui::Button> moreTicketButton;
  std::shared_ptr<ui::Button> useButton;

  SharedCouponList trainViableArr, taxiViableArr;
  SharedCouponList disableTrainArr, disableTaxiArr;

 private:
  const CouponList& viableListFor(const ui::TableView& table) const;
};

}  // namespace tlvo
