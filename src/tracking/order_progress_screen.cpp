/*
 * Runs the order-in-progress screen for whichever kind `kind_` describes: it polls the order
 * detail and the driver's track every 10 s, re-posts each detail reply as a status notification,
 * and hands status, driver-cancel and position events to the order_progress functions, whose
 * effects apply() carries out on named views and timers. `progress` holds the state those
 * functions read and change across events. Once viewWillDisappear sets inert_, replies and answers
 * that still arrive change nothing. Effects the shared apply() does not handle go to applyOwn.
 */
#include "tracking/order_progress_screen.h"

#include <utility>

#include "model/order.h"
#include "model/walk_location.h"
#include "navigation/app_shell.h"
#include "navigation/order_status_switch_manager.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_input.h"
#include "platform/ui/views.h"
#include "server/afn_helper.h"
#include "server/app_server_paths.h"
#include "server/app_texts.h"
#include "server/tl_order_api.h"
#include "store/user_defaults_keys.h"

namespace tlvo {

namespace {

namespace op = order_progress;
using foundation::Value;

}  // namespace

// Observers are removed and both timers invalidated, so no notification or tick is delivered for a
// destroyed screen.
OrderProgressScreen::~OrderProgressScreen() {
  foundation::NotificationCenter::defaultCenter().removeObserver(foundation::ObjectId(this));
  if (checkOrderProgressTimer) checkOrderProgressTimer->invalidate();
  if (loadGoodsTimer) loadGoodsTimer->invalidate();
}

// Must run before the first status event: the layout heights are what the tables' Top values are
// taken of, e.g. Top{1,-1,-1,0} with a screen of 812, cancel 50 and times 60 gives a top of 702.
// Clearing flag lets the first driver-cancel alert show.
void OrderProgressScreen::prepareLoad(double cancelHeight, double timeAndMilesHeight, double loadTimeHeight,
                                      double cardHeight) {
  if (!order) order = std::make_shared<Order>();
  mapView->setDelegate(self<map::MapViewDelegate>());
  progress.flag = false;
  progress.layout = {ui::screenBounds().height(), cancelHeight, timeAndMilesHeight, loadTimeHeight,
                     cardHeight};
}

void OrderProgressScreen::viewWillAppear(bool animated) {
  BaseVC::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  // Re-read on each appearance, because the gate ignores positive states below stateNow.
  progress.stateNow = static_cast<int>(foundation::integerOf(order->status));
}

void OrderProgressScreen::viewWillDisappear(bool animated) {
  BaseVC::viewWillDisappear(animated);
  inValideProgressCheckTimer();
  stopLoadingTimer();
  foundation::NotificationCenter::defaultCenter().removeObserver(foundation::ObjectId(this));
  // Set after the observers go; every reply and cancel callback checks it, so late replies neither
  // update the screen nor raise alerts.
  inert_ = true;
}

op::Context OrderProgressScreen::context() const {
  return op::contextOf(*order);
}

// ---- Timers ----

void OrderProgressScreen::startPoll() {
  // The timer holds the screen weakly; once the screen is gone, its next tick invalidates the
  // timer.
  auto weak = weakSelf();
  checkOrderProgressTimer =
      foundation::RunLoop::main().schedule(op::kPollInterval, true, [weak](foundation::Timer& timer) {
        if (auto self = weak.lock())
          self->checkOrderProgress();
        else
          timer.invalidate();
      });
  progress.pollRunning = true;
  // The first check runs at once instead of after the first 10 s interval.
  checkOrderProgress();
}

// pollRunning mirrors the timer so the tables' "when running" and "when not running" checks see
// its real state.
void OrderProgressScreen::stopPoll() {
  if (checkOrderProgressTimer) checkOrderProgressTimer->invalidate();
  checkOrderProgressTimer.reset();
  progress.pollRunning = false;
}

void OrderProgressScreen::inValideProgressCheckTimer() {
  stopPoll();
}

void OrderProgressScreen::startLoadingTimer() {
  auto weak = weakSelf();
  loadGoodsTimer =
      foundation::RunLoop::main().schedule(op::kLoadingInterval, true, [weak](foundation::Timer& timer) {
        if (auto self = weak.lock())
          self->loadGoodsChangeTime();
        else
          timer.invalidate();
      });
  // Unlike the poll, no tick runs at once; the first second is counted after one interval.
  progress.loadingRunning = true;
}

void OrderProgressScreen::stopLoadingTimer() {
  if (loadGoodsTimer) loadGoodsTimer->invalidate();
  loadGoodsTimer.reset();
  progress.loadingRunning = false;
}

void OrderProgressScreen::loadGoodsChangeTime() {
  loading.tick();
}

// ---- Requests ----

void OrderProgressScreen::post(const char* path, RecordClass cls, const char* node,
                               ResponseModel::NodesBlock success, ResponseModel::ErrorBlock failure) {
  auto& preferences = foundation::Preferences::standard();
  // Owner id and token come from the stored preferences, and the order id is written in the kind's
  // form (integer for cargo, as stored for taxi).
  const Value params = op::detailParams(*order, preferences.objectForKey(UserDefaultsKeys::kUserId),
                                        preferences.objectForKey(UserDefaultsKeys::kUserToken), kind_.idForm);
  // ResponseModel maps the reply into one node named `node` of records of class `cls`, then calls
  // success or failure.
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
      path, params,
      [cls, node = std::string(node), success = std::move(success), failure = std::move(failure)](
          const Value& reply, const std::optional<RequestError>&) {
        ResponseModel::
            initWithAttributesAndObjClsArrayAndObjectNamesAndRequestSuccessBlockAndRequestErrorBlock(
                reply, {cls}, {node}, success, failure);
      });
}

void OrderProgressScreen::getOrderDetailWithAnd(ResponseModel::NodesBlock success,
                                                ResponseModel::ErrorBlock failure) {
  TLOrderAPI::orderDetailWithOrderIDOnSuccessOnFailure(op::detailOrderId(*order, kind_.idForm),
                                                       std::move(success), std::move(failure));
}

void OrderProgressScreen::getWalkerLocationWithAnd(ResponseModel::NodesBlock success,
                                                   ResponseModel::ErrorBlock failure) {
  // The track reply's "locations" node becomes the list of WalkLocation points.
  post(AppServerPath::kTrack, RecordClass::of<WalkLocation>(), op::kLocationsNode, std::move(success),
       std::move(failure));
}

void OrderProgressScreen::showAlert(int tag, const std::string& title, const std::string& message) {
  // A tag of 0 gets no delegate, so its button leads nowhere; every other tag's click comes back
  // to alertViewClickedButtonAtIndex.
  auto alert = std::make_shared<ui::AlertView>(
      title, message, tag ? self<ui::AlertViewDelegate>() : std::weak_ptr<ui::AlertViewDelegate>(),
      ui::localizedString("OK"));
  alert->setTag(tag);
  alert->show();
}

void OrderProgressScreen::showLoginExpiredAlertFor(const ErrorText& error) {
  // Only a login-expired error raises an alert; other errors are dropped silently.
  if (ServerErrorCode::isLoginExpired(error))
    showAlert(LoginExpiredAlert::kTag, "", LoginExpiredAlert::kMessage);
}

void OrderProgressScreen::checkOrderProgress() {
  // Detail and track are sent together and answer asynchronously, in either order.
  getOrderDetail();
  locateWalker();
}

// Shared by the poll and the first load, which differ only in the member run on the reply. A reply
// with no order node counts as a failure, but only the failure block can alert.
void OrderProgressScreen::requestDetail(void (OrderProgressScreen::*then)(const std::shared_ptr<Order>&)) {
  getOrderDetailWithAnd(weakly([this, then](const std::vector<MappedNode>& nodes) {
                          if (inert_) return;
                          if (auto reply = op::replyOrder(nodes)) (this->*then)(reply);
                        }),
                        weakly([this](const ErrorText& error) {
                          if (!inert_) showLoginExpiredAlertFor(error);
                        }));
}

void OrderProgressScreen::getOrderDetail() {
  requestDetail(&OrderProgressScreen::detailPolled);
}

void OrderProgressScreen::getCurrentOrderAllDetail() {
  requestDetail(&OrderProgressScreen::firstDetail);
}

// For kinds where every detail is the order, the app shell's order is replaced too, and order_id
// is set to id so that detailOrderId, which prefers order_id, keeps using the same id.
void OrderProgressScreen::detailPolled(const std::shared_ptr<Order>& reply) {
  order = reply;
  if (kind_.everyDetailIsTheOrder) {
    if (auto app = sharedAppShell()) app->order = reply;
    reply->order_id = reply->id;
  }
  // Posted with this screen as sender, so statusChanged marks it as its own re-post, and
  // RefreshOrder then skips fetching the detail again instead of looping.
  foundation::NotificationCenter::defaultCenter().post(kind_.statusNotification, foundation::ObjectId(this),
                                                       op::statusUserInfo(*order));
}

void OrderProgressScreen::locateWalker() {
  ResponseModel::ErrorBlock failure;
  // Without trackLoginExpiry the track request gets an empty failure block.
  if (kind_.trackLoginExpiry)
    failure = weakly([this](const ErrorText& error) {
      if (!inert_) showLoginExpiredAlertFor(error);
    });
  getWalkerLocationWithAnd(weakly([this](const std::vector<MappedNode>& nodes) {
                             if (inert_) return;
                             // An empty reply still sets an empty track, so position events start
                             // being appended after any first track reply.
                             walkerTrack = nodes.empty() ? std::vector<std::shared_ptr<WalkLocation>>{}
                                                         : nodes.front().records<WalkLocation>();
                             // A track that is not drawn is still kept, and the pins already on
                             // the map stay.
                             if (!op::drawsTrack(*walkerTrack)) return;
                             // Every pin is cleared because drawRoute adds both the pick-up and
                             // the driver pins again.
                             mapView->removeAnnotations(mapView->annotations());
                             drawRoute();
                           }),
                           std::move(failure));
}

// ---- Status and positions ----

void OrderProgressScreen::statusChanged(const foundation::Notification& notification) {
  // The sender's identity is what tells the screen's own re-post from other posts.
  const bool ownRepost = notification.sender == foundation::ObjectId(this);
  apply(op::handleStatus(progress, kind_.tables(), op::StatusEvent::from(notification.userInfo, ownRepost),
                         context()));
}

void OrderProgressScreen::driverCancelled(const foundation::Notification& notification) {
  apply(op::handleDriverCancel(progress, op::StatusEvent::from(notification.userInfo), context()));
}

std::shared_ptr<WalkLocation> OrderProgressScreen::followPosition(
    const foundation::Notification& notification) {
  // Positions for another order are dropped; a null point tells the caller nothing was followed.
  if (!op::concernsOrder(op::eventOrderId(notification.userInfo), context())) return nullptr;
  auto point = op::positionPoint(notification.userInfo);
  // Before the first track reply there is no track, so the point is returned without being drawn.
  if (!point || !walkerTrack) return point;
  walkerTrack->push_back(point);
  drawRoute();
  return point;
}

// Views are looked up by outlet name and a missing view is skipped. MoveView keeps the width and
// height (and x when absent); ResizeView keeps the origin.
void OrderProgressScreen::apply(const op::Effects& effects) {
  for (const auto& effect : effects) {
    if (auto* hidden = std::get_if<op::SetHidden>(&effect)) {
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
    } else if (auto* text = std::get_if<op::SetText>(&effect)) {
      if (auto label = view()->viewNamed<ui::Label>(text->view)) label->setText(text->text);
    } else if (auto* start = std::get_if<op::StartTimer>(&effect);
               start && start->timer == op::Timer::Loading) {
      startLoadingTimer();
    } else if (auto* stop = std::get_if<op::StopTimer>(&effect); stop && stop->timer != op::Timer::Waiting) {
      if (stop->timer == op::Timer::Poll)
        inValideProgressCheckTimer();
      else
        stopLoadingTimer();
    } else if (auto* alert = std::get_if<op::ShowAlert>(&effect)) {
      showAlert(alert->tag, alert->title, alert->message);
    } else {
      applyOwn(effect);
    }
  }
}

// ---- Alerts, cancel, call ----

void OrderProgressScreen::cancelOrder() {
  // The reason is typed into the alert's field; "OK" is button index 1, which alertAnswer turns
  // into SendCancel for tag 1002.
  auto alert =
      std::make_shared<ui::AlertView>(AppTexts::kCancelReasonTitle, "", self<ui::AlertViewDelegate>(), "取消",
                                      std::vector<std::string>{"OK"});
  alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
  alert->setTag(op::kCancelReasonTag);
  alert->show();
}

// A failure alert uses tag 0, so dismissing it leads nowhere.
void OrderProgressScreen::cancelAnswered(op::CancelOutcome outcome, const ErrorText& error) {
  if (inert_) return;
  switch (outcome) {
    case op::CancelOutcome::Home:
      OrderStatusSwitchManager::jumpToFirstPagefromView(shared_from_this());
      break;
    case op::CancelOutcome::LoginExpired:
      showLoginExpiredAlertFor(error);
      break;
    case op::CancelOutcome::FailedAlert:
      showAlert(0, "", op::kCancelFailedText);
      break;
  }
}

void OrderProgressScreen::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  switch (op::alertAnswer(alert.tag(), buttonIndex)) {
    case op::AlertAnswer::SendCancel: {
      auto field = alert.textFieldAtIndex(0);
      // A missing text field sends an empty reason.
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

void OrderProgressScreen::callPhone() {
  // Without a driver, or with a phone that callURL rejects, nothing is opened.
  if (!order->walker) return;
  if (auto url = op::callURL(order->walker->phone)) ui::Application::shared().openURL(*url);
}

}  // namespace tlvo
