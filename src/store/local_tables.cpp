/*
 * Turns orders and walker (car) types into rows of texts and writes them, with the location
 * routes, into the app's SQLite cache through DbFile. Column definitions are built once from the
 * tables' column-name arrays and shared by every create call, on the main thread or on the store
 * worker. Writes run as one transaction each: now on the main thread, or queued (or held) on the
 * store worker with the tables they touch named, so that DbFile operations on those tables wait
 * for them. An unreadable file is moved aside and its location rows are copied into a fresh file,
 * and the caller learns whether the routes survived.
 */
#include "store/local_tables.h"

#include "model/order.h"
#include "model/walker_type.h"
#include "platform/foundation/value.h"

namespace tlvo {

namespace {

// Every name gets the Text type, so the created tables declare each column as "name text"; N is
// known at compile time, so the vector is reserved once.
template <size_t N>
std::vector<ColumnDef> textColumns(const std::array<SqlName, N>& names) {
  std::vector<ColumnDef> defs;
  defs.reserve(N);
  for (const SqlName& n : names) defs.push_back({n, ColumnType::Text});
  return defs;
}

// A function-local static is built on first use and its initialization is thread-safe, so the main
// thread and the store worker share one vector by reference.
const std::vector<ColumnDef>& walkerTypeDefs() {
  static const auto defs = textColumns(tables::kWalkerTypeColumns);
  return defs;
}
const std::vector<ColumnDef>& orderDefs() {
  static const auto defs = textColumns(tables::kOrderColumns);
  return defs;
}
const std::vector<ColumnDef>& locationDefs() {
  static const auto defs = textColumns(tables::kLocationColumns);
  return defs;
}

// The "%@" text of a field of a part that may be absent.
template <typename Part>
std::string partText(const std::shared_ptr<Part>& part, foundation::Value Part::*field) {
  // A null part hands textOf a default Value instead of dereferencing, so a missing bill or walker
  // still fills its cell.
  return foundation::textOf(part ? (*part).*field : foundation::Value());
}

}  // namespace

// One DbFile operation: it opens the file, creates the table only if it does not exist, and closes
// the file again.
bool LocalTables::createWalkerTypesTable() {
  return DbFile::createList(tables::kWalkerTypesTable, walkerTypeDefs());
}
bool LocalTables::createOrderTable() {
  return DbFile::createList(tables::kOrderTable, orderDefs());
}
bool LocalTables::createLocationTable() {
  return DbFile::createList(tables::kLocationTable, locationDefs());
}

namespace {

// The rebuild of the file at path, on the store worker.
LocalTables::Rebuild rebuildIfUnreadable(const std::string& path) {
  using Rebuild = LocalTables::Rebuild;
  // Absent means the file read well or was missing: there is nothing to copy and nothing was
  // moved.
  auto aside = DbFile::setAsideIfUnreadable(path);
  if (!aside) return Rebuild::None;
  // Absent means what was set aside could not be read, so the routes are lost; an empty list (no
  // such table, or no rows) leaves nothing to copy.
  auto routes = DbFile::rowsOfFileSetAside(*aside, tables::kLocationTable);
  if (!routes) return Rebuild::RoutesLost;
  if (routes->empty()) return Rebuild::RoutesKept;
  // The rows without their ID column, which the new table numbers afresh.
  bool copied = DbFile::transactionAt(path, [&](DbSession& db) {
    db.createList(tables::kLocationTable, locationDefs());
    for (const ListRow& row : *routes) {
      // A row must hold the ID plus one cell per location column (5 columns: 6 cells); subspan(1)
      // drops the old ID. Rows of any other width are skipped, and a failing insert does not stop
      // the copy.
      if (row.size() != tables::kLocationColumns.size() + 1) continue;
      db.insertList(tables::kLocationTable, tables::kLocationColumns,
                    std::span<const std::string>(row).subspan(1));
    }
  });
  // False when the new file could not be opened, SQLite gave up the transaction, or the commit
  // failed.
  return copied ? Rebuild::RoutesKept : Rebuild::RoutesLost;
}

}  // namespace

void LocalTables::rebuildIfUnreadableInBackground(std::function<void(Rebuild)> done) {
  // Written on the worker, read on the main loop once the work's result has been posted there.
  auto rebuild = std::make_shared<Rebuild>(Rebuild::None);
  DbFile::fileWorkInBackground(
      [rebuild](const std::string& path) {
        *rebuild = rebuildIfUnreadable(path);
        // The worker reports failure only for RoutesLost; done ignores that bool and reads the
        // full Rebuild value instead.
        return *rebuild != Rebuild::RoutesLost;
      },
      [rebuild, done = std::move(done)](bool) {
        if (done) done(*rebuild);
      });
}

namespace {

// The location table is left in place: only the two login caches go.
void dropCaches(DbSession& db) {
  db.dropTableWithTableName(tables::kWalkerTypesTable);
  db.dropTableWithTableName(tables::kOrderTable);
}

// The login's rebuild of the order cache, with its rows made already.
void writeLoginRows(DbSession& db, const LocalTables::OrderRows& rows) {
  // The tables are created before the delete, so deleteList finds orderTable even on a new file;
  // the delete makes the new rows replace the old ones instead of adding to them.
  db.createList(tables::kWalkerTypesTable, walkerTypeDefs());
  db.createList(tables::kOrderTable, orderDefs());
  db.deleteList(tables::kOrderTable, Condition::everyRow());
  db.createList(tables::kLocationTable, locationDefs());
  for (const auto& row : rows) db.insertList(tables::kOrderTable, tables::kOrderColumns, row);
}

}  // namespace

bool LocalTables::dropLoginCaches() {
  return DbFile::transaction(dropCaches);
}

void LocalTables::dropLoginCachesInBackground() {
  // Only these two tables are named, so operations on the location table need not wait for this
  // work.
  DbFile::transactionInBackground({tables::kWalkerTypesTable, tables::kOrderTable}, dropCaches);
}

LocalTables::OrderRows LocalTables::loginOrderRows(const std::vector<std::shared_ptr<Order>>& orders) {
  OrderRows rows;
  rows.reserve(orders.size());
  for (const auto& order : orders) {
    if (!order) continue;
    // Writes into the shared Order itself, so anyone else holding the pointer sees order_id set to
    // id.
    order->order_id = order->id;
    rows.push_back(orderRow(*order));
  }
  return rows;
}

bool LocalTables::storeLoginOrders(const std::vector<std::shared_ptr<Order>>& orders) {
  const OrderRows rows = loginOrderRows(orders);
  // The rows are built before the transaction; the lambda can capture them by reference because
  // transaction() runs the work before it returns.
  return DbFile::transaction([&](DbSession& db) { writeLoginRows(db, rows); });
}

DbFile::Hold LocalTables::storeLoginOrderRowsInBackground(OrderRows rows, std::function<void(bool)> done) {
  // walkerTypesTable is only created here when missing, as storeCarTypes does: the car types do not
  // wait for the rows.
  return DbFile::heldTransactionInBackground(
      {tables::kOrderTable, tables::kLocationTable},
      [rows = std::move(rows)](DbSession& db) { writeLoginRows(db, rows); }, std::move(done));
}

namespace {

std::vector<std::vector<std::string>> carTypeRows(const std::vector<std::shared_ptr<WalkerType>>& types) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& type : types) {
    if (type) rows.push_back(LocalTables::walkerTypeRow(*type));
  }
  return rows;
}

void writeCarTypeRows(DbSession& db, const std::vector<std::vector<std::string>>& rows) {
  db.createList(tables::kWalkerTypesTable, walkerTypeDefs());
  db.deleteList(tables::kWalkerTypesTable, Condition::everyRow());
  for (const auto& row : rows) db.insertList(tables::kWalkerTypesTable, tables::kWalkerTypeColumns, row);
}

}  // namespace

bool LocalTables::storeCarTypes(const std::vector<std::shared_ptr<WalkerType>>& types) {
  // An empty list returns true without opening the file and keeps the stored car types instead of
  // emptying the table.
  if (types.empty()) return true;
  const auto rows = carTypeRows(types);
  // Naming the table lets held work on other tables, such as held login rows, stay held.
  return DbFile::transaction({tables::kWalkerTypesTable}, [&](DbSession& db) { writeCarTypeRows(db, rows); });
}

void LocalTables::storeCarTypesInBackground(const std::vector<std::shared_ptr<WalkerType>>& types) {
  if (types.empty()) return;
  // The rows are built here on the main thread and captured by value, so the worker holds no Order
  // or WalkerType objects; nothing is told of the result.
  DbFile::transactionInBackground({tables::kWalkerTypesTable},
                                  [rows = carTypeRows(types)](DbSession& db) { writeCarTypeRows(db, rows); });
}

// The element order must match kOrderColumns position by position, because insertList pairs
// columns and values by index and says NO when the counts differ.
std::vector<std::string> LocalTables::orderRow(const Order& o) {
  using foundation::textOf;
  const auto& b = o.bill;
  const auto& w = o.walker;
  return {
      partText(b, &Bill::created_at),                   // bill_created_at
      textOf(o.starting_address),                       // startAddress
      textOf(o.destination_address),                    // destination_address
      textOf(o.destination_latitude),                   // destination_latitude
      textOf(o.destination_longitude),                  // destination_longitude
      partText(b, &Bill::base_miles),                   // bill_base_miles
      textOf(o.base_price),                             // base_price
      textOf(o.distance_cost),                          // distance_cost
      partText(b, &Bill::free_loading_minute),          // bill_free_loading_minute
      partText(b, &Bill::distance),                     // bill_distance
      partText(b, &Bill::id),                           // bill_id
      partText(b, &Bill::loading_cost),                 // bill_loading_cost
      partText(b, &Bill::loading_time),                 // bill_loading_time
      partText(b, &Bill::loading_time_unit),            // bill_loading_time_unit
      textOf(o.order_id),                               // order_id
      textOf(o.other_fee),                              // other_fee
      textOf(o.owner_id),                               // owner_id
      partText(b, &Bill::price_per_kilometer),          // price_per_kilometer
      partText(b, &Bill::price_per_loading_time_unit),  // price_per_loading_time_unit
      partText(b, &Bill::price_per_minute),             // price_per_minute
      partText(b, &Bill::remark),                       // bill_remark
      textOf(o.time_cost),                              // time_cost
      partText(b, &Bill::total),                        // bill_total
      textOf(o.walker_id),                              // walker_id
      partText(b, &Bill::walking_time),                 // walking_time
      textOf(o.created_at),                             // order_created_at
      partText(o.estimate_bill, &Bill::distance),       // estimate_bill_distance
      textOf(o.payment_mode),                           // payment_mode
      textOf(o.rating),                                 // rating
      textOf(o.status),                                 // status
      textOf(o.type),                                   // type
      textOf(o.walk_completed_at),                      // walk_completed_at
      textOf(o.walk_started_at),                        // walk_started_at
      partText(w, &Walker::car_num),                    // walker_car_num
      partText(w, &Walker::name),                       // walker_name
      partText(w, &Walker::portrait),                   // walker_portrait
      partText(w, &Walker::phone),                      // walker_phone
      partText(w, &Walker::rating),                     // walker_rating
      textOf(o.walker_accepted_at),                     // walker_accepted_at
      textOf(o.walker_arrived_at),                      // walker_arrived_at
      textOf(o.payment_status),                         // payment_status
  };
}

// The same rule holds here: the values follow kWalkerTypeColumns in order, one text per column.
std::vector<std::string> LocalTables::walkerTypeRow(const WalkerType& t) {
  using foundation::textOf;
  return {
      textOf(t.base_miles),
      textOf(t.base_price),
      textOf(t.created_at),
      textOf(t.free_loading_minute),
      textOf(t.icon),
      textOf(t.id),
      textOf(t.is_default),
      textOf(t.loading_time_unit),
      textOf(t.locale_id),
      textOf(t.name),
      textOf(t.price_per_kilometer),
      textOf(t.price_per_loading_time_unit),
      textOf(t.price_per_minute),
      textOf(t.priority),
      textOf(t.updated_at),
      textOf(t.size),
      textOf(t.weight),
  };
}

}  // namespace tlvo
