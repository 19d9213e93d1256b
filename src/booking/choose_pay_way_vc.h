#pragma once

#include <memory>
#include <string>

#include "booking/choose_start_routes_vc.h"
#include "navigation/booking_handover.h"
#include "platform/location/location.h"
#include "platform/ui/alert.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view_controller.h"

namespace foundation {
class Timer;
}
namespace map {
class Directions;
}
namespace ui {
class Button;
class Label;
class ScrollView;
}  // namespace ui

namespace tlvo {

struct Order;
struct WalkerType;

// The single-destination cargo order form (ChoosePayWayVC, shown modally): the destination from
// the search-list picker, a tip, the price detail, then the order sent as one order, with its own
// waiting overlay that counts 180 s down, polls every 30 s until a driver accepts and offers a
// cancel. The opener sets the pick-up point, the car type and the payment mode before it shows.
class ChoosePayWayVC : public ui::ViewController,
                       public CargoFormCarrying,
                       public SearchMapDelegate,
                       public ui::AlertViewDelegate,
                       public ui::TextFieldDelegate,
                       public ui::TextViewDelegate {
 public:
  static constexpr double kTopBarHeight = 64;
  static constexpr double kRowHeight = 44;
  static constexpr double kTallScreen = 480;
  static constexpr double kRemarkOffsetTall = 130;
  static constexpr double kRemarkOffsetShort = 200;
  static const ui::Color kTipSelected;
  static const ui::Color kTipNormal;

  ChoosePayWayVC();
  ~ChoosePayWayVC() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // CargoFormCarrying: what the opener hands over.
  void setWalkerType(std::shared_ptr<WalkerType> walkerType) override;
  void setStartAddress(std::string startAddress) override;
  void setStartCoordinate(location::Coordinate2D startCoordinate) override;

  // Actions.
  void ok();
  void back();
  void endSelect();
  void startSelect() {}
  void selectCommonRoute() {}
  void selectTip1() { selectTip(1); }
  void selectTip2() { selectTip(2); }
  void selectTip3() { selectTip(3); }
  void selectTip4() { selectTip(4); }

  // SearchMapDelegate: the destination.
  void searchAddressInMapWithCoordinateAndAddress(location::Coordinate2D coordinate,
                                                  const std::string& address) override;

  void distanceCalculateFromMap();
  float calculateTotalPrice() const;
  void createOrder();
  void createViewForTiming();
  void removeCountView();
  void requestWalker();
  void checkProgress();
  void cancelOrderCli();
  void inValideProgressCheckTimer();

  // ui::AlertViewDelegate
  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
  // Text handling.
  void textFieldDidBeginEditing(ui::TextField& textField) override;
  bool textFieldShouldReturn(ui::TextField& textField) override;
  void textViewDidBeginEditing(ui::TextView& textView) override;
  bool textViewShouldChangeTextInRangeReplacementText(ui::TextView& textView, ui::Range range,
                                                      const std::string& text) override;
  void textViewDidChange(ui::TextView& textView) override;

  // Handed over by the opener.
  std::string startAddress;
  location::Coordinate2D startCoordinate{};
  std::shared_ptr<WalkerType> walkerType;
  std::string payMode;

  std::shared_ptr<Order> order;
  int requestWalkerCount = 0;
  std::shared_ptr<foundation::Timer> requestWalkerTimer;
  std::shared_ptr<foundation::Timer> checkOrderProgressTimer;
  std::shared_ptr<ui::View> timingView;
  std::shared_ptr<ui::Label> waitTimeTitleLable, countDownLabel;
  std::shared_ptr<ui::Button> cancelOrderRequestBtn;

  // Outlets.
  std::shared_ptr<ui::ScrollView> scrChoosePayWay;
  std::shared_ptr<ui::TextField> txtStartRoute, txtEndRoute;
  std::shared_ptr<ui::Button> btnTip1, btnTip2, btnTip3, btnTip4;
  std::shared_ptr<ui::TextView> txvRemarks;
  std::shared_ptr<ui::Label> lblRemarks;
  std::shared_ptr<ui::Button> btnOK;

 private:
  void buildLayout();
  void selectTip(int button);
  void priceMeasured(double metres);
  void showAlert(const std::string& title, const std::string& message, const std::string& button,
                 int tag = 0);
  void showOfflineAlert();
  void showFailure(bool loginExpired, const char* message);
  void orderSent(const std::shared_ptr<Order>& reply);
  void openProgress();
  void stopCountDown();

  std::unique_ptr<map::Directions> directions_;
  bool sending_ = false;  // "owner/order-created" is out
};

}  // namespace tlvo
