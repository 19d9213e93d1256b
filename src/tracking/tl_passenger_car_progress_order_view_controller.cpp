/*
 * The taxi ride progress screen builds its whole layout in code: a full-screen map, a driver card,
 * zoom buttons, three same-frame state panels, a fare row and two bottom buttons. It then requests
 * the order's full detail, listens for status, driver-coordinate and driver-cancel notifications,
 * and starts the poll. Status handling belongs to the OrderProgressScreen base. The base passes
 * the effects it leaves to this screen through applyOwn, which starts directions and ride-figure
 * requests, reloads, settlement toggling and the waiting timer. Asynchronous replies are wrapped
 * with weakly and drop their results once inert_ is set.
 */
#include "tracking/tl_passenger_car_progress_order_view_controller.h"

#include <utility>

#include "model/order.h"
#include "model/walk_location.h"
#include "navigation/app_shell.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/push_payload.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/run_loop.h"
#include "platform/map/directions.h"
#include "platform/net/image_loader.h"
#include "platform/ui/controls.h"
#include "platform/ui/views.h"
#include "server/afn_helper.h"
#include "server/app_server_paths.h"
#include "server/tl_order_api.h"
#include "store/user_defaults_keys.h"
#include "tracking/taxi_progress_core.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

namespace {

namespace op = order_progress;
namespace taxi = taxi_progress;
using foundation::Value;
using layout::addLabel;
using layout::addView;
using layout::labelText;

// The kind handed to the base: the status-change notification name, the taxi tables order_progress
// decides with, the user and driver pin images, the stored id form, and two flags taken as they
// stand.
const OrderProgressScreen::Kind kTaxi{kNotificationTaxiOrderStatusChange,
                                      &op::taxiTables,
                                      op::kTaxiUserPinImage,
                                      op::kTaxiDriverPinImage,
                                      op::IdForm::AsStored,
                                      true,
                                      true};

// Turns 0–255 channels into the 0–1 fractions ui::Color takes, e.g. 255 → 1.0 and 51 → 0.2.
ui::Color colorOf(taxi::Rgb rgb) {
  return ui::Color::rgb(rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0);
}

}  // namespace

// Every instance is the taxi kind; the base reads its tables and pins from kTaxi.
TLPassengerCarProgressOrderViewController::TLPassengerCarProgressOrderViewController()
    : OrderProgressScreen(kTaxi) {}

TLPassengerCarProgressOrderViewController::~TLPassengerCarProgressOrderViewController() {
  // stopTiming resets the pointer, so a timer already stopped is not invalidated twice here.
  if (m_timingTimer) m_timingTimer->invalidate();
}

// Frames are absolute points derived from the screen's width W and height H.
void TLPassengerCarProgressOrderViewController::buildLayout() {
  using Self = TLPassengerCarProgressOrderViewController;
  // The adder is bound to this screen, so each button's operation runs only while the screen is
  // alive.
  const auto addButton = layout::buttonsOf(self<Self>());
  const auto root = view();
  const ui::Rect screen = layout::fillScreen(*root);
  const double W = screen.width(), H = screen.height();

  // Added first so every later view, added as a later subview, lies over the map.
  mapView = addView<map::MapView>(*root, "mapView", ui::Rect(0, 0, W, H));

  // Driver card.
  auto card = addView<ui::View>(*root, "driverCard", ui::Rect(0, 64, W, kCardHeight));
  card->setBackgroundColor(ui::Color::white(1));
  imgDriverPhoto = addView<ui::ImageView>(*card, "imgDriverPhoto", ui::Rect(10, 15, 60, 60));
  imgDriverPhoto->setImageName(taxi::kPortraitPlaceholder);
  lblDriverName = addLabel(*card, "lblDriverName", ui::Rect(80, 12, 120, 20));
  lblDriverCarNum = addLabel(*card, "lblDriverCarNum", ui::Rect(80, 36, 120, 20));
  // Star i sits at x = 80 + 18·i and is named from 1, e.g. i = 2 gives x 116 and "imgStar3"; all
  // start dark until initScore.
  for (int i = 0; i < taxi::kStarCount; ++i) {
    imgStar[i] =
        layout::addImage(*card, "imgStar" + std::to_string(i + 1), ui::Rect(80 + i * 18, 62, 16, 16));
    imgStar[i]->setImageName(taxi::kStarDarkImage);
  }
  addButton(*card, "btnCall", ui::Rect(W - 90, 25, 80, 40), "联系司机", &Self::callPhone);

  addButton(*root, "btnZoomAdd", ui::Rect(W - 50, 300, 40, 40), "+", &Self::zoomAdd);
  addButton(*root, "btnZoomMinus", ui::Rect(W - 50, 345, 40, 40), "-", &Self::zoomMinus);

  // Panels above the bottom buttons: one of coming, arrived and ride shows at a time.
  const ui::Rect panel(0, H - kButtonHeight - kPanelHeight, W, kPanelHeight);
  // The coming, arrived and ride panels share one frame, so only their hidden flags decide which
  // one shows; with H = 568 the panel's top is 568 − 44 − 60 = 464.
  driverDistanceView = addView<ui::View>(*root, "driverDistanceView", panel);
  addLabel(*driverDistanceView, "lblDriverDistanceCaption", ui::Rect(10, 5, 90, 20), "司机距您(公里)");
  lblDriverDistance = addLabel(*driverDistanceView, "lblDriverDistance", ui::Rect(10, 30, 90, 25));
  addLabel(*driverDistanceView, "lblEstimateTimeCaption", ui::Rect(W / 2, 5, 90, 20), "预计到达(分钟)");
  lblEstimateTime = addLabel(*driverDistanceView, "lblEstimateTime", ui::Rect(W / 2, 30, 90, 25));
  driverEachedView = addView<ui::View>(*root, "driverEachedView", panel);
  addLabel(*driverEachedView, "lblEackedCaption", ui::Rect(10, 5, 200, 20), "司机已到达，已等待");
  lblEackedTime = addLabel(*driverEachedView, "lblEackedTime", ui::Rect(10, 30, 120, 25));
  runningView = addView<ui::View>(*root, "runningView", panel);
  addLabel(*runningView, "lblRunningDistanceCaption", ui::Rect(10, 5, 90, 20), "行驶(公里)");
  lblRunningDistance = addLabel(*runningView, "lblRunningDistance", ui::Rect(10, 30, 90, 25));
  addLabel(*runningView, "lblRunningTimeCaption", ui::Rect(W / 2, 5, 90, 20), "用时(分钟)");
  lblRunningTime = addLabel(*runningView, "lblRunningTime", ui::Rect(W / 2, 30, 90, 25));
  // The fare row sits directly above the panels, e.g. at 464 − 40 = 424.
  allMoneyView =
      addView<ui::View>(*root, "allMoneyView", ui::Rect(0, panel.minY() - kMoneyHeight, W, kMoneyHeight));
  addLabel(*allMoneyView, "lblMoneyCaption", ui::Rect(10, 10, 60, 20), "车费(元)");
  lblMoney = addLabel(*allMoneyView, "lblMoney", ui::Rect(80, 10, 100, 20));
  allMoneyView->setHidden(true);

  btnCancel = addButton(*root, "btnCancel", ui::Rect(0, H - kButtonHeight, W / 2, kButtonHeight), "取消订单",
                        &Self::cancelOrder);
  btnSettlement = addButton(*root, "btnSettlement", ui::Rect(W / 2, H - kButtonHeight, W / 2, kButtonHeight),
                            "结算", &Self::settlement);
  // Settlement starts disabled and drawn in the off colour until a SetSettlement effect enables
  // it.
  setSettlement(false);

  // Titleless: the button shows only the "back" image.
  btnBack = addButton(*root, "btnBack", ui::Rect(10, 26, 30, 30), "", &Self::btnBackOnClick);
  btnBack->setImage("back");
}

void TLPassengerCarProgressOrderViewController::viewDidLoad() {
  BaseVC::viewDidLoad();
  // The layout must exist before anything below touches an outlet.
  buildLayout();
  applyRoundedCornersFullWithColor(*imgDriverPhoto, ui::Color::white(1));
  // The bottom button's height is passed to the base's preparation; the three zeros are passed as
  // they stand.
  prepareLoad(btnCancel->frame().height(), 0, 0, 0);

  // The detail reply reaches firstDetail, which fills the card and the map.
  getCurrentOrderAllDetail();

  const auto observer = self<TLPassengerCarProgressOrderViewController>();
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.addObserver(observer, kNotificationTaxiOrderStatusChange, nullptr,
                     &TLPassengerCarProgressOrderViewController::taxiOrderStatusChange);
  center.addObserver(observer, kNotificationTaxiWalkerCoordChange, nullptr,
                     &TLPassengerCarProgressOrderViewController::taxiWalkerCoordChange);
  center.addObserver(observer, kNotificationTaxiDriverCancelOrder, nullptr,
                     &TLPassengerCarProgressOrderViewController::taxiDriverCancelOrderFromPush);
  startPoll();

  loading = {};
  // Reads order->status, so the opener must have set order before the view loads; firstDetail
  // replaces it later.
  progress.stateNow = static_cast<int>(foundation::integerOf(order->status));
  if (auto app = sharedAppShell()) app->strCurrentVC_name = kScreenName;
  // The screen opens on the coming-driver panel, with the arrived and ride panels hidden.
  driverDistanceView->setHidden(false);
  driverEachedView->setHidden(true);
  runningView->setHidden(true);
  progress.waiting = {};
}

void TLPassengerCarProgressOrderViewController::viewWillDisappear(bool animated) {
  OrderProgressScreen::viewWillDisappear(animated);
  // The waiting timer is stopped here as well as by the base, so it never ticks off screen.
  stopTiming();
}

// ---- Replies ----

void TLPassengerCarProgressOrderViewController::firstDetail(const std::shared_ptr<Order>& reply) {
  // The reply becomes the screen's order and the shell's current order.
  order = reply;
  if (auto app = sharedAppShell()) app->order = reply;
  // The reply's id is copied into order_id, so code reading order_id sees the same order.
  reply->order_id = reply->id;
  const auto& walker = reply->walker;
  // With no walker both labels are blank and the rating counts as 0.
  lblDriverCarNum->setText(walker ? labelText(walker->car_num) : "");
  lblDriverName->setText(walker ? labelText(walker->name) : "");
  initScore(walker ? foundation::numberOf(walker->rating) : 0);
  setImage();
  mapInit();
  drawRoute();
}

void TLPassengerCarProgressOrderViewController::initScore(double rating) {
  // Every star is set, so a lower rating also darkens stars lit before; e.g. lit = 3 lights
  // indices 0–2 and darkens 3 and 4.
  const int lit = taxi::litStars(rating);
  for (int i = 0; i < taxi::kStarCount; ++i)
    imgStar[i]->setImageName(i < lit ? taxi::kStarLitImage : taxi::kStarDarkImage);
}

void TLPassengerCarProgressOrderViewController::setImage() {
  // Loads only when there is a walker and portraitURL yields a URL; otherwise the placeholder
  // stays.
  if (auto url = order->walker ? taxi::portraitURL(order->walker->portrait) : std::nullopt)
    net::ImageLoader::shared().setImage(imgDriverPhoto, *url, taxi::kPortraitPlaceholder);
  // An estimate from the order, later replaced by calculateDistance's route figures.
  lblDriverDistance->setText(taxi::estimateDistanceText(*order));
}

// ---- Status ----

void TLPassengerCarProgressOrderViewController::taxiOrderStatusChange(
    const foundation::Notification& notification) {
  statusChanged(notification);
}

void TLPassengerCarProgressOrderViewController::taxiDriverCancelOrderFromPush(
    const foundation::Notification& notification) {
  driverCancelled(notification);
}

void TLPassengerCarProgressOrderViewController::taxiWalkerCoordChange(
    const foundation::Notification& notification) {
  // Only a position that followPosition accepts updates the ride distance.
  if (auto point = followPosition(notification))
    lblRunningDistance->setText(taxi::positionDistanceText(point->distance));
}

void TLPassengerCarProgressOrderViewController::applyOwn(const op::Effect& effect) {
  // Only the effects listed here act; any other effect, and any timer other than Waiting, does
  // nothing.
  if (std::holds_alternative<op::CalculateDistance>(effect)) {
    calculateDistance();
  } else if (std::holds_alternative<op::FetchRideDetail>(effect)) {
    runningTaxiDataUpdate();
  } else if (std::holds_alternative<op::ReloadOrder>(effect)) {
    getCurrentOrderAllDetail();
  } else if (auto* settle = std::get_if<op::SetSettlement>(&effect)) {
    setSettlement(settle->enabled);
  } else if (auto* start = std::get_if<op::StartTimer>(&effect);
             start && start->timer == op::Timer::Waiting) {
    // The timer's block holds the screen weakly, and once the screen is gone the next tick
    // invalidates the timer itself.
    auto weak = weakSelf<TLPassengerCarProgressOrderViewController>();
    m_timingTimer =
        foundation::RunLoop::main().schedule(op::kWaitingInterval, true, [weak](foundation::Timer& timer) {
          if (auto self = weak.lock())
            self->timingAdd();
          else
            timer.invalidate();
        });
  } else if (auto* stop = std::get_if<op::StopTimer>(&effect); stop && stop->timer == op::Timer::Waiting) {
    stopTiming();
  }
}

void TLPassengerCarProgressOrderViewController::setSettlement(bool enabled) {
  btnSettlement->setEnabled(enabled);
  btnSettlement->setBackgroundColor(colorOf(enabled ? taxi::kSettlementOnColor : taxi::kSettlementOffColor));
}

void TLPassengerCarProgressOrderViewController::timingAdd() {
  // The counter's next step is computed by order_progress from progress and run through apply.
  apply(op::timingAdd(progress));
}

// Calling it again only re-clears the already empty state.
void TLPassengerCarProgressOrderViewController::stopTiming() {
  if (m_timingTimer) m_timingTimer->invalidate();
  m_timingTimer.reset();
  progress.waitingRunning = false;
}

void TLPassengerCarProgressOrderViewController::inValideProgressCheckTimer() {
  // Without a poll timer the waiting timer is left running as well.
  if (!checkOrderProgressTimer) return;
  stopPoll();
  stopTiming();
}

// ---- Coming driver, ride ----

void TLPassengerCarProgressOrderViewController::calculateDistance() {
  // Directions run from the owner's coordinate to the driver's position; the third argument is
  // passed as it stands.
  map::Directions directions({map::MapItem::forCoordinate(ownerCoordinate),
                              map::MapItem::forCoordinate(taxi::driverPosition(*order)), true});
  directions.calculateDirectionsWithCompletionHandler(
      weakly([this](const std::optional<map::DirectionsResponse>& response,
                    const std::optional<map::DirectionsError>& error) {
        // An error, no response, no route or an inert screen leaves the previous texts; otherwise
        // only the first route counts.
        if (inert_ || error || !response || response->routes.empty()) return;
        const map::Route& route = response->routes.front();
        const auto texts = taxi::driverDistanceTexts(route.distance, route.expectedTravelTime);
        lblDriverDistance->setText(texts.km);
        lblEstimateTime->setText(texts.minutes);
      }));
}

void TLPassengerCarProgressOrderViewController::runningTaxiDataUpdate() {
  // The error block is null, so a failed request keeps the last ride figures on screen.
  TLOrderAPI::runingTaxiStateRequestAndWithSuccessBlockAndRequestErrorBlock(
      taxi::rideDetailParams(*order, ownerCoordinate), weakly([this](const Value& reply) {
        if (inert_) return;
        const auto figures = taxi::rideFigures(reply);
        lblRunningDistance->setText(figures.distance);
        lblRunningTime->setText(figures.time);
        lblMoney->setText(figures.fare);
      }),
      nullptr);
}

// ---- Settlement, cancel, back ----

void TLPassengerCarProgressOrderViewController::settlement() {
  // The pay screen receives the current order.
  OrderStatusSwitchManager::jumpToPayVCfromViewAndOrder(shared_from_this(), order);
}

void TLPassengerCarProgressOrderViewController::sendCancel(const std::string& reason) {
  // The base's cancel hook, once a reason is chosen, ends up here.
  terminateOrderWithAnd(reason);
}

void TLPassengerCarProgressOrderViewController::terminateOrderWithAnd(const std::string& reason) {
  auto& preferences = foundation::Preferences::standard();
  // Stored user id and token are read fresh from preferences on each cancel.
  auto params = taxi::cancelParams(*order, preferences.objectForKey(UserDefaultsKeys::kUserId),
                                   preferences.objectForKey(UserDefaultsKeys::kUserToken), reason);
  if (!params) {  // an order with no id at all: nothing to name
    // Shows the cancel's failure alerts without sending any request.
    cancelAnswered(op::CancelOutcome::FailedAlert, std::nullopt);
    return;
  }
  auto answered =
      weakly([this](op::CancelOutcome outcome, const ErrorText& error) { cancelAnswered(outcome, error); });
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
      AppServerPath::kOrderTerminated, *params,
      [answered](const Value& reply, const std::optional<RequestError>&) {
        ResponseModel::initWithAttributesAndRequestSuccessBlockAndRequestErrorBlock(
            reply,
            [answered](const Value&) { answered(op::cancelOutcome(true, std::nullopt), std::nullopt); },
            [answered](const ErrorText& error) { answered(op::cancelOutcome(false, error), error); });
      });
}

void TLPassengerCarProgressOrderViewController::btnBackOnClick() {
  OrderStatusSwitchManager::jumpToFirstPagefromView(shared_from_this());
}

}  // namespace tlvo
