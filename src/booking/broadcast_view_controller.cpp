/*
 * Runs one broadcast waiting screen: it builds the views and three repeating main-loop timers (1 s
 * clock, 10 s poll, 2.5 s driver count), and observes the accepted-or-not event. Those inputs, the
 * button taps, request answers and alert buttons all go to broadcast::Session, and apply carries
 * out whatever Effects come back. All decisions live in Session; this class only turns effects
 * into timer changes, navigation, alerts, toasts and requests. Timer blocks and request callbacks
 * capture a strong pointer to the screen, so they keep it alive while they are held. The Traits of
 * the screen's kind choose the storyboards, alert looks and leaving rules.
 */
#include "booking/broadcast_view_controller.h"

#include "model/order.h"
#include "navigation/app_shell.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/random.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/window.h"
#include "server/tl_order_api.h"
#include "util/kivo_style_guide.h"
#include "util/screen_layout.h"
#include "util/timers.h"

namespace tlvo {

namespace {

using foundation::Value;

constexpr int kAnimationFrames = 8;
constexpr double kAnimationSeconds = 0.5;

uint32_t randomNumber() {
  return foundation::Random::shared()->nextUInt32();
}

// The status of the first order of a poll's answer; nullopt when it has none.
std::optional<long long> fetchedStatus(const std::vector<MappedNode>& nodes) {
  if (nodes.empty()) return std::nullopt;
  std::shared_ptr<Order> fetched = nodes[0].record<Order>();
  // An answer may map its first node either as one Order or as a list; in the list case, the
  // list's first Order is used.
  if (!fetched && nodes[0].isList()) {
    auto list = nodes[0].records<Order>();
    if (!list.empty()) fetched = list.front();
  }
  if (!fetched) return std::nullopt;
  return foundation::integerOf(fetched->status);
}

// The home map is recognized by the storyboard keys it was registered under, not by its class.
bool isHomeMap(const ui::ViewController& screen) {
  return screen.storyboardName() == StoryboardScreenIds::kOrderMapStoryboard &&
         screen.storyboardIdentifier() == StoryboardScreenIds::kOrderMapVC;
}

}  // namespace

BroadcastingScreen::BroadcastingScreen(broadcast::Kind kind) : session_(kind) {}

BroadcastingScreen::~BroadcastingScreen() {
  // The observer is removed here too, since a screen can be destroyed while still observing.
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<BroadcastingScreen> BroadcastingScreen::strongSelf() {
  return self<BroadcastingScreen>();
}

const Order& BroadcastingScreen::currentOrder() const {
  // With no order set, a static default-constructed Order is returned, so callers always get a
  // reference.
  static const Order kNoOrder;
  return order ? *order : kNoOrder;
}

void BroadcastingScreen::buildLayout() {
  auto root = view();
  const ui::Rect bounds = root->bounds();
  root->setBackgroundColor(ui::Color::white(1));

  btnBack = layout::addView<ui::Button>(*root, "btnBack", ui::Rect{0, 20, 60, 44});
  btnBack->setImage("back");
  btnBack->setTitle("返回");

  // The image is centered horizontally below the top bar.
  imageRun = std::make_shared<ui::ImageView>(
      ui::Rect{(bounds.size.width - kImageSide) / 2, kTopBarHeight + 40, kImageSide, kImageSide});
  imageRun->setName("imageRun");
  root->addSubview(imageRun);

  const double below = imageRun->frame().maxY() + 20;
  txtTime = layout::addLabel(*root, "txtTime", ui::Rect{0, below, bounds.size.width, 30});
  txtTime->setTextAlignment(ui::TextAlignment::Center);
  txtTime->setFont(KivoStyleGuide::fontLarge());
  // An empty Clock renders as "00 : 00" until the first tick.
  txtTime->setText(broadcast::clockText({}));

  txtWalkerNum = layout::addLabel(*root, "txtWalkerNum", ui::Rect{0, below + 40, bounds.size.width, 30});
  txtWalkerNum->setTextAlignment(ui::TextAlignment::Center);
  txtWalkerNum->setFont(KivoStyleGuide::fontRegular());

  cancelBtn = std::make_shared<ui::Button>(
      ui::Rect{20, bounds.size.height - kButtonHeight - 30, bounds.size.width - 40, kButtonHeight});
  cancelBtn->setName("cancelBtn");
  cancelBtn->setTitle("取消订单");
  cancelBtn->setBackgroundColor(KivoStyleGuide::colorDefault());
  root->addSubview(cancelBtn);
  // btnCancel and cancelBtn hold the same button; this file acts through cancelBtn.
  btnCancel = cancelBtn;

  // The buttons register their owner as a weak pointer, so the targets do not keep the screen
  // alive.
  std::weak_ptr<const void> target = weak_from_this();
  btnBack->addTarget(
      target, [this](ui::Control&) { btnBackOnClick(); }, ui::ControlEvent::TouchUpInside);
  cancelBtn->addTarget(
      target, [this](ui::Control&) { cancelBoradCastingBtn(); }, ui::ControlEvent::TouchUpInside);
}

void BroadcastingScreen::viewDidLoad() {
  BaseVC::viewDidLoad();
  buildLayout();
  taluvoAnimation();

  auto& loop = foundation::RunLoop::main();
  // The session syncs its clock before any timer exists, so the first clock tick counts on from
  // the order's real age.
  auto effects = session_.load(AppShell::dateFromString(foundation::textOf(currentOrder().created_at)),
                               loop.now(), randomNumber());
  auto self = strongSelf();
  // The event name comes from Traits, so cargo and taxi screens listen to different notifications.
  foundation::NotificationCenter::defaultCenter().addObserver(
      self, traits().notification, nullptr,
      [](BroadcastingScreen& screen, const foundation::Notification& n) { screen.orderAcceptOrNot(n); });
  requestWalkerTimer =
      loop.schedule(broadcast::kClockInterval, true, [self](foundation::Timer&) { self->requestsWalker(); });
  cancelBtn->setUserInteractionEnabled(true);
  startPollTimer();
  // These effects enable the button and show the zero driver text. The driver timer starts only
  // after that.
  apply(effects);
  m_walkerNumAddTimer = loop.schedule(broadcast::kDriverCountInterval, true,
                                      [self](foundation::Timer&) { self->walkerNumAdd(); });
}

void BroadcastingScreen::viewWillAppear(bool animated) {
  BaseVC::viewWillAppear(animated);
  if (auto app = sharedAppShell()) app->strCurrentVC_name = "";
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
  // The cancel button is enabled again whenever the screen reappears.
  cancelBtn->setUserInteractionEnabled(true);
}

void BroadcastingScreen::viewWillDisappear(bool animated) {
  BaseVC::viewWillDisappear(animated);
  // Marking the session gone first means a cancel failure that arrives later cannot restart the
  // poll through resumePoll.
  session_.disappeared();
  inValideCountingTimer();
  inValideProgressCheckTimer();
  inValideWalkerNumAddTimer();
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void BroadcastingScreen::taluvoAnimation() {
  imageArray.clear();
  // Frames taluvoRun1.png to taluvoRun8.png cycle over half a second.
  for (int i = 1; i <= kAnimationFrames; ++i) imageArray.push_back("taluvoRun" + std::to_string(i) + ".png");
  imageRun->setAnimationImages(imageArray);
  imageRun->setAnimationDuration(kAnimationSeconds);
  imageRun->setAnimationRepeatCount(0);
  imageRun->startAnimating();
}

void BroadcastingScreen::requestsWalker() {
  // The 1 s clock input; apply shows the text or, at the limit, stops the timers and cancels.
  apply(session_.clockTick());
}

void BroadcastingScreen::walkerNumAdd() {
  apply(session_.driverTick(randomNumber()));
}

void BroadcastingScreen::checkOrderProgress() {
  // Time and reachability are read at tick time, so each poll resyncs against the real clock.
  auto effects = session_.pollTick(AppShell::dateFromString(foundation::textOf(currentOrder().created_at)),
                                   foundation::RunLoop::main().now(), AppShell::connected());
  apply(effects);
}

void BroadcastingScreen::orderAcceptOrNot(const foundation::Notification& notification) {
  // The event's number is compared with the same value the poll sends, so the id preference
  // depends on the kind.
  apply(session_.orderEvent(notification.userInfo, broadcast::pollOrderId(currentOrder(), traits().kind)));
}

void BroadcastingScreen::cancelBoradCastingBtn() {
  apply(session_.cancelTapped());
}

void BroadcastingScreen::cancelOrderCli() {
  auto self = strongSelf();
  // The request layer refuses an order without number, and any request while offline (with its
  // own toast), without answering.
  const bool sent = TLOrderAPI::orderCancelWithOrderIDOnSuccessOnFailure(
      broadcast::cancelOrderId(currentOrder()),
      [self](const Value&) { self->apply(self->session_.cancelSucceeded()); },
      [self](const ErrorText& error) { self->apply(self->session_.cancelFailed(error)); });
  // cancelSent is applied after the request call returns. If the request was refused, the session
  // re-enables a button-initiated cancel and may restart the poll.
  apply(session_.cancelSent(sent));
}

void BroadcastingScreen::btnBackOnClick() {
  apply(session_.back());
}

void BroadcastingScreen::inValideCountingTimer() {
  invalidate(requestWalkerTimer);
}

void BroadcastingScreen::startPollTimer() {
  auto self = strongSelf();
  // The held handle is replaced; apply calls this only when no poll timer is held.
  checkOrderProgressTimer = foundation::RunLoop::main().schedule(
      broadcast::kPollInterval, true, [self](foundation::Timer&) { self->checkOrderProgress(); });
}

void BroadcastingScreen::inValideProgressCheckTimer() {
  invalidate(checkOrderProgressTimer);
}

void BroadcastingScreen::inValideWalkerNumAddTimer() {
  invalidate(m_walkerNumAddTimer);
}

void BroadcastingScreen::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  apply(session_.alertButton(alert.tag(), buttonIndex));
}

void BroadcastingScreen::apply(const broadcast::Effects& e) {
  // The effect order matters: timers first, then the order, navigation, alert, toast, button and
  // requests last.
  if (e.clockText) txtTime->setText(*e.clockText);
  if (e.driverText) txtWalkerNum->setText(*e.driverText);
  if (e.stopDriverCount) inValideWalkerNumAddTimer();
  if (e.stopClock) inValideCountingTimer();
  if (e.stopPoll) inValideProgressCheckTimer();
  // A poll timer is made only when no handle is held, so a running poll is not doubled.
  if (e.startPoll && !checkOrderProgressTimer) startPollTimer();
  if (e.stopObserving) foundation::NotificationCenter::defaultCenter().removeObserver(this);
  if (e.setCurrentOrder)
    if (auto app = sharedAppShell()) app->order = order;
  // The event and the poll set different flags, and fromPoll selects the Traits rule for where the
  // progress screen goes.
  if (e.openProgress || e.openProgressFromPoll) openProgress(e.openProgressFromPoll);
  if (e.goHome) goHome(traits().homeAfterAlert);
  if (e.goBack) goHome(traits().back);
  if (e.goLogin) OrderStatusSwitchManager::jumpToLoginWithVC(shared_from_this());
  // The alert comes after any navigation in the same effects.
  if (e.alert != broadcast::Alert::None) showAlert(e.alert);
  if (e.toast) AppShell::showToastMessage(e.toast);
  if (e.cancelButtonEnabled) cancelBtn->setUserInteractionEnabled(*e.cancelButtonEnabled);
  // Each poll builds a new request; its answers re-enter the session through pollReply or
  // pollFailure and come back here.
  if (e.sendPoll) {
    auto self = strongSelf();
    TLOrderAPI::orderDetailWithOrderIDOnSuccessOnFailure(
        broadcast::pollOrderId(currentOrder(), traits().kind),
        [self](const std::vector<MappedNode>& nodes) {
          self->apply(self->session_.pollReply(fetchedStatus(nodes)));
        },
        [self](const ErrorText& error) { self->apply(self->session_.pollFailure(error)); });
  }
  // The cancel comes last, so stops from the same effects, such as the timeout's, already took
  // place; cancelOrderCli then calls apply again with cancelSent.
  if (e.sendCancel) cancelOrderCli();
}

void BroadcastingScreen::showAlert(broadcast::Alert which) {
  const broadcast::Traits& t = traits();
  const broadcast::AlertLook* look = nullptr;
  switch (which) {
    case broadcast::Alert::Offline:
      look = &t.offline;
      break;
    case broadcast::Alert::Cancelled:
      look = &t.cancelled;
      break;
    case broadcast::Alert::NotTaken:
      look = &t.notTaken;
      break;
    case broadcast::Alert::LoginExpired:
      look = &t.loginExpired;
      break;
    case broadcast::Alert::None:
      return;
  }
  std::weak_ptr<ui::AlertViewDelegate> delegate;
  // Only delegated looks name this screen as delegate; the others get an empty weak pointer.
  if (look->delegated) delegate = self<ui::AlertViewDelegate>();
  auto alert = std::make_shared<ui::AlertView>(
      look->title, look->message, delegate,
      look->localizedButton ? ui::localizedString(look->button) : look->button);
  // The tag is how alertViewClickedButtonAtIndex tells the alerts apart.
  alert->setTag(look->tag);
  alert->show();
}

void BroadcastingScreen::openProgress(bool fromPoll) {
  const broadcast::Traits& t = traits();
  auto self = shared_from_this();
  // The taxi poll path uses the router's jump and returns before any progress screen is made here.
  if (fromPoll && t.pollAccept == broadcast::PollAccept::TaxiProgressAsRoot) {
    OrderStatusSwitchManager::jumpToTaxiInprogressfromViewAndOrder(self, order);
    return;
  }
  auto progress = ui::ScreenRegistry::shared().instantiate(t.progressStoryboard, t.progressIdentifier);
  // The order is handed over only if the new screen implements OrderCarrying.
  if (auto carrying = std::dynamic_pointer_cast<OrderCarrying>(progress)) carrying->setOrder(order);
  auto app = sharedAppShell();
  // The event pushes on the main stack, the poll on the stack that is the window's root; a screen
  // that is itself the window's root, outside any stack, makes the progress screen the new root.
  std::shared_ptr<ui::NavigationController> stack;
  if (navigationController()) {
    if (fromPoll) {
      // The window's root is used only if it is a navigation controller; otherwise stack stays
      // empty and the progress screen becomes the root.
      auto window = ui::Application::shared().keyWindow();
      stack = std::dynamic_pointer_cast<ui::NavigationController>(window ? window->rootViewController()
                                                                         : nullptr);
    } else if (app) {
      stack = app->mainNavigationController;
    }
  }
  if (stack) {
    stack->pushViewController(progress, true);
  } else if (app) {
    app->setNavigationControllerRootViewController(progress);
  }
}

void BroadcastingScreen::goHome(broadcast::Home rule) {
  auto self = shared_from_this();
  auto stack = navigationController();
  // Without a stack, every rule falls back to the router jump, which also keeps PopToRoot off an
  // empty stack.
  if (!stack) rule = broadcast::Home::HomeMapAsRoot;
  switch (rule) {
    case broadcast::Home::PopToRoot:
      stack->popToRootViewController(true);
      return;
    case broadcast::Home::PopToHomeMap: {
      auto app = sharedAppShell();
      if (app && app->mainNavigationController) {
        // Pops to the first home map in the main stack's list. If there is none, or no main stack,
        // the router jump below runs.
        for (const auto& screen : app->mainNavigationController->viewControllers()) {
          if (isHomeMap(*screen)) {
            app->mainNavigationController->popToViewController(screen, true);
            return;
          }
        }
      }
      OrderStatusSwitchManager::jumpToFirstPagefromView(self);
      return;
    }
    case broadcast::Home::HomeMapAsRoot:
      OrderStatusSwitchManager::jumpToFirstPagefromView(self);
      return;
  }
}

}  // namespace tlvo
