#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/table_view.h"

namespace tlvo {

class TLMainSliderMenuCityCell;

class TLMainSliderMenuCityCellDelegate {
 public:
  virtual ~TLMainSliderMenuCityCellDelegate() = default;
  virtual void menuCityButtonOnClick(TLMainSliderMenuCityCell& cell) = 0;
};

// The side menu's city row: a round button titled with the current city. Loaded from the nib of
// the same name (registerNib() registers it).
class TLMainSliderMenuCityCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "TLMainSliderMenuCityCell";
  static void registerNib();
  // A cell the table has for reuse, else a new one from the nib.
  static std::shared_ptr<TLMainSliderMenuCityCell> cellWithTableView(ui::TableView& table);
  static double rowHeight() { return 70; }

  TLMainSliderMenuCityCell();
  // The round button: corner radius half its height, a white border of width 1, clipped.
  void awakeFromNib();

  const std::string& cityName() const { return cityName_; }
  void setCityName(std::string name);
  void setDelegate(std::weak_ptr<TLMainSliderMenuCityCellDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  void btnCityOnClick();

  std::shared_ptr<ui::Button> btnCity;

 private:
  std::string cityName_;
  std::weak_ptr<TLMainSliderMenuCityCellDelegate> delegate_;
};

// The user row of the side menu (prototype "cell0"): the avatar rounded with a white border.
class OrderMapVC_Call_0 : public ui::TableViewCell {
 public:
  OrderMapVC_Call_0();
  std::shared_ptr<ui::ImageView> imgBackground;
  std::shared_ptr<ui::ImageView> imgUser;
  std::shared_ptr<ui::Label> lblName;
};

// An item row of the side menu (prototype "cell1").
class OrderMapVC_Call_1 : public ui::TableViewCell {
 public:
  OrderMapVC_Call_1();
  std::shared_ptr<ui::ImageView> imgIcon;
  std::shared_ptr<ui::Label> lblColumn;
  std::shared_ptr<ui::Label> lblExplain;
};

}  // namespace tlvo
