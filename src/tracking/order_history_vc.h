#pragma once

#include <memory>
#include <vector>

#include "platform/ui/alert.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

namespace tlvo {

struct Order;

// A row of the order history (nib and reuse identifier "historyCell").
class OrderHistoryVC_Call_1 : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "historyCell";
  OrderHistoryVC_Call_1();
  // Fills the row from the order.
  void showOrder(const Order& order);

  std::shared_ptr<ui::Label> lblDate, lblPaymentTerms, lblTime, lblState, lblStart, lblEnd, lblFees,
      lblDriverName, lblDriverScore;
  std::shared_ptr<ui::ImageView> imgPaymentTerms, imgDriverPhoto;
};

// Every order of the signed-in customer, fetched each time the screen is about to show; a row
// opens the receipt. Laid out as a tab ("OrderHistoryVC" in the registry).
class OrderHistoryVC : public ui::ViewController,
                       public ui::TableViewDataSource,
                       public ui::TableViewDelegate,
                       public ui::AlertViewDelegate {
 public:
  static constexpr const char* kClassName = "OrderHistoryVC";
  static constexpr double kTopBarHeight = 64;

  ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void getAllHistoryOrder();
  void back();

  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

  std::shared_ptr<ui::TableView> tblHistory;
  std::vector<std::shared_ptr<Order>> orderArray;
  std::shared_ptr<ui::ImageView> img_no_item;
  std::shared_ptr<ui::Label> lblNoLogin;
  std::shared_ptr<ui::Button> btnBack;

 private:
  static bool loggedIn();
  void loaded(const std::vector<std::shared_ptr<Order>>& orders);
  void failed(const std::optional<std::string>& error);
};

// Registers the row's nib.
void registerOrderHistoryCellNib();

}  // namespace tlvo
