/*
 * Drives the real order manager screen inside the main navigation stack, on virtual time, against
 * a scripted app server. The tests cover its tabs, periodic refresh, cancel and terminate flows,
 * pay and rate buttons, row navigation, cell layout, car-type lookups and the sending countdown.
 * The fixture signs in as owner 57 with token "tok" and scripts success replies for the
 * in-progress, history, cancel and terminate endpoints. A test may replace a reply before
 * open(mode) pushes the screen, then uses settle() and wait() to run queued work and move the
 * clock. Requests recorded by the server are checked by endpoint.
 */
#include "tracking/tl_order_manager_view_controller.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/order.h"
#include "platform/foundation/date_formatter.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/render.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/text_input.h"
#include "platform/ui/views.h"
#include "src/tracking/tracking_screen_fixture.h"
#include "store/db_file.h"
#include "store/local_tables.h"
#include "tracking/order_manager_cells.h"

namespace {

using foundation::Value;
using testsupport::ScriptedAppServer;
using tlvo::TLOrderManagerViewController;
using Params = std::map<std::string, std::string>;

// Endpoint keys, used both to script replies and to read back the requests the screen sent.
constexpr const char* kInProgress = "owner/order-in-progress";
constexpr const char* kHistory = "owner/history";
constexpr const char* kCancel = "owner/order-cancelled";
constexpr const char* kTerminate = "owner/order-terminated";
constexpr const char* kDetail = "owner/order-detail";

// An order as the server sends it, with a walker and a starting address tagged with the id so rows
// can be told apart. It defaults to cargo type 3, unpaid.
Value order(long long id, int status, int type = 3, int paid = 0) {
  return {{"id", id},
          {"status", status},
          {"type", type},
          {"payment_status", paid},
          {"starting_address", "起点" + std::to_string(id)},
          {"destination_address", "终点"},
          {"walker", {{"name", "王师傅"}, {"phone", "13800000000"}}}};
}

// The order manager pushed over a root screen of the main navigation, as the side menu opens it,
// on virtual time against a scripted app server.
class OrderManagerTest : public testsupport::TrackingScreenTest {
 protected:
  // The in-progress orders are in states 1, 3 and 10, so the sending tab lists 101, running lists
  // 102, and 103 shows in neither. History holds a completed 104 and a cancelled 105.
  void SetUp() override {
    TrackingScreens::SetUp();
    signIn(57, "tok");
    server = std::make_unique<ScriptedAppServer>();
    inProgress({order(101, 1), order(102, 3), order(103, 10)});
    server->reply(kHistory,
                  ScriptedAppServer::success({{"orders", Value::array({order(104, 10), order(105, -3)})}}));
    server->reply(kCancel, ScriptedAppServer::success(Value::object()));
    server->reply(kTerminate, ScriptedAppServer::success(Value::object()));
  }
  // The screen goes first and the server last, so the server outlives everything that might still
  // send to it during teardown.
  void TearDown() override {
    screen.reset();
    TrackingScreens::TearDown();
    server.reset();
  }
  void inProgress(Value orders) {
    server->reply(kInProgress, ScriptedAppServer::success({{"order", std::move(orders)}}));
  }
  // A fresh root is set before the push, so the manager sits over a root screen as when the side
  // menu opens it. The mode is set before the push so the first load targets that tab.
  void open(int mode) {
    root = std::make_shared<ui::ViewController>();
    delegate->setNavigationControllerRootViewController(root);
    screen = std::make_shared<TLOrderManagerViewController>();
    screen->setOrderStatusMode(mode);
    delegate->mainNavigationController->pushViewController(screen, false);
    settle();
  }
  // Reads the screen's own order array, which lists what the table shows.
  std::vector<long long> rowIds() {
    std::vector<long long> ids;
    for (const auto& o : screen->orderArray) ids.push_back(foundation::integerOf(o->id));
    return ids;
  }
  // Looks for the toast's text in the rendered window.
  static bool toastShows(const std::string& text) {
    return ui::renderWindow().find("Toast \"" + text + "\"") != std::string::npos;
  }
  // The prompt counts as shown only when it is visible and the table is hidden too.
  bool promptShows() const { return !screen->lblPrompt->isHidden() && screen->tableView->isHidden(); }

  std::unique_ptr<ScriptedAppServer> server;
  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<TLOrderManagerViewController> screen;
};

// Walks sending, running and completed, then back to sending with an empty reply. Each tab keeps
// only its own states from the shared in-progress reply.
TEST_F(OrderManagerTest, TabsKeepTheirStatesAndOnlyTheShownTabTakesAReply) {
  open(0);
  EXPECT_EQ(screen->title(), "订单管理");
  EXPECT_TRUE(screen->orderToolBar->btnSending->isSelected());
  EXPECT_EQ(rowIds(), (std::vector<long long>{101}));
  EXPECT_FALSE(promptShows());

  driver.tap("运行中");
  settle();
  EXPECT_FALSE(screen->orderToolBar->btnSending->isSelected());
  EXPECT_TRUE(screen->orderToolBar->btnRunning->isSelected());
  EXPECT_EQ(rowIds(), (std::vector<long long>{102}));

  // A sending tab's reply that comes back after the change is dropped.
  screen->getOrderInCurrentModeFromOrderArray(0, {tlvo::Order::initWithAttribute(order(106, 1))});
  // A reply for mode 0 delivered while running is shown is dropped, so the rows stay 102.
  EXPECT_EQ(rowIds(), (std::vector<long long>{102}));

  driver.tap("已完成");
  settle();
  EXPECT_EQ(rowIds(), (std::vector<long long>{104, 105}));
  // The completed tab loads from history, requested once for its one visit.
  EXPECT_EQ(server->requests(kHistory).size(), 1u);

  // An empty in-progress reply clears the tab.
  inProgress(Value::array());
  driver.tap("发送中");
  settle();
  EXPECT_TRUE(rowIds().empty());
  EXPECT_TRUE(promptShows());
}

// The first load sends owner_id and token as strings. Ten more seconds bring a second request.
TEST_F(OrderManagerTest, OpensOnTheRunningTabAndRefreshesOnlyWhileShown) {
  open(1);
  EXPECT_TRUE(screen->orderToolBar->btnRunning->isSelected());
  EXPECT_EQ(server->requests(kInProgress).size(), 1u);
  EXPECT_EQ(server->requests(kInProgress)[0].params, (Params{{"owner_id", "57"}, {"token", "tok"}}));
  EXPECT_EQ(rowIds(), (std::vector<long long>{102}));
  wait(10);
  EXPECT_EQ(server->requests(kInProgress).size(), 2u);

  // With another screen pushed on top, 35 seconds pass with no request. Popping back to the
  // manager requests again at once.
  delegate->mainNavigationController->pushViewController(std::make_shared<ui::ViewController>(), false);
  settle();
  wait(35);
  EXPECT_EQ(server->requests(kInProgress).size(), 2u);
  delegate->mainNavigationController->popViewController(false);
  settle();
  EXPECT_EQ(server->requests(kInProgress).size(), 3u);
}

// A failed refresh shows the network toast and keeps the rows from the last good reply.
TEST_F(OrderManagerTest, AFailedRefreshKeepsTheRows) {
  open(1);
  server->reply(kInProgress, ScriptedAppServer::failure(500));
  wait(10);
  EXPECT_TRUE(toastShows("加载失败，请检查网络！"));
  EXPECT_EQ(rowIds(), (std::vector<long long>{102}));
}

// A sending row's cancel asks with alert tag 108. Confirming sends the row's id as order_id, shows
// the cancelled toast and removes the row.
TEST_F(OrderManagerTest, CancellingABroadcastOrderAsksFirst) {
  open(0);
  driver.tapInRow("取消订单", "tableView", {0, 0});
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->tag(), 108);
  EXPECT_EQ(alert()->message(), "您确定取消吗?");
  driver.pressAlertButton("确定");
  settle();
  ASSERT_EQ(server->requests(kCancel).size(), 1u);
  EXPECT_EQ(server->requests(kCancel)[0].params.at("order_id"), "101");
  EXPECT_TRUE(toastShows("该订单已取消！"));
  EXPECT_TRUE(rowIds().empty());
}

// When the cancel request fails, the failure toast shows and the row stays.
TEST_F(OrderManagerTest, AFailedCancelKeepsTheRow) {
  open(0);
  server->reply(kCancel, ScriptedAppServer::failure(500));
  driver.tapInRow("取消订单", "tableView", {0, 0});
  driver.pressAlertButton("确定");
  settle();
  EXPECT_TRUE(toastShows("取消失败,稍后再试。"));
  EXPECT_EQ(rowIds(), (std::vector<long long>{101}));
}

// A running row's cancel opens alert 110 with a text field. OK with an empty field asks again and
// sends nothing. A single space is accepted and sent as remark with the order id, and the row then
// leaves the list.
TEST_F(OrderManagerTest, ARunningOrderIsCancelledWithAReason) {
  open(1);
  driver.tapInRow("取消订单", "tableView", {0, 0});
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->tag(), 110);
  driver.pressAlertButton("OK");  // no reason: asked again
  settle();
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->tag(), 110);
  EXPECT_TRUE(server->requests(kTerminate).empty());
  alert()->textFieldAtIndex(0)->setText(" ");
  driver.pressAlertButton("OK");
  settle();
  ASSERT_EQ(server->requests(kTerminate).size(), 1u);
  EXPECT_EQ(server->requests(kTerminate)[0].params,
            (Params{{"owner_id", "57"}, {"token", "tok"}, {"order_id", "102"}, {"remark", " "}}));
  EXPECT_TRUE(rowIds().empty());
}

TEST_F(OrderManagerTest, ActionButtonsPayAndRate) {
  // The rows are 103, an unpaid cargo 7 that pays, 107, a paid cargo 7 that rates, and 108 and
  // 109, a cargo and a taxi in state 5.
  inProgress({order(103, 7, 3, 0), order(107, 7, 3, 1), order(108, 5), order(109, 5, 7)});
  server->reply(kDetail, ScriptedAppServer::success({{"order", order(103, 7)}}));
  open(1);
  // Paying fetches the detail for 103, hands the returned order to the delegate and pushes the pay
  // screen.
  driver.tapInRow("确认支付", "tableView", {0, 0});
  settle();
  ASSERT_EQ(server->requests(kDetail).size(), 1u);
  EXPECT_EQ(server->requests(kDetail)[0].params.at("order_id"), "103");
  ASSERT_NE(delegate->order, nullptr);
  EXPECT_EQ(delegate->order->id, 103);
  EXPECT_EQ(topScreen()->screenName(), "TLPayViewController/payVC");

  delegate->mainNavigationController->popViewController(false);
  settle();
  // A paid 7 reads "确认支付" but rates (the rating screen loads the order itself).
  server->clear();
  driver.tapInRow("确认支付", "tableView", {0, 1});
  settle();
  EXPECT_EQ(topScreen()->screenName(), "Main_iPhone/feedbackAdviceVC");

  // Under way, cargo and taxi alike: the state only, no button.
  delegate->mainNavigationController->popViewController(false);
  settle();
  // Rows 2 and 3 are the cargo and taxi orders in state 5. Each shows its state text and has its
  // button hidden.
  for (const auto& [row, status] : {std::pair{2, "货运途中"}, std::pair{3, "乘客已上车"}}) {
    auto cell = std::dynamic_pointer_cast<tlvo::OrderManagerRunningRow>(
        screen->tableView->cellForRowAtIndexPath({0, row}));
    ASSERT_NE(cell, nullptr) << status;
    EXPECT_TRUE(driver.isShowing(status));
    EXPECT_TRUE(cell->btnCancel->isHidden()) << status;
  }
}

// A running row opens the progress screen of its kind with its order.
TEST_F(OrderManagerTest, RunningRowsOpenTheProgressScreenOfTheirKind) {
  // Row 0 is cargo 102 in state 3 and row 1 is taxi 106 in state 4. Each tap pushes the progress
  // screen of its kind, and the pop returns to the list for the next row.
  inProgress({order(102, 3), order(106, 4, 7)});
  open(1);
  const std::pair<int, const char*> rows[] = {{0, "Main_iPhone/orderProgressVC"},
                                              {1, "PassengerCarProgressOrder/passengerCarOrderProgressVC"}};
  for (const auto& [row, shown] : rows) {
    screen->tableView->tapRow({0, row});
    settle();
    EXPECT_EQ(topScreen()->screenName(), shown);
    delegate->mainNavigationController->popViewController(false);
    settle();
  }
}

// A failed detail fetch shows the network toast and pushes nothing, leaving the manager on top.
TEST_F(OrderManagerTest, AFailedDetailOpensNothing) {
  inProgress({order(103, 7)});
  server->reply(kDetail, ScriptedAppServer::failure(500));
  open(1);
  driver.tapInRow("确认支付", "tableView", {0, 0});
  settle();
  EXPECT_TRUE(toastShows("网络故障，请稍候再试..."));
  EXPECT_EQ(topScreen(), screen);
}

// Row 0 is the completed 104, with its status and the walker's phone. Row 1 is the cancelled 105,
// which only toasts. A completed row presents the receipt modally instead of pushing it.
TEST_F(OrderManagerTest, CompletedRowsOpenTheReceiptOrSayTheOrderWasCancelled) {
  open(2);
  auto done = std::dynamic_pointer_cast<tlvo::TLOrderManagerCompletedCell>(
      screen->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->lblStatus->text(), "已完成");
  EXPECT_EQ(done->lblWalkerPhone->text(), "13800000000");
  screen->tableView->tapRow({0, 1});
  EXPECT_TRUE(toastShows("取消的订单不能查看订单详情哦。"));
  screen->tableView->tapRow({0, 0});
  settle();
  ASSERT_NE(screen->presentedViewController(), nullptr);
  EXPECT_EQ(screen->presentedViewController()->screenName(), "Main_iPhone/receiptVC");
}

// Cells are inset 6 on the left, right and top, with height 94 - 6. The bar at width 320 uses the
// same frames as the pure tool-bar helper, its dividers run from y 8 with height 20, and the
// bottom divider takes the last row of the bar.
TEST_F(OrderManagerTest, RowsAreCardsAndTheToolBarSplitsItsWidth) {
  open(0);
  auto cell = screen->tableView->cellForRowAtIndexPath({0, 0});
  ASSERT_NE(cell, nullptr);
  const double width = screen->tableView->bounds().width();
  EXPECT_EQ(cell->frame(), (ui::Rect{6, 6, width - 12, 94 - 6}));
  auto bar = std::make_shared<tlvo::TLOrderManagerToolBarView>(ui::Rect{0, 0, 320, 36});
  bar->layoutIfNeeded();
  EXPECT_EQ(bar->btnRunning->frame(), (ui::Rect{107, 0, 106, 36}));
  EXPECT_EQ(bar->dividers[1]->frame(), (ui::Rect{213, 8, 1, 20}));
  EXPECT_EQ(bar->buttomDivider->frame(), (ui::Rect{0, 35, 320, 1}));
}

// A long list reads each car type's name from the table once per reply, not once per row; the next
// reply reads the table again.
TEST_F(OrderManagerTest, CompletedRowsReadEachCarTypeOncePerReply) {
  // The walker-types table is created before any rows are added to it.
  ASSERT_TRUE(tlvo::LocalTables::createWalkerTypesTable());
  const auto addType = [](const char* id, const std::string& name) {
    // Each row has 17 empty columns, with the type id at index 5 and the name at index 9.
    std::vector<std::string> row(17, "");
    row[5] = id;
    row[9] = name;
    return tlvo::DbFile::insertList(tlvo::tables::kWalkerTypesTable, tlvo::tables::kWalkerTypeColumns, row);
  };
  ASSERT_TRUE(addType("3", "小面"));
  ASSERT_TRUE(addType("4", "金杯"));
  Value rows = Value::array();
  // Types cycle by id: id 1 gives 2 + 1 = 3, id 2 gives 4, and id 3 gives 5. So 30 rows use just
  // three types, one of them missing from the table.
  for (int id = 1; id <= 30; ++id) rows.push_back(order(id, 10, id % 3 == 0 ? 5 : 2 + id % 3));
  server->reply(kHistory, ScriptedAppServer::success({{"orders", rows}}));
  open(2);
  ASSERT_EQ(screen->tableView->numberOfRowsInSection(0), 30);
  const auto carTypeOfRow = [&](int row) {
    auto cell = std::dynamic_pointer_cast<tlvo::TLOrderManagerCompletedCell>(
        screen->tableView->cellForRowAtIndexPath({0, row}));
    return cell ? cell->carTypeLabel->text() : "no cell";
  };
  EXPECT_EQ(carTypeOfRow(0), "小面");  // order 1, type 3
  EXPECT_EQ(carTypeOfRow(1), "金杯");  // order 2, type 4
  EXPECT_EQ(carTypeOfRow(2), "");      // order 3, type 5: not in the table
  EXPECT_EQ(carTypeOfRow(27), "小面");
  // Three reads for thirty rows, one per distinct type, including type 5, which finds nothing.
  EXPECT_EQ(screen->carTypeNames->reads(), 3);

  const std::vector<tlvo::SqlName> name{"name"};
  // Type 3 is renamed and the next reply shows the new name. The read count is 3 again, so it
  // counts the latest reply's reads, not a running total.
  ASSERT_TRUE(tlvo::DbFile::updateList(tlvo::tables::kWalkerTypesTable, name,
                                       std::vector<std::string>{"依维柯"}, "typeId", "3"));
  wait(10);
  EXPECT_EQ(carTypeOfRow(0), "依维柯");
  EXPECT_EQ(screen->carTypeNames->reads(), 3);
}

// The order was created 29:59 ago, so the cell shows that wait. One more second reaches 30
// minutes: the cancel is sent for 101, the cell leaves the table, and its countdown is dropped.
TEST_F(OrderManagerTest, TheSendingRowCancelsAtHalfAnHourAndStopsWithTheManager) {
  Value waiting = order(101, 1);
  waiting["created_at"] = foundation::formatDateTime(loop().now() - (29 * 60 + 59));
  inProgress({waiting});
  open(0);
  auto cell = std::dynamic_pointer_cast<tlvo::TLOrderManagerSendingCell>(
      screen->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->lblWaitTime->text(), "29:59");
  EXPECT_EQ(cell->carTypeLabel->textColor(), ui::Color::black());  // the label's own colour, not its red tint
  wait(1);
  ASSERT_EQ(server->requests(kCancel).size(), 1u);
  EXPECT_EQ(server->requests(kCancel)[0].params.at("order_id"), "101");
  EXPECT_EQ(cell->superview(), nullptr);
  EXPECT_EQ(cell->countdownTime, nullptr);

  // A fresh row's count ends with the manager.
  waiting["created_at"] = foundation::formatDateTime(loop().now());
  inProgress({waiting});
  wait(10);
  std::weak_ptr<tlvo::TLOrderManagerSendingCell> row =
      std::dynamic_pointer_cast<tlvo::TLOrderManagerSendingCell>(
          screen->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_FALSE(row.expired());
  std::weak_ptr<TLOrderManagerViewController> gone = screen;
  // The test drops its own strong references before the pop. After 31 virtual minutes, both the
  // manager and the row must be freed, with no cancel or refresh sent. So the countdown neither
  // keeps them alive nor outlives them.
  cell.reset();
  screen.reset();
  delegate->mainNavigationController->popViewController(false);
  settle();
  server->clear();
  wait(31 * 60);
  EXPECT_TRUE(gone.expired());
  EXPECT_TRUE(row.expired());
  EXPECT_TRUE(server->requests(kCancel).empty());
  EXPECT_TRUE(server->requests(kInProgress).empty());
}

}  // namespace
