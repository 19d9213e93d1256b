#pragma once

#include <memory>
#include <optional>
#include <string>

#include "booking/taxi_info_core.h"
#include "navigation/booking_handover.h"
#include "platform/location/location.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/views.h"

namespace map {
class Directions;
}

namespace tlvo {

struct WalkerType;

// The taxi order form: the pick-up point handed over by the home map, a destination from the map
// picker or the saved routes, the distance and the fare from the taxi tariff, a tip of 0 to 30
// yuan, and the call button, which checks for an unpaid ride and sends the order; the taxi waiting
// screen follows. Made by class name ("TaxiInfoViewController") and pushed by the home map.
class TaxiInfoViewController : public ui::ViewController,
                               public ui::TextFieldDelegate,
                               public ui::AlertViewDelegate,
                               public TaxiFormCarrying,
                               public SearchRouteMapDelegate,
                               public CommonRouteChooseDelegate {
 public:
  static constexpr const char* kClassName = "TaxiInfoViewController";

  TaxiInfoViewController();
  ~TaxiInfoViewController() override;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  // TaxiFormCarrying
  void setStartAddress(std::string address) override { startAddress = std::move(address); }
  void setStartCoordinate(location::Coordinate2D coordinate) override { startCoordinate = coordinate; }
  void setTaxi(std::shared_ptr<WalkerType> type) override { taxi = std::move(type); }

  void loadInformation();
  // The map picker for the destination; nothing while a screen is already presented over the form.
  void goToMap();
  // The saved routes, opened for choosing.
  void commonAddressClick();
  void searchAddressInMapWithCoordinateAndAddressAndTag(location::Coordinate2D coordinate,
                                                        const std::string& address,
                                                        const std::string& tag) override;
  void commonRouteLoadWithStartCoordAndStartAddressAndEndCoordAndEndAddress(
      location::Coordinate2D startCoord, const std::string& startAddress, location::Coordinate2D endCoord,
      const std::string& endAddress) override;
  void calculateDistance();
  void calculateCash(double km);
  void addTipClick();
  void reduseTipClick();
  void callTaxiBtnClick();
  void createTaxiOrder();
  foundation::Value requestData() const;
  void backHomeBtnClick();

  // ui::TextFieldDelegate: no field is edited by typing.
  bool textFieldShouldBeginEditing(ui::TextField&) override { return false; }
  bool textFieldShouldReturn(ui::TextField&) override;
  // ui::AlertViewDelegate
  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

  // Handed over by the home map.
  std::string startAddress;
  location::Coordinate2D startCoordinate;
  std::shared_ptr<WalkerType> taxi;
  // The destination and the estimate.
  std::optional<std::string> endAdd;
  location::Coordinate2D endCoord;
  double dis = 0;
  std::optional<std::string> distanceCsah;
  std::optional<std::string> totalCash;
  long long a = 0;  // the tip, whole yuan

  // The layout.
  std::shared_ptr<ui::TextField> startTF, endTF, numberTF;
  std::shared_ptr<ui::Label> mileLab, advanceNumberLab;
  std::shared_ptr<ui::ImageView> addImg, reduseImg;
  std::shared_ptr<ui::Button> callTaxi;

 private:
  void buildLayout();
  void setCallEnabled(bool enabled);
  void applyTip(const taxi_info::TipChange& change);
  void showTipAndTotal();
  // "登陆失效，请重新登陆", tag 4003: its button leads to the login screen.
  void showLoginAlert();
  // Whether the form is still on show: answers that arrive once it has gone change nothing.
  bool isOnScreen();

  std::unique_ptr<map::Directions> directions_;
};

}  // namespace tlvo
