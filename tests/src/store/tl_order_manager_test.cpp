/*
 * Checks TLOrderManager's save, delete, update and list calls against a database in a fresh
 * temporary home for each test. The fixture installs a virtual clock on the main run loop, so a
 * saved row's creation stamp can be predicted from clock_->now(). It also clears the "userid"
 * preference before and after each test, because saving stores that preference as owner_id and
 * listing keeps only that customer's rows. The tests cover lazy creation of orderTable by
 * whichever call comes first, the saved row's cells, text stored for absent values, and deleting
 * by order_id against updating by row ID. They also check that an unopenable file makes every call
 * report failure.
 */
#include "store/tl_order_manager.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/tl_order_manager_entity.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/run_loop.h"
#include "store/db_file.h"
#include "store/local_tables.h"
#include "store_fixture.h"

namespace {

using foundation::Value;
using tlvo::DbFile;
using tlvo::DictRow;
using tlvo::TLOrderManager;
namespace tables = tlvo::tables;

class TLOrderManagerTest : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    clock_ = std::make_shared<foundation::VirtualClock>();
    foundation::RunLoop::main().adoptCurrentThread();
    foundation::RunLoop::main().setClock(clock_);
    prefs().removeObjectForKey("userid");
  }
  void TearDown() override {
    prefs().removeObjectForKey("userid");
    // Detaches the clock this test owns, so a later test does not read stale virtual time.
    foundation::RunLoop::main().setClock(nullptr);
    StoreTest::TearDown();
  }
  static foundation::Preferences& prefs() { return foundation::Preferences::standard(); }
  // Reads each row as a column-name map; value() requires the read to succeed.
  static std::vector<DictRow> dicts() { return DbFile::dataTableWithName(tables::kOrderTable).value(); }

  std::shared_ptr<foundation::VirtualClock> clock_;
};

// Nothing here creates orderTable: the helper does, before its first use in a home.
TEST_F(TLOrderManagerTest, TheTableIsThereBeforeAnyFirstUse) {
  const std::vector<std::pair<const char*, std::function<void()>>> firstUses = {
      {"save", [] { TLOrderManager::saveOrderWithStartAddressEndAddressPhoneOrderID("A", "B", "139", 1); }},
      {"delete", [] { TLOrderManager::deleteOrderWithID("1"); }},
      {"update", [] { TLOrderManager::updateOrderWithIDStatus("1", 2); }},
      {"list", [] { TLOrderManager::orderWithStatus(0); }},
  };
  for (const auto& [what, use] : firstUses) {
    SCOPED_TRACE(what);
    // Ending and restarting the base fixture gives each use its own empty home, so each call is
    // the first one there.
    StoreTest::TearDown();
    StoreTest::SetUp();
    ASSERT_FALSE(dbExists());
    use();
    // The table list leaves out sqlite_sequence, so exactly one name is expected.
    EXPECT_EQ(tableNames(), std::vector<std::string>{"orderTable"});
  }
}

TEST_F(TLOrderManagerTest, NewOrderRowHasSevenCellsAndStatusZero) {
  prefs().setObjectForKey(57, "userid");
  // The comma and quotes in the address are stored verbatim. The phone number does not fit in 32
  // bits, yet it comes back intact as "13800000000".
  EXPECT_TRUE(TLOrderManager::saveOrderWithStartAddressEndAddressPhoneOrderID("南山, 'A'", "福田",
                                                                              13800000000LL, 4711));
  const auto rows = dicts();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (DictRow{{"ID", "1"},
                              {"order_created_at", foundation::formatDateTime(clock_->now())},
                              {"startAddress", "南山, 'A'"},
                              {"destination_address", "福田"},
                              {"status", "0"},
                              {"owner_id", "57"},
                              {"walker_phone", "13800000000"},
                              {"order_id", "4711"}}));
  // Every other column, the bill ones among them, is NULL.
  EXPECT_EQ(DbFile::getAllList(tables::kOrderTable).value()[0][1], "");
}

TEST_F(TLOrderManagerTest, AbsentValuesAreStoredAsNullText) {
  // With no userid set (SetUp removed it), owner_id is absent too. All three absent values become
  // the text "(null)" rather than SQL NULL.
  EXPECT_TRUE(TLOrderManager::saveOrderWithStartAddressEndAddressPhoneOrderID(Value(), "B", Value(), 1));
  const auto row = dicts().at(0);
  EXPECT_EQ(row.at("startAddress"), "(null)");
  EXPECT_EQ(row.at("walker_phone"), "(null)");
  EXPECT_EQ(row.at("owner_id"), "(null)");
}

TEST_F(TLOrderManagerTest, DeleteByOrderIdAndUpdateByRowId) {
  // Saving orders 10, 20 and 10 gives row IDs 1, 2 and 3.
  for (long long id : {10, 20, 10}) {
    ASSERT_TRUE(TLOrderManager::saveOrderWithStartAddressEndAddressPhoneOrderID("A", "B", "1", id));
  }
  EXPECT_TRUE(TLOrderManager::updateOrderWithIDStatus("2", 5));  // row id 2 is order 20
  EXPECT_EQ(dicts()[1].at("status"), "5");
  // Both rows with order_id 10 go, leaving only order 20.
  EXPECT_TRUE(TLOrderManager::deleteOrderWithID("10"));
  const auto rows = dicts();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("order_id"), "20");
  // The whole string is matched as one order_id value, so no row is removed, yet the call still
  // returns true.
  EXPECT_TRUE(TLOrderManager::deleteOrderWithID("10' or '1'='1"));
  EXPECT_EQ(dicts().size(), 1u);
}

TEST_F(TLOrderManagerTest, ListingKeepsTheStoredCustomersRowsWhateverTheStatus) {
  prefs().setObjectForKey(57, "userid");
  ASSERT_TRUE(TLOrderManager::saveOrderWithStartAddressEndAddressPhoneOrderID("A1", "B1", "p1", 1));
  prefs().setObjectForKey(58, "userid");
  ASSERT_TRUE(TLOrderManager::saveOrderWithStartAddressEndAddressPhoneOrderID("A2", "B2", "p2", 2));
  prefs().setObjectForKey("57", "userid");
  ASSERT_TRUE(TLOrderManager::saveOrderWithStartAddressEndAddressPhoneOrderID("A3", "B3", "p3", 3));
  // Every saved row has status 0, so listing with 8 shows that the status argument does not
  // filter. Only the customer filter drops order 2.
  const auto listed = TLOrderManager::orderWithStatus(8);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]->orderID, 1);
  EXPECT_EQ(listed[0]->startAddress, Value("A1"));
  EXPECT_EQ(listed[0]->walkerPhone, Value("p1"));
  EXPECT_EQ(listed[1]->orderID, 3);
  EXPECT_TRUE(listed[1]->createDate.has_value());
}

TEST_F(TLOrderManagerTest, UnopenableFileSaysNo) {
  // A directory now sits at the database path. Each write reports false and the listing comes back
  // empty.
  breakTheFile();
  EXPECT_FALSE(TLOrderManager::saveOrderWithStartAddressEndAddressPhoneOrderID("A", "B", "p", 1));
  EXPECT_FALSE(TLOrderManager::deleteOrderWithID("1"));
  EXPECT_FALSE(TLOrderManager::updateOrderWithIDStatus("1", 2));
  EXPECT_TRUE(TLOrderManager::orderWithStatus(0).empty());
}

}  // namespace
