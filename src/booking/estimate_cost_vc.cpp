/*
 * Builds the estimate screen in code: price labels and a stop table filled from `order`,
 * `walkerType`, `allAddressArray` and `allDistanceArray`, which must be set before the view loads.
 * OK passes through `estimate_cost::gate`; sending posts the multi-stop request, and a reply
 * carrying an order is saved and leads to the broadcast screen. `btnOK`'s enabled state guards
 * against sending twice: it is disabled when a send starts and re-enabled when the server reports
 * a failure, when the device is offline, or whenever the screen appears or disappears. Alerts are
 * told apart by tag in `alertViewClickedButtonAtIndex`.
 */
#include "booking/estimate_cost_vc.h"

#include "booking/estimate_cost_core.h"
#include "model/order.h"
#include "model/walker_type.h"
#include "navigation/app_shell.h"
#include "navigation/order_carrying.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "server/afn_helper.h"
#include "server/app_server_paths.h"
#include "server/app_texts.h"
#include "server/response_model.h"
#include "store/tl_order_manager.h"
#include "store/user_defaults_keys.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

using layout::addButton;
using layout::addField;
using layout::addImage;
using layout::addLabel;

namespace {

using foundation::Value;

// Screen heights above this get the smaller scroll offset while the remark is being edited.
constexpr double kTallScreen = 480;

}  // namespace

TLEstimateCostCellOne::TLEstimateCostCellOne()
    : ui::TableViewCell(ui::CellStyle::Default, "estimateCostCellOne") {
  // Both cells size themselves from the screen width, not from the table's width.
  const double W = ui::screenBounds().width();
  auto content = contentView();
  // The background spans the whole row; the address label takes the width left after the icon and
  // explanation, less a 10-point margin.
  imgBackground = addImage(*content, "imgBackground", ui::Rect(0, 0, W, EstimateCostVC::kRowHeight));
  imgIcon = addImage(*content, "imgIcon", ui::Rect(10, 5, 20, 20));
  lblExplain = addLabel(*content, "lblExplain", ui::Rect(35, 5, 70, 20));
  lblAddress = addLabel(*content, "lblAddress", ui::Rect(110, 5, W - 120, 20));
}

TLEstimateCostCellTwo::TLEstimateCostCellTwo()
    : ui::TableViewCell(ui::CellStyle::Default, "estimateCostCellTwo") {
  // The mileage and time labels each take half the width, and the background image is fixed.
  const double W = ui::screenBounds().width();
  auto content = contentView();
  imgBackground = addImage(*content, "imgBackground", ui::Rect(0, 0, W, EstimateCostVC::kRowHeight));
  imgBackground->setImageName("estimateCostCellImage3");
  lblMileage = addLabel(*content, "lblMileage", ui::Rect(10, 5, W / 2 - 10, 20));
  lblTime = addLabel(*content, "lblTime", ui::Rect(W / 2, 5, W / 2 - 10, 20));
}

EstimateCostVC::~EstimateCostVC() = default;

void EstimateCostVC::buildLayout() {
  const double W = ui::screenBounds().width(), H = ui::screenBounds().height();
  auto root = view();
  root->setBackgroundColor(ui::Color::white(1));
  // The controls below get a weak reference to the controller as their target.
  std::weak_ptr<const void> target = weak_from_this();

  auto backButton = layout::addView<ui::Button>(*root, "back", ui::Rect(0, 20, 60, 44));
  backButton->setImage("back");
  backButton->setTitle("返回");
  backButton->addTarget(
      target, [this](ui::Control&) { back(); }, ui::ControlEvent::TouchUpInside);
  layout::addTitleLabel(*root, "title", ui::Rect(W / 2 - 60, 27, 120, 30), "费用预估");

  // The scroll view fills the screen below the top bar and holds every other part of the screen.
  scrEstimateCost = layout::addView<ui::ScrollView>(*root, "scrEstimateCost",
                                                    ui::Rect(0, kTopBarHeight, W, H - kTopBarHeight));
  auto price = std::make_shared<ui::View>(ui::Rect(0, 0, W, kPriceHeight));
  scrEstimateCost->addSubview(price);
  lblCarType = addLabel(*price, "lblCarType", ui::Rect(10, 5, W - 20, 24));
  lblStartPrice = addLabel(*price, "lblStartPrice", ui::Rect(10, 33, W - 20, 24));
  lblTip = addLabel(*price, "lblTip", ui::Rect(10, 61, W - 20, 24));
  lblCollectionMoney = addLabel(*price, "lblCollectionMoney", ui::Rect(10, 89, W - 20, 24));
  lblAllMoney = addLabel(*price, "lblAllMoney", ui::Rect(10, 117, W - 20, 28));

  // Room for the two stops and the mileage row; more stops grow it.
  tableView = layout::addView<ui::TableView>(*scrEstimateCost, "tableView",
                                             ui::Rect(0, kPriceHeight, W, 3 * kRowHeight));

  // Placed 10 points below the table's initial three rows; `viewDidLoad` shifts it further when
  // there are more stops.
  otherInfo =
      std::make_shared<ui::View>(ui::Rect(0, kPriceHeight + 3 * kRowHeight + 10, W, kOtherInfoHeight));
  otherInfo->setName("otherInfo");
  scrEstimateCost->addSubview(otherInfo);
  txvRemarks = layout::addView<ui::TextView>(*otherInfo, "txvRemarks", ui::Rect(10, 0, W - 20, 80));
  // The label lies over the text view as a placeholder, and `textViewDidChange` hides it once text
  // is entered.
  lblRemarks = addLabel(*otherInfo, "lblRemarks", ui::Rect(15, 5, W - 30, 20), "备注（选填）");

  // Positioned from `otherInfo`'s bottom edge, so `otherInfo` must be laid out first.
  btnOK = layout::addView<ui::Button>(*scrEstimateCost, "btnOK",
                                      ui::Rect(10, frameBottom(*otherInfo) + 10, W - 20, 44));
  btnOK->setTitle("确认下单");
  btnOK->addTarget(
      target, [this](ui::Control&) { ok(); }, ui::ControlEvent::TouchUpInside);
}

void EstimateCostVC::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // The views must exist before the steps below set their delegates and text.
  buildLayout();
  // 1. The form's overlay goes.
  if (auto app = sharedAppShell()) app->hideLoadingView();
  // 2.
  scrEstimateCost->setDelegate(self<ui::ScrollViewDelegate>());
  txvRemarks->setDelegate(self<ui::TextViewDelegate>());
  // The legs are reset here and filled when an order is sent.
  allInfoArray = Value::array();
  tableView->setDataSource(self<ui::TableViewDataSource>());
  tableView->setDelegate(self<ui::TableViewDelegate>());
  // 3. Labels.
  if (order && walkerType) {
    const auto texts = estimate_cost::labels(*order, *walkerType);
    lblCarType->setText(texts.carType);
    lblStartPrice->setText(texts.startPrice);
    lblTip->setText(texts.tip);
    lblCollectionMoney->setText(texts.distanceMoney);
    lblAllMoney->setText(texts.allMoney);
  }
  // 4. More stops, more room.
  if (const double g = estimate_cost::layoutGrowth(static_cast<int>(allAddressArray.size())); g > 0) {
    // With four stops the growth is 60: the table grows by 60, the remark area and OK move down
    // 60, and the content becomes 60 taller than the screen.
    setFrameHeight(*tableView, frameHeight(*tableView) + g);
    setFrameY(*otherInfo, frameY(*otherInfo) + g);
    setFrameY(*btnOK, frameY(*btnOK) + g);
    scrEstimateCost->setContentSize({frameWidth(*scrEstimateCost), ui::screenBounds().height() + g});
  }
}

void EstimateCostVC::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // OK becomes usable again every time the screen appears, including after a send whose transport
  // failed.
  btnOK->setEnabled(true);
  if (auto app = sharedAppShell()) app->strCurrentVC_name = estimate_cost::kScreenName;
}

void EstimateCostVC::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  btnOK->setEnabled(true);
}

void EstimateCostVC::back() {
  if (auto nav = navigationController()) nav->popViewController(true);
}

void EstimateCostVC::ok() {
  switch (estimate_cost::gate(foundation::Preferences::standard().boolForKey(UserDefaultsKeys::kIsLogin),
                              AppShell::connected())) {
    case estimate_cost::Gate::NotLoggedIn: {
      // The cancel title sits at button index 0 and the login title at index 1, which is the index
      // the alert handler reacts to.
      auto alert = std::make_shared<ui::AlertView>(
          estimate_cost::kNotLoggedInTitle, estimate_cost::kNotLoggedInMessage, self<ui::AlertViewDelegate>(),
          estimate_cost::kKnowTitle, std::vector<std::string>{estimate_cost::kLoginTitle});
      alert->setTag(estimate_cost::kNotLoggedInTag);
      alert->show();
      return;
    }
    case estimate_cost::Gate::Offline:
      // Nothing is sent; OK is usable again.
      if (auto app = sharedAppShell()) app->alertMsg(AppTexts::kOfflineTitle, AppTexts::kOffline);
      btnOK->setEnabled(true);
      return;
    case estimate_cost::Gate::Send:
      // OK is disabled before sending, so repeated taps cannot create a second order.
      btnOK->setEnabled(false);
      createOrder();
      return;
  }
}

void EstimateCostVC::FinishingRequestData() {
  // Holds the same legs that `requestParams` serialises into "batch_orders".
  allInfoArray = estimate_cost::batchOrderLegs(allAddressArray, allDistanceArray);
}

void EstimateCostVC::createOrder() {
  // Returning here leaves OK disabled, since `ok` has already disabled it.
  if (!order || !walkerType) return;
  FinishingRequestData();
  auto& preferences = foundation::Preferences::standard();
  // Preferences that are missing come back null, so the request leaves out the current city when
  // it has none.
  const Value params = estimate_cost::requestParams(
      *order, *walkerType, allAddressArray, allDistanceArray,
      {preferences.objectForKey(UserDefaultsKeys::kUserId),
       preferences.objectForKey(UserDefaultsKeys::kUserToken),
       preferences.objectForKey(UserDefaultsKeys::kCityNow), txvRemarks->text()});
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
      AppServerPath::kBatchOrderCreated, params,
      weakly([this](const Value& reply, const std::optional<RequestError>& error) {
        // A transport failure shows the helper's own overlay; OK stays disabled until the screen shows again.
        if (error) return;
        // The reply is mapped into `Order` records under the "order" node; a success goes to
        // `sent`, and an error goes to the alert below.
        ResponseModel::
            initWithAttributesAndObjClsArrayAndObjectNamesAndRequestSuccessBlockAndRequestErrorBlock(
                reply, {RecordClass::of<Order>()}, {estimate_cost::kOrderNode},
                [this](const std::vector<MappedNode>& nodes) { sent(estimate_cost::sentOrder(nodes)); },
                [this](const ErrorText& failure) {
                  // A server-side failure makes OK usable again at once.
                  btnOK->setEnabled(true);
                  const bool expired =
                      estimate_cost::failure(failure) == estimate_cost::Failure::LoginExpired;
                  auto alert = std::make_shared<ui::AlertView>(
                      "", expired ? LoginExpiredAlert::kMessage : AppTexts::kSendFailed,
                      self<ui::AlertViewDelegate>(), ui::localizedString("OK"));
                  // The tag lets the alert handler send the user to login.
                  if (expired) alert->setTag(LoginExpiredAlert::kTag);
                  alert->show();
                });
      }));
}

void EstimateCostVC::sent(const std::shared_ptr<Order>& reply) {
  // Without an order in the reply there is no order id to wait on: nothing more happens.
  if (!reply) return;
  estimate_cost::takeReply(*order, *reply);
  // The phone saved with the order is the last stop's receiver's, or empty text when there are no
  // stops.
  const Value phone = allAddressArray.empty() ? Value("") : Value(allAddressArray.back().phone);
  // The saved addresses are the reply's, not the ones shown in the table.
  TLOrderManager::saveOrderWithStartAddressEndAddressPhoneOrderID(
      reply->starting_address, reply->destination_address, phone, foundation::integerOf(reply->order_id));
  using Ids = StoryboardScreenIds;
  auto waiting = ui::ScreenRegistry::shared().instantiate(Ids::kMainIPhone, Ids::kBroadcastVC);
  // Only a screen that implements `OrderCarrying` is handed the order.
  if (auto carrying = std::dynamic_pointer_cast<OrderCarrying>(waiting)) carrying->setOrder(order);
  auto app = sharedAppShell();
  if (!app) return;
  // The shared order is set even when there is no navigation controller to push the waiting
  // screen.
  app->order = order;
  if (app->mainNavigationController && waiting)
    app->mainNavigationController->pushViewController(waiting, true);
}

void EstimateCostVC::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  // The login-expired alert has just one button (index 0), while the not-logged-in alert's login
  // button is index 1.
  if (alert.tag() == LoginExpiredAlert::kTag && buttonIndex == 0) {
    OrderStatusSwitchManager::jumpToLoginWithVC(shared_from_this());
  } else if (alert.tag() == estimate_cost::kNotLoggedInTag && buttonIndex == 1) {
    auto app = sharedAppShell();
    auto login = ui::ScreenRegistry::shared().instantiate(StoryboardScreenIds::kMainIPhone,
                                                          StoryboardScreenIds::kLoginVC);
    if (app && app->mainNavigationController && login)
      app->mainNavigationController->pushViewController(login, true);
  }
}

int EstimateCostVC::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  // One row is added to the stop count for the mileage row; with no stops the table is empty and
  // the mileage row is not shown either.
  return allAddressArray.empty() ? 0 : static_cast<int>(allAddressArray.size()) + 1;
}

std::shared_ptr<ui::TableViewCell> EstimateCostVC::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& path) {
  const int stops = static_cast<int>(allAddressArray.size());
  // Any row past the stops shows the mileage cell.
  if (path.row >= 0 && path.row < stops) {
    auto cell = table.dequeueReusableCell<TLEstimateCostCellOne>("estimateCostCellOne");
    if (!cell) cell = std::make_shared<TLEstimateCostCellOne>();
    const auto row = estimate_cost::stopRow(path.row, stops);
    cell->imgBackground->setImageName(row.background);
    cell->imgIcon->setImageName(row.icon);
    cell->lblExplain->setText(row.explain);
    cell->lblAddress->setText(allAddressArray[path.row].address);
    return cell;
  }
  auto cell = table.dequeueReusableCell<TLEstimateCostCellTwo>("estimateCostCellTwo");
  if (!cell) cell = std::make_shared<TLEstimateCostCellTwo>();
  cell->lblMileage->setText(order ? estimate_cost::mileageText(*order) : "");
  cell->lblTime->setText(estimate_cost::travelTimeText(expectedTravelTime));
  return cell;
}

double EstimateCostVC::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return kRowHeight;
}

void EstimateCostVC::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
}

void EstimateCostVC::textViewDidBeginEditing(ui::TextView&) {
  const double stops = static_cast<double>(allAddressArray.size());
  // With three stops on a taller screen, the offset is three row heights plus 70; shorter screens
  // add 140 instead.
  const double extra = ui::screenBounds().height() > kTallScreen ? 70 : 140;
  scrEstimateCost->setContentOffset({0, kRowHeight * stops + extra}, true);
}

bool EstimateCostVC::textViewShouldChangeTextInRangeReplacementText(ui::TextView& textView, ui::Range,
                                                                    const std::string& text) {
  // A refused line break is dropped: the view scrolls back to the top and the keyboard closes.
  if (estimate_cost::remarkTakesReplacement(text)) return true;
  scrEstimateCost->setContentOffset({0, 0}, true);
  textView.resignFirstResponder();
  return false;
}

void EstimateCostVC::textViewDidChange(ui::TextView& textView) {
  // The placeholder shows again once the remark is emptied.
  lblRemarks->setHidden(!textView.text().empty());
}

}  // namespace tlvo
