/*
 * Exercises the sandbox Store: what a store kept in a directory still holds when reopened, how
 * passwords and login tokens are checked and replaced, nested transactions, bound query values,
 * phone verify codes, and the demo seed, whose dates follow the moment the store is made. The file
 * tests run in StoreFileTest, which gives each test its own temporary home and sandbox directory.
 * Within them, cell and execute open the store's SQLite file on a connection of their own to read
 * or change rows the Store does not expose. Stores made without a directory serve the tests that
 * need no reopen. The dated tests measure every store against one made at the script clock's
 * start.
 */
#include "sandbox/store.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/clock.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "sandbox/digest.h"
#include "sandbox/time_text.h"
#include "support/main_loop.h"
#include "support/temp_home.h"

namespace {

using foundation::Value;
using sandbox::Store;

// The script clock's start, 2026-01-01 08:00 in the demo city: a store made then has the seed's own dates.
const double kScriptStart = foundation::VirtualClock().now();

// One cell of a query on the file, and a statement run on it, behind the store's back.
std::string cell(const std::string& file, const std::string& sql) {
  // Opens its own connection on each call, so it sees only what a store has written to the file.
  // It yields the first column of the first row, or an empty string when the query does not
  // prepare or returns no row.
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* statement = nullptr;
  std::string text;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return text;
}
void execute(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  // A failed statement is reported, with its text, as an expectation failure, and the test goes
  // on.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

class StoreFileTest : public ::testing::Test {
 protected:
  testsupport::TempHome home;
  std::string dataDir = home.dir() + "/sandbox";
  // Creates the directory the stores are opened on; if that fails, the test stops here.
  void SetUp() override { ASSERT_TRUE(foundation::Paths::ensureDirectory(dataDir)); }
};

TEST_F(StoreFileTest, ARestartKeepsCustomersOrdersAndTracksAndSeedsOnlyOnce) {
  long long orderId = 0;
  long long ownerId = 0;
  {
    // Made in an inner scope so this store is destroyed, and its file closed, before the second
    // one below opens the same directory.
    Store store(dataDir);
    EXPECT_TRUE(std::filesystem::exists(dataDir + "/" + Store::kFileName));
    ownerId = store.createOwner({{"name", "新用户"}, {"phone", "13500000000"}}, "secret");
    // Each stop is given only a sequence. After the reopen, the second stop's id is expected to be
    // orderId * 100 + 2, so an order 7 would carry stop 702.
    orderId = store.createOrder({{"owner_id", ownerId},
                                 {"status", 1},
                                 {"created_at", "2026-01-01 08:00:00"},
                                 {"batch_orders", {{{"sequence", 1}}, {{"sequence", 2}}}}});
    store.updateOrder(orderId, [](Value& order) {
      order["walk_locations"].push_back({{"latitude", 22.5}, {"longitude", 114.0}, {"distance", 0}});
      return true;
    });
    // Order 101 comes from the seed; giving it status 9 lets the reopen show that the seed does
    // not run over it.
    store.updateOrder(101, [](Value& order) {
      order["status"] = 9;
      return true;
    });
    // The expiry lies after the instant checkToken is given at the reopen, so the token must still
    // be valid there.
    store.issueToken(ownerId, "2026-02-01 00:00:00");
  }
  Store store(dataDir);
  auto owner = store.ownerByPhone("13500000000");
  ASSERT_TRUE(owner);
  EXPECT_EQ((*owner)["id"], ownerId);
  EXPECT_TRUE(store.passwordMatches(ownerId, "secret"));
  EXPECT_FALSE(store.passwordMatches(ownerId, "Secret"));
  EXPECT_EQ(store.checkToken(ownerId, (*owner)["token"], "2026-01-15 00:00:00"), Store::TokenCheck::kValid);

  auto order = store.order(orderId);
  ASSERT_TRUE(order);
  EXPECT_EQ((*order)["order_id"], orderId);
  EXPECT_EQ((*order)["owner"]["name"], "新用户");
  // The owner embedded in an order leaves out the login token.
  EXPECT_FALSE((*order)["owner"].contains("token"));
  EXPECT_EQ((*order)["walk_locations"].size(), 1u);
  EXPECT_EQ((*order)["batch_orders"][1]["id"], orderId * 100 + 2);
  EXPECT_EQ((*store.order(101))["status"], 9) << "the seed does not run again over changed data";
  // The demo owner still has five orders, not ten, so the seed was not added a second time.
  EXPECT_EQ(store.ordersOfOwner(Store::kDemoOwnerId).size(), 5u);
}

// The password's digest keeps the cost it was made with, so a changed setting still lets the customer
// in; a digest of the older kind still matches once and is then replaced.
TEST_F(StoreFileTest, PasswordDigestsAreSaltedPbkdf2KeepingTheirCost) {
  // The iteration count is read when a digest is made, so 2000 here and 3000 before the reopen
  // tell the two digests apart.
  auto& settings = foundation::Settings::shared();
  settings.set(Store::kPasswordIterationsSetting, 2000);
  long long ownerId = 0;
  {
    Store store(dataDir);
    ownerId = store.createOwner({{"name", "新用户"}, {"phone", "13500000000"}}, "secret");
  }
  settings.set(Store::kPasswordIterationsSetting, 3000);
  const std::string file = dataDir + "/" + Store::kFileName;
  const std::string digest = cell(file, "SELECT digest FROM owners WHERE id = " + std::to_string(ownerId));
  // The digest text starts with the scheme and its iteration count. Its last '$'-separated part is
  // the hex PBKDF2 of the password with the stored salt.
  EXPECT_EQ(digest.rfind("pbkdf2-sha256$2000$", 0), 0u) << digest;
  const std::string salt = cell(file, "SELECT salt FROM owners WHERE id = " + std::to_string(ownerId));
  EXPECT_EQ(digest.substr(digest.rfind('$') + 1), sandbox::pbkdf2Sha256Hex("secret", salt, 2000));

  const std::string otherSalt = cell(file, "SELECT salt FROM owners WHERE id = 58");
  // Owner 58 gets a digest of the older kind, a bare SHA-256 of salt followed by password, written
  // behind the store's back.
  execute(file, "UPDATE owners SET digest = '" + sandbox::sha256Hex(otherSalt + "older") + "' WHERE id = 58");
  {
    Store store(dataDir);
    EXPECT_TRUE(store.passwordMatches(ownerId, "secret"));
    EXPECT_FALSE(store.passwordMatches(ownerId, "Secret"));
    EXPECT_FALSE(store.passwordMatches(58, "Older"));
    EXPECT_TRUE(store.passwordMatches(58, "older"));
  }
  // After that match, the digest has been rewritten as PBKDF2 with the current setting of 3000
  // iterations.
  EXPECT_EQ(cell(file, "SELECT digest FROM owners WHERE id = 58").rfind("pbkdf2-sha256$3000$", 0), 0u);
  Store store(dataDir);
  EXPECT_TRUE(store.passwordMatches(58, "older"));
  // Removing the setting keeps 3000 from carrying over into later tests through the shared
  // settings.
  settings.remove(Store::kPasswordIterationsSetting);
}

// A new password and the end of the login it replaces go together, even when the store fails between them.
TEST_F(StoreFileTest, APasswordChangeCutShortKeepsTheOldPasswordAndLogin) {
  std::string token;
  {
    Store store(dataDir);
    // The token is taken before the failure, so if it still works after the reopen, the sign-out
    // was undone along with the password.
    token = store.issueToken(Store::kDemoOwnerId, "2026-01-31 08:00:00");
    // Makes the store fail partway, so setPassword throws between its writes.
    store.failAfterWrites(1);
    EXPECT_THROW(store.setPassword(Store::kDemoOwnerId, "654321"), std::runtime_error);
  }
  Store restarted(dataDir);
  EXPECT_TRUE(restarted.passwordMatches(Store::kDemoOwnerId, Store::kDemoPassword));
  EXPECT_EQ(restarted.checkToken(Store::kDemoOwnerId, token, "2026-01-01 00:00:00"),
            Store::TokenCheck::kValid);
}

// A transaction inside another: ended uncommitted it undoes its own writes only; committed, its writes
// still go with the outer one's fate.
TEST_F(StoreFileTest, ATransactionInsideAnotherIsAPartOfIt) {
  // Reads amount_due on its own connection once the store is closed; SQLite gives a REAL back as
  // text such as "1.0".
  auto due = [&](const char* order) {
    return cell(dataDir + "/" + Store::kFileName,
                std::string("SELECT amount_due FROM orders WHERE id = ") + order);
  };
  {
    Store store(dataDir);
    {
      // First case: the inner transaction ends without a commit, so only its write to 101 is
      // undone, and the outer commit keeps 103 at 1.
      Store::Transaction outer(store);
      store.setAmountDue(103, 1);
      {
        Store::Transaction inner(store);
        store.setAmountDue(101, 2);
      }
      outer.commit();
    }
    {
      // Second case: both transactions last to the block's end, where the inner one is destroyed
      // first. Its commit does not save 101, because the outer one then ends uncommitted and takes
      // 103's 3 and 101's 4 with it.
      Store::Transaction outer(store);
      store.setAmountDue(103, 3);
      Store::Transaction inner(store);
      store.setAmountDue(101, 4);
      inner.commit();
    }
  }
  EXPECT_EQ(due("103"), "1.0") << "the outer write of the committed transaction";
  EXPECT_EQ(due("101"), "0.0") << "an inner write undone, or one of an uncommitted transaction";
}

TEST(StoreTest, ValuesAreBoundNotSpliced) {
  Store store;
  // This phone would match every owner if pasted into the SQL text; as a bound value it matches
  // none.
  std::string phone = "1' OR '1'='1";
  EXPECT_FALSE(store.ownerByPhone(phone));
  // Spliced into the statement, this name would end it and drop the table; the name and the quoted
  // password are expected back exactly.
  store.putOwner({{"id", 900}, {"phone", phone}, {"name", "x'); DROP TABLE owners; --"}}, "p'w");
  auto owner = store.ownerByPhone(phone);
  ASSERT_TRUE(owner);
  EXPECT_EQ((*owner)["name"], "x'); DROP TABLE owners; --");
  EXPECT_TRUE(store.passwordMatches(900, "p'w"));
  EXPECT_TRUE(store.ownerByPhone(Store::kDemoPhone));
}

TEST(StoreTest, TokensAreSingleAndExpire) {
  Store store;
  // Two tokens with the same expiry: the second replaces the first, which then checks as unknown
  // even well before its expiry.
  std::string first = store.issueToken(Store::kDemoOwnerId, "2026-01-31 08:00:00");
  std::string second = store.issueToken(Store::kDemoOwnerId, "2026-01-31 08:00:00");
  EXPECT_EQ(store.checkToken(Store::kDemoOwnerId, first, "2026-01-01 00:00:00"), Store::TokenCheck::kUnknown);
  // Expiry is inclusive: the token is valid at its last second and expired one second later.
  EXPECT_EQ(store.checkToken(Store::kDemoOwnerId, second, "2026-01-31 08:00:00"), Store::TokenCheck::kValid);
  EXPECT_EQ(store.checkToken(Store::kDemoOwnerId, second, "2026-01-31 08:00:01"),
            Store::TokenCheck::kExpired);
  // A token belongs to its owner, and an empty token matches nothing.
  EXPECT_EQ(store.checkToken(58, second, "2026-01-01 00:00:00"), Store::TokenCheck::kUnknown);
  EXPECT_EQ(store.checkToken(Store::kDemoOwnerId, "", "2026-01-01 00:00:00"), Store::TokenCheck::kUnknown);
  // After the password change, the token checks as unknown, not as expired.
  store.setPassword(Store::kDemoOwnerId, "654321");
  EXPECT_EQ(store.checkToken(Store::kDemoOwnerId, second, "2026-01-01 00:00:00"), Store::TokenCheck::kUnknown)
      << "a new password signs the customer out";
}

TEST(StoreTest, TheLastCodeSentToAPhoneIsFoundUsedOrNot) {
  Store store;
  EXPECT_FALSE(store.lastVerifyCode("13900001111"));
  long long first = store.addVerifyCode("13900001111", "111111", 100);
  // Codes are kept per phone, so a code for another phone sent in between does not become this
  // phone's last.
  store.addVerifyCode("13700000000", "222222", 101);
  EXPECT_EQ(store.lastVerifyCode("13900001111")->code, "111111");
  long long second = store.addVerifyCode("13900001111", "333333", 102);
  store.useVerifyCode(second);
  // The newest code is still the last one after being used; lastVerifyCode returns used codes too,
  // with their flag.
  auto last = store.lastVerifyCode("13900001111");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->id, second);
  EXPECT_EQ(last->code, "333333");
  EXPECT_TRUE(last->used);
  EXPECT_FALSE(store.verifyCode(first)->used);
}

TEST(StoreTest, SeedHasDriversAroundTheDemoCityCouponsAndPromotions) {
  // Made at the script clock's start, so coupon ends compare against a fixed day.
  Store store("", kScriptStart);
  std::set<long long> types;
  int available = 0;
  for (const auto& walker : store.walkers()) {
    EXPECT_NEAR(walker["latitude"].get<double>(), 22.54, 0.25);
    EXPECT_NEAR(walker["longitude"].get<double>(), 114.06, 0.25);
    types.insert(walker["type"].get<long long>());
    available += walker["is_available"].get<int>();
  }
  // Each listed walker type has at least one seeded walker.
  for (const auto& type : store.walkerTypes()) EXPECT_TRUE(types.count(type["id"].get<long long>())) << type;
  EXPECT_GT(available, 5);

  for (const char* running : {"train", "taxi"}) {
    std::set<std::string> kinds;
    for (const auto& c : store.coupons(Store::kDemoOwnerId, running)) {
      // A coupon with status 2 counts as used, one ending before the start day as expired, and any
      // other as usable. The texts compare in time order because both share the same year-first
      // layout. A usable coupon of type 1 thus gives "usable1".
      std::string kind = c["status"] == 2                        ? "used"
                         : c["end_time"] < "2026-01-01 00:00:00" ? "expired"
                                                                 : "usable";
      kinds.insert(kind + std::to_string(c["type"].get<int>()));
    }
    // For each running kind, the seed must offer usable coupons of both types, a used one of type
    // 1, and an expired one of either type.
    EXPECT_TRUE(kinds.count("usable1") && kinds.count("usable2") && kinds.count("used1")) << running;
    EXPECT_TRUE(kinds.count("expired1") || kinds.count("expired2")) << running;
  }
  ASSERT_FALSE(store.promotions().empty());
  for (const auto& p : store.promotions()) EXPECT_FALSE(p["url"].get<std::string>().empty());
}

// Every seeded cargo order carries its stops as a list, one stop too, whichever compiler built the seed.
TEST(StoreTest, SeededStopsAreListsEvenOfOneStop) {
  Store store("", kScriptStart);
  for (long long owner : {Store::kDemoOwnerId, 58LL}) {  // the demo customer and the second one
    for (const auto& order : store.ordersOfOwner(owner)) {
      // Only orders that have stops are checked, and each must hold them as an array, not a lone
      // object.
      if (order.contains("batch_orders")) EXPECT_TRUE(order["batch_orders"].is_array()) << order["id"];
    }
  }
  const auto waiting = store.order(104);
  ASSERT_TRUE(waiting);
  ASSERT_EQ((*waiting)["batch_orders"].size(), 1u);
  EXPECT_EQ((*waiting)["batch_orders"][0]["receiver_name"], "吴先生");
}

// The demo's dates from the moment a store is first made (sandbox/seed.h), in the sandbox's zone.
double instant(const std::string& text) {
  // A text that fails to parse is reported and becomes 0, so the remaining checks still run.
  auto at = sandbox::parseServerTime(text);
  EXPECT_TRUE(at) << text;
  return at.value_or(0);
}

// One instant at which a store is made, with the texts its seed is expected to hold then. sent104
// and taken205 follow the instant itself; started102 and completed103 follow the demo's day; and
// couponEnds falls about five years after that day.
struct DatedCase {
  const char* what;
  const char* madeAt;
  const char* sent104;       // two minutes before
  const char* taken205;      // four minutes before
  const char* started102;    // this morning at 08:55
  const char* completed103;  // last night at 20:40
  const char* couponEnds;    // a usable coupon's last second
};

TEST(StoreTest, TheDemoIsDatedFromTheMomentTheStoreIsMade) {
  // The cases move the instant across the demo's day boundary. A store made one second before the
  // day's start still counts the previous day as this morning, and one made just past midnight
  // reaches back across a leap day.
  const DatedCase cases[] = {
      {"the script clock's start", "2026-01-01 08:00:00", "2026-01-01 07:58:00", "2026-01-01 07:56:00",
       "2026-01-01 08:55:00", "2025-12-31 20:40:00", "2030-12-31 23:59:59"},
      {"an afternoon", "2026-12-14 15:30:20", "2026-12-14 15:28:20", "2026-12-14 15:26:20",
       "2026-12-14 08:55:00", "2026-12-13 20:40:00", "2031-12-13 23:59:59"},
      {"the demo's day begins at 08:00", "2026-12-14 08:00:00", "2026-12-14 07:58:00", "2026-12-14 07:56:00",
       "2026-12-14 08:55:00", "2026-12-13 20:40:00", "2031-12-13 23:59:59"},
      {"at dawn: this morning is yesterday's", "2026-12-14 07:59:59", "2026-12-14 07:57:59",
       "2026-12-14 07:55:59", "2026-12-13 08:55:00", "2026-12-12 20:40:00", "2031-12-12 23:59:59"},
      {"past midnight on a leap day's morrow", "2028-03-01 00:01:00", "2028-02-29 23:59:00",
       "2028-02-29 23:57:00", "2028-02-29 08:55:00", "2028-02-28 20:40:00", "2033-02-27 23:59:59"},
  };
  const char* const kTimes[] = {"created_at",        "order_start_time", "walker_accepted_at",
                                "walker_arrived_at", "walk_started_at",  "walk_completed_at"};
  // Holds the first case's store as the baseline for every case, itself included on the first
  // pass.
  std::unique_ptr<Store> script;  // the first case's, whose dates are the seed's own
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto made = std::make_unique<Store>("", instant(c.madeAt));
    Store& store = *made;
    // Moving the pointer only hands over ownership, so store still refers to the same object.
    // Later cases keep their store in made, which is destroyed at the end of each pass.
    if (!script) script = std::move(made);
    EXPECT_EQ((*store.orderRecord(104))["created_at"], c.sent104);
    EXPECT_EQ((*store.orderRecord(205))["walker_accepted_at"], c.taken205);
    // The estimate bill of 205 is dated when the walker took the order, and 103's bill below when
    // its walk completed.
    EXPECT_EQ((*store.orderRecord(205))["estimate_bill"]["created_at"], c.taken205);
    EXPECT_EQ((*store.orderRecord(102))["walk_started_at"], c.started102);
    EXPECT_EQ((*store.orderRecord(103))["walk_completed_at"], c.completed103);
    EXPECT_EQ((*store.orderRecord(103))["bill"]["created_at"], c.completed103);
    EXPECT_EQ((*store.coupon(1))["end_time"], c.couponEnds);
    // Every order's times keep their spacing: the waits, the rides, the bills.
    for (long long id : {101, 102, 103, 104, 105, 201, 202, 203, 204, 205}) {
      SCOPED_TRACE(id);
      Value then = *script->orderRecord(id);
      Value now = *store.orderRecord(id);
      // Each time is measured from its order's created_at: if a baseline order was accepted 180
      // seconds after creation, the new store's copy must be too.
      double from = instant(then["created_at"]);
      double to = instant(now["created_at"]);
      for (const char* key : kTimes) {
        if (!then.contains(key)) continue;
        EXPECT_EQ(instant(now[key]) - to, instant(then[key]) - from) << key;
      }
      if (then.contains("bill")) {
        EXPECT_EQ(instant(now["bill"]["created_at"]) - to, instant(then["bill"]["created_at"]) - from);
      }
      // Stops are compared by position, and only where the baseline holds a list of them.
      for (size_t stop = 0; then["batch_orders"].is_array() && stop < then["batch_orders"].size(); ++stop) {
        EXPECT_EQ(instant(now["batch_orders"].at(stop)["created_at"]) - to,
                  instant(then["batch_orders"].at(stop)["created_at"]) - from);
      }
    }
  }
}

class StoreClockTest : public testsupport::VirtualTimeTest {};

TEST_F(StoreClockTest, AStoreMadeWithoutAnInstantIsMadeNowOnTheSandboxsClock) {
  // A Store given no instant reads the sandbox clock, so order 104 is dated two minutes before
  // this.
  clock->set(instant("2026-12-14 15:30:20"));
  Store store;
  EXPECT_EQ((*store.orderRecord(104))["created_at"], "2026-12-14 15:28:20");
}

}  // namespace
