/*
 * Shows the expired coupons that the coupon list set aside. The lists arrive as handles in the
 * "noti" notification, and receivedData turns them back into the shared lists. segmentClick then
 * removes the no-longer-usable coupons from the chosen list and copies it into tableArr, which
 * every table method reads. loadView lays out the bar, the segment control and the table;
 * viewDidLoad wires the table and calls loadNavBar, which selects segment 0, registers the row nib
 * and starts observing. The observer is removed when the screen is destroyed.
 */
#include "promotions/disable_ticket_view_controller.h"

#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "promotions/discount_table_view_cell.h"
#include "promotions/use_rules_view_controller.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

// Removes the observer added in loadNavBar, so a later "noti" can no longer reach this screen.
DisableTicketViewController::~DisableTicketViewController() {
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void DisableTicketViewController::loadView() {
  ui::ViewController::loadView();
  const ui::Rect screen = ui::screenBounds();
  layout::addTitleLabel(*view(), "titleLabel", {70, 27, screen.width() - 140, 30}, "过期优惠券");
  backBtn =
      layout::addButton(*view(), "backBtn", {10, 27, 50, 30}, "返回", self<DisableTicketViewController>(),
                        &DisableTicketViewController::backBtnClick);
  howToUseBtn =
      layout::addButton(*view(), "howToUseBtn", {screen.width() - 80, 27, 70, 30}, "使用规则",
                        self<DisableTicketViewController>(), &DisableTicketViewController::howToUseBtnClick);
  ticketTypeSegment = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"货运券", "打车券"});
  ticketTypeSegment->setFrame({20, 69, screen.width() - 40, 30});
  ticketTypeSegment->setName("ticketTypeSegment");
  view()->addSubview(ticketTypeSegment);
  disableTableView = std::make_shared<ui::TableView>(ui::Rect(0, 104, screen.width(), screen.height() - 104));
  disableTableView->setName("disableTableView");
  disableTableView->setRowHeight(DiscountTableViewCell::kRowHeight);
  view()->addSubview(disableTableView);
}

void DisableTicketViewController::viewDidLoad() {
  disableTableView->setDataSource(self<ui::TableViewDataSource>());
  disableTableView->setDelegate(self<ui::TableViewDelegate>());
  loadNavBar();
  // Both lists stay null until receivedData has run, and disposeArr passes over a null list.
  disposeArr(trainArr);
  disposeArr(taxiArr);
}

void DisableTicketViewController::loadNavBar() {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
  ticketTypeSegment->setSelectedSegmentIndex(0);
  layout::onEvent(*ticketTypeSegment, self<DisableTicketViewController>(),
                  &DisableTicketViewController::segmentClick, ui::ControlEvent::ValueChanged);
  disableTableView->registerCell(DiscountTableViewCell::kReuseIdentifier, [] {
    return loadFramNib<DiscountTableViewCell>(DiscountTableViewCell::kNibName);
  });
  // From here on, each post of "noti" runs receivedData with the posted user info.
  foundation::NotificationCenter::defaultCenter().addObserver(self<DisableTicketViewController>(),
                                                              TicketCore::kHandOverNotification, nullptr,
                                                              &DisableTicketViewController::receivedData);
  // Starts from the cargo list if it has already been received; otherwise the list is empty until
  // receivedData fills it in.
  tableArr = trainArr ? *trainArr : CouponList();
  disableTableView->reloadData();
}

void DisableTicketViewController::receivedData(const foundation::Notification& notification) {
  // A missing key, or a handle whose list is gone, gives null here, and that segment then shows an
  // empty table.
  trainArr =
      CouponListHandles::listFor(foundation::valueAt(notification.userInfo, TicketCore::kTrainListKey));
  taxiArr = CouponListHandles::listFor(foundation::valueAt(notification.userInfo, TicketCore::kTaxiListKey));
  // The lists arrive after this screen has loaded: show the selected one now.
  segmentClick();
}

void DisableTicketViewController::segmentClick() {
  // Emptied first, so that a null list leaves the table empty instead of keeping the other
  // segment's rows.
  tableArr.clear();
  const auto& list =
      TicketCore::kindForSegment(ticketTypeSegment->selectedSegmentIndex()) == CouponListKind::Cargo
          ? trainArr
          : taxiArr;
  // Cleans the shared list before the copy is taken, so the copy that the rows index matches the
  // cleaned list.
  disposeArr(list);
  if (list) tableArr = *list;
  disableTableView->reloadData();
}

void DisableTicketViewController::disposeArr(const SharedCouponList& list) {
  if (list) TicketCore::disposeArr(*list);
}

void DisableTicketViewController::backBtnClick() {
  dismissViewController(true);
}

void DisableTicketViewController::howToUseBtnClick() {
  presentViewController(std::make_shared<UseRulesViewController>(), true);
}

int DisableTicketViewController::tableViewNumberOfRowsInSection(ui::TableView& table, int) {
  const auto count = static_cast<int>(tableArr.size());
  // The helper is handed the count together with the empty-list message, and the count itself is
  // returned unchanged.
  tableViewDisplayWitMsgIfNecessaryForRowCount(table, TicketCore::kExpiredEmptyMessage, count);
  return count;
}

std::shared_ptr<ui::TableViewCell> DisableTicketViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  table.setSeparatorStyle(ui::SeparatorStyle::None);
  auto cell = table.dequeueReusableCell<DiscountTableViewCell>(DiscountTableViewCell::kReuseIdentifier);
  cell->setSelectionStyle(ui::CellSelectionStyle::None);
  showCouponRow(*cell,
                TicketCore::row(*tableArr.at(static_cast<size_t>(path.row)),
                                TicketCore::kindForSegment(ticketTypeSegment->selectedSegmentIndex())));
  // Set after the row is filled, because showCouponRow sets only text and images; on this screen
  // the value always reads gray.
  cell->numberLabel->setTextColor(ui::Color::gray());
  return cell;
}

std::shared_ptr<ui::View> DisableTicketViewController::tableViewViewForHeaderInSection(ui::TableView&, int) {
  // An empty list gets no header view, though the header height below stays 30.
  if (tableArr.empty()) return nullptr;
  auto header = loadFramNib<HeaderView>(HeaderView::kNibName);
  // Replaces the header's built-in usable-coupons text with the expired one.
  header->label->setText(TicketCore::kExpiredHeaderText);
  return header;
}

double DisableTicketViewController::tableViewHeightForHeaderInSection(ui::TableView&, int) {
  return TicketCore::kHeaderHeight;
}

}  // namespace tlvo
