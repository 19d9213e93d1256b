#pragma once

#include <memory>
#include <optional>

#include "platform/location/placemark.h"
#include "platform/map/map_view.h"
#include "platform/ui/controls.h"
#include "platform/ui/views.h"

namespace tlvo {

class TLMapView;

class TLMapViewDelegate {
 public:
  virtual ~TLMapViewDelegate() = default;
  virtual void mapViewLocationUpdatedNewPlacemark(TLMapView& /*mapView*/,
                                                  const location::Placemark& /*placemark*/) {}
};

// A map with a fixed pin over its centre that reverse-geocodes the place under the pin after
// every move. Made from the nib "TLMapView" (registerNib() registers it).
class TLMapView : public ui::View, public map::MapViewDelegate {
 public:
  static constexpr const char* kNibName = "TLMapView";
  // Registers the nib: a 320 x 320 view holding the map, the pin image "main_driver1" (38 x 56,
  // centred on the map), the anchor button and the current-position button "btnCurrent"
  // (btnCurrentOnClick); awakeFromNib runs on each. The app registers it at launch.
  static void registerNib();
  // A new view: the first object of the nib (in place of a class operation named like the outlet).
  static std::shared_ptr<TLMapView> newMapView();

  TLMapView();
  std::string kind() const override { return "TLMapView"; }
  void awakeFromNib();

  // Outlets.
  std::shared_ptr<map::MapView> mapView;
  std::shared_ptr<ui::ImageView> centerImage;
  std::shared_ptr<ui::Button> btnAnchor;

  void setDelegate(std::weak_ptr<TLMapViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::optional<location::Placemark>& placemark() const { return placemark_; }
  // Stores it and moves the map there: region with a 0.001-degree span, then the centre (animated).
  void setPlacemark(const location::Placemark& placemark);

  // The current-position button: starts location services.
  void btnCurrentOnClick();
  void mapViewRegionDidChangeAnimated(map::MapView& mapView, bool animated) override;

 private:
  std::optional<location::Placemark> placemark_;
  std::weak_ptr<TLMapViewDelegate> delegate_;
};

}  // namespace tlvo
