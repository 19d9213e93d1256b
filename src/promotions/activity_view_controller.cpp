/*
 * Lists the promotions in a table and opens one in a detail screen. loadView builds the title, the
 * back button and the table; viewDidLoad wires the table to the screen, then runs loadNav and
 * requestActivityList. The list starts empty, the HUD shows while the request runs, and the reply
 * fills activityListArr from its first node and reloads the table. Rows are ActivityCell instances
 * made from the nib, and selecting a row presents ActivityDetailViewController with that row's
 * promotion.
 */
#include "promotions/activity_view_controller.h"

#include "model/share_list_model.h"
#include "navigation/app_shell.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "promotions/activity_cell.h"
#include "promotions/activity_core.h"
#include "promotions/activity_detail_view_controller.h"
#include "server/app_texts.h"
#include "server/tl_order_api.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

void ActivityViewController::loadView() {
  ui::ViewController::loadView();
  const ui::Rect screen = ui::screenBounds();
  layout::addTitleLabel(*view(), "titleLabel", {70, 27, screen.width() - 140, 30}, "活动中心");
  backButton = layout::addButton(*view(), "backHomeBtn", {10, 27, 50, 30}, "返回",
                                 self<ActivityViewController>(), &ActivityViewController::backHomeClick);
  activityListTableView =
      std::make_shared<ui::TableView>(ui::Rect(0, 64, screen.width(), screen.height() - 64));
  activityListTableView->setName("activityListTableView");
  activityListTableView->setRowHeight(160);
  view()->addSubview(activityListTableView);
}

void ActivityViewController::viewDidLoad() {
  // Data source and delegate are set before the request, so the reload after the reply asks this
  // screen for rows.
  activityListTableView->setDataSource(self<ui::TableViewDataSource>());
  activityListTableView->setDelegate(self<ui::TableViewDelegate>());
  loadNav();
  requestActivityList();
}

void ActivityViewController::loadNav() {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
  // Cells under "cell" are made from the ActivityCell nib; the list is emptied so the table counts
  // no rows before the reply.
  activityListTableView->registerCell("cell",
                                      [] { return loadFramNib<ActivityCell>(ActivityCell::kNibName); });
  activityListTableView->setTableFooterView(std::make_shared<ui::View>());
  activityListArr.clear();
}

void ActivityViewController::requestActivityList() {
  if (auto app = sharedAppShell()) app->showHUDLoadingView(AppTexts::kLoading);
  // The HUD goes whatever the answer; the list and the toast only while the screen is there.
  auto listed = weakly([this](const std::vector<MappedNode>& nodes) {
    // Only the first node's records are shown; a reply with no nodes empties the list.
    activityListArr =
        nodes.empty() ? std::vector<std::shared_ptr<ShareListModel>>() : nodes[0].records<ShareListModel>();
    activityListTableView->reloadData();
  });
  auto tell = weakly([] { AppShell::showToastMessage(ActivityCore::kListFailedToast); });
  TLOrderAPI::requestShareActivityAndRequestErrorBlock(
      [listed](const std::vector<MappedNode>& nodes) {
        if (auto app = sharedAppShell()) app->hideHUDLoadingView();
        listed(nodes);
      },
      [tell](const ErrorText& error) {
        // A lost reply was announced by the request layer already; a reported one is told here.
        if (auto app = sharedAppShell()) app->hideHUDLoadingView();
        if (error) tell();
      });
}

void ActivityViewController::backHomeClick() {
  auto app = sharedAppShell();
  // Pops the main navigation stack only when the app shell and its navigation controller exist.
  if (app && app->mainNavigationController) app->mainNavigationController->popViewController(true);
}

int ActivityViewController::tableViewNumberOfRowsInSection(ui::TableView& table, int) {
  const auto count = static_cast<int>(activityListArr.size());
  // The count is passed to the helper along with the empty-list message, so an empty list can show
  // that text.
  tableViewDisplayWitMsgIfNecessaryForRowCount(table, ActivityCore::kEmptyListMessage, count);
  return count;
}

std::shared_ptr<ui::TableViewCell> ActivityViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  // activityCell keeps the last cell handed out.
  activityCell = table.dequeueReusableCell<ActivityCell>("cell");
  // at() throws for a row outside the list rather than reading past it.
  const auto& promotion = activityListArr.at(static_cast<size_t>(path.row));
  activityCell->shareTitle->setText(promotion->title.is_null() ? "" : foundation::textOf(promotion->title));
  // No placeholder: a row without an image shows none, also when the cell showed one before.
  activityCell->shareImage->setImageName("");
  activityCell->shareImage->setImageURL("");
  // Only a string image address is downloaded.
  if (promotion->img.is_string())
    downloadFromURLWithPlaceholder(activityCell->shareImage, promotion->img.get<std::string>(), "");
  return activityCell;
}

void ActivityViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                              const ui::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
  // Ignores a row outside the current list.
  if (path.row < 0 || static_cast<size_t>(path.row) >= activityListArr.size()) return;
  // The detail screen gets its own shared pointer to the row's model.
  presentViewController(ActivityDetailViewController::initWithPromotions(activityListArr[path.row]), true);
}

}  // namespace tlvo
