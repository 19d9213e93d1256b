/*
 * Shows the signed-in customer's orders in a table of fixed-height rows and opens a receipt for a
 * tapped row. viewDidLoad builds the tab item, back button, table and the signed-out image and
 * label. viewWillAppear fetches the history while the login flag is set, and loaded or failed ends
 * that request by hiding the app's loading view. Only the orders that
 * order_rules::inProgressOrders keeps from the reply are listed. The login flag is read again for
 * the row count and for selection, so a signed-out screen lists no rows even while orderArray
 * still holds orders.
 */
#include "tracking/order_history_vc.h"

#include "model/bill.h"
#include "model/order.h"
#include "model/order_rules.h"
#include "navigation/app_shell.h"
#include "navigation/order_carrying.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/views.h"
#include "server/app_texts.h"
#include "server/response_model.h"
#include "server/tl_order_api.h"
#include "store/user_defaults_keys.h"
#include "tracking/order_manager_core.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

namespace oh = order_history;

namespace {

constexpr double kMargin = 10;

// Every row label uses the 14 pt system font; the layout helper names it and places it under
// parent.
std::shared_ptr<ui::Label> addLabel(const std::shared_ptr<ui::View>& parent, const char* name,
                                    ui::Rect frame) {
  auto label = layout::addLabel(*parent, name, frame);
  label->setFont(ui::Font::system(14));
  return label;
}

}  // namespace

// ---- row

OrderHistoryVC_Call_1::OrderHistoryVC_Call_1() : ui::TableViewCell(ui::CellStyle::Default, kIdentifier) {
  // The row spans the full screen width, and the state and fee labels are placed 100 pt from the
  // right edge, so they stay right-aligned at any width.
  const double w = ui::screenBounds().width();
  setFrame({0, 0, w, oh::kRowHeight});
  const auto c = contentView();
  lblDate = addLabel(c, "lblDate", {kMargin, 8, 100, 20});
  lblTime = addLabel(c, "lblTime", {115, 8, 80, 20});
  imgPaymentTerms = layout::addView<ui::ImageView>(*c, "imgPaymentTerms", {200, 8, 20, 20});
  lblPaymentTerms = addLabel(c, "lblPaymentTerms", {222, 8, 70, 20});
  lblState = addLabel(c, "lblState", {w - 100, 8, 90, 20});
  lblStart = addLabel(c, "lblStart", {kMargin, 36, w - 2 * kMargin, 20});
  lblEnd = addLabel(c, "lblEnd", {kMargin, 60, w - 2 * kMargin, 20});
  lblFees = addLabel(c, "lblFees", {w - 100, 84, 90, 20});
  imgDriverPhoto = layout::addView<ui::ImageView>(*c, "imgDriverPhoto", {kMargin, 90, 45, 45});
  lblDriverName = addLabel(c, "lblDriverName", {65, 95, 120, 20});
  lblDriverScore = addLabel(c, "lblDriverScore", {65, 117, 120, 20});
}

void OrderHistoryVC_Call_1::showOrder(const Order& o) {
  // A created_at that is not a string is split as empty text, so the date and time labels get
  // whatever splitCreatedAt returns for that.
  const auto when = oh::splitCreatedAt(o.created_at.is_string() ? o.created_at.get<std::string>() : "");
  lblDate->setText(when.date);
  lblTime->setText(when.time);
  const auto terms = oh::paymentTerms(static_cast<int32_t>(foundation::integerOf(o.payment_mode)));
  imgPaymentTerms->setImageName(terms.image);
  lblPaymentTerms->setText(terms.label);
  lblState->setText(oh::stateText(static_cast<int32_t>(foundation::integerOf(o.status))));
  lblStart->setText(foundation::textOf(o.starting_address));
  lblEnd->setText(foundation::textOf(o.destination_address));
  // Without a bill, the fee label shows textOf of a null Value.
  lblFees->setText(foundation::textOf(o.bill ? o.bill->total : foundation::Value()));
  const auto& walker = o.walker;
  // A missing walker or a portrait that is not a string passes an empty URL with no placeholder
  // image.
  const std::string portrait =
      walker && walker->portrait.is_string() ? walker->portrait.get<std::string>() : "";
  downloadFromURLWithPlaceholder(imgDriverPhoto, portrait, "");
  lblDriverName->setText(walker ? foundation::textOf(walker->name) : "");
  // The score label shows the order's own rating field, not a field of the walker.
  lblDriverScore->setText(foundation::textOf(o.rating));
}

void registerOrderHistoryCellNib() {
  // Binds oh::kCellNib to a factory that builds the row in code; this must run before the table
  // loads a new row under that name.
  ui::ScreenRegistry::shared().registerNib(oh::kCellNib,
                                           [] { return std::make_shared<OrderHistoryVC_Call_1>(); });
}

// ---- screen

bool OrderHistoryVC::loggedIn() {
  // Read from preferences on every call rather than cached on the screen.
  return foundation::Preferences::standard().boolForKey(UserDefaultsKeys::kIsLogin);
}

void OrderHistoryVC::viewDidLoad() {
  auto root = view();
  const ui::Rect bounds = root->bounds();
  root->setBackgroundColor(ui::Color::white(1));
  auto item = std::make_shared<ui::TabBarItem>();
  item->setImage(oh::kTabImage);
  item->setSelectedImage(oh::kTabSelectedImage);
  setTabBarItem(item);

  // The button starts 20 pt down, below the status bar, inside the 64 pt top bar.
  btnBack = layout::addButton(*root, "back", {0, 20, 60, 44}, "返回", weak_from_this(), [this] { back(); });

  // The table fills the view below the top bar: on a 568 pt tall view it is 504 pt high.
  tblHistory = std::make_shared<ui::TableView>(
      ui::Rect{0, kTopBarHeight, bounds.width(), bounds.height() - kTopBarHeight});
  tblHistory->setName("tblHistory");
  tblHistory->setDataSource(self<ui::TableViewDataSource>());
  tblHistory->setDelegate(self<ui::TableViewDelegate>());
  root->addSubview(tblHistory);

  img_no_item = layout::addImage(*root, "img_no_item", {(bounds.width() - 100) / 2, 160, 100, 100});
  lblNoLogin = layout::addTitleLabel(*root, "lblNoLogin", {0, 270, bounds.width(), 20}, "您还没有登录");

  // The empty-state image and label are shown only when signed out, and this is decided once at
  // load; viewWillAppear does not change it.
  const bool in = loggedIn();
  img_no_item->setHidden(in);
  lblNoLogin->setHidden(in);
}

void OrderHistoryVC::viewWillAppear(bool) {
  // Refetches on every appearance; while signed out the old orderArray is kept, but the row count
  // still reports zero.
  if (loggedIn()) getAllHistoryOrder();
}

void OrderHistoryVC::getAllHistoryOrder() {
  // When offline, the alert is shown and no request is sent, so orderArray and the table keep what
  // they already held.
  if (!AppShell::connected()) {
    std::make_shared<ui::AlertView>(AppTexts::kOfflineTitle, AppTexts::kOffline,
                                    self<ui::AlertViewDelegate>(), "OK")
        ->show();
    return;
  }
  TLOrderAPI::orderHistoryWithAnd(
      weakly([this](const std::vector<MappedNode>& nodes) { loaded(order_rules::inProgressOrders(nodes)); }),
      weakly([this](const ErrorText& error) { failed(error); }));
}

void OrderHistoryVC::loaded(const std::vector<std::shared_ptr<Order>>& orders) {
  if (auto app = sharedAppShell()) app->hideLoadingView();
  // The whole list is replaced before the reload, never merged with the old one.
  orderArray = orders;
  tblHistory->reloadData();
}

void OrderHistoryVC::failed(const ErrorText& error) {
  if (auto app = sharedAppShell()) app->hideLoadingView();
  if (!error) return;  // no reply: the request layer's overlay told
  // A login-expired error gets its own alert from ResponseModel and nothing more; any other error
  // shows the load-failed text.
  if (ResponseModel::showLoginExpiredAlert(error, shared_from_this())) return;
  std::make_shared<ui::AlertView>("", oh::kLoadFailedText, self<ui::AlertViewDelegate>(),
                                  ui::localizedString("OK"))
      ->show();
}

void OrderHistoryVC::back() {
  if (auto app = sharedAppShell(); app && app->mainNavigationController)
    app->mainNavigationController->popViewController(true);
}

int OrderHistoryVC::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  // Zero rows while signed out, whatever orderArray holds.
  return loggedIn() ? static_cast<int>(orderArray.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> OrderHistoryVC::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCell<OrderHistoryVC_Call_1>(oh::kCellNib);
  // When no cell can be reused, a new row is made through the registered nib factory.
  if (!cell) cell = loadFramNib<OrderHistoryVC_Call_1>(oh::kCellNib);
  // An index outside orderArray or a null entry leaves the cell's labels as they were.
  if (path.row >= 0 && static_cast<size_t>(path.row) < orderArray.size() &&
      orderArray[static_cast<size_t>(path.row)])
    cell->showOrder(*orderArray[static_cast<size_t>(path.row)]);
  return cell;
}

double OrderHistoryVC::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return oh::kRowHeight;
}

void OrderHistoryVC::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // Taps while signed out or past the end of orderArray do nothing.
  if (!loggedIn() || path.row < 0 || static_cast<size_t>(path.row) >= orderArray.size()) return;
  const auto& order = orderArray[static_cast<size_t>(path.row)];
  using Ids = StoryboardScreenIds;
  auto receipt = ui::ScreenRegistry::shared().instantiate(Ids::kMainIPhone, Ids::kReceiptVC);
  // The receipt gets the order only if the registry's screen implements OrderCarrying; the app
  // shell also keeps it as its current order.
  if (auto carrying = std::dynamic_pointer_cast<OrderCarrying>(receipt)) carrying->setOrder(order);
  if (auto app = sharedAppShell()) app->order = order;
  presentViewController(receipt, true);
  // The row is deselected after the receipt is presented, so its highlight is gone when the
  // receipt closes.
  table.deselectRowAtIndexPath(path, true);
}

}  // namespace tlvo
