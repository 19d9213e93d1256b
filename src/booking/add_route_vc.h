#pragma once

#include <memory>
#include <string>

#include "booking/route_editor_screen.h"

namespace tlvo {

// Creates a saved route ("CommonRoute"/"addRouteVC"): a name typed in, an address picked on the
// map. Presented modally by the list.
class AddRouteVC : public RouteEditorScreen {
 public:
  void viewDidLoad() override;

  // The picker's answer: the start fills the address field and startCoord; a destination only
  // sets endCoord, which is never saved.
  void searchAddressInMapWithCoordinateAndAddressAndTag(location::Coordinate2D coordinate,
                                                        const std::string& address,
                                                        const std::string& tag) override;
  // The saved alert's button (any) closes the screen.
  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

  void createCommonRoute() { openPicker(); }
  // Checks the fields, then writes one row.
  void addRoute();

  std::shared_ptr<ui::TextField> createRouteNameTF;
  std::shared_ptr<ui::TextField> createCommonRouteTF;
  location::Coordinate2D startCoord;
  location::Coordinate2D endCoord;

 protected:
  void back() override;
  void save() override { addRoute(); }
};

}  // namespace tlvo
