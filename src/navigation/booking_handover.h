#pragma once

#include <memory>
#include <string>

#include "platform/location/location.h"

namespace tlvo {

struct WalkerType;

// What the home map hands to the screens it opens. Each screen that takes one of these
// implements the interface; the opener sets the values before it shows the screen.

// The cargo order form ("Main_iPhone"/"orderInfoVC"): the car type and the pick-up point.
class CargoFormCarrying {
 public:
  virtual ~CargoFormCarrying() = default;
  virtual void setWalkerType(std::shared_ptr<WalkerType> walkerType) = 0;
  virtual void setStartAddress(std::string startAddress) = 0;
  virtual void setStartCoordinate(location::Coordinate2D startCoordinate) = 0;
};

// The taxi order form (TaxiInfoViewController): the pick-up point and the taxi car type.
class TaxiFormCarrying {
 public:
  virtual ~TaxiFormCarrying() = default;
  virtual void setStartAddress(std::string startAddress) = 0;
  virtual void setStartCoordinate(location::Coordinate2D startCoordinate) = 0;
  virtual void setTaxi(std::shared_ptr<WalkerType> taxi) = 0;
};

// The order manager (TLOrderManagerViewController): which list it opens on; 0 is the list of
// orders still being sent to drivers.
class OrderManagerModeCarrying {
 public:
  virtual ~OrderManagerModeCarrying() = default;
  virtual void setOrderStatusMode(int orderStatusMode) = 0;
};

// The saved-routes list ("CommonRoute"/"commonRouteVC"): 1 opens it for managing the routes.
class RouteListTypeCarrying {
 public:
  virtual ~RouteListTypeCarrying() = default;
  virtual void setType(int type) = 0;
};

// Receives the address chosen in the map address picker: the coordinate (WGS-84), the address
// text and the tag text the opener gave the picker.
class SearchRouteMapDelegate {
 public:
  virtual ~SearchRouteMapDelegate() = default;
  virtual void searchAddressInMapWithCoordinateAndAddressAndTag(location::Coordinate2D coordinate,
                                                                const std::string& address,
                                                                const std::string& tag) = 0;
};

// The map address picker ("Main_iPhone"/"chooseRoutesVC"): who hears the choice (held weakly),
// and the tag text it hands back.
class SearchRouteMapPicking {
 public:
  virtual ~SearchRouteMapPicking() = default;
  virtual void setDelegate(std::weak_ptr<SearchRouteMapDelegate> delegate) = 0;
  virtual void setTag(std::string tag) = 0;
};

// Receives the route chosen in the saved-routes list opened for choosing (`type` 2): its start and
// its destination, each a coordinate (WGS-84) and an address.
class CommonRouteChooseDelegate {
 public:
  virtual ~CommonRouteChooseDelegate() = default;
  virtual void commonRouteLoadWithStartCoordAndStartAddressAndEndCoordAndEndAddress(
      location::Coordinate2D startCoord, const std::string& startAddress, location::Coordinate2D endCoord,
      const std::string& endAddress) = 0;
};

// The saved-routes list opened for choosing: who hears the chosen route (held weakly).
class CommonRouteChoosing {
 public:
  virtual ~CommonRouteChoosing() = default;
  virtual void setChooseDelegate(std::weak_ptr<CommonRouteChooseDelegate> delegate) = 0;
};

// Posted by the location search when a place is chosen, without a sender; the user info holds
// the placemark (location::Placemark::toValue) under kLocationUpdatedInfoKey (the key the location
// manager's notification uses too).
inline constexpr const char* kNotificationSearchLocationUpdated = "kNotificationSearchLocationUpdated";

}  // namespace tlvo
