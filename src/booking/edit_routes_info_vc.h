#pragma once

#include <memory>
#include <string>
#include <vector>

#include "navigation/base_vc.h"
#include "platform/foundation/end_of_turn_work.h"
#include "platform/location/geocoder.h"
#include "platform/location/location_manager.h"
#include "platform/map/geometry.h"
#include "platform/map/map_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_input.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

namespace tlvo {

class OrderInfoVC;

// A candidate row ("cell0").
class EditRoutesInfoVC_Cell_0 : public ui::TableViewCell {
 public:
  EditRoutesInfoVC_Cell_0();
  std::shared_ptr<ui::Label> lblAddress1, lblAddress2;
};

// The stop editor ("Main_iPhone"/"editRoutesInfoVC"): one stop of the cargo form, its place chosen
// by moving the map under the centre pin or by searching in the current city, and its receiver.
// OK (after its checks) and back both write the fields into the form's stop.
class EditRoutesInfoVC : public BaseVC,
                         public map::MapViewDelegate,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public ui::TextFieldDelegate,
                         public location::LocationManagerDelegate {
 public:
  static constexpr double kTopBarHeight = 64;
  static constexpr double kFieldHeight = 36;
  static constexpr double kRowHeight = 44;
  static constexpr double kPinSide = 30;

  ~EditRoutesInfoVC() override;

  void setParentVC(std::shared_ptr<OrderInfoVC> form) { m_OrderInfoVC = std::move(form); }
  void setSelectedCoord(location::Coordinate2D coordinate) { selectedCoord = coordinate; }

  void viewDidLoad() override;

  void ok();
  void back();
  void clearAddress();
  // Centres the map on the point (WGS-84), span 0.005 degrees.
  void locatePoint(location::Coordinate2D wgs);
  void searchAddress();
  void searchAddress(const std::string& text);
  void getCityCoord();
  void initMap();

  // map::MapViewDelegate
  void mapViewRegionWillChangeAnimated(map::MapView& map, bool animated) override;
  void mapViewRegionDidChangeAnimated(map::MapView& map, bool animated) override;
  // ui::TableViewDataSource / ui::TableViewDelegate
  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  // ui::TextFieldDelegate: each keystroke in the address empties the list and searches the address at
  // the end of its turn of the run loop (once for all the turn's keystrokes); any return key
  // searches too.
  bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField& field, ui::Range range,
                                                               const std::string& replacement) override;
  bool textFieldShouldReturn(ui::TextField& field) override;
  // location::LocationManagerDelegate
  void locationManagerDidUpdateLocations(location::LocationManager&,
                                         const std::vector<location::Location>&) override {}

  std::shared_ptr<OrderInfoVC> m_OrderInfoVC;
  location::Coordinate2D selectedCoord;
  std::vector<std::string> addressArray;
  std::vector<std::string> coordArray;
  map::CoordinateRegion region;
  bool firstComin = false;
  std::string selectedAddress;
  location::Coordinate2D cityCenterCoord;
  std::unique_ptr<location::Geocoder> geocoder;
  std::shared_ptr<location::LocationManager> locationManager;

  // Outlets.
  std::shared_ptr<map::MapView> mapView;
  std::shared_ptr<ui::ImageView> centerPoint;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<ui::TextField> txtAddress, txtName, txtPhone;
  std::shared_ptr<ui::Button> btnClearAddress, btnOK;

 private:
  void buildLayout();
  std::shared_ptr<location::LocationManager> makeLocationManager();
  void writeStop();
  void pop();
  bool isOnScreen();
  void emptyList();
  void geocode(const std::string& text);

  foundation::EndOfTurnWork searchTypedAddress_{[this] { geocode(txtAddress->text()); }};
  std::unique_ptr<location::Geocoder> mapGeocoder_;
  std::unique_ptr<location::Geocoder> cityGeocoder_;
  std::shared_ptr<location::LocationManager> cityLocationManager_;
  // Whether the address was typed in since the map last moved.
  bool typedSinceMove_ = false;
};

}  // namespace tlvo
