#pragma once

#include <memory>
#include <string>
#include <vector>

#include "navigation/booking_handover.h"
#include "platform/ui/alert.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

namespace ui {
class Button;
class GestureRecognizer;
class Label;
}  // namespace ui

namespace tlvo {

struct UsedRoute;

// A row of the saved-route list (reuse identifier "cell0"): the name over the start address.
class CommonRouteVC_Cell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "cell0";
  static constexpr double kHeight = 60;
  CommonRouteVC_Cell();

  // The name, the start address, the destination address (not shown) and the row number.
  void setInfo(const std::string& name, const std::string& startAddress, const std::string& endAddress,
               int row);

  std::shared_ptr<ui::Label> routeNameLab;
  std::shared_ptr<ui::Label> commonRouteLab;
  std::shared_ptr<UsedRoute> route;
  int m_count = 0;
};

// The saved routes of the device ("CommonRoute"/"commonRouteVC", also "Main_iPhone"/
// "commonRouteVC"). `type` 1 manages them (a row opens the editor); any other type chooses one
// for the delegate. Rows are deleted by a swipe or a long press.
class CommonRouteVC : public ui::ViewController,
                      public ui::TableViewDataSource,
                      public ui::TableViewDelegate,
                      public ui::ActionSheetDelegate,
                      public RouteListTypeCarrying,
                      public CommonRouteChoosing {
 public:
  void viewDidLoad() override;
  // Shows the add button and reads the list again.
  void viewWillAppear(bool animated) override;

  void setType(int newType) override { type = newType; }
  void setChooseDelegate(std::weak_ptr<CommonRouteChooseDelegate> chooser) override {
    delegate = std::move(chooser);
  }

  // Reads every route of the table while a customer id is stored; without one the list stays.
  void getAllRoutes();
  // The add button: the add screen when logged in, else a toast.
  void addRoute();
  // Back: closes the list (pops it, or dismisses it when it was presented).
  void back();
  void editOneRoute(int row);
  // Deletes the row's route when it belongs to the current customer.
  void deleteOneRoute(int row);
  // A long press on a row asks whether to delete it.
  void GestureAction(ui::GestureRecognizer& recognizer);

  // ui::TableViewDataSource / ui::TableViewDelegate
  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& table, ui::CellEditingStyle style,
                                                    const ui::IndexPath& path) override;
  std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView& table,
                                                                         const ui::IndexPath& path) override;
  // ui::ActionSheetDelegate: "删除" (index 0) deletes the pressed row.
  void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

  std::shared_ptr<ui::TableView> tblRoute;
  std::shared_ptr<ui::Button> btnAddRoute;
  std::vector<std::shared_ptr<UsedRoute>> routeArray;
  int type = 0;
  std::weak_ptr<CommonRouteChooseDelegate> delegate;
  int rowCount = 0;

 private:
  // Leaves the list the way it came: popped from its stack, or dismissed when presented.
  void close();
  std::shared_ptr<UsedRoute> routeAt(int row) const;
};

}  // namespace tlvo
