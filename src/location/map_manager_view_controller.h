#pragma once

#include <memory>

#include "location/base_map_view_controller.h"
#include "platform/ui/controls.h"
#include "platform/ui/view_controller.h"

namespace tlvo {

// The map settings screen: an automatic-switch option (kept in the preference "autoState", "1" or
// "0") that moves the map area, over the map of BaseMapViewController.
class MapManagerViewController : public ui::ViewController {
 public:
  static constexpr const char* kAutoStateKey = "autoState";

  void loadView() override;
  void viewDidLoad() override;

  void autoChangeMap(bool on);
  void autoChange(ui::Switch& sender);
  void aMap(ui::Switch& sender);
  void BackBtnClick();

  // Outlets.
  std::shared_ptr<ui::View> useAMapView;
  std::shared_ptr<ui::Switch> autoChangeSwitch;
  std::shared_ptr<ui::Switch> aMapSwitch;
  // The child screen showing the map.
  std::shared_ptr<BaseMapViewController> baseMap;

 private:
  void onValueChanged(ui::Switch& control, void (MapManagerViewController::*action)(ui::Switch&));
};

}  // namespace tlvo
