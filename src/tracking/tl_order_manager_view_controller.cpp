/*
 * Shows the customer's orders under three tabs (sending, running, completed) and lets them cancel,
 * terminate with a reason, rate, pay or open an order. The tool bar reports a tab change through
 * its delegate; the screen then clears its rows, switches orderStatusMode and fetches that tab at
 * once. While the screen is visible, a repeating timer polls the server for the current tab, and a
 * reply replaces orderArray and reloads the table only if it still matches the shown tab. Row taps
 * and cell buttons are routed through order_manager decisions to pushed screens, a presented
 * receipt, a toast or the cancel alerts, whose success removes currentOrder from the rows.
 */
#include "tracking/tl_order_manager_view_controller.h"

#include <algorithm>

#include "model/order.h"
#include "model/order_rules.h"
#include "navigation/app_shell.h"
#include "navigation/order_carrying.h"
#include "navigation/storyboard_screen_ids.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/text_input.h"
#include "platform/ui/views.h"
#include "server/app_texts.h"
#include "server/tl_order_api.h"
#include "tracking/order_manager_core.h"
#include "util/screen_layout.h"

namespace tlvo {

namespace om = order_manager;

namespace {

constexpr double kPromptHeight = 20;
constexpr double kDividerHeight = 20;
constexpr double kTitleSize = 13;
// An opaque light grey, 242 of 255 on each channel, behind both the root view and the table.
const ui::Color kGrey = ui::Color::rgb(242 / 255.0, 242 / 255.0, 242 / 255.0);

}  // namespace

// ---- tool bar

TLOrderManagerToolBarView::TLOrderManagerToolBarView() {
  build();
}

TLOrderManagerToolBarView::TLOrderManagerToolBarView(const ui::Rect& frame) : ui::View(frame) {
  build();
}

// btnSending, btnRunning and btnCompleted are taken by index 0 to 2 below, so the tag range from
// om::ModeSending to om::ModeCompleted must yield three buttons in that order.
void TLOrderManagerToolBarView::build() {
  setName("orderToolBar");
  setBackgroundColor(ui::Color::white(1));
  for (int tag = om::ModeSending; tag <= om::ModeCompleted; ++tag) {
    auto button = std::make_shared<ui::Button>();
    button->setTitle(om::kTabTitles[tag], ui::ControlState::Normal);
    button->setTitle(om::kTabTitles[tag], ui::ControlState::Selected);
    button->titleLabel()->setFont(ui::Font::system(kTitleSize));
    button->setTitleColor(ui::Color::black(), ui::ControlState::Normal);
    button->setTitleColor(ui::Color::orange(), ui::ControlState::Selected);
    button->setTag(tag);
    // The cast holds because this action is attached only to buttons; each button's tag is its
    // mode.
    button->addAction([this](ui::Control& c) { btnToolBarOnClick(static_cast<ui::Button&>(c)); },
                      ui::ControlEvent::TouchUpInside);
    addSubview(button);
    btns.push_back(button);
  }
  btnSending = btns[0];
  btnRunning = btns[1];
  btnCompleted = btns[2];
  // Two dividers split the three tabs; their frames are set in layoutSubviews.
  for (int i = 0; i < 2; ++i) {
    auto divider = std::make_shared<ui::View>();
    divider->setBackgroundColor(ui::Color::lightGray());
    addSubview(divider);
    dividers.push_back(divider);
  }
  buttomDivider = std::make_shared<ui::View>();
  buttomDivider->setBackgroundColor(ui::Color::lightGray());
  addSubview(buttomDivider);
}

// setStatus indexes btns by mode, so a mode equals its button's index; any other mode only records
// status, leaving no tab selected.
void TLOrderManagerToolBarView::setStatus(int mode) {
  status = mode;
  if (mode == om::ModeSending || mode == om::ModeRunning) {
    btns[static_cast<size_t>(mode)]->setSelected(true);
    selectedButton = btns[static_cast<size_t>(mode)];
  }
}

void TLOrderManagerToolBarView::layoutSubviews() {
  const double width = bounds().width(), height = bounds().height();
  const auto buttons = om::toolBarButtons(width);
  // om::toolBarButtons must give at least as many x and width entries as there are buttons; each
  // button spans the bar's full height.
  for (size_t i = 0; i < btns.size(); ++i) btns[i]->setFrame({buttons[i].x, 0, buttons[i].width, height});
  const auto lines = om::toolBarDividers(width);
  for (size_t i = 0; i < dividers.size(); ++i)
    dividers[i]->setFrame({lines[i].x, (height - kDividerHeight) / 2, lines[i].width, kDividerHeight});
  buttomDivider->setFrame({0, height - 1, width, 1});
}

void TLOrderManagerToolBarView::btnToolBarOnClick(ui::Button& button) {
  // The previous tab is read before the delegate call so both from and to can be reported; with
  // none selected, from is reported as 0.
  auto previous = selectedButton.lock();
  if (previous) previous->setSelected(false);
  button.setSelected(true);
  if (auto d = delegate.lock()) d->toolBarButtonDidClick(*this, previous ? previous->tag() : 0, button.tag());
  // selectedButton is repointed by searching btns, because only a reference to the tapped button
  // is at hand and the weak pointer needs its owning shared pointer.
  for (const auto& b : btns)
    if (b.get() == &button) selectedButton = b;
}

// ---- screen

TLOrderManagerViewController::~TLOrderManagerViewController() {
  // The timer is invalidated so no tick can run once the screen is destroyed.
  stopPolling();
}

void TLOrderManagerViewController::viewDidLoad() {
  setUpDefaultUI();
}

// The tool bar takes orderStatusMode as set through setOrderStatusMode, so the opener must set it
// before the view loads; the table fills the space under the bar.
void TLOrderManagerViewController::setUpDefaultUI() {
  setTitle(om::kTitle);
  auto root = view();
  const ui::Rect bounds = root->bounds();

  orderToolBar = std::make_shared<TLOrderManagerToolBarView>();
  orderToolBar->setStatus(orderStatusMode);
  orderToolBar->setFrame({0, 0, bounds.width(), kToolBarHeight});
  orderToolBar->delegate = self<TLOrderManagerToolBarViewDelegate>();
  root->addSubview(orderToolBar);

  tableView = std::make_shared<ui::TableView>(
      ui::Rect{0, kToolBarHeight, bounds.width(), bounds.height() - kToolBarHeight});
  tableView->setName("tableView");
  tableView->setSeparatorStyle(ui::SeparatorStyle::None);
  tableView->setContentInset({0, 0, 6, 0});
  root->setBackgroundColor(kGrey);
  tableView->setBackgroundColor(kGrey);
  tableView->setDataSource(self<ui::TableViewDataSource>());
  tableView->setDelegate(self<ui::TableViewDelegate>());
  root->addSubview(tableView);

  // The empty-list prompt is centred vertically and starts hidden; getOrderArray shows it when
  // there are no rows.
  lblPrompt = layout::addTitleLabel(*root, "lblPrompt",
                                    {0, (bounds.height() - kPromptHeight) / 2, bounds.width(), kPromptHeight},
                                    om::kEmptyText);
  lblPrompt->setHidden(true);
}

// Any earlier timer is stopped first, so appearing twice never leaves two polls running.
void TLOrderManagerViewController::viewWillAppear(bool animated) {
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  stopPolling();
  // The timer holds only a weak pointer, so it does not keep the screen alive; a tick after the
  // screen is gone invalidates the timer itself.
  std::weak_ptr<TLOrderManagerViewController> weak = self<TLOrderManagerViewController>();
  pollingTime =
      foundation::RunLoop::main().schedule(om::kRefreshSeconds, true, [weak](foundation::Timer& timer) {
        if (auto self = weak.lock())
          self->pollingRequestOrderStatus();
        else
          timer.invalidate();
      });
  // fire() runs the first poll right away rather than after one interval.
  pollingTime->fire();
}

void TLOrderManagerViewController::viewWillDisappear(bool animated) {
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
  stopPolling();
}

// With no timer this only resets the empty pointer.
void TLOrderManagerViewController::stopPolling() {
  if (pollingTime) pollingTime->invalidate();
  pollingTime.reset();
}

// Completed reads the history; sending and running read in-progress orders for that mode; any
// other mode requests nothing.
void TLOrderManagerViewController::pollingRequestOrderStatus() {
  if (orderStatusMode == om::ModeCompleted)
    loadHistoryOrder();
  else if (orderStatusMode == om::ModeSending || orderStatusMode == om::ModeRunning)
    loadOrderSourceWithStatus(orderStatusMode);
}

void TLOrderManagerViewController::loadOrderSourceWithStatus(int mode) {
  TLOrderAPI::orderInProgressSuccessWithAnd(
      weakly([this, mode](const std::vector<MappedNode>& nodes) {
        // inProgressOrders turns the reply nodes into orders, and the mode-dependent filtering
        // happens in getOrderInCurrentModeFromOrderArray.
        getOrderInCurrentModeFromOrderArray(mode, order_rules::inProgressOrders(nodes));
      }),
      weakly([](const ErrorText&) { AppShell::showToastMessage(om::kLoadFailedToast); }));
}

void TLOrderManagerViewController::getOrderInCurrentModeFromOrderArray(
    int mode, const std::vector<std::shared_ptr<Order>>& orders) {
  // A reply for a tab no longer shown is dropped; an empty reply clears the tab.
  if (!om::acceptsReply(mode, orderStatusMode)) return;
  orderArray = om::rowsFor(mode, orders);
  // A fresh CarTypeNames is made for each accepted reply, so the cells look the names up again for
  // the new rows.
  carTypeNames = std::make_shared<CarTypeNames>();
  tableView->reloadData();
}

void TLOrderManagerViewController::loadHistoryOrder() {
  TLOrderAPI::orderHistoryWithAnd(
      weakly([this](const std::vector<MappedNode>& nodes) {
        if (!om::acceptsReply(om::ModeCompleted, orderStatusMode)) return;
        // History rows are taken as parsed, with no filtering by mode.
        orderArray = order_rules::inProgressOrders(nodes);
        carTypeNames = std::make_shared<CarTypeNames>();
        tableView->reloadData();
      }),
      weakly([](const ErrorText&) { AppShell::showToastMessage(om::kLoadFailedToast); }));
}

// Called by the row count, so every reload toggles the views: with no rows the prompt shows and
// the table hides, otherwise the reverse.
const std::vector<std::shared_ptr<Order>>& TLOrderManagerViewController::getOrderArray() {
  lblPrompt->setHidden(false);
  if (!orderArray.empty()) lblPrompt->setHidden(true);
  tableView->setHidden(orderArray.empty());
  return orderArray;
}

std::shared_ptr<Order> TLOrderManagerViewController::orderAt(int row) {
  const auto& orders = getOrderArray();
  // A row outside the list gives null rather than failing.
  if (row < 0 || static_cast<size_t>(row) >= orders.size()) return nullptr;
  return orders[static_cast<size_t>(row)];
}

// Rows are cleared and the table reloaded before the mode changes, so old rows never appear under
// the new tab; the new tab is fetched at once instead of on the next tick.
void TLOrderManagerViewController::toolBarButtonDidClick(TLOrderManagerToolBarView&, int, int to) {
  orderArray.clear();
  tableView->reloadData();
  orderStatusMode = to;
  pollingRequestOrderStatus();
}

// ---- cancelling

void TLOrderManagerViewController::sendingCancelOrder(const std::shared_ptr<Order>& order) {
  // currentOrder is kept so the alert delegate knows which order its buttons refer to.
  currentOrder = order;
  auto alert = std::make_shared<ui::AlertView>(om::kCancelAlertTitle, om::kCancelAlertMessage,
                                               self<ui::AlertViewDelegate>(), om::kAlertCancel,
                                               std::vector<std::string>{om::kCancelAlertOk});
  alert->setTag(om::kCancelAlertTag);
  alert->show();
}

void TLOrderManagerViewController::runingTerminateOrder(const std::shared_ptr<Order>& order) {
  currentOrder = order;
  showReasonAlert();
}

void TLOrderManagerViewController::showReasonAlert() {
  auto alert =
      std::make_shared<ui::AlertView>(AppTexts::kCancelReasonTitle, "", self<ui::AlertViewDelegate>(),
                                      om::kAlertCancel, std::vector<std::string>{om::kReasonAlertOk});
  // The reason alert carries one text field; its tag tells it apart from the cancel alert in the
  // delegate.
  alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
  alert->setTag(om::kReasonAlertTag);
  alert->show();
}

void TLOrderManagerViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  // Index 1 is the confirm button and 0 the cancel title; any other button, or no current order,
  // does nothing.
  if (buttonIndex != 1 || !currentOrder) return;
  // done(ok) builds a callback that ignores its argument and reports ok to cancelled, so success
  // and failure of both requests share one path.
  auto done = [this](bool ok) { return weakly([this, ok](const auto&) { cancelled(ok); }); };
  const long long id = foundation::integerOf(currentOrder->id);
  if (alert.tag() == om::kCancelAlertTag) {
    TLOrderAPI::orderCancelWithOrderIDOnSuccessOnFailure(id, done(true), done(false));
  } else if (alert.tag() == om::kReasonAlertTag) {
    auto field = alert.textFieldAtIndex(0);
    const std::string reason = field ? field->text() : "";
    // An unacceptable reason opens a fresh reason alert instead of sending, so the customer can
    // only leave it by cancelling or giving an acceptable reason.
    if (!om::reasonAcceptable(reason)) {
      showReasonAlert();
      return;
    }
    TLOrderAPI::terminateOrdeWithIDAndRemarkWithAnd(id, reason, done(true), done(false));
  }
}

void TLOrderManagerViewController::cancelled(bool ok) {
  if (!ok) {
    AppShell::showToastMessage(AppTexts::kCancelFailedToast);
    return;
  }
  AppShell::showToastMessage(om::kCancelledToast);
  // Removes every row holding the same pointer as currentOrder, so the row disappears without
  // waiting for the next poll.
  std::erase(orderArray, currentOrder);
  tableView->reloadData();
}

// ---- actions

void TLOrderManagerViewController::orderRunningClickButton(const std::shared_ptr<Order>& order) {
  actOnButton(order);
}

void TLOrderManagerViewController::orderTaxiRunningClickButton(const std::shared_ptr<Order>& order) {
  actOnButton(order);
}

// The running and taxi-running cells share this path; the action is chosen from the order's status
// and payment_status, and a null order does nothing.
void TLOrderManagerViewController::actOnButton(const std::shared_ptr<Order>& order) {
  if (!order) return;
  using Ids = StoryboardScreenIds;
  switch (
      om::buttonAction(foundation::integerOf(order->status), foundation::integerOf(order->payment_status))) {
    case om::ButtonAction::AskReason:
      runingTerminateOrder(order);
      break;
    case om::ButtonAction::Rate:
      pushScreen(Ids::kMainIPhone, Ids::kFeedbackAdviceVC, order);
      break;
    case om::ButtonAction::Pay: {
      // Pay loads the full order first; an empty reply or a first node that is not an Order does
      // nothing, otherwise the loaded order becomes the shell's current order and is handed to the
      // pay screen.
      TLOrderAPI::orderDetailWithOrderIDOnSuccessOnFailure(
          om::detailOrderId(*order), weakly([this](const std::vector<MappedNode>& nodes) {
            auto loaded = nodes.empty() ? nullptr : nodes.front().record<Order>();
            if (!loaded) return;
            if (auto app = sharedAppShell()) app->order = loaded;
            pushScreen(Ids::kTLPayViewController, Ids::kPayVC, loaded);
          }),
          weakly([](const ErrorText&) { AppShell::showToastMessage(om::kDetailFailedToast); }));
      break;
    }
    case om::ButtonAction::None:
      break;
  }
}

void TLOrderManagerViewController::pushScreen(const char* storyboard, const char* identifier,
                                              const std::shared_ptr<Order>& order) {
  // Screens that implement OrderCarrying get the order before they are pushed; others are pushed
  // without it, and nothing is pushed without a navigation controller.
  auto screen = ui::ScreenRegistry::shared().instantiate(storyboard, identifier);
  if (auto carrying = std::dynamic_pointer_cast<OrderCarrying>(screen)) carrying->setOrder(order);
  if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

// ---- table

int TLOrderManagerViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(getOrderArray().size());
}

std::shared_ptr<ui::TableViewCell> TLOrderManagerViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  auto order = orderAt(path.row);
  // Sending and running each have their own cell, with running split further between taxi and
  // cargo; any other mode shows the completed cell.
  if (orderStatusMode == om::ModeSending) {
    auto cell = TLOrderManagerSendingCell::cellWithTableview(table);
    cell->delegate = self<TLOrderManagerSendingCellDelegate>();
    cell->carTypeNames = carTypeNames;
    cell->setOrder(order);
    return cell;
  }
  if (orderStatusMode == om::ModeRunning) {
    // A null order falls through to the cargo running cell.
    if (order && om::isTaxi(*order)) {
      auto cell = TLOrderManagerTaxiRunningCell::cellWithTableview(table);
      cell->setOrder(order);
      cell->delegate = self<TLOrderManagerTaxiRunningCellDelegate>();
      return cell;
    }
    auto cell = TLOrderManagerRunningCell::cellWithTableview(table);
    cell->carTypeNames = carTypeNames;
    cell->setOrder(order);
    cell->delegate = self<TLOrderManagerRunningCellDelegate>();
    return cell;
  }
  auto cell = TLOrderManagerCompletedCell::cellWithTableview(table);
  cell->carTypeNames = carTypeNames;
  cell->setOrder(order);
  return cell;
}

double TLOrderManagerViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                      const ui::IndexPath& path) {
  switch (orderStatusMode) {
    case om::ModeSending:
      return TLOrderManagerSendingCell::rowHeight();
    case om::ModeRunning:
      // Running rows use one height for taxi and cargo cells alike.
      return OrderManagerRunningRow::rowHeight();
    default:
      (void)path;
      return TLOrderManagerCompletedCell::rowHeight();
  }
}

void TLOrderManagerViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) {
  // The row is deselected at once so the tap leaves no highlight behind.
  table.deselectRowAtIndexPath(path, true);
  auto order = orderAt(path.row);
  if (!order) return;
  using Ids = StoryboardScreenIds;
  using T = om::RowTarget;
  // om::rowTarget chooses from the tab and the order: a broadcast screen, a progress screen, a
  // receipt, a toast for a cancelled order, or nothing.
  switch (om::rowTarget(orderStatusMode, *order)) {
    case T::TaxiBroadcast:
      pushScreen(Ids::kTLTaxiBoradcastingStoryboard, Ids::kTaxibroadcastVC, order);
      break;
    case T::CargoBroadcast:
      pushScreen(Ids::kMainIPhone, Ids::kBroadcastVC, order);
      break;
    case T::TaxiProgress:
      pushScreen(Ids::kPassengerCarProgressOrder, Ids::kPassengerCarOrderProgressVC, order);
      break;
    case T::CargoProgress:
      pushScreen(Ids::kMainIPhone, Ids::kOrderProgressVC, order);
      break;
    case T::Receipt: {
      // The receipt is presented modally from this screen rather than pushed, so it does not need
      // a navigation controller.
      auto receipt = ui::ScreenRegistry::shared().instantiate(Ids::kMainIPhone, Ids::kReceiptVC);
      if (auto carrying = std::dynamic_pointer_cast<OrderCarrying>(receipt)) carrying->setOrder(order);
      presentViewController(receipt, true);
      break;
    }
    case T::CancelledToast:
      AppShell::showToastMessage(om::kCancelledOrderToast);
      break;
    case T::None:
      break;
  }
}

}  // namespace tlvo
