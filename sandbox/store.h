#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"

namespace sandbox {

class Database;
class Transaction;

// The sandbox server's data in SQLite: customers, drivers, car types, orders with their stops and tracks,
// coupons, promotions, SMS codes, payments, WeChat Pay prepays and push installations. Records are JSON
// dictionaries in the shape the app reads them. The file is <dataDir>/sandbox.sqlite; without a data folder
// the data lives in memory. A new database is seeded with the demo data (sandbox/seed.h). Safe from any
// thread; lock() holds the store across several calls so that a read-modify-write is not interleaved with
// another thread's.
class Store {
 public:
  // The demo customer's login.
  static constexpr const char* kDemoPhone = "13800000000";
  static constexpr const char* kDemoPassword = "123456";
  static constexpr long long kDemoOwnerId = 57;
  static constexpr const char* kFileName = "sandbox.sqlite";
  // Orders and customers made through requests get ids from here on; the seeded ones lie below.
  static constexpr long long kFirstNewId = 1001;
  // The password hash's cost: its rounds. Low in tests and benchmarks.
  static constexpr const char* kPasswordIterationsSetting = "sandbox.password_iterations";
  static constexpr int kDefaultPasswordIterations = 100000;

  enum class TokenCheck { kValid, kUnknown, kExpired };

  struct VerifyCode {
    long long id = 0;
    std::string phone;
    std::string code;
    double sentAt = 0;  // seconds since 1970
    bool used = false;
  };

  // Throws std::runtime_error when the database cannot be opened. A new database's demo data is dated from
  // `madeAt` (seconds since 1970; by default now on the main run loop's clock, the sandbox's time).
  explicit Store(const std::string& dataDir = "", std::optional<double> madeAt = std::nullopt);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  std::unique_lock<std::recursive_mutex> lock() const { return std::unique_lock(mutex_); }

  // Holds the store, and makes the writes until commit() one: they happen whole, or not at all when it
  // ends uncommitted (a fault on the way throws past it). One begun inside another is a part of it (its
  // writes undone alone when it ends uncommitted, else committed with the outer one).
  class Transaction {
   public:
    explicit Transaction(Store& store);
    ~Transaction();
    void commit();

   private:
    std::unique_lock<std::recursive_mutex> guard_;
    std::unique_ptr<sandbox::Transaction> transaction_;
  };

  // A test hook: the write after the next `writes` ones fails as on a failing disk (sandbox/database.h).
  void failAfterWrites(int writes);

  // Customers. Records carry "token" and "token_expiry"; the password is kept only as a salted digest:
  // PBKDF2-HMAC-SHA256 of kPasswordIterationsSetting rounds (a digest keeps the count it was made with).
  // A digest of the older kind (SHA-256 of salt and password) still matches, and is replaced when it does.
  std::optional<foundation::Value> ownerByPhone(const std::string& phone) const;
  std::optional<foundation::Value> owner(long long ownerId) const;
  // Adds a customer with the next free id (written into the record); returns the id.
  long long createOwner(foundation::Value owner, const std::string& password);
  // Adds or replaces a customer under the record's "id".
  void putOwner(foundation::Value owner, const std::string& password);
  bool updateOwner(long long ownerId, const std::function<void(foundation::Value&)>& change);
  bool passwordMatches(long long ownerId, const std::string& password) const;
  // Sets a new password; the current token stops working.
  void setPassword(long long ownerId, const std::string& password);
  // Gives the owner a fresh token (the previous one stops working) valid until `expiry`; returns it.
  std::string issueToken(long long ownerId, const std::string& expiry);
  // `now` is a server time text; a token past its expiry is kExpired.
  TokenCheck checkToken(long long ownerId, const std::string& token, const std::string& now) const;

  // Car types and drivers.
  std::vector<foundation::Value> walkerTypes() const;
  std::optional<foundation::Value> walkerType(long long typeId) const;
  void putWalkerType(foundation::Value type);
  std::vector<foundation::Value> walkers() const;
  std::optional<foundation::Value> walker(long long walkerId) const;
  void putWalker(foundation::Value walker);

  // Orders. order() and ordersOfOwner() nest the customer ("owner", without login secrets) and the
  // driver ("walker"); orderRecord() is the stored record alone, which never holds those two nor the
  // server's "current_time" that replies add.
  // Assigns "id" and "order_id", and to its stops (at most 99) the ids <order id> * 100 + their position.
  long long createOrder(foundation::Value order);
  void putOrder(foundation::Value order);
  std::optional<foundation::Value> order(long long orderId) const;
  std::optional<foundation::Value> orderRecord(long long orderId) const;
  // Newest first; with `keep`, only the orders whose stored record it keeps (the others are not composed).
  std::vector<foundation::Value> ordersOfOwner(
      long long ownerId, const std::function<bool(const foundation::Value&)>& keep = nullptr) const;
  // The same orders as one JSON list, each order without its track ("walk_locations") and with the
  // members of `extra` added beside its own: one query, the customer and each driver read once, and
  // each stored record written into the list as it is stored but for the track (SQLite's json_remove
  // leaves the rest of the text as it was). The lists of orders never show a track: an order's detail
  // and its "owner/track" reply do. With `keep`, only the orders whose "status" (its integer reading) it
  // keeps; `first`, when given, gets the first order's text.
  std::string ordersOfOwnerJson(long long ownerId, const foundation::Value& extra,
                                const std::function<bool(long long status)>& keep = nullptr,
                                std::string* first = nullptr) const;
  std::vector<long long> orderIdsWithStatus(int lowest, int highest) const;
  // The order's state without reading its record; nullopt for an unknown order.
  std::optional<int> orderStatus(long long orderId) const;
  // Runs `change` on the stored record; stores the result when it answers true. False when there is no
  // such order or nothing was changed.
  bool updateOrder(long long orderId, const std::function<bool(foundation::Value&)>& change);
  // What is left to pay on a billed order (the bill less coupons); nothing before the bill.
  std::optional<double> amountDue(long long orderId) const;
  void setAmountDue(long long orderId, double amount);

  // Coupons of a customer; `runningType` "train" (cargo) or "taxi", empty for both.
  std::vector<foundation::Value> coupons(long long ownerId, const std::string& runningType = "") const;
  std::optional<foundation::Value> coupon(long long couponId) const;
  long long couponOwner(long long couponId) const;
  void putCoupon(foundation::Value coupon, long long ownerId, const std::string& runningType);
  bool updateCoupon(long long couponId, const std::function<void(foundation::Value&)>& change);

  std::vector<foundation::Value> promotions() const;
  std::optional<foundation::Value> promotion(long long promotionId) const;
  void putPromotion(foundation::Value promotion);

  long long addVerifyCode(const std::string& phone, const std::string& code, double sentAt);
  std::optional<VerifyCode> verifyCode(long long verifyId) const;
  // The code sent last to the phone, used or not.
  std::optional<VerifyCode> lastVerifyCode(const std::string& phone) const;
  void useVerifyCode(long long verifyId);

  // Payments: {"order_id", "channel", "trade_no", "amount", "paid_at"}; returns the new id.
  long long addPayment(foundation::Value payment);
  std::vector<foundation::Value> payments(long long orderId) const;
  std::optional<foundation::Value> paymentByTrade(const std::string& channel,
                                                  const std::string& tradeNo) const;

  // Prepays of the WeChat Pay stand-in: {"prepay_id", "out_trade_no", "order_id", "total_fee" (fen),
  // "created_at"}; one per merchant trade number.
  void addPrepay(foundation::Value prepay);
  std::optional<foundation::Value> prepayByTrade(const std::string& outTradeNo) const;
  std::optional<foundation::Value> prepayById(const std::string& prepayId) const;

  // The push service's installations: a device token belongs to one customer; registered again under
  // another, it moves there.
  void putInstallation(long long ownerId, const std::string& deviceToken);
  std::vector<std::pair<long long, std::string>> installations() const;  // (customer id, device token)

 private:
  void createSchema();
  foundation::Value composed(const foundation::Value& order) const;
  std::optional<foundation::Value> prepayWhere(const char* sql, const std::string& key) const;
  std::optional<foundation::Value> recordOf(const std::string& sql, long long id) const;
  static std::string passwordDigest(const std::string& salt, const std::string& password);
  static bool digestMatches(const std::string& digest, const std::string& salt, const std::string& password,
                            bool* outdated);

  mutable std::recursive_mutex mutex_;
  std::unique_ptr<Database> db_;
};

}  // namespace sandbox
