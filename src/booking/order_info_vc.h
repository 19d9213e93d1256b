#pragma once

#include <memory>
#include <string>
#include <vector>

#include "booking/order_info_core.h"
#include "navigation/base_vc.h"
#include "navigation/booking_handover.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_input.h"

namespace map {
class Directions;
}
namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace ui

namespace tlvo {

struct Order;
struct WalkerType;

// A stop row ("cell0"): the address, the receiver, the stop's mark and the line to the next row.
class OrderInfoVC_Call_0 : public ui::TableViewCell {
 public:
  OrderInfoVC_Call_0();
  std::shared_ptr<ui::Label> txtRoute;
  std::shared_ptr<ui::Label> txtNameAndPhone;
  std::shared_ptr<ui::ImageView> imgPayType1;
  std::shared_ptr<ui::ImageView> imgLine;
};

// The cargo order form ("Main_iPhone"/"orderInfoVC"): the stops in route order, each with its
// receiver, and a tip. OK measures every leg with the directions service, one after another,
// prices the order and opens the estimate screen.
class OrderInfoVC : public BaseVC,
                    public CargoFormCarrying,
                    public ui::TableViewDataSource,
                    public ui::TableViewDelegate,
                    public ui::PickerViewDataSource,
                    public ui::PickerViewDelegate,
                    public ui::TextFieldDelegate {
 public:
  // The layout.
  static constexpr double kTopBarHeight = 64;
  static constexpr double kRowHeight = 40;
  static constexpr double kOtherInfoHeight = 200;
  static constexpr double kPickerHeight = 216;

  OrderInfoVC();
  ~OrderInfoVC() override;

  // CargoFormCarrying: set by the home map before the push.
  void setWalkerType(std::shared_ptr<WalkerType> type) override { walkerType = std::move(type); }
  void setStartAddress(std::string address) override { startAddress = std::move(address); }
  void setStartCoordinate(location::Coordinate2D coordinate) override { startCoordinate = coordinate; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Actions.
  void ok();
  void back();
  void addMoreAddress();
  void showPickerView();
  void hidePickerView();
  // Inserts a stop before the destination.
  void addAddress(const std::string& address, double latitude, double longitude, const std::string& name,
                  const std::string& phone);
  // Measures the leg between two places, then hands its route to calculateHandle.
  void calculateDistance(location::Coordinate2D from, location::Coordinate2D to);
  // A measured leg: the route's metres and expected seconds.
  void calculateHandle(double metres, double seconds);

  int selectCount = 0;  // the stop the stop editor edits

  // ui::TableViewDataSource / ui::TableViewDelegate
  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  ui::CellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView& table,
                                                              const ui::IndexPath& path) override;
  bool tableViewCanEditRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& table, ui::CellEditingStyle style,
                                                    const ui::IndexPath& path) override;
  // ui::PickerViewDataSource / ui::PickerViewDelegate
  int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
  int pickerViewNumberOfRowsInComponent(ui::PickerView& picker, int component) override;
  std::string pickerViewTitleForRowForComponent(ui::PickerView& picker, int row, int component) override;
  void pickerViewDidSelectRowInComponent(ui::PickerView& picker, int row, int component) override;
  // ui::TextFieldDelegate: the tip takes no typing; the return key closes the keyboard.
  bool textFieldShouldBeginEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;
  void textFieldDidEndEditing(ui::TextField& field) override;

  std::shared_ptr<WalkerType> walkerType;
  std::string startAddress;
  location::Coordinate2D startCoordinate;
  std::shared_ptr<Order> order;
  std::vector<CargoStop> allAddressArray;
  int m_payType = 0;
  std::vector<std::string> m_arraytip;
  bool isFirst = true;
  // The measuring run: its legs ("%f" km texts), its distance and its travel time.
  const order_info::LegRun& run() const { return run_; }

  // Outlets.
  std::shared_ptr<ui::ScrollView> scrOrderInfo;
  std::shared_ptr<ui::View> backgroundView;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<ui::View> otherInfoView;
  std::shared_ptr<ui::TextField> txtTip;
  std::shared_ptr<ui::Button> btnSelectTip;
  std::shared_ptr<ui::PickerView> selectTipPickerView;
  std::shared_ptr<ui::Button> btnHidePickerView;
  std::shared_ptr<ui::Button> btnAddAddress;
  std::shared_ptr<ui::Button> btnOK;

 private:
  void buildLayout();
  void growStopTable(double by);
  void failRun(const std::string& failureReason);
  void finishRun();

  order_info::LegRun run_;
  std::unique_ptr<map::Directions> directions_;
  // The pick-up stop as it was made, to tell whether the stop editor moved it.
  CargoStop pickUpAsMade_;
};

}  // namespace tlvo
