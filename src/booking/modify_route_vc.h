#pragma once

#include <memory>
#include <optional>
#include <string>

#include "booking/route_editor_screen.h"

namespace tlvo {

struct UsedRoute;

// Changes a saved route's name or address ("CommonRoute"/"changeRouteVC"). The list sets
// `route` and presents it modally.
class ModifyRouteVC : public RouteEditorScreen {
 public:
  void viewDidLoad() override;

  // The picker's answer: the start fills the address field and startCoord, the destination
  // txtEndRoute and endCoord.
  void searchAddressInMapWithCoordinateAndAddressAndTag(location::Coordinate2D coordinate,
                                                        const std::string& address,
                                                        const std::string& tag) override;
  // The Back alert: "放弃" closes without saving, "保存" saves.
  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

  void editCommonRoute() { openPicker(); }
  // Checks the fields, then rewrites the route's row; closes when that worked.
  void modeifyRoute();

  static constexpr int kBackAlertTag = 1;

  std::shared_ptr<ui::TextField> routeNameTF;
  std::shared_ptr<ui::TextField> commonRouteTF;
  std::shared_ptr<ui::TextField> txtEndRoute;
  std::shared_ptr<UsedRoute> route;
  std::string routeID;
  // Picked during this visit.
  std::optional<location::Coordinate2D> startCoord;
  std::optional<location::Coordinate2D> endCoord;
  // The route's stored coordinates, in single precision.
  location::Coordinate2D startCorrd;
  location::Coordinate2D endCorrd;

 protected:
  // Asks whether to give up the changes.
  void back() override;
  void save() override { modeifyRoute(); }
};

}  // namespace tlvo
