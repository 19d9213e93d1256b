#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "booking/broadcast_core.h"
#include "navigation/base_vc.h"
#include "navigation/order_carrying.h"
#include "platform/ui/alert.h"

namespace foundation {
class Timer;
struct Notification;
}  // namespace foundation
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

namespace tlvo {

struct Order;

// The screen that runs while an order is broadcast to drivers: a running picture, the time since
// the order was made, the count of notified drivers, a 10 s poll of the order and the accepted-or-
// not event. It moves on to the progress screen when a driver takes the order, and cancels the order
// on request or after 30 minutes. The cargo and the taxi screens share this body; what differs is
// the table broadcast::traits().
class BroadcastingScreen : public BaseVC, public ui::AlertViewDelegate, public OrderCarrying {
 public:
  // The layout.
  static constexpr double kTopBarHeight = 64;
  static constexpr double kImageSide = 160;
  static constexpr double kButtonHeight = 44;

  explicit BroadcastingScreen(broadcast::Kind kind);
  ~BroadcastingScreen() override;

  // OrderCarrying: the opener sets the order before the screen loads.
  void setOrder(std::shared_ptr<Order> order) override { this->order = std::move(order); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void taluvoAnimation();
  // The 1 s, 10 s and 2.5 s timers' actions.
  void requestsWalker();
  void checkOrderProgress();
  void walkerNumAdd();
  // The accepted-or-not event.
  void orderAcceptOrNot(const foundation::Notification& notification);
  void cancelBoradCastingBtn();
  void cancelOrderCli();
  void btnBackOnClick();
  void inValideCountingTimer();
  void inValideProgressCheckTimer();
  void startPollTimer();  // the 10 s poll, first tick one period from now
  void inValideWalkerNumAddTimer();

  // ui::AlertViewDelegate
  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

  const broadcast::Traits& traits() const { return session_.traits(); }
  const broadcast::Session& session() const { return session_; }

  std::shared_ptr<Order> order;

  // Outlets. btnCancel is cancelBtn.
  std::shared_ptr<ui::ImageView> imageRun;
  std::shared_ptr<ui::Label> txtWalkerNum;
  std::shared_ptr<ui::Label> txtTime;
  std::shared_ptr<ui::Button> cancelBtn;
  std::shared_ptr<ui::Button> btnBack;
  std::shared_ptr<ui::Button> btnCancel;
  std::vector<std::string> imageArray;

  std::shared_ptr<foundation::Timer> requestWalkerTimer;
  std::shared_ptr<foundation::Timer> checkOrderProgressTimer;
  std::shared_ptr<foundation::Timer> m_walkerNumAddTimer;

 private:
  void buildLayout();
  std::shared_ptr<BroadcastingScreen> strongSelf();
  // The order, or an empty one when the opener had none (a launch whose lookup failed).
  const Order& currentOrder() const;
  void apply(const broadcast::Effects& effects);
  void showAlert(broadcast::Alert alert);
  void openProgress(bool fromPoll);
  void goHome(broadcast::Home rule);

  broadcast::Session session_;
};

// The cargo order's waiting screen ("Main_iPhone"/"broadcastVC").
class BroadcastViewController : public BroadcastingScreen {
 public:
  BroadcastViewController() : BroadcastingScreen(broadcast::Kind::Cargo) {}
  void checkOrProgress() { checkOrderProgress(); }
};

// The taxi order's waiting screen ("TLTaxiBoradcastingStoryboard"/"taxibroadcastVC").
class TLTaxiBroadcastingViewController : public BroadcastingScreen {
 public:
  TLTaxiBroadcastingViewController() : BroadcastingScreen(broadcast::Kind::Taxi) {}
  void taxiCheckOrProgress() { checkOrderProgress(); }
  void taxiOrderAcceptOrNot(const foundation::Notification& notification) { orderAcceptOrNot(notification); }
};

}  // namespace tlvo
