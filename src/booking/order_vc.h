#pragma once

#include <memory>
#include <string>
#include <vector>

#include "navigation/base_vc.h"
#include "platform/ui/alert.h"
#include "platform/ui/table_view.h"

namespace tlvo {

struct WalkerType;

// What every row of the car-type tab shows: the car, its name and its prices. Rows have no
// selected look.
class OrderVCTariffCell : public ui::TableViewCell {
 public:
  explicit OrderVCTariffCell(const std::string& identifier);
  void setSelected(bool, bool) override {}
  std::shared_ptr<ui::ImageView> imgCar;
  std::shared_ptr<ui::Label> lblName, lblStartPrice, lblStartPriceMiles, lblEveryKilometerPrice;
};

// A row of the delivery type ("cell0").
class OrderVC_Call_0 : public OrderVCTariffCell {
 public:
  OrderVC_Call_0();
  std::shared_ptr<ui::Label> lblInfo;
};

// A row with the loading terms ("cell1", and "cell2" for dear types).
class OrderVC_Call_1 : public OrderVCTariffCell {
 public:
  explicit OrderVC_Call_1(const std::string& identifier);
  std::shared_ptr<ui::Label> lblFreeTime, lblChargePrice;
};

// The car-type tab: the car types with their tariffs, asked from the server; a row opens a home
// map for that type. Nothing in the app opens it; a layout may put it in a tab.
class OrderVC : public BaseVC,
                public ui::TableViewDataSource,
                public ui::TableViewDelegate,
                public ui::AlertViewDelegate {
 public:
  void viewDidLoad() override;
  ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

  void getWalkerType();
  using TypesBlock = std::function<void(const std::vector<std::shared_ptr<WalkerType>>& types)>;
  using ErrorBlock = std::function<void(const std::optional<std::string>& error)>;
  void getWalkerTypesWithSuccessBlockAndErrorBlock(TypesBlock success, ErrorBlock failure);

  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

  std::shared_ptr<ui::TableView> tblCar;
  std::shared_ptr<ui::Label> lblCity;
  std::shared_ptr<ui::Button> btnCity;
  std::vector<std::shared_ptr<WalkerType>> walkerTyperArray;
};

// Shows the current city and closes again. Nothing in the app opens it.
class SelectCityVC : public BaseVC {
 public:
  void viewDidLoad() override;
  ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }
  void back();
  void selectCurrentCity();

  std::shared_ptr<ui::Label> lblCurrentCity;
};

}  // namespace tlvo
