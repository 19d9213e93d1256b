#pragma once

#include <array>
#include <memory>
#include <string>

#include "tracking/order_progress_screen.h"

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}  // namespace ui

namespace tlvo {

// A taxi ride from the driver's acceptance (straight into state 3) until the fare can be settled:
// while the driver comes, the driving distance and time to the pick-up point; once he is there, the
// waiting time; during the ride its distance, time and fare; at the end the settlement button. Also
// the driver card with five stars, the driver's track on a map, cancel with a reason, the call, and
// back to the home map. Made from "PassengerCarProgressOrder"/"passengerCarOrderProgressVC"; the
// opener hands it the order first.
//
// The skeleton (10 s poll re-posted as "TaxiOrderStatusChange", gate, map, cancel, alerts) is
// OrderProgressScreen's; what a status does is decided by order_progress with the taxi tables.
class TLPassengerCarProgressOrderViewController : public OrderProgressScreen {
 public:
  // The layout's heights (H is the screen's): the bottom buttons (c of the tables) and the panels.
  static constexpr double kButtonHeight = 44;
  static constexpr double kPanelHeight = 60;
  static constexpr double kMoneyHeight = 40;
  static constexpr double kCardHeight = 90;
  static constexpr const char* kScreenName = "orderProgressVC";  // as the cargo screen announces itself

  TLPassengerCarProgressOrderViewController();
  ~TLPassengerCarProgressOrderViewController() override;

  // Lifecycle.
  void viewDidLoad() override;
  // The skeleton's end, and the waiting counter's timer with it.
  void viewWillDisappear(bool animated) override;

  // Actions of the layout.
  void btnBackOnClick();
  void settlement();

  // Notification handlers.
  void taxiOrderStatusChange(const foundation::Notification& notification);
  void taxiWalkerCoordChange(const foundation::Notification& notification);
  void taxiDriverCancelOrderFromPush(const foundation::Notification& notification);

  // Requests.
  // "owner/order-terminated" with the reason: home on success, else the cancel's failure alerts.
  void terminateOrderWithAnd(const std::string& reason);
  // "taxi/running-detail": the ride's figures.
  void runningTaxiDataUpdate();

  // Internal steps.
  void calculateDistance();
  void timingAdd();
  void initScore(double rating);
  void setImage();
  // The poll and the waiting counter's timer stopped together; nothing once the poll is gone.
  void inValideProgressCheckTimer() override;

  // State.
  std::shared_ptr<foundation::Timer> m_timingTimer;  // the 1 s waiting counter (progress.waiting)

  // Outlets.
  std::shared_ptr<ui::ImageView> imgDriverPhoto;
  std::shared_ptr<ui::Label> lblDriverName;
  std::shared_ptr<ui::Label> lblDriverCarNum;
  std::array<std::shared_ptr<ui::ImageView>, 5> imgStar;  // imgStar1 to imgStar5
  std::shared_ptr<ui::View> driverDistanceView;
  std::shared_ptr<ui::Label> lblDriverDistance;
  std::shared_ptr<ui::Label> lblEstimateTime;
  std::shared_ptr<ui::View> driverEachedView;
  std::shared_ptr<ui::Label> lblEackedTime;
  std::shared_ptr<ui::View> runningView;
  std::shared_ptr<ui::Label> lblRunningDistance;
  std::shared_ptr<ui::Label> lblRunningTime;
  std::shared_ptr<ui::View> allMoneyView;
  std::shared_ptr<ui::Label> lblMoney;
  std::shared_ptr<ui::Button> btnBack;
  std::shared_ptr<ui::Button> btnCancel;
  std::shared_ptr<ui::Button> btnSettlement;

 private:
  void buildLayout();
  void firstDetail(const std::shared_ptr<Order>& reply) override;
  void sendCancel(const std::string& reason) override;
  void applyOwn(const order_progress::Effect& effect) override;
  void setSettlement(bool enabled);
  void stopTiming();
};

}  // namespace tlvo
