/*
 * Checks LocalTables, which turns login orders and car types into rows of orderTable,
 * walkerTypesTable and locationTable. kFullOrder gives every source value, including the bill,
 * estimate and driver sub-objects. kFullRow gives the text each order column must then hold, in
 * table order, and kBareOrder leaves most sources out. Stores go through LocalTables and are read
 * back through DbFile. The damaged_file.h helpers build a sizable file, damage it, and keep the
 * store worker busy while a test checks what happened inside a call. The background tests receive
 * their results by running the main RunLoop on this thread.
 */
#include "store/local_tables.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "damaged_file.h"
#include "model/order.h"
#include "model/walker_type.h"
#include "platform/foundation/run_loop.h"
#include "store/db_file.h"
#include "store_fixture.h"

namespace {

using foundation::Value;
using tlvo::Condition;
using tlvo::DbFile;
using tlvo::DictRow;
using tlvo::ListRow;
using tlvo::LocalTables;
using tlvo::Order;
using tlvo::WalkerType;
namespace tables = tlvo::tables;

// An order of the login reply with its bill, estimated bill and driver: every column's source
// holds a value of its own.
const Value kFullOrder = {
    {"id", 901},
    {"order_id", 0},
    {"starting_address", "深圳市南山区科技园, 'A' 座"},
    {"destination_address", "福田区, 会展中心"},
    {"destination_latitude", 22.53},
    {"destination_longitude", 114.05},
    {"base_price", 30},
    {"distance_cost", 12.5},
    {"other_fee", 5},
    {"owner_id", 57},
    {"time_cost", "3.25"},
    {"walker_id", 88},
    {"created_at", "2026-01-02 10:00:00"},
    {"payment_mode", 2},
    {"rating", 4.5},
    {"status", 7},
    {"type", 3},
    {"walk_completed_at", "2026-01-02 11:00:00"},
    {"walk_started_at", "2026-01-02 10:30:00"},
    {"walker_accepted_at", "2026-01-02 10:05:00"},
    {"walker_arrived_at", "2026-01-02 10:20:00"},
    {"payment_status", 0},
    {"bill",
     {{"created_at", "2026-01-02 11:01:00"},
      {"base_miles", 5},
      {"free_loading_minute", 20},
      {"distance", 14.2},
      {"id", 3001},
      {"loading_cost", 6},
      {"loading_time", 25},
      {"loading_time_unit", 10},
      {"price_per_kilometer", 2.5},
      {"price_per_loading_time_unit", 3},
      {"price_per_minute", 0.5},
      {"remark", "夜间"},
      {"total", 66.75},
      {"walking_time", 31}}},
    {"estimate_bill", {{"distance", 13.9}}},
    {"walker",
     {{"car_num", "粤B12345"},
      {"name", "王师傅"},
      {"portrait", "http://p/1.png"},
      {"phone", "13800000000"},
      {"rating", 4.8}}},
};

// Column by column, in table order: what the order above gives.
const std::vector<std::pair<std::string, std::string>> kFullRow = {
    {"bill_created_at", "2026-01-02 11:01:00"},
    {"startAddress", "深圳市南山区科技园, 'A' 座"},
    {"destination_address", "福田区, 会展中心"},
    {"destination_latitude", "22.53"},
    {"destination_longitude", "114.05"},
    {"bill_base_miles", "5"},
    {"base_price", "30"},
    {"distance_cost", "12.5"},
    {"bill_free_loading_minute", "20"},
    {"bill_distance", "14.2"},
    {"bill_id", "3001"},
    {"bill_loading_cost", "6"},
    {"bill_loading_time", "25"},
    {"bill_loading_time_unit", "10"},
    {"order_id", "901"},
    {"other_fee", "5"},
    {"owner_id", "57"},
    {"price_per_kilometer", "2.5"},
    {"price_per_loading_time_unit", "3"},
    {"price_per_minute", "0.5"},
    {"bill_remark", "夜间"},
    {"time_cost", "3.25"},
    {"bill_total", "66.75"},
    {"walker_id", "88"},
    {"walking_time", "31"},
    {"order_created_at", "2026-01-02 10:00:00"},
    {"estimate_bill_distance", "13.9"},
    {"payment_mode", "2"},
    {"rating", "4.5"},
    {"status", "7"},
    {"type", "3"},
    {"walk_completed_at", "2026-01-02 11:00:00"},
    {"walk_started_at", "2026-01-02 10:30:00"},
    {"walker_car_num", "粤B12345"},
    {"walker_name", "王师傅"},
    {"walker_portrait", "http://p/1.png"},
    {"walker_phone", "13800000000"},
    {"walker_rating", "4.8"},
    {"walker_accepted_at", "2026-01-02 10:05:00"},
    {"walker_arrived_at", "2026-01-02 10:20:00"},
    {"payment_status", "0"},
};

// A new order without bill, estimated bill or driver.
const Value kBareOrder = {
    {"id", 902}, {"starting_address", "A"}, {"destination_address", "B"}, {"owner_id", 57}, {"status", 1}};

class LocalTablesTest : public storetest::StoreTest {
 protected:
  // Builds one Order per dictionary, keeping the list order.
  static std::vector<std::shared_ptr<Order>> orders(const std::vector<Value>& dicts) {
    std::vector<std::shared_ptr<Order>> out;
    for (const auto& d : dicts) out.push_back(Order::initWithAttribute(d));
    return out;
  }
  // A failed read yields {"absent"}, so a missing table never equals an empty one.
  static std::vector<ListRow> rows(tlvo::SqlName table) {
    return DbFile::getAllList(table).value_or(std::vector<ListRow>{{"absent"}});
  }
  // The name is followed by start latitude, longitude and address, then the same three for the
  // destination, then the owner. That gives the eight columns after ID that TableLayouts shows.
  static void insertRoute(const std::string& name) {
    ASSERT_TRUE(DbFile::insertList(tables::kLocationTable, tables::kLocationColumns,
                                   std::vector<std::string>{name, "22.500000", "114.000000", "S", "22.600000",
                                                            "114.100000", "D", "57"}));
  }
};

// Four bare orders are stored, then a two-order login replaces them, leaving 2 rows. Each row is
// ID plus the 41 columns of kFullRow, 42 cells in all, so column i sits at list index i+1.
TEST_F(LocalTablesTest, LoginOrdersGiveOneRowEachColumnByColumn) {
  ASSERT_TRUE(LocalTables::createOrderTable());
  // The order_id column receives the order's id (901), not its order_id field (0). Numbers come
  // back as the text they were given: 30 as "30", 12.5 as "12.5".
  ASSERT_TRUE(LocalTables::storeLoginOrders(orders({kBareOrder, kBareOrder, kBareOrder, kBareOrder})));
  const auto login = orders({kFullOrder, kBareOrder});
  ASSERT_TRUE(LocalTables::storeLoginOrders(login));

  const auto lists = rows(tables::kOrderTable);
  const auto dicts = DbFile::dataTableWithName(tables::kOrderTable).value();
  ASSERT_EQ(lists.size(), 2u);
  ASSERT_EQ(lists[0].size(), 42u);
  for (size_t i = 0; i < kFullRow.size(); ++i) {
    const auto& [column, text] = kFullRow[i];
    EXPECT_EQ(lists[0][i + 1], text) << column;
    EXPECT_EQ(dicts[0].at(column), text) << column;
  }
  // Without a bill, an estimated bill or a driver, their columns hold "(null)"; so does every
  // other absent value.
  const std::vector<std::string> fromBareOrder = {"startAddress", "destination_address", "order_id",
                                                  "owner_id", "status"};
  // Every column the bare order does not supply must read "(null)". Of the five it does supply,
  // order_id and status are checked below.
  for (const auto& [column, text] : kFullRow) {
    const bool given = std::find(fromBareOrder.begin(), fromBareOrder.end(), column) != fromBareOrder.end();
    if (!given) {
      EXPECT_EQ(dicts[1].at(column), "(null)") << column;
    }
  }
  EXPECT_EQ(dicts[1].at("order_id"), "902");
  EXPECT_EQ(dicts[1].at("status"), "1");
  // The order's own order_id now names it by its id, as the row does.
  EXPECT_EQ(login[0]->order_id, Value(901));
}

// The login's rebuild on the store worker: every reader after it sees the rows the plain rebuild
// writes; the result comes back later, on the main loop.
TEST_F(LocalTablesTest, TheRebuildInTheBackgroundIsWhatEveryLaterReaderSees) {
  // done arrives through the main loop, which runUntil drives on this thread.
  auto& loop = foundation::RunLoop::main();
  loop.adoptCurrentThread();
  ASSERT_TRUE(LocalTables::storeLoginOrders(orders({kBareOrder, kBareOrder, kBareOrder})));
  // The rows without their ID, which counts on from the rows before.
  auto texts = [] {
    auto all = rows(tables::kOrderTable);
    for (auto& row : all) row.erase(row.begin());
    return all;
  };
  // These are the rows of a plain three-order store, the reference the background rebuild must
  // reproduce.
  const auto written = texts();

  // The table is cut back to one row. A reader that sees three rows can therefore only have seen
  // the rebuild.
  ASSERT_TRUE(LocalTables::storeLoginOrders(orders({kBareOrder})));
  std::optional<bool> done;
  // Held: the readers below let it go.
  auto hold = LocalTables::storeLoginOrderRowsInBackground(
      LocalTables::loginOrderRows(orders({kBareOrder, kBareOrder, kBareOrder})),
      [&done](bool committed) { done = committed; });
  // Right after the call done is still empty, so the result is never delivered inside the call.
  EXPECT_FALSE(done.has_value()) << "the result came inside the call";
  // This read needs orderTable, so it releases the held rebuild and runs after it. The rows then
  // equal the plain store's, IDs aside.
  EXPECT_EQ(texts(), written);
  EXPECT_EQ(DbFile::searchListCount(tables::kOrderTable), 3);
  ASSERT_TRUE(loop.runUntil([&] { return done.has_value(); }));
  EXPECT_TRUE(*done);

  // With the file broken, the rebuild still reports, with false. Resetting the hold starts it at
  // once, without any reader.
  breakTheFile();
  done.reset();
  hold = LocalTables::storeLoginOrderRowsInBackground(LocalTables::loginOrderRows(orders({kFullOrder})),
                                                      [&done](bool committed) { done = committed; });
  hold.reset();
  ASSERT_TRUE(loop.runUntil([&] { return done.has_value(); }));
  EXPECT_FALSE(*done);
}

// At launch the file is checked on the store worker: one that cannot be read is set aside (kept under
// a name of its own) and a new one begun, with the saved routes when their table still reads. Nothing
// of it happens inside the call, the result comes later on the main loop, and a read at once sees the
// file as the check left it.
TEST_F(LocalTablesTest, AFileThatCannotBeReadIsRebuiltOnTheStoreWorker) {
  namespace fs = std::filesystem;
  auto& loop = foundation::RunLoop::main();
  loop.adoptCurrentThread();
  using Rebuild = LocalTables::Rebuild;
  // This is the route fileWithARouteAndManyOrders saves: ID 1 and "route" in each of its eight
  // columns.
  const ListRow route = {"1", "route", "route", "route", "route", "route", "route", "route", "route"};
  const std::vector<ListRow> noTable = {{"absent"}};
  struct Case {
    const char* damage;   // "" a file that reads well, "none" no file
    bool setAsideBefore;  // a file set aside at an earlier launch
    Rebuild result;
    std::vector<ListRow> routes;  // locationTable afterwards
    const char* aside;            // where the file went
  };
  // A readable file and no file need no rebuild. Damaged order pages keep the route (RoutesKept),
  // while garbage and a folder lose it. In the folder case ".damaged" is already taken, so the
  // file goes to ".damaged-2" and the earlier file stays untouched.
  const Case cases[] = {
      {"", false, Rebuild::None, {route}, ""},
      {"none", false, Rebuild::None, noTable, ""},
      {"orders", false, Rebuild::RoutesKept, {route}, ".damaged"},
      {"garbage", false, Rebuild::RoutesLost, noTable, ".damaged"},
      {"folder", true, Rebuild::RoutesLost, noTable, ".damaged-2"},
  };
  const std::string path = dbPath();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    // Removing the names earlier cases set aside lets each case start with them free.
    for (const char* aside : {".damaged", ".damaged-wal", ".damaged-shm", ".damaged-2"})
      fs::remove_all(path + aside);
    const auto size = storetest::fileWithARouteAndManyOrders();
    // The file must span several pages so that overwriting its second half leaves the route's
    // pages intact.
    ASSERT_GT(size, 16384u);
    // For "none" the file is removed here. damageTheFile has no branch for "none" or "", so it
    // then does nothing.
    if (std::string(c.damage) == "none") fs::remove(path);
    storetest::damageTheFile(c.damage, size);
    if (c.setAsideBefore) ASSERT_TRUE(foundation::writeFileAtomically(path + ".damaged", "earlier"));

    // The gate keeps the worker busy, so the check queued after it cannot start until gate.open().
    storetest::StoreWorkerGate gate;
    std::optional<Rebuild> result;
    LocalTables::rebuildIfUnreadableInBackground([&result](Rebuild rebuild) { result = rebuild; });
    EXPECT_FALSE(result.has_value()) << "the result came inside the call";
    // The file is still where it was, or still absent, so the call itself moved nothing.
    EXPECT_EQ(fs::exists(path), std::string(c.damage) != "none");
    if (*c.aside) EXPECT_FALSE(fs::exists(path + c.aside)) << "set aside inside the call";
    gate.open();  // reached only when the call did not wait for the store worker
    // Here the route is either kept in the new file or gone along with its table.
    EXPECT_EQ(rows(tables::kLocationTable), c.routes);
    if (*c.aside) EXPECT_TRUE(fs::exists(path + c.aside));
    // The result still comes later, through the main loop.
    ASSERT_TRUE(loop.runUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, c.result);
    // A file set aside at an earlier launch keeps its content, since the new one went to another
    // name.
    if (c.setAsideBefore) {
      std::string earlier;
      EXPECT_TRUE(foundation::readFile(path + ".damaged", earlier));
      EXPECT_EQ(earlier, "earlier");
    }
  }
}

// dropLoginCaches leaves only locationTable. Storing an empty login then re-creates the other two
// tables, with orderTable empty.
TEST_F(LocalTablesTest, EmptyLoginListLeavesEveryTableCreatedAndOrdersEmpty) {
  ASSERT_TRUE(LocalTables::storeLoginOrders(orders({kFullOrder})));
  ASSERT_TRUE(LocalTables::dropLoginCaches());
  EXPECT_EQ(tableNames(), std::vector<std::string>{"locationTable"});
  ASSERT_TRUE(LocalTables::storeLoginOrders({}));
  EXPECT_EQ(tableNames(), (std::vector<std::string>{"locationTable", "walkerTypesTable", "orderTable"}));
  EXPECT_EQ(rows(tables::kOrderTable), std::vector<ListRow>{});
}

// A route whose name holds a comma and quotes survives the drop and the login store, keeping ID 1.
TEST_F(LocalTablesTest, SavedRoutesSurviveTheLoginRebuild) {
  ASSERT_TRUE(LocalTables::createLocationTable());
  insertRoute("家, 'home'");
  ASSERT_TRUE(LocalTables::dropLoginCaches());
  ASSERT_TRUE(LocalTables::storeLoginOrders(orders({kFullOrder})));
  const auto routes = rows(tables::kLocationTable);
  ASSERT_EQ(routes.size(), 1u);
  EXPECT_EQ(routes[0], (ListRow{"1", "家, 'home'", "22.500000", "114.000000", "S", "22.600000", "114.100000",
                                "D", "57"}));
}

// This pins the exact CREATE statements stored in sqlite_master, column names and order included.
TEST_F(LocalTablesTest, TableLayouts) {
  ASSERT_TRUE(LocalTables::createWalkerTypesTable());
  ASSERT_TRUE(LocalTables::createLocationTable());
  std::map<std::string, std::string> sql;
  const auto schema = DbFile::dataTableWithName("sqlite_master").value();
  for (const auto& row : schema) sql[row.at("name")] = row.at("sql");
  EXPECT_EQ(
      sql["walkerTypesTable"],
      "CREATE TABLE walkerTypesTable(ID INTEGER PRIMARY KEY AUTOINCREMENT, base_miles text , base_price text "
      ", created_at text , free_loading_minute text , icon text , typeId text , is_default text , "
      "loading_time_unit text , locale_id text , name text , price_per_kilometer text , "
      "price_per_loading_time_unit text , price_per_minute text , priority text , updated_at text , size "
      "text , weight text )");
  EXPECT_EQ(
      sql["locationTable"],
      "CREATE TABLE locationTable(ID INTEGER PRIMARY KEY AUTOINCREMENT, name text , startLattitude text , "
      "startLongitude text , startAddress text , destinationLattitude text , destinationLongitude text , "
      "destinationAddress text , owner_id text )");
}

// This car type gives every field, mixing numbers and texts.
const Value kVan = {{"id", 2},
                    {"name", "小面包车"},
                    {"base_miles", 5},
                    {"base_price", "30"},
                    {"created_at", "c"},
                    {"free_loading_minute", 20},
                    {"icon", "http://i/2.png"},
                    {"is_default", 1},
                    {"loading_time_unit", 10},
                    {"locale_id", 3},
                    {"price_per_kilometer", "2.5"},
                    {"price_per_loading_time_unit", "3"},
                    {"price_per_minute", "0.5"},
                    {"priority", 9},
                    {"updated_at", "u"},
                    {"size", "2.4m"},
                    {"weight", "1t"}};
// Only id, name and a fractional base_miles are given, so every other column must read "(null)".
const Value kTaxi = {{"id", 7}, {"name", "出租车"}, {"base_miles", 2.5}};

// Builds one WalkerType per dictionary, in list order.
std::vector<std::shared_ptr<WalkerType>> carTypes(const std::vector<Value>& dicts) {
  std::vector<std::shared_ptr<WalkerType>> out;
  for (const auto& d : dicts) out.push_back(WalkerType::initWithAttribute(d));
  return out;
}

// Three taxis are stored, then van and taxi replace them. IDs count on past the three removed
// rows, so the van gets 4 and the taxi 5. The type's id lands in typeId, index 6 of the row.
TEST_F(LocalTablesTest, CarTypesReplaceTheRowsInListOrder) {
  ASSERT_TRUE(LocalTables::createWalkerTypesTable());
  ASSERT_TRUE(LocalTables::storeCarTypes(carTypes({kTaxi, kTaxi, kTaxi})));
  ASSERT_TRUE(LocalTables::storeCarTypes(carTypes({kVan, kTaxi})));
  const auto stored = rows(tables::kWalkerTypesTable);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0], (ListRow{"4", "5", "30", "c", "20", "http://i/2.png", "2", "1", "10", "3", "小面包车",
                                "2.5", "3", "0.5", "9", "u", "2.4m", "1t"}));
  EXPECT_EQ(stored[1],
            (ListRow{"5", "2.5", "(null)", "(null)", "(null)", "(null)", "7", "(null)", "(null)", "(null)",
                     "出租车", "(null)", "(null)", "(null)", "(null)", "(null)", "(null)", "(null)"}));
}

TEST_F(LocalTablesTest, EmptyCarTypeListChangesNothing) {
  // The login re-creates the table just before, so the home map then finds no car types.
  ASSERT_TRUE(LocalTables::createWalkerTypesTable());
  // An empty list counts as success and leaves the rows as they were, whether the table is empty
  // or holds one row.
  EXPECT_TRUE(LocalTables::storeCarTypes({}));
  EXPECT_EQ(rows(tables::kWalkerTypesTable), std::vector<ListRow>{});
  ASSERT_TRUE(LocalTables::storeCarTypes(carTypes({kVan})));
  EXPECT_TRUE(LocalTables::storeCarTypes({}));
  EXPECT_EQ(rows(tables::kWalkerTypesTable).size(), 1u);
}

// With the file unopenable, every store says false and the order read gives an empty list.
TEST_F(LocalTablesTest, UnopenableFileSaysNo) {
  breakTheFile();
  EXPECT_FALSE(LocalTables::createOrderTable());
  EXPECT_FALSE(LocalTables::dropLoginCaches());
  EXPECT_FALSE(LocalTables::storeLoginOrders(orders({kFullOrder})));
  EXPECT_FALSE(LocalTables::storeCarTypes(carTypes({kVan})));
  EXPECT_EQ(DbFile::getAllList(tables::kOrderTable), std::vector<ListRow>{});
}

}  // namespace
