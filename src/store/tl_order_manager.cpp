/*
 * Writes and reads the customer's rows in orderTable through DbFile. Each public operation first
 * calls initializeOnce, so the table exists before it is touched. initializeOnce remembers the
 * data file path it last ran for and calls initialize again only when that path changes, so a new
 * home also gets its table. New rows carry the customer id from the preferences, and reads keep
 * only the rows whose owner_id matches that id read as an integer.
 */
#include "store/tl_order_manager.h"

#include <array>
#include <string>
#include <utility>

#include "model/order.h"
#include "model/tl_order_manager_entity.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/run_loop.h"
#include "store/db_file.h"
#include "store/local_tables.h"
#include "store/user_defaults_keys.h"

namespace tlvo {

namespace {

// The class initialisation, once for the database it works on: once per process in the app,
// whose home never changes, and again for each home a test points the app at. Main thread only.
void initializeOnce() {
  // A static local that holds the path initialize last ran for, so it lasts for the whole process.
  static std::string initializedFor;
  std::string database = DbFile::sharedInstance().dataFilePath();
  if (database == initializedFor) return;
  initializedFor = std::move(database);
  TLOrderManager::initialize();
}

}  // namespace

void TLOrderManager::initialize() {
  LocalTables::createOrderTable();
}

bool TLOrderManager::saveOrderWithStartAddressEndAddressPhoneOrderID(const foundation::Value& startAddress,
                                                                     const foundation::Value& endAddress,
                                                                     const foundation::Value& phone,
                                                                     long long orderID) {
  initializeOnce();
  static constexpr std::array<SqlName, 7> kColumns = {
      "order_created_at", "startAddress", "destination_address", "status", "owner_id",
      "walker_phone",     "order_id",
  };
  // The values are in the same order as kColumns, one for each column. The status is
  // TLOrderStatusNone written as a number, and the order id is written as decimal text.
  const std::vector<std::string> values = {
      foundation::formatDateTime(foundation::RunLoop::main().now()),
      foundation::textOf(startAddress),
      foundation::textOf(endAddress),
      std::to_string(TLOrderStatusNone),
      foundation::textOf(foundation::Preferences::standard().objectForKey(UserDefaultsKeys::kUserId)),
      foundation::textOf(phone),
      std::to_string(orderID),
  };
  return DbFile::insertList(tables::kOrderTable, kColumns, values);
}

bool TLOrderManager::deleteOrderWithID(const std::string& orderID) {
  initializeOnce();
  return DbFile::deleteList(tables::kOrderTable, Condition::where("order_id", orderID));
}

bool TLOrderManager::updateOrderWithIDStatus(const std::string& rowID, int status) {
  initializeOnce();
  static constexpr std::array<SqlName, 1> kColumns = {"status"};
  // The row is matched on the ID column, so rowID must be the row id. deleteOrderWithID matches on
  // order_id instead.
  return DbFile::updateList(tables::kOrderTable, kColumns, std::vector<std::string>{std::to_string(status)},
                            tables::kId, rowID);
}

std::vector<std::shared_ptr<TLOrderManagerEntity>> TLOrderManager::orderWithStatus(int /*status*/) {
  initializeOnce();
  // The stored id is read as an integer, the form it is compared with in each entity's ownerID.
  const long long customer = foundation::Preferences::standard().integerForKey(UserDefaultsKeys::kUserId);
  std::vector<std::shared_ptr<TLOrderManagerEntity>> entities;
  // A failed read (no value) counts as an empty table, so the result is then an empty list rather
  // than an error.
  for (const DictRow& row : DbFile::dataTableWithName(tables::kOrderTable).value_or(std::vector<DictRow>{})) {
    auto entity = TLOrderManagerEntity::orderWithDict(foundation::Value(row));
    if (entity->ownerID == customer) entities.push_back(std::move(entity));
  }
  return entities;
}

}  // namespace tlvo
