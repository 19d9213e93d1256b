/*
 * Shows the user's usable coupons in two overlapping tables, cargo and ride, with the segment
 * control choosing which one is visible. On load it makes fresh usable and set-aside lists and
 * asks the order API for each kind's coupons. TicketCore::sortReply splits each answer between the
 * usable list that the table shows and the set-aside list. Whenever the screen disappears,
 * including when the expired screen is presented over it, it posts the set-aside lists as handles
 * in "noti". The table methods pick the list by the table's tag.
 */
#include "promotions/ticket_view_controller.h"

#include "model/coupon_ticket.h"
#include "navigation/app_shell.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "promotions/disable_ticket_view_controller.h"
#include "promotions/discount_table_view_cell.h"
#include "promotions/use_rules_view_controller.h"
#include "server/app_texts.h"
#include "server/tl_order_api.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

namespace {

// Only the cargo tag is checked, so any other value, this one included, reads as the ride table.
constexpr int kRideTableTag = 2;

std::shared_ptr<ui::TableView> makeCouponTable(const char* name, int tag) {
  const ui::Rect screen = ui::screenBounds();
  // Both tables get this same frame below the segment control and lie on top of each other; hiding
  // decides which one shows.
  auto table = std::make_shared<ui::TableView>(ui::Rect(0, 104, screen.width(), screen.height() - 104));
  table->setName(name);
  table->setTag(tag);
  table->setRowHeight(DiscountTableViewCell::kRowHeight);
  return table;
}

}  // namespace

void TicketViewController::loadView() {
  ui::ViewController::loadView();
  const ui::Rect screen = ui::screenBounds();
  navView = layout::addView<ui::View>(*view(), "navView", ui::Rect(0, 0, screen.width(), 64));
  layout::addTitleLabel(*navView, "titleLabel", {70, 27, screen.width() - 140, 30}, "优惠券");
  backButton = layout::addButton(*navView, "backButton", {10, 27, 50, 30}, "返回",
                                 self<TicketViewController>(), &TicketViewController::backButtonClick);
  useButton = layout::addButton(*navView, "useButton", {screen.width() - 80, 27, 70, 30}, "使用规则",
                                self<TicketViewController>(), &TicketViewController::useButtonClick);
  ticketTypeSegment = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"货运券", "打车券"});
  ticketTypeSegment->setFrame({20, 69, screen.width() - 40, 30});
  ticketTypeSegment->setName("ticketTypeSegment");
  view()->addSubview(ticketTypeSegment);
  ticketListTableView = makeCouponTable("ticketListTableView", TicketCore::kCargoTableTag);
  view()->addSubview(ticketListTableView);
  ridingTicketTableView = makeCouponTable("ridingTicketTableView", kRideTableTag);
  view()->addSubview(ridingTicketTableView);
  moreTicketButton = layout::addButton(*view(), "moreTicketButton",
                                       {0, screen.height() - 44, screen.width(), 44}, "查看过期优惠券",
                                       self<TicketViewController>(), &TicketViewController::moreTicketClick);
}

void TicketViewController::viewDidLoad() {
  // The one screen serves both tables and tells them apart by tag.
  for (const auto& table : {ticketListTableView, ridingTicketTableView}) {
    table->setDataSource(self<ui::TableViewDataSource>());
    table->setDelegate(self<ui::TableViewDelegate>());
  }
  loadNavBar();
}

void TicketViewController::loadNavBar() {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
  ticketTypeSegment->setSelectedSegmentIndex(0);
  layout::onEvent(*ticketTypeSegment, self<TicketViewController>(), &TicketViewController::segmentClick,
                  ui::ControlEvent::ValueChanged);
  // New list objects are made on each load. The requests below capture these, and the expired
  // screen later shares the set-aside ones.
  trainViableArr = std::make_shared<CouponList>();
  taxiViableArr = std::make_shared<CouponList>();
  disableTrainArr = std::make_shared<CouponList>();
  disableTaxiArr = std::make_shared<CouponList>();
  for (const auto& table : {ticketListTableView, ridingTicketTableView}) {
    table->registerCell(DiscountTableViewCell::kReuseIdentifier,
                        [] { return loadFramNib<DiscountTableViewCell>(DiscountTableViewCell::kNibName); });
  }
  // Segment 0 is selected above, so the ride table starts hidden to match.
  ridingTicketTableView->setHidden(true);
  loadCouponDataViableTableViewDisable(TLRunningType::Train, trainViableArr, ticketListTableView,
                                       disableTrainArr);
  loadCouponDataViableTableViewDisable(TLRunningType::Taxi, taxiViableArr, ridingTicketTableView,
                                       disableTaxiArr);
}

void TicketViewController::loadCouponDataViableTableViewDisable(
    TLRunningType type, const SharedCouponList& viable, const std::shared_ptr<ui::TableView>& tableView,
    const SharedCouponList& disable) {
  if (auto app = sharedAppShell()) app->showHUDLoadingView(AppTexts::kLoading);
  std::weak_ptr<ui::TableView> weakTable = tableView;
  // The lists are held by the request until it answers; the table only while it is there.
  TLOrderAPI::couponRequestWithRuningTypeAndWithSuccessBlockAndRequestErrorBlock(
      type,
      [viable, disable, weakTable](const std::vector<MappedNode>& nodes) {
        // One HUD serves both requests: the first answer takes it down.
        if (auto app = sharedAppShell()) app->hideHUDLoadingView();
        // Coupons are read from the first node only. No nodes gives an empty reply, which
        // sortReply leaves without any reload.
        const CouponList reply = nodes.empty() ? CouponList() : nodes[0].records<CouponTicket>();
        // The table reloads once per coupon looked at. If the table is gone, the lists are still
        // sorted but nothing reloads.
        TicketCore::sortReply(reply, *viable, *disable, foundation::RunLoop::main().now(), [weakTable] {
          if (auto table = weakTable.lock()) table->reloadData();
        });
      },
      [weakTable](const ErrorText& error) {
        if (auto app = sharedAppShell()) app->hideHUDLoadingView();
        // A lost reply was announced by the request layer already.
        if (error && !weakTable.expired()) AppShell::showToastMessage(TicketCore::kFailureToast);
      });
}

void TicketViewController::viewWillDisappear(bool) {
  // handleFor gives the same handle for the same list, so repeated disappearances post the same
  // values. Only an observer registered by then receives them.
  foundation::NotificationCenter::defaultCenter().post(
      TicketCore::kHandOverNotification, nullptr,
      {{TicketCore::kTrainListKey, CouponListHandles::handleFor(disableTrainArr)},
       {TicketCore::kTaxiListKey, CouponListHandles::handleFor(disableTaxiArr)}});
}

void TicketViewController::segmentClick() {
  const bool cargo =
      TicketCore::kindForSegment(ticketTypeSegment->selectedSegmentIndex()) == CouponListKind::Cargo;
  // Exactly one table is visible: cargo for segment 0, ride for any other.
  ticketListTableView->setHidden(!cargo);
  ridingTicketTableView->setHidden(cargo);
}

void TicketViewController::moreTicketClick() {
  // A new expired screen is made each time, and it gets its lists from the "noti" posted as this
  // screen disappears.
  presentViewController(std::make_shared<DisableTicketViewController>(), true);
}

void TicketViewController::useButtonClick() {
  presentViewController(std::make_shared<UseRulesViewController>(), true);
}

void TicketViewController::backButtonClick() {
  auto app = sharedAppShell();
  // Does nothing when there is no app shell or no main navigation controller.
  if (app && app->mainNavigationController) app->mainNavigationController->popViewController(true);
}

const CouponList& TicketViewController::viableListFor(const ui::TableView& table) const {
  // Returned when a list pointer is null, so callers always have a list to read.
  static const CouponList none;
  const auto& list =
      TicketCore::kindForTableTag(table.tag()) == CouponListKind::Cargo ? trainViableArr : taxiViableArr;
  return list ? *list : none;
}

int TicketViewController::tableViewNumberOfRowsInSection(ui::TableView& table, int) {
  const auto count = static_cast<int>(viableListFor(table).size());
  // The helper gets the count together with the no-coupons message.
  tableViewDisplayWitMsgIfNecessaryForRowCount(table, TicketCore::kEmptyMessage, count);
  return count;
}

std::shared_ptr<ui::TableViewCell> TicketViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  // Set again on each row request; the separator style belongs to the table, not to the row.
  table.setSeparatorStyle(ui::SeparatorStyle::None);
  auto cell = table.dequeueReusableCell<DiscountTableViewCell>(DiscountTableViewCell::kReuseIdentifier);
  cell->setSelectionStyle(ui::CellSelectionStyle::None);
  // at() checks the row against the list size and throws std::out_of_range if the list is shorter.
  showCouponRow(*cell, TicketCore::row(*viableListFor(table).at(static_cast<size_t>(path.row)),
                                       TicketCore::kindForTableTag(table.tag())));
  return cell;
}

std::shared_ptr<ui::View> TicketViewController::tableViewViewForHeaderInSection(ui::TableView& table, int) {
  if (viableListFor(table).empty()) return nullptr;
  // The usable lists keep the header's built-in text.
  return loadFramNib<HeaderView>(HeaderView::kNibName);
}

double TicketViewController::tableViewHeightForHeaderInSection(ui::TableView&, int) {
  // Thirty for every section, even when no header view is returned.
  return TicketCore::kHeaderHeight;
}

}  // namespace tlvo
