// The home map's side menu, its alerts and the order button.

#include "booking/order_map_core.h"
#include "booking/order_map_vc.h"
#include "model/order.h"
#include "model/walker_type.h"
#include "navigation/app_shell.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/window.h"
#include "server/tl_order_api.h"
#include "store/user_defaults_keys.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

namespace {

using Ids = StoryboardScreenIds;
namespace menu = side_menu;

// The dim view's colour: a mid grey at 40% opacity. It is set again each time the view is shown,
// and hiding it leaves the colour alone.
constexpr double kDimGrey = 0.5;
constexpr double kDimAlpha = 0.4;
// This image name serves twice: as the placeholder while a signed-in user's portrait downloads,
// and as the avatar when there is no portrait or no login.
constexpr const char* kNoLogInAvatar = "userIcon0";

// The drag's start x and the menu's x when the drag took hold, shared by every home screen.
menu::PanMemory& panMemory() {
  // A function-local static, so it is built on first use and outlives any one screen. panBegan
  // records the drag's start into it and panChanged reads that record back on later steps.
  static menu::PanMemory memory;
  return memory;
}

// The login flag is read from the standard preferences on every call, so the row count, the cells
// and the row actions follow a sign-in or sign-out without anything cached here.
bool loggedIn() {
  return foundation::Preferences::standard().boolForKey(UserDefaultsKeys::kIsLogin);
}

// The registry builds the screen from the storyboard and identifier. push below does nothing when
// given a null screen.
std::shared_ptr<ui::ViewController> storyboardScreen(const char* storyboard, const char* identifier) {
  return ui::ScreenRegistry::shared().instantiate(storyboard, identifier);
}

// Screens the app makes with a plain constructor, by class name.
std::shared_ptr<ui::ViewController> screenOfClass(const char* className) {
  return ui::ScreenRegistry::shared().instantiateClass(className);
}

// Nothing happens when either the stack or the screen is null, so a missing navigation stack or an
// unbuilt screen leaves the menu as it is. Otherwise the push is animated.
void push(const std::shared_ptr<ui::NavigationController>& navigation,
          const std::shared_ptr<ui::ViewController>& screen) {
  if (navigation && screen) navigation->pushViewController(screen, true);
}

}  // namespace

// Returns the app shell's main navigation stack, or null when there is no shell. Most menu rows
// push onto this stack rather than onto the screen's own navigationController.
std::shared_ptr<ui::NavigationController> OrderMapVC::mainNavigation() {
  auto app = sharedAppShell();
  if (!app) return nullptr;
  return app->mainNavigationController;
}

// The dim view covers the whole screen, and the table is kMenuWidth wide at x 0. The table is
// added after the dim view, so it lies above it. The three identifiers registered here are the
// ones tableViewCellForRowAtIndexPath dequeues: cell0 for the user row, cell1 for item rows, and
// cell2 for sign-out. cell2's centred text is set here, so a dequeued cell2 needs no further
// setup.
void OrderMapVC::buildSideMenu() {
  const double H = ui::screenBounds().height(), W = ui::screenBounds().width();
  blurView = layout::addImage(*view(), "blurView", ui::Rect(0, 0, W, H));
  tblSideMenu = std::make_shared<ui::TableView>(ui::Rect(0, 0, kMenuWidth, H));
  tblSideMenu->setName("tblSideMenu");
  tblSideMenu->registerCell("cell0", [] { return std::make_shared<OrderMapVC_Call_0>(); });
  tblSideMenu->registerCell("cell1", [] { return std::make_shared<OrderMapVC_Call_1>(); });
  tblSideMenu->registerCell("cell2", [] {
    auto cell = std::make_shared<ui::TableViewCell>(ui::CellStyle::Default, "cell2");
    cell->textLabel()->setText("退出登录");
    cell->textLabel()->setTextAlignment(ui::TextAlignment::Center);
    return cell;
  });
  view()->addSubview(tblSideMenu);
}

void OrderMapVC::addGesture() {
  // Each recogniser reports to panGestureAction through a weak target. When screenDecides is true,
  // this screen becomes the delegate, whose failure requirement of true makes other recognisers,
  // the map's pan among them, wait for this one. The table's own pan gets no delegate.
  auto pan = [this](std::shared_ptr<ui::PanGestureRecognizer> recognizer, bool screenDecides) {
    recognizer->addTarget(weak_from_this(), [this](ui::GestureRecognizer& g) { panGestureAction(g); });
    if (screenDecides) recognizer->setDelegate(self<ui::GestureRecognizerDelegate>());
    return recognizer;
  };
  // The open menu is dragged by itself; the closed one from the screen's left edge.
  tblSideMenu->addGestureRecognizer(pan(std::make_shared<ui::PanGestureRecognizer>(), false));
  // Sits on the screen's whole view and fires only for drags that start at the left edge, which is
  // how the closed menu is pulled out.
  auto edge = std::make_shared<ui::ScreenEdgePanGestureRecognizer>();
  edge->setEdges(ui::RectEdge::Left);
  view()->addGestureRecognizer(pan(edge, true));
  // The dim view takes touches: a drag moves the menu, a tap closes it.
  blurView->setUserInteractionEnabled(true);
  // With a pan and a tap on the dim view, a drag there moves the menu and a tap closes it.
  blurView->addGestureRecognizer(pan(std::make_shared<ui::PanGestureRecognizer>(), true));
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addTarget(weak_from_this(), [this](ui::GestureRecognizer&) { tapGestureAction(); });
  blurView->addGestureRecognizer(tap);
}

void OrderMapVC::tapGestureAction() {
  setSideMenuState(menu::State::Closed);
}

// x is measured in the screen's view and the width is read from the table's frame. Began, Changed
// and Ended-or-Cancelled go to the side_menu step functions. Cancelled is handled like Ended, so
// the menu settles instead of stopping midway. Every other recogniser state returns with nothing
// changed.
void OrderMapVC::panGestureAction(ui::GestureRecognizer& recognizer) {
  const double x = recognizer.locationInView(view().get()).x;
  const double width = frameWidth(*tblSideMenu);
  menu::PanStep step;
  switch (recognizer.state()) {
    case ui::GestureState::Began:
      step = menu::panBegan(panMemory(), sideMenuState, x);
      break;
    case ui::GestureState::Changed:
      step = menu::panChanged(panMemory(), sideMenuState, x, frameX(*tblSideMenu), width);
      break;
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled:
      step = menu::panEnded(sideMenuState, frameX(*tblSideMenu), width);
      break;
    default:
      return;
  }
  // The frame is applied first, then the state. A new Open or Closed state then animates the menu
  // from where the finger left it.
  if (step.movesMenu) setFrameX(*tblSideMenu, step.menuX);
  if (step.stateChanged) setSideMenuState(step.state);
}

// Only acts from Closed. An open menu, or one being dragged, is left unchanged.
void OrderMapVC::showSideMenu() {
  if (sideMenuState == menu::State::Closed) setSideMenuState(menu::State::Open);
}

// Moving only shows the dim view and leaves the menu's x to panGestureAction. Open shows the dim
// view and slides the menu to x 0. Closed slides it off to the left and hides the dim view at
// once.
void OrderMapVC::setSideMenuState(menu::State state) {
  sideMenuState = state;
  switch (state) {
    case menu::State::Open:
      setShowBlurView(true);
      moveViewToShow(tblSideMenu, true);
      break;
    case menu::State::Moving:
      setShowBlurView(true);
      break;
    case menu::State::Closed:
      moveViewToShow(tblSideMenu, false);
      setShowBlurView(false);
      break;
  }
}

void OrderMapVC::setShowBlurView(bool show) {
  showBlurView = show;
  if (show) blurView->setBackgroundColor(ui::Color::white(kDimGrey, kDimAlpha));
  blurView->setHidden(!show);
}

void OrderMapVC::moveViewToShow(const std::shared_ptr<ui::View>& v, bool show) {
  // The target is 0 when open and minus the width when closed, which puts the menu just off the
  // left edge. slideSeconds takes the current x, the target and the width, so the duration depends
  // on how far the menu still has to travel: a 240-wide menu at −120 has 120 points to go to open.
  const double target = show ? 0 : -frameWidth(*v);
  ui::View::animate(menu::slideSeconds(frameX(*v), target, frameWidth(*v)), [&] { setFrameX(*v, target); });
}

int OrderMapVC::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  // side_menu decides the row count from the login flag, so the list changes length when the user
  // signs in or out.
  return menu::rowCount(loggedIn());
}

double OrderMapVC::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  return menu::rowHeight(path.row);
}

std::shared_ptr<ui::TableViewCell> OrderMapVC::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                              const ui::IndexPath& path) {
  auto& preferences = foundation::Preferences::standard();
  // menu::row maps the index to a kind, plus an icon and text for item rows. Each kind has its own
  // cell.
  const menu::Row row = menu::row(path.row);
  switch (row.kind) {
    case menu::RowKind::User: {
      auto cell = table.dequeueReusableCell<OrderMapVC_Call_0>("cell0");
      // Signed in: the name comes from preferences and a non-empty portrait URL is downloaded over
      // the default avatar. An empty portrait shows the default avatar. Signed out: a prompt
      // replaces the name.
      if (loggedIn()) {
        cell->lblName->setText(preferences.stringForKey(UserDefaultsKeys::kName).value_or(""));
        const std::string portrait = preferences.stringForKey(UserDefaultsKeys::kPortrait).value_or("");
        if (!portrait.empty())
          downloadFromURLWithPlaceholder(cell->imgUser, portrait, kNoLogInAvatar);
        else
          cell->imgUser->setImageName(kNoLogInAvatar);
      } else {
        cell->lblName->setText("请登录");
        cell->imgUser->setImageName(kNoLogInAvatar);
      }
      // Applied on every path because cells are reused and may come back without the rounded,
      // white-edged avatar.
      applyRoundedCornersFullWithColor(*cell->imgUser, ui::Color::white(1));
      return cell;
    }
    case menu::RowKind::City: {
      auto cell = TLMainSliderMenuCityCell::cellWithTableView(table);
      cell->setCityName(preferences.stringForKey(UserDefaultsKeys::kCityNow).value_or(""));
      cell->setDelegate(self<TLMainSliderMenuCityCellDelegate>());
      // Kept so that selecting the city row can call the same handler as the cell's own button.
      cityCell = cell;
      return cell;
    }
    case menu::RowKind::Item: {
      auto cell = table.dequeueReusableCell<OrderMapVC_Call_1>("cell1");
      cell->imgIcon->setImageName(row.icon);
      cell->lblColumn->setText(row.text);
      // Cleared on each reuse so no old explanation text carries over to another row.
      cell->lblExplain->setText("");
      return cell;
    }
    case menu::RowKind::SignOut:
      return table.dequeueReusableCell("cell2");
  }
  return nullptr;
}

void OrderMapVC::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // The third argument is true for rows that need no location, or when location is on. isLocation
  // is only asked for rows that need it. actionForRow combines the row, the login flag and that
  // answer into one action.
  const auto action = menu::actionForRow(path.row, loggedIn(), !menu::asksLocation(path.row) || isLocation());
  // Every alert built here has a cancel button and a confirm button and carries a tag.
  // alertViewClickedButtonAtIndex turns the tag and the button index into what happens next.
  auto alert = [&](const char* title, const char* message, int tag) {
    auto a = std::make_shared<ui::AlertView>(title, message, self<ui::AlertViewDelegate>(), "取消",
                                             std::vector<std::string>{"确定"});
    a->setTag(tag);
    a->show();
  };
  using A = menu::Action;
  switch (action) {
    case A::PresentProfileEditor:
      presentViewController(storyboardScreen(Ids::kMainIPhone, Ids::kEidtUserInfoVC), true);
      break;
    case A::PushLogin:
      push(mainNavigation(), storyboardScreen(Ids::kMainIPhone, Ids::kLoginVC));
      break;
    case A::OpenCitySearch:
      if (cityCell) menuCityButtonOnClick(*cityCell);
      break;
    case A::PushOrderManager: {
      // This screen is pushed onto the key window's root, taken as a navigation controller, not
      // onto mainNavigation. If the root is not a navigation controller the cast gives null and
      // push does nothing. Mode 0 is set only when the screen supports it.
      auto screen = screenOfClass("TLOrderManagerViewController");
      if (auto carrying = std::dynamic_pointer_cast<OrderManagerModeCarrying>(screen))
        carrying->setOrderStatusMode(0);
      push(std::dynamic_pointer_cast<ui::NavigationController>(
               ui::Application::shared().keyWindow()->rootViewController()),
           screen);
      break;
    }
    case A::AskToLogIn:
      needToLogin();
      break;
    case A::PushTickets:
      push(mainNavigation(), screenOfClass("TicketViewController"));
      break;
    case A::AskToLogInForCoupons:
      alert("提醒", "请登录后再查看优惠券", menu::kLoginNeededTag);
      break;
    case A::PushActivities:
      push(mainNavigation(), screenOfClass("ActivityViewController"));
      break;
    case A::PushSavedRoutes: {
      auto screen = storyboardScreen(Ids::kCommonRoute, Ids::kCommonRouteVC);
      if (auto carrying = std::dynamic_pointer_cast<RouteListTypeCarrying>(screen)) carrying->setType(1);
      push(mainNavigation(), screen);
      break;
    }
    case A::SavedRoutesNeedLogin:
      // With no delegate, the single button only dismisses the alert.
      std::make_shared<ui::AlertView>("未登录", "未登录不能使用常用地址的功能!",
                                      std::weak_ptr<ui::AlertViewDelegate>(), "知道了")
          ->show();
      break;
    case A::LocationRefused:
      // Returning here skips the deselect below, so the row stays highlighted.
      return;  // the row stays selected
    case A::PushAbout:
      push(mainNavigation(), storyboardScreen(Ids::kMainIPhone, Ids::kAboutVC));
      break;
    case A::AskToSignOut:
      alert("提醒", "确认退出", menu::kSignOutTag);
      break;
    case A::None:
      break;
  }
  // Every other action, None included, ends by deselecting the row with animation.
  table.deselectRowAtIndexPath(path, true);
}

void OrderMapVC::menuCityButtonOnClick(TLMainSliderMenuCityCell&) {
  // The cell argument is unused. The search screen goes onto this screen's own navigation stack.
  push(navigationController(), screenOfClass("TLSearchLocationViewController"));
}

// Returns true at once when signed in, with nothing shown. Otherwise it shows a login alert tagged
// kLoginNeededTag and returns false. The menu row that calls it ignores the result.
bool OrderMapVC::needToLogin() {
  if (loggedIn()) return true;
  auto a =
      std::make_shared<ui::AlertView>("登录", "需要登录才能查看,是否登录?", self<ui::AlertViewDelegate>(),
                                      "取消", std::vector<std::string>{"确定"});
  a->setTag(menu::kLoginNeededTag);
  a->show();
  return false;
}

void OrderMapVC::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  // alertEffect maps the alert's tag and the pressed button to one effect. The system settings are
  // opened only if the app reports it can open that URL.
  switch (menu::alertEffect(alert.tag(), buttonIndex)) {
    case menu::AlertEffect::OpenSettings: {
      auto& app = ui::Application::shared();
      if (app.canOpenURL(ui::kOpenSettingsURLString)) app.openURL(ui::kOpenSettingsURLString);
      break;
    }
    case menu::AlertEffect::JumpToLogin:
      OrderStatusSwitchManager::jumpToLoginWithVC(shared_from_this());
      break;
    case menu::AlertEffect::PushLogin:
      push(navigationController(), storyboardScreen(Ids::kMainIPhone, Ids::kLoginVC));
      break;
    case menu::AlertEffect::None:
      break;
  }
}

void OrderMapVC::wantOrder() {
  // A signed-out user goes straight to wantOrderProcess with no server check. A signed-in user's
  // in-progress orders are fetched first. Both callbacks are bound weakly and do nothing once the
  // screen no longer belongs to the window.
  if (!loggedIn()) {
    wantOrderProcess();
    return;
  }
  TLOrderAPI::orderInProgressSuccessWithAnd(
      weakly([this](const std::vector<MappedNode>& nodes) {
        if (!belongsToWindow()) return;
        // An unpaid order shows a toast and stops the order. Any other reply continues to the
        // order form.
        if (order_map::orderGateAfterReply(order_map::inProgressOrders(nodes)) ==
            order_map::OrderGate::UnpaidToast) {
          AppShell::showToastMessage(order_map::kUnpaidOrderToast);
          return;
        }
        wantOrderProcess();
      }),
      weakly([this](const ErrorText& error) {
        if (!belongsToWindow()) return;
        // A failed request shows either the login-expired alert or a network toast, and never
        // opens the form.
        if (order_map::orderGateAfterFailure(error) == order_map::OrderGate::LoginExpired)
          showLoginExpiredAlert();
        else
          AppShell::showToastMessage(order_map::kNetworkErrorToast);
      }));
}

void OrderMapVC::wantOrderProcess() {
  // Nothing happens with location off. The chosen type is the app shell's entry at waType, or null
  // without a shell. orderForm picks the next step from that type and the address text.
  if (!isLocation()) return;
  auto app = sharedAppShell();
  walkerType = app ? order_map::typeAt(app->walkerTyperArray, waType) : nullptr;
  const std::string address = txtPosition->text();
  switch (order_map::orderForm(walkerType, address)) {
    case order_map::OrderForm::None:
      return;
    case order_map::OrderForm::WaitAddress:
      std::make_shared<ui::AlertView>("", order_map::kWaitAddressText, std::weak_ptr<ui::AlertViewDelegate>(),
                                      "确定")
          ->show();
      return;
    case order_map::OrderForm::Taxi: {
      // The progress-check timer is invalidated before the form is pushed.
      inValideProgressCheckTimer();
      auto form = screenOfClass("TaxiInfoViewController");
      // The form's fields are filled only when the screen supports the carrying interface, but it
      // is pushed either way.
      if (auto taxi = std::dynamic_pointer_cast<TaxiFormCarrying>(form)) {
        taxi->setStartAddress(address);
        taxi->setStartCoordinate(theCoordinate);
        taxi->setTaxi(walkerType);
      }
      push(navigationController(), form);
      return;
    }
    case order_map::OrderForm::Cargo: {
      inValideProgressCheckTimer();
      auto form = storyboardScreen(Ids::kMainIPhone, Ids::kOrderInfoVC);
      if (auto cargo = std::dynamic_pointer_cast<CargoFormCarrying>(form)) {
        cargo->setWalkerType(walkerType);
        cargo->setStartAddress(address);
        cargo->setStartCoordinate(theCoordinate);
      }
      push(navigationController(), form);
      return;
    }
  }
}

}  // namespace tlvo
