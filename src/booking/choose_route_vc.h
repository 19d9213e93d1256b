#pragma once

#include <memory>
#include <string>

#include "booking/address_search_screen.h"
#include "booking/choose_route_core.h"
#include "navigation/booking_handover.h"
#include "platform/map/map_view.h"
#include "platform/ui/alert.h"

namespace tlvo {

// The map address picker ("Main_iPhone"/"chooseRoutesVC"): a map under a fixed centre pin over a
// place search. The choice is the point under the pin, named by reverse geocoding once the map
// stops, or a listed place (which moves the map there). OK reports it with the opener's tag to the
// delegate and closes the picker; Back closes it reporting nothing. Presented modally by its caller.
class ChooseRoute : public AddressSearchScreen,
                    public map::MapViewDelegate,
                    public ui::AlertViewDelegate,
                    public SearchRouteMapPicking {
 public:
  static constexpr double kListHeight = 150;
  static constexpr double kShowSeconds = 0.2;
  static constexpr double kHideSeconds = 0.3;
  static constexpr double kPinWidth = 38;
  static constexpr double kPinHeight = 56;

  void viewDidLoad() override;

  // SearchRouteMapPicking
  void setDelegate(std::weak_ptr<SearchRouteMapDelegate> d) override { delegate = std::move(d); }
  void setTag(std::string t) override { tag = std::move(t); }

  // The map, the screen's location manager, and the map centred on the last known location.
  void initMap();
  // Finds the city of the last known location and keeps it as "cityNow".
  void getCityCoord();
  // Centres the map on a WGS-84 point.
  void locatePoint(location::Coordinate2D coordinate);
  // Slide the result list in (the map shrinks under it) and out again.
  void showTableView();
  void hiddenTableView();
  // A tap on the map: the list goes, the keyboard too.
  void tapGestureAction();
  void ok() override;

  // map::MapViewDelegate: the point under the pin is looked up once the map stops.
  void mapViewRegionDidChangeAnimated(map::MapView& map, bool animated) override;
  // ui::TextFieldDelegate: Return shows the list and searches the whole text.
  bool textFieldShouldReturn(ui::TextField& field) override;
  // ui::TableViewDelegate
  void scrollViewDidScroll(ui::ScrollView&) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  // ui::AlertViewDelegate: the empty-choice alert reports the selection as it is.
  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

  std::weak_ptr<SearchRouteMapDelegate> delegate;
  std::string tag;
  std::shared_ptr<map::MapView> mapView;
  std::shared_ptr<ui::ImageView> centerPoint;
  // selectedCoord and selectedAddress: they change together.
  choose_route::Selection selection;
  map::CoordinateRegion region;
  bool firstComin = false;

 protected:
  void willSearch() override { showTableView(); }
  std::string emptyListMessage() const override { return choose_route::kNoRoutesText; }

 private:
  // The map below the list (of the given height) and the pin at the map's centre.
  void layOutUnderList(double listHeight);
  void report();
};

}  // namespace tlvo
