/*
 * Drives the pay screen for one order. buildLayout makes every view in code, viewDidLoad resets
 * the state and fills the bill, route table and car type, and viewWillAppear asks the core for a
 * bill step that may fetch the order detail and swap the order in. Both tables share this object
 * as data source and delegate and are told apart by comparing against couponTableView. A pay tap
 * disables the button and then either reports coupons or pays by Alipay or WeChat; wallet answers
 * go through attemptReturned, which applies the core's PayStep and, when that step asks, the step
 * after the server's payment state. Only attemptEnded or a step with buttonEnabled turns the
 * button back on, so any path that stops an attempt without reaching one of them leaves it
 * disabled.
 */
#include "payment/tl_pay_view_controller.h"

#include "model/order.h"
#include "model/walker_type.h"
#include "navigation/app_shell.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/storyboard_screen_ids.h"
#include "payment/alipay.h"
#include "payment/pay_cells.h"
#include "payment/pay_core.h"
#include "payment/wechat_pay.h"
#include "platform/foundation/notification_center.h"
#include "platform/services/wallet.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "server/tl_order_api.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

// Starts empty; payWX treats an empty function as no WeChat road and ends the attempt.
std::function<bool(std::weak_ptr<wechat_pay::PayResponseWaiter>)> TLPayViewController::sendWeChatPay;

TLPayViewController::TLPayViewController() = default;

TLPayViewController::~TLPayViewController() {
  // Clears the current-screen name that viewDidLoad set on the shell.
  if (auto app = sharedAppShell()) app->strCurrentVC_name = "";
  // Removes this object as an observer by its id, so the notification center keeps no entry for a
  // destroyed controller.
  foundation::NotificationCenter::defaultCenter().removeObserver(foundation::ObjectId(this));
}

// Sizes everything from the screen bounds: a scroll area on top, the pay ways and pay button
// pinned to the bottom, and the coupon panel over the bottom. Example: on a 375x667 screen, bottom
// is 100 + 44 = 144, so scrPay is 375x523, the pay-way view starts at y 523 and the pay button at
// y 623.
void TLPayViewController::buildLayout() {
  const auto addButton = layout::buttonsOf(self<TLPayViewController>());
  const auto root = view();
  const ui::Rect screen = ui::screenBounds();
  const double W = screen.width(), H = screen.height();
  root->setFrame(screen);
  const double bottom = kPayWayHeight + kPayButtonHeight;

  scrPay = layout::addView<ui::ScrollView>(*root, "scrPay", ui::Rect(0, 0, W, H - bottom));
  // The table starts at three address rows; showMoreUiChange later grows or shrinks it and allView
  // by the same delta.
  const double tableHeight = 3 * pay::kAddressRowHeight;
  // allView holds the table, a 28-point show-more strip and one bill block; scrPay's content size
  // follows this height.
  allView = layout::addView<ui::View>(*scrPay, "allView", ui::Rect(0, 0, W, tableHeight + 28 + kBillHeight));
  tableView = layout::addView<ui::TableView>(*allView, "tableView", ui::Rect(0, kTableTop, W, tableHeight));
  lblShowAll =
      layout::addLabel(*allView, "lblShowAll", ui::Rect(W - 110, tableHeight + 2, 70, 24), "展示全部");
  imgShowAllIcon =
      layout::addView<ui::ImageView>(*allView, "imgShowAllIcon", ui::Rect(W - 36, tableHeight + 4, 20, 20));
  // The button spans the whole 28-point strip with no title, so a tap on the label or the icon
  // toggles the list.
  addButton(*allView, "btnShowMore", ui::Rect(W - 120, tableHeight, 120, 28), "",
            &TLPayViewController::showMore);

  // The cargo bill block and the taxi bill block, one over the other; one is shown.
  const double billTop = tableHeight + 28;
  // Rows are 26 points apart from y 4, so row 3 sits at y 82; the caption label is unnamed, while
  // the value label is named and returned so it can be kept as an outlet.
  auto billRow = [&](const std::shared_ptr<ui::View>& block, int row, const char* caption, const char* name) {
    auto label = std::make_shared<ui::Label>(ui::Rect(10, 4 + row * 26, 110, 22));
    label->setText(caption);
    block->addSubview(label);
    return layout::addLabel(*block, name, ui::Rect(130, 4 + row * 26, W - 140, 22));
  };
  otherInfoView = layout::addView<ui::View>(*allView, "otherInfoView", ui::Rect(0, billTop, W, kBillHeight));
  lblCarTypeName = billRow(otherInfoView, 0, "车型", "lblCarTypeName");
  lblFlagFall = billRow(otherInfoView, 1, "起步价", "lblFlagFall");
  lblMileageCharge = billRow(otherInfoView, 2, "里程费", "lblMileageCharge");
  lblTip = billRow(otherInfoView, 3, "小费", "lblTip");
  lblCoupon = billRow(otherInfoView, 4, "优惠券", "lblCoupon");
  // A titleless full-width button laid over row 4, so tapping anywhere on the coupon row opens the
  // chooser.
  addButton(*otherInfoView, "btnCoupon", ui::Rect(0, 4 + 4 * 26, W, 22), "", &TLPayViewController::btnCoupon);
  lblCashCoupon = billRow(otherInfoView, 5, "现金券", "lblCashCoupon");
  addButton(*otherInfoView, "btnCashCoupon", ui::Rect(0, 4 + 5 * 26, W, 22), "",
            &TLPayViewController::btnCashCoupon);
  lblAllMoney = billRow(otherInfoView, 6, "合计", "lblAllMoney");
  // Row 7 has no caption and ends at y 186 + 22 = 208, inside the 220-point block.
  lblUseCoupon = layout::addLabel(*otherInfoView, "lblUseCoupon", ui::Rect(130, 4 + 7 * 26, W - 140, 22));

  // Same frame as otherInfoView; showBillBlock keeps exactly one of the two visible.
  otherCarInfoView =
      layout::addView<ui::View>(*allView, "otherCarInfoView", ui::Rect(0, billTop, W, kBillHeight));
  lblCarType = billRow(otherCarInfoView, 0, "车型", "lblCarType");
  lblCarFall = billRow(otherCarInfoView, 1, "里程费", "lblCarFall");
  lblCarWaitMoney = billRow(otherCarInfoView, 2, "等候费", "lblCarWaitMoney");
  lblCarTip = billRow(otherCarInfoView, 3, "小费", "lblCarTip");
  lblCarCoupon = billRow(otherCarInfoView, 4, "优惠券", "lblCarCoupon");
  // The taxi block's coupon buttons call the same handlers as the cargo block's.
  addButton(*otherCarInfoView, "btnCarCoupon", ui::Rect(0, 4 + 4 * 26, W, 22), "",
            &TLPayViewController::btnCoupon);
  lblCarCashCoupon = billRow(otherCarInfoView, 5, "现金券", "lblCarCashCoupon");
  addButton(*otherCarInfoView, "btnCarCashCoupon", ui::Rect(0, 4 + 5 * 26, W, 22), "",
            &TLPayViewController::btnCashCoupon);
  lblCarAllMoney = billRow(otherCarInfoView, 6, "合计", "lblCarAllMoney");

  // The pay ways and the pay button stay at the bottom.
  auto payWay = layout::addView<ui::View>(*root, "payWayView", ui::Rect(0, H - bottom, W, kPayWayHeight));
  // Each pay way takes half of the 100-point strip; the check images at y 15 and y 65 are 20 high,
  // so they are centred in rows 0–50 and 50–100.
  addButton(*payWay, "btnZFB", ui::Rect(0, 0, W, kPayWayHeight / 2), "支付宝支付",
            &TLPayViewController::setPayZFB);
  imgSelectPayState1 =
      layout::addView<ui::ImageView>(*payWay, "imgSelectPayState1", ui::Rect(W - 40, 15, 20, 20));
  addButton(*payWay, "btnWX", ui::Rect(0, kPayWayHeight / 2, W, kPayWayHeight / 2), "微信支付",
            &TLPayViewController::setPayWX);
  imgSelectPayState2 =
      layout::addView<ui::ImageView>(*payWay, "imgSelectPayState2", ui::Rect(W - 40, 65, 20, 20));
  // Both checks share one image; the chosen way is shown only by which of them is hidden.
  for (const auto& check : {imgSelectPayState1, imgSelectPayState2}) check->setImageName("paySelectIcon");
  // Kept as an outlet because the payment flow disables it on each tap and re-enables it when an
  // attempt ends.
  btnPayment = addButton(*root, "btnPayment", ui::Rect(0, H - kPayButtonHeight, W, kPayButtonHeight),
                         "确认支付", &TLPayViewController::Payment);

  // The coupon chooser comes up over the bottom.
  couponView = layout::addView<ui::View>(*root, "couponView",
                                         ui::Rect(0, H - kCouponPanelHeight, W, kCouponPanelHeight));
  couponView->setBackgroundColor(ui::Color::white(1));
  lblCouponType = layout::addLabel(*couponView, "lblCouponType", ui::Rect(10, 8, 120, 24));
  lblCouponState = layout::addLabel(*couponView, "lblCouponState", ui::Rect(130, 8, 120, 24));
  // 300 - 40 - 44 = 216 points of rows between the header labels and the OK button.
  couponTableView = layout::addView<ui::TableView>(
      *couponView, "couponTableView", ui::Rect(0, 40, W, kCouponPanelHeight - 40 - kPayButtonHeight));
  addButton(*couponView, "btnCouponOK",
            ui::Rect(0, kCouponPanelHeight - kPayButtonHeight, W, kPayButtonHeight), "确定",
            &TLPayViewController::btnCouponOK);

  // Both tables get the same cell types and this object as data source and delegate; the table
  // methods below tell them apart by pointer.
  for (const auto& table : {tableView, couponTableView}) {
    registerPayCells(*table);
    table->setDataSource(self<ui::TableViewDataSource>());
    table->setDelegate(self<ui::TableViewDelegate>());
  }
}

void TLPayViewController::viewDidLoad() {
  BaseVC::viewDidLoad();
  buildLayout();
  // An order handed over through setOrder before loading is kept; otherwise an empty Order is made
  // so that the later *order reads have an object.
  if (!order) order = std::make_shared<Order>();
  auto app = sharedAppShell();
  if (app) app->strCurrentVC_name = pay::kScreenName;
  // Alipay is the default way, so check 1 is shown and check 2 hidden, matching what setPayZFB
  // would set.
  m_payState = pay::TLPayWayAlipay;
  imgSelectPayState1->setHidden(false);
  imgSelectPayState2->setHidden(true);
  couponView->setHidden(true);
  // These starting values are what startPayment hands pay::reportsCoupons until a chooser changes
  // them.
  m_couponState = pay::TLCouponKindDiscount;
  m_couponValue = 1;
  m_cashCouponValue = 0;
  m_CouponData.clear();
  m_couponSelectArray.clear();
  m_allAddressArray.clear();
  handleAddressNameData();
  showBillBlock();
  imgShowAllIcon->setImageName(pay::showMoreIcon(true));
  // The content size is set after allView is placed, so scrolling covers exactly the table, the
  // strip and the bill block.
  setFrameOrigin(*allView, {0, 0});
  scrPay->setContentSize({scrPay->frame().width(), allView->frame().height()});
  fillBill();
  showCarType();
  // The address list starts collapsed; showMore flips this flag and takeOrder reads it.
  m_IsAddressDefaultState = true;
}

void TLPayViewController::showBillBlock() {
  // Recomputed from the current order, so it runs again after takeOrder swaps in a loaded order.
  const bool taxi = pay::isTaxi(*order);
  otherCarInfoView->setHidden(!taxi);
  otherInfoView->setHidden(taxi);
}

void TLPayViewController::showCarType() {
  auto app = sharedAppShell();
  if (!app || !order->walker) return;
  // Matches the walker's type against the shell's type list by integer id and writes the name into
  // both blocks' labels, whichever is visible. With no match the labels keep their text; with no
  // shell or no walker nothing is set.
  for (const auto& type : app->walkerTyperArray) {
    if (foundation::integerOf(type->id) != foundation::integerOf(order->walker->type)) continue;
    lblCarType->setText(foundation::textOf(type->name));
    lblCarTypeName->setText(foundation::textOf(type->name));
    break;
  }
}

void TLPayViewController::viewWillAppear(bool animated) {
  BaseVC::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  // Runs on every appearance, with no loaded order; the core's Appearing step decides the button
  // state and whether to ask the server.
  takeBillStep(pay::billStep(pay::BillEvent::Appearing, *order, nullptr), nullptr);
}

void TLPayViewController::takeBillStep(const pay::BillStep& step, const std::shared_ptr<Order>& loaded) {
  // Applied in order: take the loaded order only if the step wants it and one came, set the
  // button, show the tagged failure alert, then maybe ask the server again.
  if (step.takesLoaded && loaded) takeOrder(loaded);
  btnPayment->setEnabled(step.buttonEnabled);
  if (step.failureAlert) {
    auto alert =
        std::make_shared<ui::AlertView>("", pay::kBillFailedText, self<ui::AlertViewDelegate>(), "确定");
    // The tag lets alertViewDidDismissWithButtonIndex tell this alert from the others.
    alert->setTag(pay::kBillFailedAlertTag);
    alert->show();
  }
  if (step.asksServer) askForBill();
}

void TLPayViewController::askForBill() {
  // Guards against a second request while one is pending; both callbacks clear the flag before
  // taking the next step, so a step that asks again can send a new request.
  if (m_billAsked) return;
  m_billAsked = true;
  TLOrderAPI::orderDetailWithOrderIDOnSuccessOnFailure(
      foundation::integerOf(requestOrderID(*order)), weakly([this](const std::vector<MappedNode>& nodes) {
        m_billAsked = false;
        // An empty reply gives a null order, so the core sees nullptr and takeBillStep skips
        // takeOrder.
        auto loaded = nodes.empty() ? nullptr : nodes.front().record<Order>();
        takeBillStep(pay::billStep(pay::BillEvent::DetailLoaded, *order, loaded.get()), loaded);
      }),
      weakly([this](const ErrorText&) {
        m_billAsked = false;
        takeBillStep(pay::billStep(pay::BillEvent::DetailFailed, *order, nullptr), nullptr);
      }));
}

void TLPayViewController::takeOrder(const std::shared_ptr<Order>& loaded) {
  // The route may differ in length: the list collapses first, with the layout of the rows it had.
  if (!m_IsAddressDefaultState) showMore();
  order = loaded;
  // The address list is rebuilt from the new order before reloadData, so the row counts match the
  // new route.
  handleAddressNameData();
  tableView->reloadData();
  showBillBlock();
  fillBill();
  showCarType();
}

void TLPayViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int) {
  // Acts only on the bill-failure alert, and only while the view is still in a window; a dismissal
  // after the screen has left does nothing.
  if (alert.tag() != pay::kBillFailedAlertTag || !view()->window()) return;
  takeBillStep(pay::billStep(pay::BillEvent::FailureDismissed, *order, nullptr), nullptr);
}

void TLPayViewController::fillBill() {
  // Fills both blocks from pay::shownBill whichever one is shown; the coupon labels are not
  // touched here.
  const auto texts = pay::shownBill(*order);
  lblFlagFall->setText(texts.lblFlagFall);
  lblTip->setText(texts.lblTip);
  lblMileageCharge->setText(texts.lblMileageCharge);
  lblAllMoney->setText(texts.lblAllMoney);
  lblCarFall->setText(texts.lblCarFall);
  lblCarTip->setText(texts.lblCarTip);
  lblCarWaitMoney->setText(texts.lblCarWaitMoney);
  lblCarAllMoney->setText(texts.lblCarAllMoney);
}

void TLPayViewController::handleAddressNameData() {
  m_allAddressArray = pay::addressList(*order);
}

int TLPayViewController::tableViewNumberOfRowsInSection(ui::TableView& table, int) {
  // Coupon rows depend on both the coupon count and the address count; address rows depend on the
  // address count and whether the list is collapsed.
  if (&table == couponTableView.get())
    return pay::couponRowCount(m_CouponData.size(), m_allAddressArray.size());
  return pay::addressRowCount(m_allAddressArray.size(), m_IsAddressDefaultState);
}

std::shared_ptr<ui::TableViewCell> TLPayViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  if (&table == couponTableView.get()) {
    // The core picks the cell id and texts; a dequeued cell of another type is returned unfilled.
    const auto row = pay::couponRow(path.row, m_CouponData, m_couponSelectArray);
    auto cell = table.dequeueReusableCell(row.cellId);
    if (auto coupon = std::dynamic_pointer_cast<TLPayCouponCell>(cell)) {
      coupon->lblCouponName->setText(row.name);
      coupon->lblCouponInfo->setText(row.info);
      coupon->lblCouponDate->setText(row.date);
      coupon->imgSwitch->setImageName(row.switchImage);
    }
    return cell;
  }
  const auto row = pay::addressRow(path.row, m_allAddressArray, m_IsAddressDefaultState);
  auto cell = table.dequeueReusableCell(row.cellId);
  if (auto address = std::dynamic_pointer_cast<TLPayCellOne>(cell)) {
    address->imgBackground->setImageName(row.background);
    address->imgIcon->setImageName(row.icon);
    address->lblAddress->setText(row.address);
  } else if (auto distance = std::dynamic_pointer_cast<TLPayCellTwo>(cell)) {
    distance->imgBackground->setImageName(row.background);
    // The distance row's mileage and count come from the order, and the count also from the number
    // of addresses.
    distance->lblMileage->setText(pay::mileageText(*order));
    distance->lblCount->setText(pay::countText(*order, m_allAddressArray.size()));
  }
  return cell;
}

double TLPayViewController::tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath&) {
  // One fixed height per table; the delta in showMoreUiChange comes from pay::showMoreDelta, not
  // from these values.
  return &table == couponTableView.get() ? pay::kCouponRowHeight : pay::kAddressRowHeight;
}

void TLPayViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  if (&table == couponTableView.get()) {
    // A coupon tap updates the selection for the current coupon kind and reloads; an address tap
    // only deselects.
    pay::tapCoupon(m_couponSelectArray, path.row, m_couponState);
    table.reloadData();
  }
  table.deselectRowAtIndexPath(path, true);
}

void TLPayViewController::setPayZFB() {
  // A tap on the way already chosen changes nothing; otherwise only the check that is shown moves.
  if (m_payState == pay::TLPayWayAlipay) return;
  m_payState = pay::TLPayWayAlipay;
  imgSelectPayState1->setHidden(false);
  imgSelectPayState2->setHidden(true);
}

void TLPayViewController::setPayWX() {
  if (m_payState == pay::TLPayWayWeChat) return;
  m_payState = pay::TLPayWayWeChat;
  imgSelectPayState2->setHidden(false);
  imgSelectPayState1->setHidden(true);
}

void TLPayViewController::showMore() {
  // The flag flips and the table reloads even with fewer than 3 addresses. Example: with 2
  // addresses the row count may change, but the label, icon and frames stay as they are.
  m_IsAddressDefaultState = !m_IsAddressDefaultState;
  tableView->reloadData();
  if (m_allAddressArray.size() < 3) return;
  lblShowAll->setText(pay::showMoreLabel(m_IsAddressDefaultState));
  imgShowAllIcon->setImageName(pay::showMoreIcon(m_IsAddressDefaultState));
  showMoreUiChange();
}

void TLPayViewController::showMoreUiChange() {
  // Negative when collapsing back to the default, positive when expanding. Example: a delta of 50
  // on expand makes allView and the table 50 taller and moves the bill block and the show-more
  // controls down 50.
  const double d = pay::showMoreDelta(m_allAddressArray.size()) * (m_IsAddressDefaultState ? -1 : 1);
  setFrameSize(*allView, {allView->frame().width(), allView->frame().height() + d});
  setFrameSize(*tableView, {tableView->frame().width(), tableView->frame().height() + d});
  setFrameY(*otherInfoView, frameY(*otherInfoView) + d);
  // The show-more control stays under the table.
  for (const char* name : {"lblShowAll", "imgShowAllIcon", "btnShowMore"})
    if (auto v = allView->viewNamed(name)) setFrameY(*v, frameY(*v) + d);
  // Keeps scrolling in step with the resized allView.
  scrPay->setContentSize({scrPay->frame().width(), allView->frame().height()});
}

void TLPayViewController::Payment() {
  // Disabled first so a second tap cannot start another attempt; an open attempt sends PayTapped
  // to the core with the chosen way instead of paying again.
  btnPayment->setEnabled(false);
  if (m_attemptOpen) return attemptReturned(pay::PayEvent::PayTapped, m_payState, nullptr);
  startPayment();
}

void TLPayViewController::startPayment() {
  // When the core says coupons must be reported, useCoupon takes over and no wallet is called
  // here.
  if (pay::reportsCoupons(m_couponValue, m_cashCouponValue)) {
    useCoupon();
    return;
  }
  // Stored on the shell because payZFB and the WeChat road read the amount from there; an order
  // without a bill passes nullptr to floatOf.
  if (auto app = sharedAppShell()) app->payMoney = pay::floatOf(order->bill ? order->bill->total : nullptr);
  payByChosenWay();
}

void TLPayViewController::payByChosenWay() {
  if (m_payState == pay::TLPayWayAlipay)
    payZFB();
  else
    payWX();
}

void TLPayViewController::payZFB() {
  const auto merchant = alipay::Merchant::fromSettings();
  // Incomplete merchant settings end the attempt with an alert, so the button works again.
  if (!merchant.complete()) {
    auto alert = std::make_shared<ui::AlertView>(alipay::kMissingConfigTitle, alipay::kMissingConfigMessage,
                                                 self<ui::AlertViewDelegate>(), "确定");
    alert->show();
    attemptEnded();
    return;
  }
  auto app = sharedAppShell();
  auto zfb = alipay::orderFor(*order, app ? app->payMoney : 0, merchant);
  // The signature covers zfb's description, and that same string is sent with it; no order or no
  // signature ends the attempt without calling the wallet.
  const auto sign = zfb ? newRSASigner(merchant.privateKey).signString(zfb->description()) : std::nullopt;
  if (!sign) {
    attemptEnded();
    return;
  }
  services::AlipayClient::defaultService().payOrder(
      alipay::signedOrderString(zfb->description(), *sign), alipay::kScheme,
      weakly([this](const foundation::Value& resultDic) {
        const auto effect =
            alipay::resultEffect(foundation::textOf(foundation::valueAt(resultDic, "resultStatus")));
        // resultStatus maps to one of three events: rates gives WalletSucceeded, processing gives
        // WalletProcessing, and anything else gives WalletOther.
        const auto event = effect.rates        ? pay::PayEvent::WalletSucceeded
                           : effect.processing ? pay::PayEvent::WalletProcessing
                                               : pay::PayEvent::WalletOther;
        attemptReturned(event, pay::TLPayWayAlipay, [effect] {
          // The wallet's message is shown only when the step calls this and the effect carries
          // one.
          if (!effect.message) return;
          auto alert = std::make_shared<ui::AlertView>(alipay::kResultTitle, *effect.message,
                                                       std::weak_ptr<ui::AlertViewDelegate>(), "确定");
          alert->show();
        });
      }));
}

void TLPayViewController::payWX() {
  auto app = sharedAppShell();
  // No shell or no road ends the attempt; the road reads the shell's order, so it is set just
  // before the call.
  if (!app || !sendWeChatPay) return attemptEnded();
  app->order = order;
  // On success the button stays disabled until a response comes back through the waiter.
  if (!sendWeChatPay(self<wechat_pay::PayResponseWaiter>())) attemptEnded();
}

void TLPayViewController::payResponseWithoutSuccess(const wechat_pay::ResponseEffect& effect) {
  // Every non-success response is WalletOther; the alert's delegate is the shell, not this screen.
  attemptReturned(pay::PayEvent::WalletOther, pay::TLPayWayWeChat, [effect] {
    auto app = sharedAppShell();
    auto alert = std::make_shared<ui::AlertView>(effect.title.value_or(""), effect.message,
                                                 std::weak_ptr<ui::AlertViewDelegate>(app), "OK");
    alert->show();
  });
}

void TLPayViewController::attemptReturned(pay::PayEvent event, int way, std::function<void()> walletMessage) {
  // The core's step is applied at once; only if it asks the server is the order detail fetched.
  const auto step = pay::afterEvent(event);
  takeStep(step, way, walletMessage);
  if (!step.asksServer) return;
  // Captures the original event, way and message, so the step after the server state is decided
  // for the same attempt.
  auto answered = weakly([this, event, way, walletMessage](pay::ServerPayState state) {
    takeStep(pay::afterServer(event, state), way, walletMessage);
  });
  TLOrderAPI::orderDetailWithOrderIDOnSuccessOnFailure(
      foundation::integerOf(requestOrderID(*order)),
      [answered](const std::vector<MappedNode>& nodes) {
        auto loaded = nodes.empty() ? nullptr : nodes.front().record<Order>();
        // An empty reply passes nullptr to pay::serverPayState; a request error becomes
        // ServerPayState::Unknown.
        answered(pay::serverPayState(loaded.get()));
      },
      [answered](const ErrorText&) { answered(pay::ServerPayState::Unknown); });
}

void TLPayViewController::takeStep(const pay::PayStep& step, int way,
                                   const std::function<void()>& walletMessage) {
  // Only steps that do not ask the server update m_attemptOpen, so the flag keeps its value while
  // the answer is pending.
  if (!step.asksServer) m_attemptOpen = step.checksFirst;
  // The message is shown first, then at most one of the following: rating, a new payment, or
  // re-enabling the button; otherwise the button stays disabled.
  if (step.walletMessage && walletMessage) walletMessage();
  if (step.rates) return goOnAsPaid(way);
  if (step.pays) return startPayment();
  if (step.buttonEnabled) btnPayment->setEnabled(true);
}

void TLPayViewController::goOnAsPaid(int way) {
  // Alipay goes to rating through OrderStatusSwitchManager and shows the succeeded-status alert
  // with that effect's tag; WeChat opens rating and shows the effect of a Pay response with code 0
  // and empty text.
  if (way == pay::TLPayWayAlipay) {
    OrderStatusSwitchManager::jumpToRatingPageFromViewAndOrder(shared_from_this(), order);
    const auto effect = alipay::resultEffect(alipay::kSucceededStatus);
    auto alert = std::make_shared<ui::AlertView>(alipay::kResultTitle, effect.message.value_or(""),
                                                 std::weak_ptr<ui::AlertViewDelegate>(), "确定");
    alert->setTag(effect.tag);
    alert->show();
    return;
  }
  openRating();
  const auto effect = wechat_pay::responseEffect(wechat_pay::ResponseKind::Pay, 0, "");
  auto alert = std::make_shared<ui::AlertView>(effect.title.value_or(""), effect.message,
                                               std::weak_ptr<ui::AlertViewDelegate>(sharedAppShell()), "OK");
  alert->show();
}

void TLPayViewController::openRating() {
  // The feedback screen gets the order when it is OrderCarrying and becomes the navigation root;
  // without a shell it is created but never shown.
  auto rating = ui::ScreenRegistry::shared().instantiate(StoryboardScreenIds::kMainIPhone,
                                                         StoryboardScreenIds::kFeedbackAdviceVC);
  if (auto carrying = std::dynamic_pointer_cast<OrderCarrying>(rating)) carrying->setOrder(order);
  if (auto app = sharedAppShell()) {
    app->order = order;
    app->setNavigationControllerRootViewController(rating);
  }
}

void TLPayViewController::attemptEnded() {
  // Only re-enables the button; m_attemptOpen keeps its value.
  btnPayment->setEnabled(true);
}

void TLPayViewController::showAlert(const std::string& title, const std::string& message) {
  // This screen is the delegate, so dismissal reaches alertViewDidDismissWithButtonIndex, which
  // acts only on kBillFailedAlertTag.
  auto alert = std::make_shared<ui::AlertView>(title, message, self<ui::AlertViewDelegate>(), "确定");
  alert->show();
}

}  // namespace tlvo
