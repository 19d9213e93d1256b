/*
 * Times the rebuild of the login's local tables for N orders in two ways, so the cost of opening
 * the database file for each statement can be set against one open with one transaction. LoginHome
 * gives each benchmark run a fresh temporary home and N orders with nested bill, estimated bill
 * and driver data, and deletes that home when it goes out of scope. The first benchmark issues
 * each table statement through DbFile by itself. The second hands the same orders to
 * LocalTables::storeLoginOrders. Both report orders stored per second.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/order.h"
#include "platform/foundation/paths.h"
#include "store/db_file.h"
#include "store/local_tables.h"

namespace {

using tlvo::Condition;
using tlvo::DbFile;
using tlvo::LocalTables;
namespace tables = tlvo::tables;

// A fresh home and N orders of a login reply, each with a bill, an estimated bill and a driver.
struct LoginHome {
  explicit LoginHome(int n) {
    home = foundation::Paths::makeTemporaryDirectory("tlvo-bench-");
    // The home is switched before any order is built or stored, so the tables land in the
    // temporary folder that the destructor removes.
    foundation::Paths::setHome(home);
    for (int i = 0; i < n; ++i) {
      orders.push_back(tlvo::Order::initWithAttribute({
          {"id", 1000 + i},
          {"starting_address", "深圳市南山区科技园, A 座"},
          {"destination_address", "福田区会展中心"},
          {"destination_latitude", 22.53},
          {"destination_longitude", 114.05},
          {"base_price", 30},
          {"owner_id", 57},
          {"status", 10},
          {"created_at", "2026-01-02 10:00:00"},
          {"bill", {{"id", 3000 + i}, {"total", 66.75}, {"distance", 14.2}, {"remark", "夜间"}}},
          {"estimate_bill", {{"distance", 13.9}}},
          {"walker", {{"name", "王师傅"}, {"phone", "13800000000"}, {"car_num", "粤B12345"}}},
      }));
    }
  }
  ~LoginHome() { std::filesystem::remove_all(home); }
  std::string home;
  std::vector<std::shared_ptr<tlvo::Order>> orders;
};

// Makes one column definition per name, in the same order, with only the name filled in.
std::vector<tlvo::ColumnDef> defs(std::span<const tlvo::SqlName> names) {
  std::vector<tlvo::ColumnDef> out;
  for (const auto& n : names) out.push_back({n});
  return out;
}

// The login's rebuild with every statement on its own open of the file.
void BM_LoginRebuildEachStatementOnItsOwnOpen(benchmark::State& state) {
  LoginHome h(static_cast<int>(state.range(0)));
  // The definitions are built once, outside the timed loop, so their conversion is not counted.
  const auto walkerTypeDefs = defs(tables::kWalkerTypeColumns);
  const auto orderDefs = defs(tables::kOrderColumns);
  const auto locationDefs = defs(tables::kLocationColumns);
  for (auto _ : state) {
    DbFile::createList(tables::kWalkerTypesTable, walkerTypeDefs);
    DbFile::createList(tables::kOrderTable, orderDefs);
    // Emptying the order table after creating it means each iteration inserts N rows into an empty
    // table instead of piling rows onto the previous iteration's.
    DbFile::deleteList(tables::kOrderTable, Condition::everyRow());
    DbFile::createList(tables::kLocationTable, locationDefs);
    for (const auto& order : h.orders) {
      // order_id takes the id before the row is built; with N = 10 the ids run from 1000 to 1009.
      order->order_id = order->id;
      DbFile::insertList(tables::kOrderTable, tables::kOrderColumns, LocalTables::orderRow(*order));
    }
  }
  // Items are iterations times N, so Arg(0) reports no items while its time still covers the table
  // statements alone.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoginRebuildEachStatementOnItsOwnOpen)->Arg(0)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// The same rebuild as the store runs it: one open, one transaction.
void BM_LoginRebuildInOneTransaction(benchmark::State& state) {
  LoginHome h(static_cast<int>(state.range(0)));
  for (auto _ : state) LocalTables::storeLoginOrders(h.orders);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Only the one-transaction form also runs at 500 orders.
BENCHMARK(BM_LoginRebuildInOneTransaction)->Arg(0)->Arg(10)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
