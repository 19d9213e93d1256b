#pragma once

#include <memory>
#include <vector>

#include "navigation/booking_handover.h"
#include "platform/ui/alert.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "tracking/order_manager_cells.h"

namespace foundation {
class Timer;
}
namespace ui {
class Button;
class Label;
}  // namespace ui

namespace tlvo {

class TLOrderManagerToolBarView;

class TLOrderManagerToolBarViewDelegate {
 public:
  virtual ~TLOrderManagerToolBarViewDelegate() = default;
  virtual void toolBarButtonDidClick(TLOrderManagerToolBarView& bar, int from, int to) = 0;
};

// The three tabs over the order list: "发送中", "运行中", "已完成" (tags 0 to 2), split by two
// dividers, with a line along the bottom.
class TLOrderManagerToolBarView : public ui::View {
 public:
  TLOrderManagerToolBarView();
  explicit TLOrderManagerToolBarView(const ui::Rect& frame);
  // Marks the tab of `mode` selected (the openers use 0 and 1).
  void setStatus(int mode);
  void btnToolBarOnClick(ui::Button& button);

  int status = 0;
  std::vector<std::shared_ptr<ui::Button>> btns;
  std::shared_ptr<ui::Button> btnSending, btnRunning, btnCompleted;
  std::weak_ptr<ui::Button> selectedButton;
  std::weak_ptr<TLOrderManagerToolBarViewDelegate> delegate;
  std::vector<std::shared_ptr<ui::View>> dividers;
  std::shared_ptr<ui::View> buttomDivider;

 protected:
  void layoutSubviews() override;

 private:
  void build();
};

// The customer's orders in three tabs, refreshed every 10 s while shown. Made with a plain
// constructor ("TLOrderManagerViewController"); the opener sets the tab before the view loads.
class TLOrderManagerViewController : public ui::ViewController,
                                     public OrderManagerModeCarrying,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public ui::AlertViewDelegate,
                                     public TLOrderManagerToolBarViewDelegate,
                                     public TLOrderManagerSendingCellDelegate,
                                     public TLOrderManagerRunningCellDelegate,
                                     public TLOrderManagerTaxiRunningCellDelegate {
 public:
  static constexpr const char* kClassName = "TLOrderManagerViewController";
  static constexpr double kToolBarHeight = 36;
  ~TLOrderManagerViewController() override;

  void setOrderStatusMode(int mode) override { orderStatusMode = mode; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void pollingRequestOrderStatus();
  void loadOrderSourceWithStatus(int mode);
  void getOrderInCurrentModeFromOrderArray(int mode, const std::vector<std::shared_ptr<Order>>& orders);
  void loadHistoryOrder();

  void toolBarButtonDidClick(TLOrderManagerToolBarView& bar, int from, int to) override;
  void sendingCancelOrder(const std::shared_ptr<Order>& order) override;
  void runingTerminateOrder(const std::shared_ptr<Order>& order);
  void orderRunningClickButton(const std::shared_ptr<Order>& order) override;
  void orderTaxiRunningClickButton(const std::shared_ptr<Order>& order) override;
  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

  // The rows; reading them also shows exactly one of the table and the prompt.
  const std::vector<std::shared_ptr<Order>>& getOrderArray();

  int orderStatusMode = 0;
  std::shared_ptr<TLOrderManagerToolBarView> orderToolBar;
  std::shared_ptr<ui::TableView> tableView;
  std::vector<std::shared_ptr<Order>> orderArray;
  // The car types' names for the rows of the last reply; a new reply reads the table again.
  std::shared_ptr<CarTypeNames> carTypeNames = std::make_shared<CarTypeNames>();
  std::shared_ptr<ui::Label> lblPrompt;
  std::shared_ptr<foundation::Timer> pollingTime;
  std::shared_ptr<Order> currentOrder;

 private:
  void setUpDefaultUI();
  void stopPolling();
  void actOnButton(const std::shared_ptr<Order>& order);
  void showReasonAlert();
  void cancelled(bool ok);
  void pushScreen(const char* storyboard, const char* identifier, const std::shared_ptr<Order>& order);
  std::shared_ptr<Order> orderAt(int row);
};

}  // namespace tlvo
