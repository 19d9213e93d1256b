#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "navigation/base_vc.h"
#include "navigation/order_carrying.h"
#include "platform/foundation/notification_center.h"
#include "platform/location/location_manager.h"
#include "platform/map/map_view.h"
#include "platform/ui/alert.h"
#include "server/response_model.h"
#include "tracking/order_progress_core.h"

namespace foundation {
class Timer;
}

namespace tlvo {

struct Order;
struct WalkLocation;

// The skeleton both order-in-progress screens share (the cargo OrderProgressVC and the taxi
// TLPassengerCarProgressOrderViewController): the 10 s poll of the order's detail and track, whose
// detail is re-posted as the screen's status notification so that one handler serves its polls and
// the pushes alike; the state gate and the screen's tables (order_progress); the map with the
// pick-up and driver pins and the track's line; the cancel with a reason, the driver-cancel and
// login-expired alerts, the call; the loading counter; and the screen's end at disappearance. Each
// screen brings its layout, its tables, its pins and the effects of its own.
//
// Files: order_progress_screen.cpp (lifecycle, requests, status, alerts), order_progress_screen_map.cpp
// (map set-up, pins, the track's polyline, zoom).
class OrderProgressScreen : public BaseVC,
                            public OrderCarrying,
                            public ui::AlertViewDelegate,
                            public map::MapViewDelegate,
                            public location::LocationManagerDelegate {
 public:
  // What tells the two screens apart in the skeleton.
  struct Kind {
    const char* statusNotification;                   // the re-post of each polled detail
    const order_progress::StatusTables& (*tables)();  // the step switch and the tail
    const char* userPin;                              // the pins' images
    const char* driverPin;
    order_progress::IdForm idForm;  // how the detail and track requests write the order id
    bool everyDetailIsTheOrder;     // each polled detail also becomes AppShell::order, its id its order_id
    bool trackLoginExpiry;          // a failed track request gets the login-expiry handling
  };

  ~OrderProgressScreen() override;

  void setOrder(std::shared_ptr<Order> order) override { this->order = std::move(order); }

  // The base step, the navigation bar hidden, and stateNow from the order again.
  void viewWillAppear(bool animated) override;
  // The base step, the poll (with what stops together with it) and the loading counter stopped,
  // the observers removed: the screen is done with its order for good.
  void viewWillDisappear(bool animated) override;

  // Actions of the layout.
  void cancelOrder();
  void callPhone();
  void zoomAdd();
  void zoomMinus();

  // Requests: "owner/order-detail" (node "order") and "owner/track" (node "locations").
  void getOrderDetailWithAnd(ResponseModel::NodesBlock success, ResponseModel::ErrorBlock failure);
  void getWalkerLocationWithAnd(ResponseModel::NodesBlock success, ResponseModel::ErrorBlock failure);

  // Internal steps.
  void checkOrderProgress();
  void getOrderDetail();
  void getCurrentOrderAllDetail();
  void locateWalker();
  virtual void mapInit();
  void locatePoint(location::Coordinate2D point);
  void drawRoute();
  void setMapRoutes(const std::vector<location::Coordinate2D>& line);
  // Stops and clears the poll (and what stops with it on the screen).
  virtual void inValideProgressCheckTimer();
  // One tick of the loading counter: it counts (the cargo screen also shows it).
  virtual void loadGoodsChangeTime();
  // Carries out what the core decided.
  void apply(const order_progress::Effects& effects);

  // ui::AlertViewDelegate
  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
  // map::MapViewDelegate
  std::shared_ptr<map::AnnotationView> mapViewViewForAnnotation(
      map::MapView& mapView, const std::shared_ptr<map::Annotation>& annotation) override;
  std::shared_ptr<map::OverlayRenderer> mapViewViewForOverlay(
      map::MapView& mapView, const std::shared_ptr<map::Overlay>& overlay) override;

  // State.
  std::shared_ptr<Order> order;
  order_progress::State progress;  // stateNow, flag, the floor, the timers, the layout
  order_progress::LoadingCounter loading;
  location::Coordinate2D ownerCoordinate;
  map::CoordinateRegion region;
  std::optional<std::vector<std::shared_ptr<WalkLocation>>>
      walkerTrack;  // absent until the first track reply
  std::shared_ptr<map::Polyline> routeLine;
  std::shared_ptr<map::PolylineRenderer> routeLineView;
  std::shared_ptr<foundation::Timer> checkOrderProgressTimer;
  std::shared_ptr<foundation::Timer> loadGoodsTimer;
  std::shared_ptr<location::LocationManager> locationManager;

  // Outlets.
  std::shared_ptr<map::MapView> mapView;

 protected:
  explicit OrderProgressScreen(const Kind& kind) : kind_(kind) {}

  template <class Screen = OrderProgressScreen>
  std::weak_ptr<Screen> weakSelf() {
    return std::static_pointer_cast<Screen>(shared_from_this());
  }
  order_progress::Context context() const;
  // The load steps both screens share: an empty order when the opener gave none, the map's
  // delegate, flag false, and the layout's heights the tables place views with.
  void prepareLoad(double cancelHeight, double timeAndMilesHeight, double loadTimeHeight, double cardHeight);
  // The 10 s poll, the first one at once.
  void startPoll();
  void stopPoll();
  void startLoadingTimer();
  void stopLoadingTimer();
  // A status notification through the gate and the screen's tables.
  void statusChanged(const foundation::Notification& notification);
  // The driver-cancel notification: its alert, once.
  void driverCancelled(const foundation::Notification& notification);
  // A position event of the order: its point appended to the track (once there is one) and drawn.
  // The point, or null when the event is another order's or carries none.
  std::shared_ptr<WalkLocation> followPosition(const foundation::Notification& notification);

  // The detail request: `then` gets the reply's order while the screen is live; a reply without
  // one does nothing; a failure gets the login-expiry handling.
  void requestDetail(void (OrderProgressScreen::*then)(const std::shared_ptr<Order>&));
  void detailPolled(const std::shared_ptr<Order>& reply);             // replaces the order, re-posts it
  virtual void firstDetail(const std::shared_ptr<Order>& reply) = 0;  // the labels, the map
  // The login-expired alert (tag 4003, the screen as delegate) for "4003" and "4004"; else nothing.
  void showLoginExpiredAlertFor(const ErrorText& error);
  // The alert "OK" of tag 1002 with the reason typed.
  virtual void sendCancel(const std::string& reason) = 0;
  virtual void sendConfirmation() {}
  // What a cancel's answer leads to, while the screen is live.
  void cancelAnswered(order_progress::CancelOutcome outcome, const ErrorText& error);
  // Effects the skeleton does not carry out itself.
  virtual void applyOwn(const order_progress::Effect&) {}
  // An alert with one button "OK"; the screen is its delegate when it has a tag.
  void showAlert(int tag, const std::string& title, const std::string& message);

  // Set when the screen disappears: its poll and observers are gone for good, and answers that
  // come back later are dropped.
  bool inert_ = false;

 private:
  void post(const char* path, RecordClass cls, const char* node, ResponseModel::NodesBlock success,
            ResponseModel::ErrorBlock failure);

  Kind kind_;
};

}  // namespace tlvo
