/*
 * The cargo order-in-progress screen. It builds its whole layout in code and plugs into the shared
 * skeleton through the kCargo kind. On load it runs the first detail step and the pay-mode layout,
 * observes the status, driver-position and driver-cancel notifications, and starts the poll.
 * Decisions from the core arrive as effects: the skeleton carries out the common ones, and
 * applyOwn handles the step lights, the confirm panel and detail re-fetches. The file also holds
 * the owner's confirmation and cancel requests, the pay screen, the back button and the route
 * panel's show and hide.
 */
#include "tracking/order_progress_vc.h"

#include <utility>

#include "model/order.h"
#include "model/walk_location.h"
#include "navigation/app_shell.h"
#include "navigation/push_payload.h"
#include "navigation/storyboard_screen_ids.h"
#include "platform/net/image_loader.h"
#include "platform/ui/controls.h"
#include "platform/ui/gesture.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "server/app_texts.h"
#include "server/tl_order_api.h"
#include "util/screen_layout.h"

namespace tlvo {

namespace {

namespace op = order_progress;
using foundation::Value;
using layout::addLabel;
using layout::addView;
using layout::labelText;

// The captions of the five steps (the layout's).
constexpr const char* kStepCaptions[] = {"司机接单", "司机出发", "到达装货", "运输途中", "到达目的地"};
// A step icon starts with this image. applyOwn switches it to op::kStepLitImage and the caption to
// kStepLitColor.
constexpr const char* kStepUnlitImage = "uncheck_box";
const ui::Color kStepLitColor = ui::Color::orange();

// The id is sent as an integer. Polled details do not replace the shell's order (firstDetail does
// that itself), and a failed track request gets no login-expiry handling.
const OrderProgressScreen::Kind kCargo{kNotificationOrderStatusChange,
                                       &op::cargoTables,
                                       op::kUserPinImage,
                                       op::kDriverPinImage,
                                       op::IdForm::Integer,
                                       false,
                                       false};

}  // namespace

OrderProgressVC::OrderProgressVC() : OrderProgressScreen(kCargo) {}

// Every frame is derived from the screen's width W and height H.
void OrderProgressVC::buildLayout() {
  const auto addButton = layout::buttonsOf(self<OrderProgressVC>());
  const auto root = view();
  const ui::Rect screen = layout::fillScreen(*root);
  const double W = screen.width(), H = screen.height();

  mapView = addView<map::MapView>(*root, "mapView", ui::Rect(0, 0, W, H));

  driverInfoView = addView<ui::ImageView>(*root, "driverInfoView", ui::Rect(0, 20, W, kCardHeight));
  driverInfoView->setImageName("driver_card_bg");
  driverInfoView->setUserInteractionEnabled(true);
  imgDriverPhoto = addView<ui::ImageView>(*driverInfoView, "imgDriverPhoto", ui::Rect(0, 0, W, 80));
  imgDriverPhoto2 = addView<ui::ImageView>(*driverInfoView, "imgDriverPhoto2", ui::Rect(10, 10, 60, 60));
  lblDriverName = addLabel(*driverInfoView, "lblDriverName", ui::Rect(80, 8, 140, 20));
  lblDriverCarNum = addLabel(*driverInfoView, "lblDriverCarNum", ui::Rect(80, 30, 140, 20));
  lblDriverScore = addLabel(*driverInfoView, "lblDriverScore", ui::Rect(80, 52, 60, 20));
  addButton(*driverInfoView, "btnCall", ui::Rect(W - 90, 20, 80, 40), "联系司机",
            &OrderProgressVC::callPhone);
  orderProgressView = addView<ui::View>(*driverInfoView, "orderProgressView", ui::Rect(0, 80, W, 64));
  // Worked example: with W = 375 each step is 75 wide, so icon 2 sits at x = 150 + 37.5 - 10 =
  // 177.5, centred over its caption.
  const double stepWidth = W / 5;
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i + 1);
    imgOrderProgress[i] = layout::addImage(*orderProgressView, "imgOrderProgress" + n,
                                           ui::Rect(i * stepWidth + stepWidth / 2 - 10, 8, 20, 20));
    imgOrderProgress[i]->setImageName(kStepUnlitImage);
    lblOrderProgress[i] = addLabel(*orderProgressView, "lblOrderProgress" + n,
                                   ui::Rect(i * stepWidth, 34, stepWidth, 20), kStepCaptions[i]);
    lblOrderProgress[i]->setTextColor(ui::Color::gray());
  }
  btnOrderState = addButton(*driverInfoView, "btnOrderState", ui::Rect(10, 150, W - 20, 40), "",
                            &OrderProgressVC::orderProgress);
  lblRemark = addLabel(*driverInfoView, "lblRemark", ui::Rect(10, 200, W - 20, 30));
  addButton(*root, "btnShowRoutes", ui::Rect(W - 60, 20 + kCardHeight + 10, 50, 30), "路线",
            &OrderProgressVC::showRoutes);
  addButton(*root, "btnZoomAdd", ui::Rect(W - 50, 330, 40, 40), "+", &OrderProgressVC::zoomAdd);
  addButton(*root, "btnZoomMinus", ui::Rect(W - 50, 375, 40, 40), "-", &OrderProgressVC::zoomMinus);

  // Bottom panel, as the layout places it before the payment mode moves it.
  loadTimeView = addView<ui::View>(
      *root, "loadTimeView",
      ui::Rect(0, H - kCancelHeight - kTimeAndMilesHeight - kLoadTimeHeight, W, kLoadTimeHeight));
  // The bottom panel stacks from the bottom up: btnCancel, then timeAndMilesView, then
  // loadTimeView.
  lblLoadTime = addLabel(*loadTimeView, "lblLoadTime", ui::Rect(10, 5, W - 20, 30));
  timeAndMilesView =
      addView<ui::View>(*root, "timeAndMilesView",
                        ui::Rect(0, H - kCancelHeight - kTimeAndMilesHeight, W, kTimeAndMilesHeight));
  lblOrderTime = addLabel(*timeAndMilesView, "lblOrderTime", ui::Rect(10, 5, W / 2 - 10, 40));
  lblOrdermiles = addLabel(*timeAndMilesView, "lblOrdermiles", ui::Rect(W / 2, 5, W / 2 - 10, 40));
  btnCancel = addButton(*root, "btnCancel", ui::Rect(0, H - kCancelHeight, W, kCancelHeight), "取消订单",
                        &OrderProgressVC::cancelOrder);
  // Both panels are placed at the bottom here. viewDidLoad then hides payView and moves
  // confirmView below the screen.
  payView = addView<ui::View>(*root, "payView", ui::Rect(0, H - kPayViewHeight, W, kPayViewHeight));
  addButton(*payView, "btnPay", ui::Rect(10, 8, W - 20, 44), "去支付", &OrderProgressVC::startPay);
  confirmView =
      addView<ui::View>(*root, "confirmView", ui::Rect(0, H - kConfirmViewHeight, W, kConfirmViewHeight));
  addButton(*confirmView, "btnConfirm", ui::Rect(10, 8, W - 20, 44), "确认发货",
            &OrderProgressVC::confirmBtnClick);

  // Route panel.
  RoutesView = addView<ui::View>(*root, "RoutesView", ui::Rect(0, 0, W, H));
  // The route panel stays hidden until showRoutes toggles it.
  RoutesView->setHidden(true);
  maskView = addView<ui::View>(*RoutesView, "maskView", ui::Rect(0, 0, W, H));
  // orderInfo is a child of root, not of RoutesView, so showRoutes, dismissMaskView and
  // hiddenOrderInfo each hide it separately.
  orderInfo = addView<ui::View>(*root, "orderInfo", ui::Rect(20, 120, W - 40, 130));
  lblStart = addLabel(*orderInfo, "lblStart", ui::Rect(10, 10, 40, 20), "起点");
  lblStartRoute = addLabel(*orderInfo, "lblStartRoute", ui::Rect(55, 10, W - 105, 40));
  lblEnd = addLabel(*orderInfo, "lblEnd", ui::Rect(10, 60, 40, 20), "终点");
  lblEndRoute = addLabel(*orderInfo, "lblEndRoute", ui::Rect(55, 60, W - 105, 40));
  addButton(*orderInfo, "btnHiddenOrderInfo", ui::Rect(W - 100, 100, 50, 25), "关闭",
            &OrderProgressVC::hiddenOrderInfo);

  btnBack = addButton(*root, "btnBack", ui::Rect(10, 26, 30, 30), "", &OrderProgressVC::btnBackOnClick);
  btnBack->setImage("back");
}

void OrderProgressVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  buildLayout();
  // The frame exists only after buildLayout. Half the width makes the photo round: a 60-wide photo
  // gets radius 30.
  imgDriverPhoto2->setCornerRadius(imgDriverPhoto2->frame().width() / 2);
  imgDriverPhoto2->setClipsToBounds(true);

  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  // Tapping the mask closes the route panel. The target is held weakly through weak_from_this.
  tap->addTarget(weak_from_this(), [this](ui::GestureRecognizer&) { dismissMaskView(); });
  maskView->addGestureRecognizer(tap);
  // prepareLoad must come before anything reads order, since it supplies an empty order when none
  // was given. It also hands over the panel heights the tables place views with.
  prepareLoad(btnCancel->frame().height(), timeAndMilesView->frame().height(), loadTimeView->frame().height(),
              driverInfoView->frame().height());

  getCurrentOrderAllDetail();
  initViewFromPayMode();

  auto& center = foundation::NotificationCenter::defaultCenter();
  const auto observer = self<OrderProgressVC>();
  // This is also kCargo's status notification, so each polled detail re-posted by the skeleton
  // reaches orderStatusChange as a push does.
  center.addObserver(observer, kNotificationOrderStatusChange, nullptr, &OrderProgressVC::orderStatusChange);
  center.addObserver(observer, kNotificationWalkerCoordChange, nullptr, &OrderProgressVC::walkerCoordChange);
  center.addObserver(observer, kNotificationDriverCancelOrder, nullptr,
                     &OrderProgressVC::driverCancelOrderFromPush);

  startPoll();

  // The loading counter is reset, and stateNow is read from the order as the screen has it at this
  // point.
  loading = {};
  progress.stateNow = static_cast<int>(foundation::integerOf(order->status));

  payView->setHidden(true);
  const ui::Rect confirm = confirmView->frame();
  // Parks the confirm panel off screen, at screen height plus its own height, so ownerConfirmed
  // can slide it up.
  confirmView->setFrame(
      ui::Rect(0, ui::screenBounds().height() + confirm.height(), confirm.width(), confirm.height()));
  if (auto app = sharedAppShell()) app->strCurrentVC_name = kScreenName;
}

// kCargo's everyDetailIsTheOrder is false, so the reply is set as both the screen's and the
// shell's order here, and its id is copied into order_id. Driver labels go empty when there is no
// walker. The remark is overwritten only by a non-empty rating. The map and route are set up from
// this reply.
void OrderProgressVC::firstDetail(const std::shared_ptr<Order>& reply) {
  order = reply;
  if (auto app = sharedAppShell()) app->order = reply;
  reply->order_id = reply->id;
  const auto& walker = reply->walker;
  lblDriverName->setText(walker ? labelText(walker->name) : "");
  lblDriverCarNum->setText(walker ? labelText(walker->car_num) : "");
  lblDriverScore->setText(walker ? labelText(walker->rating) : "");
  if (std::string rating = labelText(reply->rating); !rating.empty()) lblRemark->setText(rating);
  lblStartRoute->setText(labelText(reply->starting_address));
  lblEndRoute->setText(labelText(reply->destination_address));
  mapInit();
  drawRoute();
}

void OrderProgressVC::mapInit() {
  OrderProgressScreen::mapInit();
  // After the base set-up, the route info card is hidden.
  orderInfo->setHidden(true);
}

// ---- Layout and status ----

void OrderProgressVC::initViewFromPayMode() {
  // Panel placement follows the payment mode through the core's tables. Both photo views load the
  // same portrait URL, and only when the walker has a portrait that is not null.
  apply(op::payModeLayout(progress, op::cargoPayModeLayout(), context().paymentMode));
  if (order->walker && !order->walker->portrait.is_null()) {
    const std::string url = foundation::textOf(order->walker->portrait);
    net::ImageLoader::shared().setImage(imgDriverPhoto, url, "");
    net::ImageLoader::shared().setImage(imgDriverPhoto2, url, "");
  }
}

// Handles four effect kinds and ignores any others. LightSteps lights the first count steps,
// capped at 5: a count of 3 lights steps 0 to 2. Steps are never unlit here.
void OrderProgressVC::applyOwn(const op::Effect& effect) {
  if (auto* lit = std::get_if<op::LightSteps>(&effect)) {
    for (int i = 0; i < lit->count && i < 5; ++i) {
      imgOrderProgress[i]->setImageName(op::kStepLitImage);
      lblOrderProgress[i]->setTextColor(kStepLitColor);
    }
  } else if (std::holds_alternative<op::SlideConfirmIn>(effect)) {
    ownerConfirmed();
  } else if (std::holds_alternative<op::RemoveConfirm>(effect)) {
    confirmView->removeFromSuperview();
  } else if (std::holds_alternative<op::FetchOrderDetail>(effect)) {
    getOrderDetail();
  }
}

// These three handlers forward their notification to the skeleton's shared handling.
void OrderProgressVC::orderStatusChange(const foundation::Notification& notification) {
  statusChanged(notification);
}

void OrderProgressVC::driverCancelOrderFromPush(const foundation::Notification& notification) {
  driverCancelled(notification);
}

void OrderProgressVC::walkerCoordChange(const foundation::Notification& notification) {
  followPosition(notification);
}

void OrderProgressVC::loadGoodsChangeTime() {
  // The text each tick returns is shown in lblLoadTime.
  lblLoadTime->setText(loading.tick());
}

// ---- Confirmation, cancel, pay, call, back ----

void OrderProgressVC::ownerConfirmed() {
  const double H = ui::screenBounds().height();
  auto confirm = confirmView;
  // Slides the panel up from its parked position until its bottom meets the screen's bottom.
  ui::View::animate(op::kConfirmSlideSeconds, [confirm, H] {
    const ui::Rect f = confirm->frame();
    confirm->setFrame(ui::Rect(0, H - f.height(), f.width(), f.height()));
  });
}

void OrderProgressVC::confirmBtnClick() {
  auto alert = std::make_shared<ui::AlertView>("", op::kConfirmQuestion, self<ui::AlertViewDelegate>(),
                                               "取消", std::vector<std::string>{"确定"});
  // The tag routes the button press to the skeleton's alertViewClickedButtonAtIndex, with this
  // screen as delegate.
  alert->setTag(op::kConfirmTag);
  alert->show();
}

void OrderProgressVC::sendConfirmation() {
  TLOrderAPI::ownerConfirmedRequestWithOrderIDSuccessBlockAndRequestErrorBlock(
      op::confirmationOrderId(*order), weakly([this](const std::vector<MappedNode>& nodes) {
        if (inert_) return;
        auto reply = op::replyOrder(nodes);
        if (!reply) return;
        confirmView->removeFromSuperview();
        progress.confirmViewThere = false;
        order = reply;
        if (auto app = sharedAppShell()) app->order = reply;
        AppShell::showToastMessage(op::kConfirmedToast, op::kConfirmedToastSeconds);
      }),
      nullptr);
}

void OrderProgressVC::sendCancel(const std::string& reason) {
  // Both answers pass through cancelOutcome into cancelAnswered. The success path carries no
  // error. Because the callback is wrapped with weakly, an answer that arrives after the screen is
  // gone does not reach it.
  auto answered =
      weakly([this](op::CancelOutcome outcome, const ErrorText& error) { cancelAnswered(outcome, error); });
  TLOrderAPI::terminateOrdeWithIDAndRemarkWithAnd(
      static_cast<int>(op::cancelOrderId(*order)), reason,
      [answered](const Value&) { answered(op::cancelOutcome(true, std::nullopt), std::nullopt); },
      [answered](const ErrorText& error) { answered(op::cancelOutcome(false, error), error); });
}

void OrderProgressVC::startPay() {
  auto pay = ui::ScreenRegistry::shared().instantiate(StoryboardScreenIds::kTLPayViewController,
                                                      StoryboardScreenIds::kPayVC);
  // The pay screen receives the order only if it implements OrderCarrying.
  if (auto carrying = std::dynamic_pointer_cast<OrderCarrying>(pay)) carrying->setOrder(order);
  presentViewController(pay, true);
}

void OrderProgressVC::btnBackOnClick() {
  // Pops to the navigation root when there is a navigation controller and dismisses otherwise. The
  // toast appears in both cases.
  if (auto navigation = navigationController())
    navigation->popToRootViewController(true);
  else
    dismissViewController(true);
  AppShell::showToastMessage(AppTexts::kFindInOrderManager, op::kBackToastSeconds);
}

// ---- Route panel ----

void OrderProgressVC::showRoutes() {
  auto routes = RoutesView, info = orderInfo;
  // Alpha is restored to 1 here because dismissMaskView fades it to 0. orderInfo's hidden state
  // follows the panel's toggled state.
  ui::View::animate(op::kRouteFadeSeconds, [routes, info] {
    routes->setAlpha(1);
    info->setAlpha(1);
  });
  RoutesView->setHidden(!RoutesView->isHidden());
  orderInfo->setHidden(RoutesView->isHidden());
}

void OrderProgressVC::dismissMaskView() {
  auto routes = RoutesView, info = orderInfo;
  // The views fade out first and are hidden only in the completion block. Their alpha stays 0
  // until showRoutes restores it.
  ui::View::animate(
      op::kRouteFadeSeconds,
      [routes, info] {
        routes->setAlpha(0);
        info->setAlpha(0);
      },
      [routes, info](bool) {
        routes->setHidden(true);
        info->setHidden(true);
      });
}

void OrderProgressVC::hiddenOrderInfo() {
  // Hides only the info card; RoutesView and its mask stay visible.
  orderInfo->setHidden(true);
}

}  // namespace tlvo
