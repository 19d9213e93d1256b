#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/db_file.h"

namespace tlvo {

struct Order;
struct WalkerType;

// The three tables of the local database and their columns, each after the ID column that
// createList adds. Every column is declared text and every value is stored as text; a value that
// is absent when a row is written is stored as "(null)".
namespace tables {

inline constexpr SqlName kWalkerTypesTable = "walkerTypesTable";
inline constexpr SqlName kOrderTable = "orderTable";
inline constexpr SqlName kLocationTable = "locationTable";
inline constexpr SqlName kId = "ID";

// The car types, one row per WalkerType; typeId holds the car type's id.
inline constexpr std::array<SqlName, 17> kWalkerTypeColumns = {
    "base_miles",
    "base_price",
    "created_at",
    "free_loading_minute",
    "icon",
    "typeId",
    "is_default",
    "loading_time_unit",
    "locale_id",
    "name",
    "price_per_kilometer",
    "price_per_loading_time_unit",
    "price_per_minute",
    "priority",
    "updated_at",
    "size",
    "weight",
};

// The customer's orders as the login copies them, plus one short row per new multi-stop order.
inline constexpr std::array<SqlName, 41> kOrderColumns = {
    "bill_created_at",
    "startAddress",
    "destination_address",
    "destination_latitude",
    "destination_longitude",
    "bill_base_miles",
    "base_price",
    "distance_cost",
    "bill_free_loading_minute",
    "bill_distance",
    "bill_id",
    "bill_loading_cost",
    "bill_loading_time",
    "bill_loading_time_unit",
    "order_id",
    "other_fee",
    "owner_id",
    "price_per_kilometer",
    "price_per_loading_time_unit",
    "price_per_minute",
    "bill_remark",
    "time_cost",
    "bill_total",
    "walker_id",
    "walking_time",
    "order_created_at",
    "estimate_bill_distance",
    "payment_mode",
    "rating",
    "status",
    "type",
    "walk_completed_at",
    "walk_started_at",
    "walker_car_num",
    "walker_name",
    "walker_portrait",
    "walker_phone",
    "walker_rating",
    "walker_accepted_at",
    "walker_arrived_at",
    "payment_status",
};

// The saved routes; coordinates as "%f" text, owner_id the customer id.
inline constexpr std::array<SqlName, 8> kLocationColumns = {
    "name",
    "startLattitude",
    "startLongitude",
    "startAddress",
    "destinationLattitude",
    "destinationLongitude",
    "destinationAddress",
    "owner_id",
};

}  // namespace tables

// Creating and filling the tables as the login and the car-type fetch do it.
class LocalTables {
 public:
  // create table if not exists, every column declared text.
  static bool createWalkerTypesTable();
  static bool createOrderTable();
  static bool createLocationTable();

  // At launch: a file that cannot be read is set aside (DbFile::setAsideIfUnreadable) and a new
  // one begun; the car types and orders come from the server again, and the saved routes, held only
  // here, are carried over when their table still reads. On the store worker, as work on the whole
  // file (DbFile::fileWorkInBackground): every DbFile operation after the call sees the new file,
  // and `done` (may be empty) learns on the main loop what became of the routes.
  enum class Rebuild { None, RoutesKept, RoutesLost };
  static void rebuildIfUnreadableInBackground(std::function<void(Rebuild)> done);

  // A login attempt starts by dropping the car-type and order caches.
  static bool dropLoginCaches();
  // The same on the store worker (the first open of a new file syncs it to the disk); every DbFile
  // operation on the two tables waits for it.
  static void dropLoginCachesInBackground();

  // After a successful login: creates walkerTypesTable, orderTable and locationTable when missing,
  // empties orderTable, and writes one row per order in list order (each order's order_id is set
  // to its id first, as the rows carry it). One open of the file and one transaction: false, with
  // nothing of it kept, when the file can't be opened or the transaction does not commit.
  static bool storeLoginOrders(const std::vector<std::shared_ptr<Order>>& orders);
  // The same in two halves, so that the login does neither on the main thread: the rows of the
  // orders (setting each order_id as above; any thread, for orders no other thread touches), then
  // the same rebuild with those rows on the store worker, held back until the returned hold goes
  // (see DbFile::heldTransactionInBackground), so that the car types the next screen reads need not
  // wait behind the rows. Every DbFile operation on orderTable or locationTable waits for it; `done`
  // (may be empty) gets its result on the main loop.
  using OrderRows = std::vector<std::vector<std::string>>;
  static OrderRows loginOrderRows(const std::vector<std::shared_ptr<Order>>& orders);
  [[nodiscard]] static DbFile::Hold storeLoginOrderRowsInBackground(OrderRows rows,
                                                                    std::function<void(bool)> done = nullptr);

  // A car-type reply: with at least one car type, empties walkerTypesTable (creating it when missing)
  // and writes one row per type in list order (one open, one transaction); an empty list leaves the
  // table as it is.
  static bool storeCarTypes(const std::vector<std::shared_ptr<WalkerType>>& types);
  // The same write on the store worker (see DbFile::transactionInBackground): the call returns at
  // once; reads of walkerTypesTable wait for it.
  static void storeCarTypesInBackground(const std::vector<std::shared_ptr<WalkerType>>& types);

  // The 41 orderTable texts of an order, in column order ("(null)" for what is absent).
  static std::vector<std::string> orderRow(const Order& order);
  // The 17 walkerTypesTable texts of a car type, in column order.
  static std::vector<std::string> walkerTypeRow(const WalkerType& type);
};

}  // namespace tlvo
