#pragma once

#include <memory>
#include <string>
#include <vector>

#include "booking/order_info_core.h"
#include "platform/foundation/value.h"
#include "platform/ui/alert.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view_controller.h"

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace ui

namespace tlvo {

struct Order;
struct WalkerType;

// A stop row of the estimate ("estimateCostCellOne").
class TLEstimateCostCellOne : public ui::TableViewCell {
 public:
  TLEstimateCostCellOne();
  std::shared_ptr<ui::ImageView> imgBackground, imgIcon;
  std::shared_ptr<ui::Label> lblExplain, lblAddress;
};

// The last row: distance and travel time ("estimateCostCellTwo").
class TLEstimateCostCellTwo : public ui::TableViewCell {
 public:
  TLEstimateCostCellTwo();
  std::shared_ptr<ui::ImageView> imgBackground;
  std::shared_ptr<ui::Label> lblMileage, lblTime;
};

// The estimate of a cargo order ("EstimateCostViewController"/"estimateCostViewController"):
// price, stops, distance and time, a remark; OK sends the order with all its stops and opens the
// waiting screen.
class EstimateCostVC : public ui::ViewController,
                       public ui::TableViewDataSource,
                       public ui::TableViewDelegate,
                       public ui::TextViewDelegate,
                       public ui::AlertViewDelegate {
 public:
  static constexpr double kTopBarHeight = 64;
  static constexpr double kRowHeight = 30;
  static constexpr double kPriceHeight = 150;
  static constexpr double kOtherInfoHeight = 160;

  ~EstimateCostVC() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void ok();
  void back();
  // Sends the order; OK runs it once the gate lets the order go.
  void createOrder();
  // Rebuilds allInfoArray, one leg per distance.
  void FinishingRequestData();

  // ui::TableViewDataSource / ui::TableViewDelegate
  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  // ui::TextViewDelegate: the placeholder and the return key.
  void textViewDidBeginEditing(ui::TextView& textView) override;
  bool textViewShouldChangeTextInRangeReplacementText(ui::TextView& textView, ui::Range range,
                                                      const std::string& text) override;
  void textViewDidChange(ui::TextView& textView) override;
  // ui::AlertViewDelegate
  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

  // Set by the cargo form before the push.
  std::shared_ptr<Order> order;
  std::shared_ptr<WalkerType> walkerType;
  std::vector<CargoStop> allAddressArray;
  std::vector<std::string> allDistanceArray;
  double expectedTravelTime = 0;
  foundation::Value allInfoArray = foundation::Value::array();

  // Outlets.
  std::shared_ptr<ui::ScrollView> scrEstimateCost;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<ui::View> otherInfo;
  std::shared_ptr<ui::Label> lblCarType, lblStartPrice, lblTip, lblCollectionMoney, lblAllMoney;
  std::shared_ptr<ui::TextView> txvRemarks;
  std::shared_ptr<ui::Label> lblRemarks;
  std::shared_ptr<ui::Button> btnOK;

 private:
  void buildLayout();
  void sent(const std::shared_ptr<Order>& reply);
};

}  // namespace tlvo
