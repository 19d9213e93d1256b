#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/paths.h"
#include "store/db_file.h"
#include "store/local_tables.h"

namespace {

using tlvo::Condition;
using tlvo::DbFile;
using tlvo::DbSession;
namespace tables = tlvo::tables;

// A fresh home with an empty orderTable, and a 41-text row like the login writes.
struct OrderTableHome {
  OrderTableHome() {
    home = foundation::Paths::makeTemporaryDirectory("tlvo-bench-");
    foundation::Paths::setHome(home);
    std::vector<tlvo::ColumnDef> defs;
    for (const auto& c : tables::kOrderColumns) defs.push_back({c});
    DbFile::createList(tables::kOrderTable, defs);
    for (size_t i = 0; i < tables::kOrderColumns.size(); ++i)
      row.push_back("value " + std::to_string(i * 37));
  }
  ~OrderTableHome() { std::filesystem::remove_all(home); }
  std::string home;
  std::vector<std::string> row;
};

// Every row on its own open of the file, as one operation each.
void BM_LoginRowsEachOnItsOwnOpen(benchmark::State& state) {
  OrderTableHome h;
  for (auto _ : state) {
    DbFile::deleteList(tables::kOrderTable, Condition::everyRow());
    for (int i = 0; i < state.range(0); ++i)
      DbFile::insertList(tables::kOrderTable, tables::kOrderColumns, h.row);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoginRowsEachOnItsOwnOpen)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// The login's whole rebuild on one open, in one transaction.
void BM_LoginRowsInOneTransaction(benchmark::State& state) {
  OrderTableHome h;
  for (auto _ : state) {
    DbFile::transaction([&](DbSession& db) {
      db.deleteList(tables::kOrderTable, Condition::everyRow());
      for (int i = 0; i < state.range(0); ++i)
        db.insertList(tables::kOrderTable, tables::kOrderColumns, h.row);
    });
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoginRowsInOneTransaction)->Arg(1)->Arg(10)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
