/*
 * Runs the taxi order form. It builds its layout in code and takes the destination from a map
 * picker or the saved-routes list. It measures the driving distance with map directions to fill in
 * the fare, lets the tip be stepped up and down, and places the order. The fare state (a as the
 * tip, dis, distanceCsah and totalCash) is shared by calculateCash, showTipAndTotal and
 * requestData. Calling works in order: callTaxiBtnClick turns the button off, checks login and
 * destination, asks the server for orders in progress, then createTaxiOrder sends the request.
 * Tagged alerts are routed by alertViewClickedButtonAtIndex.
 */
#include "booking/taxi_info_view_controller.h"

#include "booking/order_map_core.h"
#include "booking/taxi_info_core.h"
#include "model/order.h"
#include "model/walker_type.h"
#include "navigation/app_shell.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/map/directions.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/window.h"
#include "server/server_error_code.h"
#include "server/tl_order_api.h"
#include "store/user_defaults_keys.h"
#include "util/screen_layout.h"

namespace tlvo {

namespace {

namespace ti = taxi_info;
using Ids = StoryboardScreenIds;

constexpr double kMargin = 15;
constexpr double kFieldHeight = 40;
constexpr double kTipSide = 30;
constexpr double kRouteButtonWidth = 70;
// Index 1 is the single extra button ("登录" or "去支付"); index 0 is cancel.
constexpr int kLoginButton = 1;
constexpr int kPayButton = 1;
// The order manager's list of running orders.
constexpr int kRunningOrders = 1;

// Every touch event of a control: the destination field opens the picker on any of them.
const ui::ControlEvent kAllTouchEvents =
    ui::ControlEvent::TouchDown | ui::ControlEvent::TouchDragInside | ui::ControlEvent::TouchDragOutside |
    ui::ControlEvent::TouchUpInside | ui::ControlEvent::TouchUpOutside | ui::ControlEvent::TouchCancel;

// This gives nullptr when there is no app shell.
std::shared_ptr<ui::NavigationController> mainNavigation() {
  auto app = sharedAppShell();
  if (!app) return nullptr;
  return app->mainNavigationController;
}

void pushOnMainNavigation(const std::shared_ptr<ui::ViewController>& screen) {
  // Nothing happens when the main navigation is missing or the screen failed to instantiate.
  if (auto navigation = mainNavigation(); navigation && screen) navigation->pushViewController(screen, true);
}

}  // namespace

TaxiInfoViewController::TaxiInfoViewController() = default;
TaxiInfoViewController::~TaxiInfoViewController() = default;

// The server callbacks check this, so answers that arrive after the form has left the window are
// dropped.
bool TaxiInfoViewController::isOnScreen() {
  return isViewLoaded() && view()->window() != nullptr;
}

void TaxiInfoViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // The layout has to exist first, because loadInformation writes into startTF.
  buildLayout();
  loadInformation();
}

void TaxiInfoViewController::buildLayout() {
  auto root = view();
  const double W = root->bounds().size.width;
  root->setBackgroundColor(ui::Color::white(1));
  using Self = TaxiInfoViewController;
  // addButton makes a named button and wires its tap to the given member function.
  const auto addButton = layout::buttonsOf(self<Self>());

  addButton(*root, "backHomeBtn", {0, 20, 50, 44}, "", &Self::backHomeBtnClick)->setImage("back");

  auto field = [&](const char* name, const ui::Rect& frame) {
    auto f = layout::addField(*root, name, frame);
    // All three fields report to this controller, so pressing return in any of them ends editing
    // through startTF.
    f->setDelegate(self<ui::TextFieldDelegate>());
    return f;
  };
  startTF = field("startTF", {kMargin, 80, W - 2 * kMargin, kFieldHeight});
  endTF = field("endTF", {kMargin, 130, W - 2 * kMargin - kRouteButtonWidth, kFieldHeight});
  endTF->setPlaceholder("目的地");
  // The destination field works as a button: any touch opens the picker instead of typing.
  layout::onEvent(*endTF, self<Self>(), &Self::goToMap, kAllTouchEvents);

  addButton(*root, "commonAddressBtn",
            {W - kMargin - kRouteButtonWidth, 130, kRouteButtonWidth, kFieldHeight}, "常用路线",
            &Self::commonAddressClick);

  mileLab = layout::addLabel(*root, "mileLab", {kMargin, 180, W - 2 * kMargin, 30});

  const double tipY = 220;
  reduseImg = layout::addImage(*root, "reduseImg", {kMargin, tipY, kTipSide, kTipSide});
  // The minus image starts disabled because the tip starts at 0. It uses the same names that
  // reduceTip hands back.
  reduseImg->setImageName("reduce_disable");
  // The field sits centred between the two images, 10 points from each. For example, at W = 320
  // its width is 320 - 2 × (15 + 30 + 10) = 210.
  numberTF = field("numberTF", {kMargin + kTipSide + 10, tipY, W - 2 * (kMargin + kTipSide + 10), kTipSide});
  numberTF->setText(ti::tipText(0));
  addImg = layout::addImage(*root, "addImg", {W - kMargin - kTipSide, tipY, kTipSide, kTipSide});
  addImg->setImageName("add");
  // The tip's buttons lie over its images.
  addButton(*root, "reduseTipBtn", reduseImg->frame(), "", &Self::reduseTipClick);
  addButton(*root, "addTipBtn", addImg->frame(), "", &Self::addTipClick);

  advanceNumberLab = layout::addLabel(*root, "advanceNumberLab", {kMargin, 260, W - 2 * kMargin, 30});

  callTaxi = addButton(*root, "callTaxi", {kMargin, 310, W - 2 * kMargin, 44}, "呼叫出租车",
                       &Self::callTaxiBtnClick);
}

void TaxiInfoViewController::loadInformation() {
  // The tip resets to 0, which matches the "0元" that numberTF shows.
  a = 0;
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  // This records this screen as the app shell's current one by its class name.
  if (auto app = sharedAppShell()) app->strCurrentVC_name = kClassName;
  // In this code startAddress is read only here, so it must be set before the view loads.
  startTF->setText(startAddress);
}

void TaxiInfoViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  startTF->endEditing(true);
}

bool TaxiInfoViewController::textFieldShouldReturn(ui::TextField&) {
  startTF->endEditing(true);
  return true;
}

void TaxiInfoViewController::goToMap() {
  // One tap is several touch events: the first opens the picker, the rest find it open.
  if (presentedViewController()) return;
  // The tag set below lets searchAddressInMapWithCoordinateAndAddressAndTag accept only this
  // picker's answer.
  auto picker = ui::ScreenRegistry::shared().instantiate(Ids::kMainIPhone, Ids::kChooseRoutesVC);
  if (auto picking = std::dynamic_pointer_cast<SearchRouteMapPicking>(picker)) {
    picking->setTag(ti::kEndAddressTag);
    picking->setDelegate(self<SearchRouteMapDelegate>());
  }
  presentViewController(picker, true);
}

void TaxiInfoViewController::commonAddressClick() {
  auto list = ui::ScreenRegistry::shared().instantiate(Ids::kCommonRoute, Ids::kCommonRouteVC);
  if (auto choosing = std::dynamic_pointer_cast<CommonRouteChoosing>(list))
    choosing->setChooseDelegate(self<CommonRouteChooseDelegate>());
  // This list is opened with type 2, while the side menu's saved-routes row uses type 1.
  if (auto typed = std::dynamic_pointer_cast<RouteListTypeCarrying>(list)) typed->setType(2);
  if (auto navigation = navigationController(); navigation && list)
    navigation->pushViewController(list, true);
}

void TaxiInfoViewController::searchAddressInMapWithCoordinateAndAddressAndTag(
    location::Coordinate2D coordinate, const std::string& address, const std::string& tag) {
  // Answers that carry any other tag are ignored.
  if (tag != ti::kEndAddressTag) return;
  endAdd = address;
  endTF->setText(address);
  endCoord = coordinate;
  // Each new destination starts a fresh measurement and replaces any that is still running.
  calculateDistance();
}

void TaxiInfoViewController::commonRouteLoadWithStartCoordAndStartAddressAndEndCoordAndEndAddress(
    location::Coordinate2D startCoord, const std::string& address, location::Coordinate2D,
    const std::string&) {
  // The list hands over the chosen route's start as the place to go to.
  endAdd = address;
  endTF->setText(address);
  // The chosen route's start coordinate becomes the destination; the route's own end is ignored.
  endCoord = startCoord;
  calculateDistance();
}

void TaxiInfoViewController::calculateDistance() {
  if (directions_) directions_->cancel();  // its answer is dropped; the new one takes the HUD down
  directions_ = std::make_unique<map::Directions>(map::DirectionsRequest{
      map::MapItem::forCoordinate(startCoordinate), map::MapItem::forCoordinate(endCoord), true});
  auto measured = weakly([this](const std::optional<map::DirectionsResponse>& response,
                                const std::optional<map::DirectionsError>& error) {
    // A failed or empty answer leaves dis and the fare texts as they were; the outer handler still
    // takes the HUD down.
    if (error || !response || response->routes.empty()) return;
    // The route distance comes in metres and is turned into km: 5230 m becomes 5.23.
    dis = response->routes.front().distance / 1000;
    calculateCash(dis);
  });
  directions_->calculateDirectionsWithCompletionHandler(
      [measured](const std::optional<map::DirectionsResponse>& response,
                 const std::optional<map::DirectionsError>& error) {
        // The HUD goes whatever the answer, and whether or not the form is still there.
        if (auto app = sharedAppShell()) app->hideHUDLoadingView();
        measured(response, error);
      });
  // The HUD goes up after the request has started, and its completion handler takes it down.
  if (auto app = sharedAppShell()) app->showHUDLoadingView(std::string(ti::kDistanceHUDText));
}

void TaxiInfoViewController::calculateCash(double km) {
  WalkerType none;
  // The current tip a goes into the total. An empty WalkerType stands in when no taxi is set.
  const auto fare = ti::fare(km, taxi ? *taxi : none, a);
  mileLab->setText(fare.mileText);
  distanceCsah = fare.distanceCash;
  totalCash = fare.totalCash;
  // totalCash was set on the line above, so it holds a value here.
  advanceNumberLab->setText(ti::priceText(*totalCash));
}

void TaxiInfoViewController::addTipClick() {
  applyTip(ti::addTip(a));
}

void TaxiInfoViewController::reduseTipClick() {
  applyTip(ti::reduceTip(a));
}

void TaxiInfoViewController::applyTip(const ti::TipChange& change) {
  // The tip is stored first, the images change only where the change asks for it, and then the
  // texts follow.
  a = change.tip;
  if (change.addImage) addImg->setImageName(*change.addImage);
  if (change.reduceImage) reduseImg->setImageName(*change.reduceImage);
  showTipAndTotal();
}

void TaxiInfoViewController::showTipAndTotal() {
  numberTF->setText(ti::tipText(a));
  // The total is rebuilt from the stored fare text: a fare of "15.00" with a tip of 10 gives
  // "25.00".
  totalCash = ti::totalAfterTip(a, distanceCsah);
  advanceNumberLab->setText(ti::priceText(*totalCash));
}

void TaxiInfoViewController::setCallEnabled(bool enabled) {
  // Only touch handling is switched on or off here.
  callTaxi->setUserInteractionEnabled(enabled);
}

void TaxiInfoViewController::callTaxiBtnClick() {
  // The button goes off first so repeated taps cannot start a second check. Every branch that
  // stops here turns it back on; the create path leaves it off until the send's outcome, and the
  // unpaid alert turns it on when answered.
  setCallEnabled(false);
  const bool loggedIn = foundation::Preferences::standard().boolForKey(UserDefaultsKeys::kIsLogin);
  // The gate checks the destination field's text, not endAdd.
  switch (ti::callGate(loggedIn, endTF->text())) {
    case ti::CallGate::NotLoggedIn: {
      setCallEnabled(true);
      auto alert = std::make_shared<ui::AlertView>(ti::kNotLoggedInTitle, ti::kNotLoggedInMessage,
                                                   self<ui::AlertViewDelegate>(), ti::kCancelTitle,
                                                   std::vector<std::string>{ti::kLoginTitle});
      alert->setTag(ti::kNotLoggedInTag);
      alert->show();
      return;
    }
    case ti::CallGate::NoDestination:
      setCallEnabled(true);
      std::make_shared<ui::AlertView>("", ti::kNoDestinationMessage, std::weak_ptr<ui::AlertViewDelegate>(),
                                      ti::kConfirmTitle)
          ->show();
      return;
    case ti::CallGate::Check:
      break;
  }
  TLOrderAPI::orderInProgressSuccessWithAnd(
      weakly([this](const std::vector<MappedNode>& nodes) {
        if (!isOnScreen()) return;
        // Per the unpaid rule, any in-progress order of status 6 or more that is not paid stops
        // the order and brings up the pay alert.
        if (ti::afterCheck(order_map::hasUnpaidFinishedOrder(order_map::inProgressOrders(nodes))) ==
            ti::Next::Create) {
          createTaxiOrder();
          return;
        }
        auto alert =
            std::make_shared<ui::AlertView>("", ti::kUnpaidMessage, self<ui::AlertViewDelegate>(),
                                            ti::kCancelTitle, std::vector<std::string>{ti::kPayTitle});
        alert->setTag(ti::kUnpaidTag);
        alert->show();
      }),
      weakly([this](const ErrorText& error) {
        if (!isOnScreen()) return;
        setCallEnabled(true);
        // Other failures only turn the button back on, with nothing shown.
        if (ti::afterCheckFailure(error) == ti::Next::LoginExpired) showLoginAlert();
      }));
}

void TaxiInfoViewController::showLoginAlert() {
  auto alert = std::make_shared<ui::AlertView>("", LoginExpiredAlert::kMessage, self<ui::AlertViewDelegate>(),
                                               ti::kConfirmTitle);
  alert->setTag(ti::kLoginExpiredTag);
  alert->show();
}

void TaxiInfoViewController::createTaxiOrder() {
  // The call returns whether the request went out at all.
  const bool sent = TLOrderAPI::createTaxiOrderWithParamDataSuccessBlockAndRequestErrorBlock(
      requestData(),
      [form = weak_from_this(),
       enableCall = weakly([this] { setCallEnabled(true); })](const std::vector<MappedNode>& nodes) {
        // The order is read from the first node's Order record; an empty reply gives none.
        auto order = nodes.empty() ? nullptr : nodes.front().record<Order>();
        if (!order) {
          // A reply without the order has made none that could be waited for.
          enableCall();
          AppShell::showToastMessage(ti::kSendFailedToast);
          return;
        }
        // The order exists now: its waiting screen opens even if the form has gone meanwhile.
        OrderStatusSwitchManager::jumpToTaxiBroadCastingfromViewAndOrder(form.lock(), order);
      },
      weakly([this](const ErrorText& error) {
        // Failures that arrive after the form has left the window are dropped, and the button with
        // them.
        if (!isOnScreen()) return;
        setCallEnabled(true);
        if (ti::afterSendFailure(error) == ti::Next::LoginExpired)
          showLoginAlert();
        else
          AppShell::showToastMessage(ti::kSendFailedToast);
      }));
  // Offline the request shows its toast and answers nothing: the button is the customer's again.
  if (!sent) setCallEnabled(true);
}

foundation::Value TaxiInfoViewController::requestData() const {
  const auto& preferences = foundation::Preferences::standard();
  ti::OrderRequest request;
  // The owner id and token are read from preferences at send time, not when the form opened.
  request.ownerId = preferences.objectForKey(UserDefaultsKeys::kUserId);
  request.token = preferences.objectForKey(UserDefaultsKeys::kUserToken);
  request.startAddress = startAddress;
  request.start = startCoordinate;
  // This is an empty string when no destination has been chosen.
  request.endAddress = endAdd.value_or("");
  request.end = endCoord;
  // With no taxi set, a null value is sent as the type.
  request.type = taxi ? taxi->id : foundation::Value();
  request.tip = a;
  request.km = dis;
  request.distanceCash = distanceCsah;
  request.totalCash = totalCash;
  request.cityNow = preferences.objectForKey(UserDefaultsKeys::kCityNow);
  return ti::requestData(request);
}

void TaxiInfoViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  switch (alert.tag()) {
    case ti::kNotLoggedInTag:
      // Cancel (index 0) on the not-logged-in alert does nothing. Login falls through to the same
      // push as the expired-login alert, which acts on any button.
      if (buttonIndex != kLoginButton) return;
      [[fallthrough]];
    case ti::kLoginExpiredTag:
      pushOnMainNavigation(ui::ScreenRegistry::shared().instantiate(Ids::kMainIPhone, Ids::kLoginVC));
      return;
    case ti::kUnpaidTag: {
      // Both buttons of the unpaid alert give the call button back; only pay opens the order
      // manager on its running-orders list.
      setCallEnabled(true);
      if (buttonIndex != kPayButton) return;
      auto manager = ui::ScreenRegistry::shared().instantiateClass("TLOrderManagerViewController");
      if (auto mode = std::dynamic_pointer_cast<OrderManagerModeCarrying>(manager))
        mode->setOrderStatusMode(kRunningOrders);
      // The order manager is pushed on the key window's root navigation, not on mainNavigation.
      auto root = std::dynamic_pointer_cast<ui::NavigationController>(
          ui::Application::shared().keyWindow()->rootViewController());
      if (root && manager) root->pushViewController(manager, true);
      return;
    }
    default:
      return;
  }
}

void TaxiInfoViewController::backHomeBtnClick() {
  // Back returns to the root of the main navigation, not just one screen.
  if (auto navigation = mainNavigation()) navigation->popToRootViewController(true);
}

}  // namespace tlvo
