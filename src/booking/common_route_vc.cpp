/*
 * Lists the saved routes in a table and reads them again from the local location table each time
 * the view appears. With type 1, tapping a row opens the editor; otherwise the tap hands the
 * route's start to the choose delegate and closes the list. A swipe delete and a long press
 * followed by the action sheet both end in deleteOneRoute. The long press stores its row in
 * rowCount, and the sheet's callback reads it later, so the two must run in that order. Every row
 * lookup goes through routeAt, so a stale row number gives null instead of indexing out of range.
 */
#include "booking/common_route_vc.h"

#include "booking/common_route_core.h"
#include "booking/modify_route_vc.h"
#include "booking/route_editor_screen.h"
#include "model/used_route.h"
#include "navigation/app_shell.h"
#include "navigation/storyboard_screen_ids.h"
#include "platform/foundation/preferences.h"
#include "platform/ui/gesture.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "store/local_tables.h"
#include "store/user_defaults_keys.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

namespace {

constexpr double kLabelMargin = 15;
constexpr double kFontSize = 14;

}  // namespace

// ---- CommonRouteVC_Cell

CommonRouteVC_Cell::CommonRouteVC_Cell() : ui::TableViewCell(ui::CellStyle::Default, kIdentifier) {
  // The cell spans the screen width, and both labels are inset kLabelMargin on each side: for
  // example, a width of 375 gives 345-wide labels.
  const double width = ui::screenBounds().width();
  setFrame({0, 0, width, kHeight});
  routeNameLab =
      layout::addLabel(*contentView(), "routeNameLab", {kLabelMargin, 8, width - 2 * kLabelMargin, 22});
  commonRouteLab =
      layout::addLabel(*contentView(), "commonRouteLab", {kLabelMargin, 32, width - 2 * kLabelMargin, 20});
  commonRouteLab->setFont(ui::Font::system(kFontSize));
  commonRouteLab->setTextColor(ui::Color::gray());
}

// The destination address is ignored, and the row number is kept in m_count.
void CommonRouteVC_Cell::setInfo(const std::string& name, const std::string& startAddress, const std::string&,
                                 int row) {
  routeNameLab->setText(name);
  commonRouteLab->setText(startAddress);
  m_count = row;
}

// ---- CommonRouteVC

void CommonRouteVC::viewDidLoad() {
  setTitle("常用路线");
  auto root = view();
  const ui::Rect bounds = root->bounds();
  root->setBackgroundColor(ui::Color::white(1));

  // The bar's right button becomes the add button, and its back button is wired further down.
  const RouteTopBar top = makeRouteTopBar(bounds.size.width, title(), "btnAddRoute", "添加");
  root->addSubview(top.bar);
  btnAddRoute = top.right;

  // The table starts below the editor screen's top-bar height and takes the rest of the view's
  // height.
  tblRoute = std::make_shared<ui::TableView>(ui::Rect{0, RouteEditorScreen::kTopBarHeight, bounds.size.width,
                                                      bounds.size.height - RouteEditorScreen::kTopBarHeight});
  tblRoute->setName("tblRoute");
  tblRoute->setSeparatorStyle(ui::SeparatorStyle::None);
  tblRoute->setTableFooterView(std::make_shared<ui::View>());
  // Each cell gets its long-press recogniser when it is made; reused cells keep theirs.
  std::weak_ptr<const void> target = weak_from_this();
  tblRoute->registerCell(CommonRouteVC_Cell::kIdentifier, [this, target] {
    auto cell = std::make_shared<CommonRouteVC_Cell>();
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    press->setNumberOfTouchesRequired(1);
    press->addTarget(target, [this](ui::GestureRecognizer& g) { GestureAction(g); });
    cell->addGestureRecognizer(press);
    return cell;
  });
  root->addSubview(tblRoute);

  top.back->addTarget(
      target, [this](ui::Control&) { back(); }, ui::ControlEvent::TouchUpInside);
  btnAddRoute->addTarget(
      target, [this](ui::Control&) { addRoute(); }, ui::ControlEvent::TouchUpInside);
  // The data source and delegate are set last, once the table, cells and buttons exist.
  tblRoute->setDataSource(self<ui::TableViewDataSource>());
  tblRoute->setDelegate(self<ui::TableViewDelegate>());
}

void CommonRouteVC::viewWillAppear(bool) {
  // The add button is shown and enabled again on every appearance.
  btnAddRoute->setHidden(false);
  btnAddRoute->setEnabled(true);
  getAllRoutes();
}

void CommonRouteVC::getAllRoutes() {
  // Without a stored user id this returns before reading, so routeArray and the table keep what
  // they showed before.
  if (!foundation::Preferences::standard().stringForKey(UserDefaultsKeys::kUserId)) return;
  routeArray = common_route::routesFromRows(DbFile::getAllList(tables::kLocationTable));
  tblRoute->reloadData();
}

void CommonRouteVC::addRoute() {
  // Adding is gated on the login flag, not on the user id that getAllRoutes checks.
  if (!foundation::Preferences::standard().boolForKey(UserDefaultsKeys::kIsLogin)) {
    AppShell::showToastMessage(common_route::kNotLoggedInToast);
    return;
  }
  // The add screen is presented modally, not pushed.
  presentViewController(ui::ScreenRegistry::shared().instantiate(StoryboardScreenIds::kCommonRoute,
                                                                 StoryboardScreenIds::kAddRouteVC),
                        true);
}

void CommonRouteVC::back() {
  close();
}

void CommonRouteVC::close() {
  // Dismisses only when there is no navigation stack and another controller presented this one;
  // otherwise it pops from the stack; with neither, nothing happens.
  if (!navigationController() && presentingViewController()) {
    dismissViewController(true);
  } else if (auto navigation = navigationController()) {
    navigation->popViewController(true);
  }
}

std::shared_ptr<UsedRoute> CommonRouteVC::routeAt(int row) const {
  // Negative or past-the-end rows give null, so callers holding a row from before a reload cannot
  // index out of range.
  if (row < 0 || static_cast<size_t>(row) >= routeArray.size()) return nullptr;
  return routeArray[static_cast<size_t>(row)];
}

void CommonRouteVC::editOneRoute(int row) {
  auto route = routeAt(row);
  if (!route) return;
  auto editor = ui::ScreenRegistry::shared().instantiate(StoryboardScreenIds::kCommonRoute,
                                                         StoryboardScreenIds::kChangeRouteVC);
  // The route is set only when the instantiated screen is a ModifyRouteVC; any other screen is
  // presented without it.
  if (auto modify = std::dynamic_pointer_cast<ModifyRouteVC>(editor)) modify->route = route;
  presentViewController(editor, true);
}

void CommonRouteVC::deleteOneRoute(int row) {
  using namespace common_route;
  auto route = routeAt(row);
  if (!route) return;
  // A missing user id becomes the empty text, and that text is used in the owner_id condition.
  const std::string userId =
      foundation::Preferences::standard().stringForKey(UserDefaultsKeys::kUserId).value_or("");
  const auto removed = DbFile::deleteRows(tables::kLocationTable, deleteCondition(*route, userId));
  // A successful delete reads the list again so the row disappears; a failure leaves routeArray
  // and the table untouched.
  if (deleteOutcome(removed) == DeleteOutcome::Deleted) {
    AppShell::showToastMessage(kDeletedToast);
    getAllRoutes();
  } else {
    std::make_shared<ui::AlertView>("", kDeleteFailedMessage, std::weak_ptr<ui::AlertViewDelegate>(),
                                    kConfirmButton)
        ->show();
  }
}

void CommonRouteVC::GestureAction(ui::GestureRecognizer& recognizer) {
  using namespace common_route;
  // A long press reports several states, and only Began opens the sheet, so each press shows one
  // sheet.
  if (recognizer.state() != ui::GestureState::Began) return;
  auto cell = std::dynamic_pointer_cast<ui::TableViewCell>(recognizer.view());
  if (!cell) return;
  auto path = tblRoute->indexPathForCell(*cell);
  if (!path) return;
  // Kept for actionSheetClickedButtonAtIndex, which receives no index path of its own.
  rowCount = path->row;
  auto sheet = std::make_shared<ui::ActionSheet>(kDeleteSheetTitle, self<ui::ActionSheetDelegate>(),
                                                 kCancelButton, kDeleteButton);
  sheet->showInView(view());
}

void CommonRouteVC::actionSheetClickedButtonAtIndex(ui::ActionSheet&, int buttonIndex) {
  // Cancel, or any index other than the delete button's, does nothing.
  if (buttonIndex == common_route::kDeleteSheetDeleteIndex) deleteOneRoute(rowCount);
}

int CommonRouteVC::tableViewNumberOfRowsInSection(ui::TableView& table, int) {
  const auto count = static_cast<long>(routeArray.size());
  // The row count and the empty-list message go to the helper on every count request, including a
  // count of zero.
  tableViewDisplayWitMsgIfNecessaryForRowCount(table, common_route::kEmptyListMessage, count);
  // The separator style is set again on each count request.
  table.setSeparatorStyle(ui::SeparatorStyle::None);
  return static_cast<int>(count);
}

std::shared_ptr<ui::TableViewCell> CommonRouteVC::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCell<CommonRouteVC_Cell>(CommonRouteVC_Cell::kIdentifier);
  auto route = routeAt(path.row);
  // If no cell can be dequeued, or the row is past routeArray, a plain empty cell is returned.
  if (!cell || !route) return std::make_shared<ui::TableViewCell>();
  cell->setInfo(foundation::textOf(route->routeName), foundation::textOf(route->beginAddress),
                foundation::textOf(route->endAddress), path.row);
  cell->route = route;
  return cell;
}

double CommonRouteVC::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return CommonRouteVC_Cell::kHeight;
}

void CommonRouteVC::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  using namespace common_route;
  auto route = routeAt(path.row);
  if (!route) return;
  // Manage mode deselects the row and opens the editor, and the list stays on screen.
  if (rowChoice(type) == RowChoice::Edit) {
    table.deselectRowAtIndexPath(path, true);
    editOneRoute(path.row);
    return;
  }
  // choiceOf cuts the start to float precision; the delegate gets an empty end coordinate and
  // address.
  const Choice choice = choiceOf(*route);
  ui::callDelegate(delegate, [&](CommonRouteChooseDelegate& d) {
    d.commonRouteLoadWithStartCoordAndStartAddressAndEndCoordAndEndAddress(choice.start, choice.startAddress,
                                                                           {}, "");
  });
  // The list closes before the row is deselected.
  close();
  table.deselectRowAtIndexPath(path, true);
}

void CommonRouteVC::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView&, ui::CellEditingStyle style,
                                                                 const ui::IndexPath& path) {
  // Only the Delete style acts; other editing styles are ignored.
  if (style == ui::CellEditingStyle::Delete) deleteOneRoute(path.row);
}

std::string CommonRouteVC::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&,
                                                                                      const ui::IndexPath&) {
  return common_route::kDeleteButton;
}

}  // namespace tlvo
