/*
 * Runs the single-destination cargo order form, laying out its views in code and building an Order
 * on load from the pick-up data set by its opener. The destination comes from a presented picker
 * and the tip from four buttons. OK copies the tariff, measures the route with map directions and
 * shows the price detail; confirming posts the order. A waiting overlay then counts down each
 * second while a 30 s poll watches for acceptance. Acceptance dismisses the form and pushes the
 * progress screen; the overlay's button or the count-down's end posts a cancel.
 */
#include "booking/choose_pay_way_vc.h"

#include <optional>
#include <vector>

#include "booking/choose_pay_way_core.h"
#include "booking/estimate_cost_core.h"
#include "model/order.h"
#include "model/walker_type.h"
#include "navigation/app_shell.h"
#include "navigation/order_carrying.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/storyboard_screen_ids.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/run_loop.h"
#include "platform/map/directions.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "server/afn_helper.h"
#include "server/app_server_paths.h"
#include "server/app_texts.h"
#include "server/request_params.h"
#include "server/response_model.h"
#include "store/user_defaults_keys.h"
#include "util/screen_layout.h"
#include "util/timers.h"
#include "util/view_helpers.h"

namespace tlvo {

namespace cp = choose_pay_way;
using foundation::Value;
using layout::addButton;
using layout::addField;
using layout::addLabel;
using Ids = StoryboardScreenIds;

// Orange marks the chosen tip and dark grey the others; selectTip repaints all four buttons on
// every choice.
const ui::Color ChoosePayWayVC::kTipSelected = ui::Color::rgb(1, 120.0 / 255, 0, 1);
const ui::Color ChoosePayWayVC::kTipNormal = ui::Color::rgb(1.0 / 3, 1.0 / 3, 1.0 / 3, 1);

namespace {

// Reads the stored user id and token on every call, so each request uses whatever identity is
// stored at that moment.
cp::RequestContext requestContext(std::string remark = "") {
  auto& preferences = foundation::Preferences::standard();
  return {preferences.objectForKey(UserDefaultsKeys::kUserId),
          preferences.objectForKey(UserDefaultsKeys::kUserToken), std::move(remark)};
}

}  // namespace

ChoosePayWayVC::ChoosePayWayVC() = default;
ChoosePayWayVC::~ChoosePayWayVC() = default;

void ChoosePayWayVC::setWalkerType(std::shared_ptr<WalkerType> type) {
  walkerType = std::move(type);
}
void ChoosePayWayVC::setStartAddress(std::string address) {
  startAddress = std::move(address);
}
void ChoosePayWayVC::setStartCoordinate(location::Coordinate2D coordinate) {
  startCoordinate = coordinate;
}

void ChoosePayWayVC::buildLayout() {
  const double W = ui::screenBounds().width(), H = ui::screenBounds().height();
  auto root = view();
  root->setBackgroundColor(ui::Color::white(1));
  std::weak_ptr<const void> target = weak_from_this();
  // Registers an action with the screen's weak pointer as target and calls the member through a
  // pointer-to-member, so one helper serves every button.
  auto wire = [&](const std::shared_ptr<ui::Button>& button, void (ChoosePayWayVC::*action)()) {
    button->addTarget(
        target, [this, action](ui::Control&) { (this->*action)(); }, ui::ControlEvent::TouchUpInside);
  };

  wire(addButton(*root, "back", ui::Rect(0, 20, 60, 44), "返回"), &ChoosePayWayVC::back);
  layout::addTitleLabel(*root, "title", ui::Rect(W / 2 - 60, 27, 120, 30), "下单");

  // The form scrolls below a fixed top bar; the rows under it are placed by a running y that each
  // row advances.
  scrChoosePayWay = layout::addView<ui::ScrollView>(*root, "scrChoosePayWay",
                                                    ui::Rect(0, kTopBarHeight, W, H - kTopBarHeight));
  double y = 10;
  txtStartRoute =
      addField(*scrChoosePayWay, "txtStartRoute", ui::Rect(10, y, W - 70, kRowHeight - 4), "发货地");
  wire(addButton(*scrChoosePayWay, "startSelect", ui::Rect(W - 55, y, 45, kRowHeight - 4), "起点"),
       &ChoosePayWayVC::startSelect);
  y += kRowHeight;
  txtEndRoute = addField(*scrChoosePayWay, "txtEndRoute", ui::Rect(10, y, W - 70, kRowHeight - 4), "目的地");
  wire(addButton(*scrChoosePayWay, "endSelect", ui::Rect(W - 55, y, 45, kRowHeight - 4), "选择"),
       &ChoosePayWayVC::endSelect);
  y += kRowHeight;
  wire(addButton(*scrChoosePayWay, "selectCommonRoute", ui::Rect(10, y, W - 20, kRowHeight - 4), "常用路线"),
       &ChoosePayWayVC::selectCommonRoute);
  y += kRowHeight;
  addLabel(*scrChoosePayWay, "lblTip", ui::Rect(10, y, W - 20, 20), "搬运费");
  y += 24;
  // Four equal buttons with 10-point margins and gaps: with W 320 each is 67.5 wide, at x 10,
  // 87.5, 165 and 242.5.
  const double tipWidth = (W - 50) / 4;
  const std::vector<std::pair<const char*, void (ChoosePayWayVC::*)()>> tips = {
      {"btnTip1", &ChoosePayWayVC::selectTip1},
      {"btnTip2", &ChoosePayWayVC::selectTip2},
      {"btnTip3", &ChoosePayWayVC::selectTip3},
      {"btnTip4", &ChoosePayWayVC::selectTip4}};
  std::vector<std::shared_ptr<ui::Button>> buttons;
  for (size_t i = 0; i < tips.size(); ++i) {
    // Titles come from tipOf, the same table the price uses, so the buttons and the tip stored by
    // selectTip agree.
    const std::string title = foundation::formatNumber(cp::tipOf(static_cast<int>(i) + 1)) + "元";
    auto button = addButton(*scrChoosePayWay, tips[i].first,
                            ui::Rect(10 + i * (tipWidth + 10), y, tipWidth, 36), title);
    wire(button, tips[i].second);
    buttons.push_back(button);
  }
  // Kept so selectTip can recolour the buttons by position.
  btnTip1 = buttons[0], btnTip2 = buttons[1], btnTip3 = buttons[2], btnTip4 = buttons[3];
  y += 46;
  txvRemarks = layout::addView<ui::TextView>(*scrChoosePayWay, "txvRemarks", ui::Rect(10, y, W - 20, 80));
  // The placeholder lies over the text view and is hidden by textViewDidChange while the remark
  // has text.
  lblRemarks = addLabel(*scrChoosePayWay, "lblRemarks", ui::Rect(15, y + 5, W - 30, 20), "备注（选填）");
  y += 90;
  btnOK = addButton(*scrChoosePayWay, "btnOK", ui::Rect(10, y, W - 20, 44), "确认下单");
  wire(btnOK, &ChoosePayWayVC::ok);
}

void ChoosePayWayVC::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  buildLayout();
  txtStartRoute->setDelegate(self<ui::TextFieldDelegate>());
  txtEndRoute->setDelegate(self<ui::TextFieldDelegate>());
  txvRemarks->setDelegate(self<ui::TextViewDelegate>());
  // The walker type and start data must be set before the view loads. Without a type an empty
  // WalkerType is used, so the order takes that default type id.
  order = cp::newOrder(startAddress, startCoordinate, walkerType ? *walkerType : WalkerType{}, payMode);
  txtStartRoute->setText(startAddress);
  requestWalkerCount = cp::kWaitSeconds;
}

void ChoosePayWayVC::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Every appearance re-enables OK, which also ends the disabled state a silent directions failure
  // leaves behind.
  btnOK->setEnabled(true);
}

void ChoosePayWayVC::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // The acceptance poll stops even when a picker is merely presented over the form; only a new
  // create reply restarts it.
  inValideProgressCheckTimer();
  // The count-down stops too when the form goes for good (dismissed, or under a new root): its
  // time-out would otherwise alert and cancel over another screen. A picker shown over the form
  // cannot be opened while the overlay counts, so this only ever ends a wait.
  if (!presentedViewController()) stopCountDown();
}

void ChoosePayWayVC::back() {
  dismissViewController(true);
}

void ChoosePayWayVC::endSelect() {
  // A second tap while the picker is up does nothing.
  if (presentedViewController()) return;
  auto picker = ui::ScreenRegistry::shared().instantiate(Ids::kMainIPhone, Ids::kChooseStartRoutesVC);
  // Only a ChooseStartRoutesVC gets this form as its delegate; any other screen under that id is
  // still presented but reports nothing back.
  if (auto searching = std::dynamic_pointer_cast<ChooseStartRoutesVC>(picker))
    searching->delegate = self<SearchMapDelegate>();
  if (picker) presentViewController(picker, true);
}

void ChoosePayWayVC::searchAddressInMapWithCoordinateAndAddress(location::Coordinate2D coordinate,
                                                                const std::string& address) {
  // The coordinate is narrowed to floats inside setDestination; the field shows only the address
  // text.
  cp::setDestination(*order, coordinate, address);
  txtEndRoute->setText(address);
}

// button is 1-based. Any value outside 1 to 4 greys all four buttons and sets a zero tip.
void ChoosePayWayVC::selectTip(int button) {
  const std::vector<std::shared_ptr<ui::Button>> buttons = {btnTip1, btnTip2, btnTip3, btnTip4};
  for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
    buttons[i]->setBackgroundColor(i + 1 == button ? kTipSelected : kTipNormal);
  order->other_fee = foundation::floatValue(cp::tipOf(button));
}

void ChoosePayWayVC::ok() {
  // OK stays disabled until the price detail is answered or the form reappears. The tariff is
  // copied before measuring because the estimate reads the base price from the order.
  btnOK->setEnabled(false);
  if (walkerType) cp::takeTariff(*order, *walkerType);
  distanceCalculateFromMap();
}

void ChoosePayWayVC::distanceCalculateFromMap() {
  if (directions_) directions_->cancel();
  // The destination is read back from the order's float fields, so the route is measured to the
  // narrowed coordinate.
  const location::Coordinate2D destination{foundation::numberOf(order->destination_latitude),
                                           foundation::numberOf(order->destination_longitude)};
  directions_ = std::make_unique<map::Directions>(map::DirectionsRequest{
      map::MapItem::forCoordinate(startCoordinate), map::MapItem::forCoordinate(destination), true});
  directions_->calculateDirectionsWithCompletionHandler(
      weakly([this](const std::optional<map::DirectionsResponse>& response,
                    const std::optional<map::DirectionsError>& error) {
        // An error is silent: OK stays disabled until the form shows again.
        if (error || !response || response->routes.empty()) return;
        // Only the first route's distance, in metres, is priced.
        priceMeasured(response->routes.front().distance);
      }));
}

void ChoosePayWayVC::priceMeasured(double metres) {
  // Without a walker type the order keeps its earlier figures, and the detail still shows them.
  if (walkerType) cp::routeMeasured(*order, *walkerType, metres);
  auto alert = std::make_shared<ui::AlertView>(cp::kPriceDetailTitle, cp::priceDetailMessage(*order),
                                               self<ui::AlertViewDelegate>(), cp::kBackToEditTitle,
                                               std::vector<std::string>{cp::kConfirmTitle});
  alert->setTag(cp::kPriceDetailTag);
  alert->show();
}

float ChoosePayWayVC::calculateTotalPrice() const {
  // 0 when no walker type is set.
  return walkerType ? cp::calculateTotalPrice(*order, *walkerType) : 0;
}

void ChoosePayWayVC::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  // Index 1 is the confirm button, since the back-to-edit title is passed as index 0.
  if (alert.tag() == cp::kPriceDetailTag && buttonIndex == 1) {
    // OK stays disabled until the order request has ended, so one price detail sends one order.
    createOrder();
    return;
  }
  // Any other button of any alert re-enables OK unless an order is being sent. The first button of
  // the login-expired alert also leads to the login screen.
  if (!sending_) btnOK->setEnabled(true);
  if (alert.tag() == LoginExpiredAlert::kTag && buttonIndex == 0)
    OrderStatusSwitchManager::jumpToLoginWithVC(shared_from_this());
}

void ChoosePayWayVC::showAlert(const std::string& title, const std::string& message,
                               const std::string& button, int tag) {
  auto alert = std::make_shared<ui::AlertView>(title, message, self<ui::AlertViewDelegate>(), button);
  // A tag of 0 leaves the alert untagged, so its buttons take the generic branch of
  // alertViewClickedButtonAtIndex.
  if (tag) alert->setTag(tag);
  alert->show();
}

void ChoosePayWayVC::showOfflineAlert() {
  showAlert(AppTexts::kOfflineTitle, AppTexts::kOffline, cp::kOfflineButton);
}

void ChoosePayWayVC::showFailure(bool loginExpired, const char* message) {
  // A login expiry gets the tagged alert whose OK leads to login; any other failure shows message
  // with a plain OK.
  if (loginExpired) {
    showAlert("", LoginExpiredAlert::kMessage, ui::localizedString("OK"), LoginExpiredAlert::kTag);
  } else {
    showAlert("", message, ui::localizedString("OK"));
  }
}

void ChoosePayWayVC::createOrder() {
  // Guards run in order. A request in flight is ignored; offline shows an alert and OK stays
  // disabled until it is dismissed; no walker type re-enables OK and sends nothing.
  if (sending_) return;
  if (!AppShell::connected()) {
    showOfflineAlert();
    return;
  }
  if (!walkerType) {
    btnOK->setEnabled(true);
    return;
  }
  sending_ = true;
  btnOK->setEnabled(false);
  // The remark is read from the text view at send time, not when it was typed.
  const Value params = cp::createParams(*order, *walkerType, payMode, requestContext(txvRemarks->text()));
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
      AppServerPath::kOrderCreated, params,
      weakly([this](const Value& reply, const std::optional<RequestError>& error) {
        // sending_ and OK are reset on every reply, failures included, before the body is
        // examined; a transport error ends there silently.
        sending_ = false;
        btnOK->setEnabled(true);
        if (error) return;
        // The reply is mapped to an Order under the order node; a success hands it to orderSent,
        // which ignores a null result.
        ResponseModel::
            initWithAttributesAndObjClsArrayAndObjectNamesAndRequestSuccessBlockAndRequestErrorBlock(
                reply, {RecordClass::of<Order>()}, {cp::kOrderNode},
                [this](const std::vector<MappedNode>& nodes) { orderSent(estimate_cost::sentOrder(nodes)); },
                [this](const ErrorText& failure) {
                  showFailure(ServerErrorCode::isLoginExpired(failure), AppTexts::kSendFailed);
                });
      }));
}

void ChoosePayWayVC::orderSent(const std::shared_ptr<Order>& reply) {
  if (!reply) return;
  // Copies the server's reply into the form's order, then shows the overlay. Any earlier poll
  // timer is invalidated before the new 30 s one replaces it.
  estimate_cost::takeReply(*order, *reply);
  createViewForTiming();
  invalidate(checkOrderProgressTimer);
  checkOrderProgressTimer = foundation::RunLoop::main().schedule(
      cp::kPollInterval, true, weakly([this](foundation::Timer&) { checkProgress(); }));
}

void ChoosePayWayVC::createViewForTiming() {
  // Each call resets the count to 180 and adds a new overlay covering the whole view at 70%
  // opacity.
  requestWalkerCount = cp::kWaitSeconds;
  auto root = view();
  const float w = static_cast<float>(frameWidth(*root));
  timingView = layout::addView<ui::View>(*root, "timingView", root->bounds());
  timingView->setBackgroundColor(ui::Color::white(1));
  timingView->setAlpha(0.7);

  // Labels are centred on the view width w; each has a clear background, orange text and its own
  // font size.
  auto label = [&](const char* name, float width, double y, double height, double font,
                   const std::string& text) {
    auto l = layout::addTitleLabel(*timingView, name, ui::Rect((w - width) / 2, y, width, height), text);
    l->setBackgroundColor(ui::Color::clear());
    l->setFont(ui::Font::system(font));
    l->setTextColor(ui::Color::orange());
    return l;
  };
  waitTimeTitleLable = label("waitTimeTitleLable", 150, 120, 50, 24, cp::kWaitTitle);
  countDownLabel = label("countDownLabel", 80, 200, 80, 46, cp::countText(requestWalkerCount));
  cancelOrderRequestBtn = layout::addButton(*timingView, "cancelOrderRequestBtn",
                                            ui::Rect((w - 200) / 2, 350, 200, 40), cp::kCancelButtonTitle);
  cancelOrderRequestBtn->setBackgroundImage(cp::kCancelButtonImage);
  // The cancel fires on touch down, not on release.
  layout::onEvent(
      *cancelOrderRequestBtn, weak_from_this(), [this] { cancelOrderCli(); }, ui::ControlEvent::TouchDown);

  // The old count-down timer is invalidated first, so only one ticks at a time.
  invalidate(requestWalkerTimer);
  requestWalkerTimer = foundation::RunLoop::main().schedule(
      cp::kCountDownInterval, true, weakly([this](foundation::Timer&) { requestWalker(); }));
  btnOK->setEnabled(true);
}

// One tick per second. The time-out shows the no-driver alert, removes the overlay (which also
// stops this timer), then asks the server to cancel.
void ChoosePayWayVC::requestWalker() {
  const cp::Tick next = cp::tick(requestWalkerCount);
  if (!next.timedOut) {
    requestWalkerCount = next.count;
    if (countDownLabel) countDownLabel->setText(cp::countText(requestWalkerCount));
    return;
  }
  showAlert(cp::kNoDriverTitle, "", cp::kOfflineButton);
  removeCountView();
  cancelOrderCli();
}

void ChoosePayWayVC::stopCountDown() {
  invalidate(requestWalkerTimer);
}

void ChoosePayWayVC::removeCountView() {
  // Views are removed only if they exist, so this can run before any overlay was built; it also
  // stops the count-down and re-enables OK.
  for (const std::shared_ptr<ui::View>& v : std::vector<std::shared_ptr<ui::View>>{
           waitTimeTitleLable, countDownLabel, cancelOrderRequestBtn, timingView})
    if (v) v->removeFromSuperview();
  stopCountDown();
  btnOK->setEnabled(true);
}

void ChoosePayWayVC::inValideProgressCheckTimer() {
  invalidate(checkOrderProgressTimer);
}

void ChoosePayWayVC::checkProgress() {
  // While offline each 30 s tick shows the offline alert and sends nothing; the poll keeps
  // running.
  if (!AppShell::connected()) {
    showOfflineAlert();
    return;
  }
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
      AppServerPath::kOrderInProgress, RequestParams::storedIdentity(),
      weakly([this](const Value& reply, const std::optional<RequestError>& error) {
        // A reply that comes after the poll stopped (accepted, cancelled, the form gone) does nothing.
        if (error || !checkOrderProgressTimer) return;
        ResponseModel::initWithAttributesAndRequestSuccessBlockAndRequestErrorBlock(
            reply,
            [this](const Value& body) {
              // A reply naming only other orders, or a status of 0 or 1, leaves the poll running
              // for the next tick.
              const auto status = cp::polledStatus(body, order->order_id);
              if (status && cp::accepted(*status)) openProgress();
            },
            [this](const ErrorText& failure) {
              // Failures other than a login expiry are ignored, and the next tick polls again.
              if (ServerErrorCode::isLoginExpired(failure)) showFailure(true, "");
            });
      }));
}

void ChoosePayWayVC::openProgress() {
  // Stops the poll and the overlay before leaving; the progress screen and the app shell get the
  // same shared order.
  inValideProgressCheckTimer();
  removeCountView();
  auto progress = ui::ScreenRegistry::shared().instantiate(Ids::kMainIPhone, Ids::kOrderProgressVC);
  if (auto carrying = std::dynamic_pointer_cast<OrderCarrying>(progress)) carrying->setOrder(order);
  if (auto app = sharedAppShell()) app->order = order;
  // The form is modal: it goes first, so the progress screen is not pushed under it.
  dismissViewController(true, [progress] {
    auto window = ui::Application::shared().keyWindow();
    auto stack =
        std::dynamic_pointer_cast<ui::NavigationController>(window ? window->rootViewController() : nullptr);
    // The push needs the key window's root to be a navigation controller; otherwise the form is
    // dismissed and nothing is pushed.
    if (stack && progress) stack->pushViewController(progress, true);
  });
}

void ChoosePayWayVC::cancelOrderCli() {
  if (!AppShell::connected()) {
    showOfflineAlert();
    return;
  }
  // An unnumbered order sends nothing; when this runs from the overlay's button, the overlay stays
  // and keeps counting.
  if (!cp::canCancel(*order)) return;
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
      AppServerPath::kOrderCancelled, cp::cancelParams(*order, requestContext()),
      weakly([this](const Value& reply, const std::optional<RequestError>& error) {
        if (error) return;
        ResponseModel::initWithAttributesAndRequestSuccessBlockAndRequestErrorBlock(
            reply,
            [this](const Value&) {
              // Only a successful cancel stops the poll and removes the overlay. A failed one
              // shows the failure while both keep running, and a transport error is silent.
              showAlert("", AppTexts::kOrderCancelled, cp::kOfflineButton);
              inValideProgressCheckTimer();
              removeCountView();
            },
            [this](const ErrorText& failure) {
              showFailure(ServerErrorCode::isLoginExpired(failure), cp::kCancelFailedMessage);
            });
      }));
}

void ChoosePayWayVC::textFieldDidBeginEditing(ui::TextField&) {
  scrChoosePayWay->setContentOffset({0, 0}, true);
}

// Return ends editing in either field; only the destination field also scrolls back to the top.
bool ChoosePayWayVC::textFieldShouldReturn(ui::TextField& textField) {
  textField.resignFirstResponder();
  if (&textField == txtEndRoute.get()) scrChoosePayWay->setContentOffset({0, 0}, true);
  return true;
}

void ChoosePayWayVC::textViewDidBeginEditing(ui::TextView&) {
  // Screens taller than kTallScreen scroll the remark by kRemarkOffsetTall, the others by
  // kRemarkOffsetShort.
  const double y = ui::screenBounds().height() > kTallScreen ? kRemarkOffsetTall : kRemarkOffsetShort;
  scrChoosePayWay->setContentOffset({0, y}, true);
}

bool ChoosePayWayVC::textViewShouldChangeTextInRangeReplacementText(ui::TextView& textView, ui::Range,
                                                                    const std::string& text) {
  // A replacement that remarkTakesReplacement rejects is not inserted; editing ends and the form
  // scrolls back to the top.
  if (estimate_cost::remarkTakesReplacement(text)) return true;
  scrChoosePayWay->setContentOffset({0, 0}, true);
  textView.resignFirstResponder();
  return false;
}

void ChoosePayWayVC::textViewDidChange(ui::TextView& textView) {
  // Hides the placeholder while the remark has any text and shows it again once it is empty.
  lblRemarks->setHidden(!textView.text().empty());
}

}  // namespace tlvo
