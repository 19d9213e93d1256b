#pragma once

#include <memory>

#include "platform/map/map_view.h"
#include "platform/ui/view_controller.h"

namespace tlvo {

// Hosts one screen-sized map showing the user's location, unless the preference "map_type" holds a
// value (then no map is made).
class BaseMapViewController : public ui::ViewController, public map::MapViewDelegate {
 public:
  static constexpr const char* kMapTypeKey = "map_type";

  void viewDidLoad() override;
  void initMap();

  std::shared_ptr<map::MapView> maMapView;
};

}  // namespace tlvo
