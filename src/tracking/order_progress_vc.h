#pragma once

#include <array>
#include <memory>

#include "tracking/order_progress_screen.h"

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}  // namespace ui

namespace tlvo {

// A cargo order from the driver's acceptance until it can be paid: the driver card, five steps,
// the addresses, the driver's track on a map, the loading time (payment mode 1), the customer's
// confirmation (payment mode 2) and the pay button; cancel with a reason, call the driver, leave.
// Made from "Main_iPhone"/"orderProgressVC"; the opener hands it the order first.
//
// The skeleton (poll, re-post as "OrderStatusChange", gate, map, cancel, alerts) is
// OrderProgressScreen's; what a status does is decided by order_progress with the cargo tables.
class OrderProgressVC : public OrderProgressScreen {
 public:
  // The layout's heights (H is the screen's): c, t and l of the tables, the card, and the two
  // panels that come up from the bottom.
  static constexpr double kCancelHeight = 44;
  static constexpr double kTimeAndMilesHeight = 50;
  static constexpr double kLoadTimeHeight = 40;
  static constexpr double kCardHeight = 240;
  static constexpr double kPayViewHeight = 60;
  static constexpr double kConfirmViewHeight = 60;
  static constexpr const char* kScreenName = "orderProgressVC";

  OrderProgressVC();

  // Lifecycle.
  void viewDidLoad() override;

  // Actions of the layout.
  void btnBackOnClick();
  void confirmBtnClick();
  void startPay();
  void showRoutes();
  void dismissMaskView();
  void hiddenOrderInfo();
  void orderProgress() {}

  // Notification handlers.
  void orderStatusChange(const foundation::Notification& notification);
  void walkerCoordChange(const foundation::Notification& notification);
  void driverCancelOrderFromPush(const foundation::Notification& notification);

  // Internal steps.
  void mapInit() override;
  void initViewFromPayMode();
  void loadGoodsChangeTime() override;
  void ownerConfirmed();

  // Outlets.
  std::shared_ptr<ui::View> RoutesView;
  std::shared_ptr<ui::View> orderInfo;
  std::shared_ptr<ui::View> maskView;
  std::shared_ptr<ui::Label> lblStartRoute;
  std::shared_ptr<ui::Label> lblEndRoute;
  std::shared_ptr<ui::Label> lblStart;
  std::shared_ptr<ui::Label> lblEnd;
  std::shared_ptr<ui::ImageView> driverInfoView;
  std::shared_ptr<ui::ImageView> imgDriverPhoto;
  std::shared_ptr<ui::ImageView> imgDriverPhoto2;
  std::shared_ptr<ui::Label> lblDriverName;
  std::shared_ptr<ui::Label> lblDriverCarNum;
  std::shared_ptr<ui::Label> lblDriverScore;
  std::shared_ptr<ui::Label> lblRemark;
  std::shared_ptr<ui::View> orderProgressView;
  std::array<std::shared_ptr<ui::ImageView>, 5> imgOrderProgress;
  std::array<std::shared_ptr<ui::Label>, 5> lblOrderProgress;
  std::shared_ptr<ui::Button> btnOrderState;
  std::shared_ptr<ui::View> timeAndMilesView;
  std::shared_ptr<ui::Label> lblOrderTime;
  std::shared_ptr<ui::Label> lblOrdermiles;
  std::shared_ptr<ui::View> loadTimeView;
  std::shared_ptr<ui::Label> lblLoadTime;
  std::shared_ptr<ui::Button> btnCancel;
  std::shared_ptr<ui::View> payView;
  std::shared_ptr<ui::View> confirmView;
  std::shared_ptr<ui::Button> btnBack;

 private:
  void buildLayout();
  void firstDetail(const std::shared_ptr<Order>& reply) override;
  void sendCancel(const std::string& reason) override;
  void sendConfirmation() override;
  void applyOwn(const order_progress::Effect& effect) override;
};

}  // namespace tlvo
