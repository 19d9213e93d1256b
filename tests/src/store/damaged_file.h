#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/order.h"
#include "store/db_file.h"
#include "store/local_tables.h"

namespace storetest {

// The file as a customer's would be after a while: a saved route (8 texts "route"), then the rows of
// a login's 400 orders, all of it in the file itself (no log beside it). Its size; 0 when it could not
// be made.
inline uintmax_t fileWithARouteAndManyOrders() {
  namespace fs = std::filesystem;
  const std::string path = tlvo::DbFile::sharedInstance().dataFilePath();
  for (const std::string& left : {path, path + "-wal", path + "-shm"}) fs::remove_all(left);
  std::vector<std::shared_ptr<tlvo::Order>> orders;
  for (int i = 0; i < 400; ++i) {
    orders.push_back(tlvo::Order::initWithAttribute({{"id", 900 + i},
                                                     {"starting_address", "深圳市, 南山区"},
                                                     {"destination_address", "福田区"},
                                                     {"status", 10}}));
  }
  if (!tlvo::LocalTables::createLocationTable() ||
      !tlvo::DbFile::insertList(tlvo::tables::kLocationTable, tlvo::tables::kLocationColumns,
                                std::vector<std::string>(8, "route")) ||
      !tlvo::LocalTables::storeLoginOrders(orders))
    return 0;
  tlvo::DbFile::waitForBackgroundWork();
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK)
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  for (const char* suffix : {"-wal", "-shm"}) fs::remove(path + suffix);
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? 0 : size;
}

// Damages the file of that size: "garbage" in every byte, "truncated" to its first half, a "folder" in
// its place, or its second half overwritten, the "orders" (past the pages of the route and of the
// tables' roots, so the route still reads).
inline void damageTheFile(const std::string& how, uintmax_t size) {
  namespace fs = std::filesystem;
  const std::string path = tlvo::DbFile::sharedInstance().dataFilePath();
  if (how == "garbage") {
    std::ofstream(path, std::ios::trunc | std::ios::binary) << std::string(size, 'x');
  } else if (how == "truncated") {
    fs::resize_file(path, size / 2);
  } else if (how == "folder") {
    fs::remove(path);
    fs::create_directory(path);
  } else if (how == "orders") {
    std::fstream(path, std::ios::in | std::ios::out | std::ios::binary).seekp(size / 2)
        << std::string(size - size / 2, 'x');
  }
}

// Keeps the store worker busy, as work on the whole file, until the test opens the gate: the
// background work handed over after it waits meanwhile, so that the test sees what a call left to the
// worker. A call that waited for the worker while the gate is shut would never return: the test then
// hangs until the test runner's limit ends it.
class StoreWorkerGate {
 public:
  StoreWorkerGate() {
    tlvo::DbFile::fileWorkInBackground([state = state_](const std::string&) {
      std::unique_lock lock(state->mutex);
      state->changed.wait(lock, [&] { return state->open; });
      return true;
    });
  }
  ~StoreWorkerGate() { open(); }
  StoreWorkerGate(const StoreWorkerGate&) = delete;
  StoreWorkerGate& operator=(const StoreWorkerGate&) = delete;

  // Lets the worker go on.
  void open() {
    {
      std::lock_guard lock(state_->mutex);
      state_->open = true;
    }
    state_->changed.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace storetest
