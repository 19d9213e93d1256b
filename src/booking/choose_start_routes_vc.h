#pragma once

#include <memory>
#include <string>

#include "booking/address_search_screen.h"

namespace tlvo {

// Receives the place chosen in the search-list picker: its coordinate (WGS-84) and its address.
class SearchMapDelegate {
 public:
  virtual ~SearchMapDelegate() = default;
  virtual void searchAddressInMapWithCoordinateAndAddress(location::Coordinate2D coordinate,
                                                          const std::string& address) = 0;
};

// The search-list picker ("Main_iPhone"/"chooseStartRoutesVC"): a search field over the places
// found in the current city; a row reports its place and closes the picker. Presented modally by
// its caller.
class ChooseStartRoutesVC : public AddressSearchScreen {
 public:
  void viewDidLoad() override;
  ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

  // The OK button searches.
  void ok() override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

  std::weak_ptr<SearchMapDelegate> delegate;
};

}  // namespace tlvo
