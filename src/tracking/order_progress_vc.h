#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "app/base_vc.h"
#include "platform/foundation/notification_center.h"
#include "platform/location/location_manager.h"
#include "platform/map/map_view.h"
#include "platform/ui/alert.h"
#include "server/response_model.h"
#include "tracking/order_carrying.h"
#include "tracking/order_progress_core.h"

namespace foundation {
class Timer;
}
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

namespace tlvo {

struct Order;
struct WalkLocation;

// A cargo order from the driver's acceptance until it can be paid: the driver card, five steps,
// the addresses, the driver's track on a map, the loading time (payment mode 1), the customer's
// confirmation (payment mode 2) and the pay button; cancel with a reason, call the driver, leave.
// Made from "Main_iPhone"/"orderProgressVC"; the opener hands it the order first.
//
// The screen polls the order's detail and track every 10 s and re-posts each detail as
// "OrderStatusChange", so one handler serves its polls and the pushes alike. What a status does
// is decided by order_progress (the gate and the cargo tables); the screen carries out the effects.
//
// Files: order_progress_vc.cpp (layout, lifecycle, requests, status handling, alerts, actions),
// order_progress_vc_map.cpp (map set-up, pins, the track's polyline, zoom).
class OrderProgressVC : public BaseVC,
                        public OrderCarrying,
                        public ui::AlertViewDelegate,
                        public map::MapViewDelegate,
                        public location::LocationManagerDelegate {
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
  ~OrderProgressVC() override;

  void setOrder(std::shared_ptr<Order> order) override { this->order = std::move(order); }

  // Lifecycle.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Actions of the layout.
  void btnBackOnClick();
  void cancelOrder();
  void callPhone();
  void confirmBtnClick();
  void startPay();
  void showRoutes();
  void dismissMaskView();
  void hiddenOrderInfo();
  void zoomAdd();
  void zoomMinus();
  void orderProgress() {}

  // Notification handlers.
  void orderStatusChange(const foundation::Notification& notification);
  void walkerCoordChange(const foundation::Notification& notification);
  void driverCancelOrderFromPush(const foundation::Notification& notification);

  // Requests: "owner/order-detail" (node "order") and "owner/track" (node "locations").
  void getOrderDetailWithAnd(ResponseModel::NodesBlock success, ResponseModel::ErrorBlock failure);
  void getWalkerLocationWithAnd(ResponseModel::NodesBlock success, ResponseModel::ErrorBlock failure);

  // Internal steps.
  void checkOrderProgress();
  void getOrderDetail();
  void getCurrentOrderAllDetail();
  void locateWalker();
  void mapInit();
  void locatePoint(location::Coordinate2D point);
  void drawRoute();
  void setMapRoutes(const std::vector<location::Coordinate2D>& line);
  void initViewFromPayMode();
  void loadGoodsChangeTime();
  void ownerConfirmed();
  void inValideProgressCheckTimer();
  // Carries out what the core decided.
  void apply(const order_progress::Effects& effects);

  // ui::AlertViewDelegate
  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
  // map::MapViewDelegate
  std::shared_ptr<map::AnnotationView> mapViewViewForAnnotation(
      map::MapView& mapView, const std::shared_ptr<map::Annotation>& annotation) override;
  std::shared_ptr<map::OverlayRenderer> mapViewViewForOverlay(map::MapView& mapView,
                                                              const std::shared_ptr<map::Overlay>& overlay) override;

  // State.
  std::shared_ptr<Order> order;
  order_progress::State progress;  // stateNow, flag, the floor, the timers, the layout
  order_progress::LoadingCounter loading;
  location::Coordinate2D ownerCoordinate;
  map::CoordinateRegion region;
  std::optional<std::vector<std::shared_ptr<WalkLocation>>> walkerTrack;  // absent until the first track reply
  std::shared_ptr<map::Polyline> routeLine;
  std::shared_ptr<map::PolylineRenderer> routeLineView;
  std::shared_ptr<foundation::Timer> checkOrderProgressTimer;
  std::shared_ptr<foundation::Timer> loadGoodsTimer;
  std::shared_ptr<location::LocationManager> locationManager;

  // Outlets.
  std::shared_ptr<map::MapView> mapView;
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
  std::shared_ptr<ui::Button> addButton(const std::shared_ptr<ui::View>& parent, const char* name, const char* title,
                                        const ui::Rect& frame, void (OrderProgressVC::*action)());
  std::weak_ptr<OrderProgressVC> weakSelf() { return std::static_pointer_cast<OrderProgressVC>(shared_from_this()); }
  order_progress::Context context() const;
  // The login-expired alert (tag 4003, the screen as delegate) for "4003" and "4004"; else nothing.
  void showLoginExpiredAlertFor(const ErrorText& error);
  // The detail request: `then` gets the reply's order while the screen is live; a reply without
  // one does nothing; a failure gets the login-expiry handling.
  void requestDetail(void (OrderProgressVC::*then)(const std::shared_ptr<Order>&));
  void detailPolled(const std::shared_ptr<Order>& reply);  // replaces the order, re-posts it
  void firstDetail(const std::shared_ptr<Order>& reply);   // the labels, the map
  void sendCancel(const std::string& reason);
  void sendConfirmation();
  void stopLoadingTimer();
  void post(const char* path, RecordClass cls, const char* node, ResponseModel::NodesBlock success,
            ResponseModel::ErrorBlock failure);

  // Set when the screen disappears: its poll and observers are gone for good, and answers that
  // come back later are dropped.
  bool inert_ = false;
};

}  // namespace tlvo
