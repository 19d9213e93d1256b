#include "tracking/order_progress_vc.h"

#include <utility>

#include "app/app_delegate.h"
#include "app/push_payload.h"
#include "model/order.h"
#include "model/walk_location.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/image_loader.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/gesture.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "server/afn_helper.h"
#include "server/tl_order_api.h"
#include "store/user_defaults_keys.h"
#include "tracking/order_status_switch_manager.h"
#include "tracking/storyboard_screen_ids.h"
#include "util/view_helpers.h"

namespace tlvo {

namespace {

namespace op = order_progress;
using foundation::Value;

// The captions of the five steps (the layout's).
constexpr const char* kStepCaptions[] = {"司机接单", "司机出发", "到达装货", "运输途中", "到达目的地"};
constexpr const char* kStepUnlitImage = "uncheck_box";
const ui::Color kStepLitColor = ui::Color::orange();

// The text of a value the way a label shows it: nothing for an absent value.
std::string labelText(const Value& v) {
  return v.is_null() ? "" : foundation::textOf(v);
}

}  // namespace

OrderProgressVC::OrderProgressVC() = default;

OrderProgressVC::~OrderProgressVC() {
  foundation::NotificationCenter::defaultCenter().removeObserver(foundation::ObjectId(this));
  if (checkOrderProgressTimer) checkOrderProgressTimer->invalidate();
  if (loadGoodsTimer) loadGoodsTimer->invalidate();
}

std::shared_ptr<ui::Button> OrderProgressVC::addButton(const std::shared_ptr<ui::View>& parent, const char* name,
                                                       const char* title, const ui::Rect& frame,
                                                       void (OrderProgressVC::*action)()) {
  return addActionButton(weakSelf(), parent, name, title, frame, action);
}

void OrderProgressVC::buildLayout() {
  const auto root = view();
  const ui::Rect screen = ui::screenBounds();
  const double W = screen.width(), H = screen.height();
  root->setFrame(screen);

  mapView = addNamedView<map::MapView>(root, "mapView", ui::Rect(0, 0, W, H));

  driverInfoView = addNamedView<ui::ImageView>(root, "driverInfoView", ui::Rect(0, 20, W, kCardHeight));
  driverInfoView->setImageName("driver_card_bg");
  driverInfoView->setUserInteractionEnabled(true);
  imgDriverPhoto = addNamedView<ui::ImageView>(driverInfoView, "imgDriverPhoto", ui::Rect(0, 0, W, 80));
  imgDriverPhoto2 = addNamedView<ui::ImageView>(driverInfoView, "imgDriverPhoto2", ui::Rect(10, 10, 60, 60));
  lblDriverName = addNamedLabel(driverInfoView, "lblDriverName", ui::Rect(80, 8, 140, 20));
  lblDriverCarNum = addNamedLabel(driverInfoView, "lblDriverCarNum", ui::Rect(80, 30, 140, 20));
  lblDriverScore = addNamedLabel(driverInfoView, "lblDriverScore", ui::Rect(80, 52, 60, 20));
  addButton(driverInfoView, "btnCall", "联系司机", ui::Rect(W - 90, 20, 80, 40), &OrderProgressVC::callPhone);
  orderProgressView = addNamedView<ui::View>(driverInfoView, "orderProgressView", ui::Rect(0, 80, W, 64));
  const double stepWidth = W / 5;
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i + 1);
    imgOrderProgress[i] = std::make_shared<ui::ImageView>(ui::Rect(i * stepWidth + stepWidth / 2 - 10, 8, 20, 20));
    imgOrderProgress[i]->setName("imgOrderProgress" + n);
    imgOrderProgress[i]->setImageName(kStepUnlitImage);
    orderProgressView->addSubview(imgOrderProgress[i]);
    lblOrderProgress[i] = std::make_shared<ui::Label>(ui::Rect(i * stepWidth, 34, stepWidth, 20));
    lblOrderProgress[i]->setName("lblOrderProgress" + n);
    lblOrderProgress[i]->setText(kStepCaptions[i]);
    lblOrderProgress[i]->setTextColor(ui::Color::gray());
    orderProgressView->addSubview(lblOrderProgress[i]);
  }
  btnOrderState = addButton(driverInfoView, "btnOrderState", nullptr, ui::Rect(10, 150, W - 20, 40),
                            &OrderProgressVC::orderProgress);
  lblRemark = addNamedLabel(driverInfoView, "lblRemark", ui::Rect(10, 200, W - 20, 30));
  addButton(root, "btnShowRoutes", "路线", ui::Rect(W - 60, 20 + kCardHeight + 10, 50, 30), &OrderProgressVC::showRoutes);
  addButton(root, "btnZoomAdd", "+", ui::Rect(W - 50, 330, 40, 40), &OrderProgressVC::zoomAdd);
  addButton(root, "btnZoomMinus", "-", ui::Rect(W - 50, 375, 40, 40), &OrderProgressVC::zoomMinus);

  // Bottom panel, as the layout places it before the payment mode moves it.
  loadTimeView = addNamedView<ui::View>(root, "loadTimeView",
                                   ui::Rect(0, H - kCancelHeight - kTimeAndMilesHeight - kLoadTimeHeight, W, kLoadTimeHeight));
  lblLoadTime = addNamedLabel(loadTimeView, "lblLoadTime", ui::Rect(10, 5, W - 20, 30));
  timeAndMilesView = addNamedView<ui::View>(root, "timeAndMilesView",
                                       ui::Rect(0, H - kCancelHeight - kTimeAndMilesHeight, W, kTimeAndMilesHeight));
  lblOrderTime = addNamedLabel(timeAndMilesView, "lblOrderTime", ui::Rect(10, 5, W / 2 - 10, 40));
  lblOrdermiles = addNamedLabel(timeAndMilesView, "lblOrdermiles", ui::Rect(W / 2, 5, W / 2 - 10, 40));
  btnCancel = addButton(root, "btnCancel", "取消订单", ui::Rect(0, H - kCancelHeight, W, kCancelHeight),
                        &OrderProgressVC::cancelOrder);
  payView = addNamedView<ui::View>(root, "payView", ui::Rect(0, H - kPayViewHeight, W, kPayViewHeight));
  addButton(payView, "btnPay", "去支付", ui::Rect(10, 8, W - 20, 44), &OrderProgressVC::startPay);
  confirmView = addNamedView<ui::View>(root, "confirmView", ui::Rect(0, H - kConfirmViewHeight, W, kConfirmViewHeight));
  addButton(confirmView, "btnConfirm", "确认发货", ui::Rect(10, 8, W - 20, 44), &OrderProgressVC::confirmBtnClick);

  // Route panel.
  RoutesView = addNamedView<ui::View>(root, "RoutesView", ui::Rect(0, 0, W, H));
  RoutesView->setHidden(true);
  maskView = addNamedView<ui::View>(RoutesView, "maskView", ui::Rect(0, 0, W, H));
  orderInfo = addNamedView<ui::View>(root, "orderInfo", ui::Rect(20, 120, W - 40, 130));
  lblStart = addNamedLabel(orderInfo, "lblStart", ui::Rect(10, 10, 40, 20), "起点");
  lblStartRoute = addNamedLabel(orderInfo, "lblStartRoute", ui::Rect(55, 10, W - 105, 40));
  lblEnd = addNamedLabel(orderInfo, "lblEnd", ui::Rect(10, 60, 40, 20), "终点");
  lblEndRoute = addNamedLabel(orderInfo, "lblEndRoute", ui::Rect(55, 60, W - 105, 40));
  addButton(orderInfo, "btnHiddenOrderInfo", "关闭", ui::Rect(W - 100, 100, 50, 25), &OrderProgressVC::hiddenOrderInfo);

  btnBack = addButton(root, "btnBack", nullptr, ui::Rect(10, 26, 30, 30), &OrderProgressVC::btnBackOnClick);
  btnBack->setImage("back");
}

void OrderProgressVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  buildLayout();
  if (!order) order = std::make_shared<Order>();
  imgDriverPhoto2->setCornerRadius(imgDriverPhoto2->frame().width() / 2);
  imgDriverPhoto2->setClipsToBounds(true);

  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  auto weak = weakSelf();
  tap->addTarget(weak, [weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->dismissMaskView();
  });
  maskView->addGestureRecognizer(tap);
  mapView->setDelegate(self<map::MapViewDelegate>());
  progress.flag = false;
  progress.layout = {ui::screenBounds().height(), btnCancel->frame().height(), timeAndMilesView->frame().height(),
                     loadTimeView->frame().height(), driverInfoView->frame().height()};

  getCurrentOrderAllDetail();
  initViewFromPayMode();

  auto& center = foundation::NotificationCenter::defaultCenter();
  center.addObserver(weak, kNotificationOrderStatusChange, nullptr, &OrderProgressVC::orderStatusChange);
  center.addObserver(weak, kNotificationWalkerCoordChange, nullptr, &OrderProgressVC::walkerCoordChange);
  center.addObserver(weak, kNotificationDriverCancelOrder, nullptr, &OrderProgressVC::driverCancelOrderFromPush);

  checkOrderProgressTimer =
      foundation::RunLoop::main().schedule(op::kPollInterval, true, [weak](foundation::Timer& timer) {
        if (auto self = weak.lock())
          self->checkOrderProgress();
        else
          timer.invalidate();
      });
  progress.pollRunning = true;
  checkOrderProgress();

  loading = {};
  progress.stateNow = static_cast<int>(foundation::integerOf(order->status));

  payView->setHidden(true);
  const ui::Rect confirm = confirmView->frame();
  confirmView->setFrame(ui::Rect(0, ui::screenBounds().height() + confirm.height(), confirm.width(), confirm.height()));
  if (auto app = sharedAppDelegate()) app->strCurrentVC_name = kScreenName;
}

void OrderProgressVC::viewWillAppear(bool animated) {
  BaseVC::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  progress.stateNow = static_cast<int>(foundation::integerOf(order->status));
}

void OrderProgressVC::viewWillDisappear(bool animated) {
  BaseVC::viewWillDisappear(animated);
  inValideProgressCheckTimer();
  stopLoadingTimer();
  foundation::NotificationCenter::defaultCenter().removeObserver(foundation::ObjectId(this));
  inert_ = true;
}

op::Context OrderProgressVC::context() const {
  return op::contextOf(*order);
}

// ---- Requests ----

void OrderProgressVC::post(const char* path, RecordClass cls, const char* node, ResponseModel::NodesBlock success,
                           ResponseModel::ErrorBlock failure) {
  auto& preferences = foundation::Preferences::standard();
  const Value params = op::detailParams(*order, preferences.objectForKey(UserDefaultsKeys::kUserId),
                                        preferences.objectForKey(UserDefaultsKeys::kUserToken));
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
      path, params,
      [cls, node = std::string(node), success = std::move(success), failure = std::move(failure)](
          const Value& reply, const std::optional<RequestError>&) {
        ResponseModel::initWithAttributesAndObjClsArrayAndObjectNamesAndRequestSuccessBlockAndRequestErrorBlock(
            reply, {cls}, {node}, success, failure);
      });
}

void OrderProgressVC::getOrderDetailWithAnd(ResponseModel::NodesBlock success, ResponseModel::ErrorBlock failure) {
  post(op::kOrderDetailPath, RecordClass::of<Order>(), op::kOrderNode, std::move(success), std::move(failure));
}

void OrderProgressVC::getWalkerLocationWithAnd(ResponseModel::NodesBlock success, ResponseModel::ErrorBlock failure) {
  post(op::kTrackPath, RecordClass::of<WalkLocation>(), op::kLocationsNode, std::move(success), std::move(failure));
}

void OrderProgressVC::showLoginExpiredAlertFor(const ErrorText& error) {
  if (!ServerErrorCode::isLoginExpired(error)) return;
  auto alert = std::make_shared<ui::AlertView>("", LoginExpiredAlert::kMessage, self<ui::AlertViewDelegate>(),
                                               ui::localizedString("OK"));
  alert->setTag(LoginExpiredAlert::kTag);
  alert->show();
}

void OrderProgressVC::checkOrderProgress() {
  getOrderDetail();
  locateWalker();
}

void OrderProgressVC::requestDetail(void (OrderProgressVC::*then)(const std::shared_ptr<Order>&)) {
  auto weak = weakSelf();
  getOrderDetailWithAnd(
      [weak, then](const std::vector<MappedNode>& nodes) {
        auto self = weak.lock();
        if (!self || self->inert_) return;
        if (auto reply = op::replyOrder(nodes)) ((*self).*then)(reply);
      },
      [weak](const ErrorText& error) {
        auto self = weak.lock();
        if (self && !self->inert_) self->showLoginExpiredAlertFor(error);
      });
}

void OrderProgressVC::getOrderDetail() {
  requestDetail(&OrderProgressVC::detailPolled);
}

void OrderProgressVC::detailPolled(const std::shared_ptr<Order>& reply) {
  order = reply;
  foundation::NotificationCenter::defaultCenter().post(kNotificationOrderStatusChange, foundation::ObjectId(this),
                                                       op::statusUserInfo(*order));
}

void OrderProgressVC::locateWalker() {
  auto weak = weakSelf();
  getWalkerLocationWithAnd(
      [weak](const std::vector<MappedNode>& nodes) {
        auto self = weak.lock();
        if (!self || self->inert_) return;
        self->walkerTrack = nodes.empty() ? std::vector<std::shared_ptr<WalkLocation>>{}
                                          : nodes.front().records<WalkLocation>();
        if (!op::drawsTrack(*self->walkerTrack)) return;
        self->mapView->removeAnnotations(self->mapView->annotations());
        self->drawRoute();
      },
      nullptr);
}

void OrderProgressVC::getCurrentOrderAllDetail() {
  requestDetail(&OrderProgressVC::firstDetail);
}

void OrderProgressVC::firstDetail(const std::shared_ptr<Order>& reply) {
  order = reply;
  if (auto app = sharedAppDelegate()) app->order = reply;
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

// ---- Layout and status ----

void OrderProgressVC::initViewFromPayMode() {
  apply(op::payModeLayout(progress, op::cargoPayModeLayout(), context().paymentMode));
  if (order->walker && !order->walker->portrait.is_null()) {
    const std::string url = foundation::textOf(order->walker->portrait);
    net::ImageLoader::shared().setImage(imgDriverPhoto, url, "");
    net::ImageLoader::shared().setImage(imgDriverPhoto2, url, "");
  }
}

void OrderProgressVC::apply(const op::Effects& effects) {
  for (const auto& effect : effects) {
    if (auto* lit = std::get_if<op::LightSteps>(&effect)) {
      for (int i = 0; i < lit->count && i < 5; ++i) {
        imgOrderProgress[i]->setImageName(op::kStepLitImage);
        lblOrderProgress[i]->setTextColor(kStepLitColor);
      }
    } else if (auto* hidden = std::get_if<op::SetHidden>(&effect)) {
      if (auto v = view()->viewNamed(hidden->view)) v->setHidden(hidden->hidden);
    } else if (auto* move = std::get_if<op::MoveView>(&effect)) {
      if (auto v = view()->viewNamed(move->view)) {
        ui::Rect f = v->frame();
        v->setFrame(ui::Rect(move->x.value_or(f.minX()), move->top, f.width(), f.height()));
      }
    } else if (auto* resize = std::get_if<op::ResizeView>(&effect)) {
      if (auto v = view()->viewNamed(resize->view)) {
        ui::Rect f = v->frame();
        v->setFrame(ui::Rect(f.minX(), f.minY(), f.width(), resize->height));
      }
    } else if (auto* image = std::get_if<op::SetImage>(&effect)) {
      if (auto button = view()->viewNamed<ui::Button>(image->view)) button->setImage(image->image);
    } else if (auto* start = std::get_if<op::StartTimer>(&effect)) {
      if (start->timer != op::Timer::Loading) continue;
      auto weak = weakSelf();
      loadGoodsTimer = foundation::RunLoop::main().schedule(op::kLoadingInterval, true, [weak](foundation::Timer& timer) {
        if (auto self = weak.lock())
          self->loadGoodsChangeTime();
        else
          timer.invalidate();
      });
    } else if (auto* stop = std::get_if<op::StopTimer>(&effect)) {
      if (stop->timer == op::Timer::Poll)
        inValideProgressCheckTimer();
      else
        stopLoadingTimer();
    } else if (std::holds_alternative<op::SlideConfirmIn>(effect)) {
      ownerConfirmed();
    } else if (std::holds_alternative<op::FetchOrderDetail>(effect)) {
      getOrderDetail();
    } else if (auto* alert = std::get_if<op::ShowAlert>(&effect)) {
      auto panel = std::make_shared<ui::AlertView>(alert->title, alert->message, self<ui::AlertViewDelegate>(),
                                                   ui::localizedString("OK"));
      panel->setTag(alert->tag);
      panel->show();
    }
  }
}

void OrderProgressVC::orderStatusChange(const foundation::Notification& notification) {
  const bool ownRepost = notification.sender == foundation::ObjectId(this);
  apply(op::handleStatus(progress, op::cargoTables(), op::StatusEvent::from(notification.userInfo, ownRepost),
                         context()));
}

void OrderProgressVC::driverCancelOrderFromPush(const foundation::Notification& notification) {
  apply(op::handleDriverCancel(progress, op::StatusEvent::from(notification.userInfo), context()));
}

void OrderProgressVC::walkerCoordChange(const foundation::Notification& notification) {
  if (!op::concernsOrder(op::eventOrderId(notification.userInfo), context()) || !walkerTrack) return;
  auto point = op::positionPoint(notification.userInfo);
  if (!point) return;
  walkerTrack->push_back(std::move(point));
  drawRoute();
}

void OrderProgressVC::inValideProgressCheckTimer() {
  if (checkOrderProgressTimer) checkOrderProgressTimer->invalidate();
  checkOrderProgressTimer.reset();
  progress.pollRunning = false;
}

void OrderProgressVC::stopLoadingTimer() {
  if (loadGoodsTimer) loadGoodsTimer->invalidate();
  loadGoodsTimer.reset();
  progress.loadingRunning = false;
}

void OrderProgressVC::loadGoodsChangeTime() {
  lblLoadTime->setText(loading.tick());
}

// ---- Confirmation, cancel, pay, call, back ----

void OrderProgressVC::ownerConfirmed() {
  const double H = ui::screenBounds().height();
  auto confirm = confirmView;
  ui::View::animate(op::kConfirmSlideSeconds, [confirm, H] {
    const ui::Rect f = confirm->frame();
    confirm->setFrame(ui::Rect(0, H - f.height(), f.width(), f.height()));
  });
}

void OrderProgressVC::confirmBtnClick() {
  auto alert = std::make_shared<ui::AlertView>("", op::kConfirmQuestion, self<ui::AlertViewDelegate>(), "取消",
                                               std::vector<std::string>{"确定"});
  alert->setTag(op::kConfirmTag);
  alert->show();
}

void OrderProgressVC::sendConfirmation() {
  auto weak = weakSelf();
  TLOrderAPI::ownerConfirmedRequestWithOrderIDSuccessBlockAndRequestErrorBlock(
      op::confirmationOrderId(*order),
      [weak](const std::vector<MappedNode>& nodes) {
        auto self = weak.lock();
        if (!self || self->inert_) return;
        auto reply = op::replyOrder(nodes);
        if (!reply) return;
        self->confirmView->removeFromSuperview();
        self->progress.confirmViewThere = false;
        self->order = reply;
        if (auto app = sharedAppDelegate()) app->order = reply;
        AppDelegate::showToastMessage(op::kConfirmedToast, op::kConfirmedToastSeconds);
      },
      nullptr);
}

void OrderProgressVC::cancelOrder() {
  auto alert = std::make_shared<ui::AlertView>(op::kCancelReasonTitle, "", self<ui::AlertViewDelegate>(), "取消",
                                               std::vector<std::string>{"OK"});
  alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
  alert->setTag(op::kCancelReasonTag);
  alert->show();
}

void OrderProgressVC::sendCancel(const std::string& reason) {
  auto weak = weakSelf();
  auto outcome = [weak](op::CancelOutcome result, const ErrorText& error) {
    auto self = weak.lock();
    if (!self || self->inert_) return;
    switch (result) {
      case op::CancelOutcome::Home:
        OrderStatusSwitchManager::jumpToFirstPagefromView(self);
        break;
      case op::CancelOutcome::LoginExpired:
        self->showLoginExpiredAlertFor(error);
        break;
      case op::CancelOutcome::FailedAlert:
        std::make_shared<ui::AlertView>("", op::kCancelFailedText, std::weak_ptr<ui::AlertViewDelegate>(),
                                        ui::localizedString("OK"))
            ->show();
        break;
    }
  };
  TLOrderAPI::terminateOrdeWithIDAndRemarkWithAnd(
      static_cast<int>(op::cancelOrderId(*order)), reason,
      [outcome](const Value&) { outcome(op::cancelOutcome(true, std::nullopt), std::nullopt); },
      [outcome](const ErrorText& error) { outcome(op::cancelOutcome(false, error), error); });
}

void OrderProgressVC::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  switch (op::alertAnswer(alert.tag(), buttonIndex)) {
    case op::AlertAnswer::SendCancel: {
      auto field = alert.textFieldAtIndex(0);
      sendCancel(field ? field->text() : "");
      break;
    }
    case op::AlertAnswer::JumpToLogin:
      OrderStatusSwitchManager::jumpToLoginWithVC(shared_from_this());
      break;
    case op::AlertAnswer::JumpHome:
      OrderStatusSwitchManager::jumpToFirstPagefromView(shared_from_this());
      break;
    case op::AlertAnswer::SendConfirmation:
      sendConfirmation();
      break;
    case op::AlertAnswer::Nothing:
      break;
  }
}

void OrderProgressVC::startPay() {
  auto pay = ui::ScreenRegistry::shared().instantiate(StoryboardScreenIds::kTLPayViewController,
                                                      StoryboardScreenIds::kPayVC);
  if (auto carrying = std::dynamic_pointer_cast<OrderCarrying>(pay)) carrying->setOrder(order);
  presentViewController(pay, true);
}

void OrderProgressVC::callPhone() {
  if (!order->walker) return;
  if (auto url = op::callURL(order->walker->phone)) ui::Application::shared().openURL(*url);
}

void OrderProgressVC::btnBackOnClick() {
  if (auto navigation = navigationController())
    navigation->popToRootViewController(true);
  else
    dismissViewController(true);
  AppDelegate::showToastMessage(op::kBackToast, op::kBackToastSeconds);
}

// ---- Route panel ----

void OrderProgressVC::showRoutes() {
  auto routes = RoutesView, info = orderInfo;
  ui::View::animate(op::kRouteFadeSeconds, [routes, info] {
    routes->setAlpha(1);
    info->setAlpha(1);
  });
  RoutesView->setHidden(!RoutesView->isHidden());
  orderInfo->setHidden(RoutesView->isHidden());
}

void OrderProgressVC::dismissMaskView() {
  auto routes = RoutesView, info = orderInfo;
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
  orderInfo->setHidden(true);
}

}  // namespace tlvo
