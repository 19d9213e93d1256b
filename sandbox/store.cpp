/*
 * Keeps the sandbox's data in one SQLite database. Most tables hold each entity as its value's
 * dump() in a record column, plus a few columns copied out of it for lookups and sorting. Methods
 * take the store's lock and may nest, as order() calls recordOf(), so a Store::Transaction can
 * group several calls under one lock and one database transaction. On construction the schema is
 * created and the demo data is seeded once. Orders get their owner (without the login secrets) and
 * driver added when read, and those members are stripped again when written. Passwords are kept as
 * salted PBKDF2 digests, and older digests without the prefix are replaced after the next
 * successful check.
 */
#include "sandbox/store.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string_view>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "sandbox/database.h"
#include "sandbox/digest.h"
#include "sandbox/seed.h"

namespace sandbox {

using foundation::Value;

namespace {

// Every statement is IF NOT EXISTS, so running the script again on an existing file changes
// nothing. Only owner_id, status, phone and the like are real columns; everything else lives in
// the record text.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE IF NOT EXISTS owners (id INTEGER PRIMARY KEY, phone TEXT UNIQUE NOT NULL, salt TEXT NOT NULL,
                                   digest TEXT NOT NULL, record TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS walker_types (id INTEGER PRIMARY KEY, record TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS walkers (id INTEGER PRIMARY KEY, record TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS orders (id INTEGER PRIMARY KEY, owner_id INTEGER NOT NULL, status INTEGER NOT NULL,
                                   created_at TEXT NOT NULL, amount_due REAL, record TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS orders_by_owner ON orders (owner_id);
CREATE TABLE IF NOT EXISTS coupons (id INTEGER PRIMARY KEY, owner_id INTEGER NOT NULL, running_type TEXT NOT NULL,
                                    record TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS promotions (id INTEGER PRIMARY KEY, record TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS verify_codes (id INTEGER PRIMARY KEY, phone TEXT NOT NULL, code TEXT NOT NULL,
                                         sent_at REAL NOT NULL, used INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS payments (id INTEGER PRIMARY KEY, order_id INTEGER NOT NULL, channel TEXT NOT NULL,
                                     trade_no TEXT NOT NULL, record TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS prepays (prepay_id TEXT PRIMARY KEY, out_trade_no TEXT UNIQUE NOT NULL,
                                    record TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS push_installations (device_token TEXT PRIMARY KEY, owner_id INTEGER NOT NULL);
)sql";

// What an order shows of its customer: the owner record without the login secrets.
Value publicOwner(Value owner) {
  // Both members are removed, whether or not the record has them.
  owner.erase("token");
  owner.erase("token_expiry");
  return owner;
}

// The inverse of the dump() that every put method writes into a record column.
Value parsed(const Cell& cell) {
  return Value::parse(cellText(cell), nullptr, false);
}

// A cell as a value: a number, a text or null.
Value cellValue(const Cell& cell) {
  // Checked in the cell's order of alternatives; a cell holding none of them, such as SQL NULL,
  // becomes null.
  if (const auto* integer = std::get_if<long long>(&cell)) return *integer;
  if (const auto* real = std::get_if<double>(&cell)) return *real;
  if (const auto* text = std::get_if<std::string>(&cell)) return *text;
  return nullptr;
}

// Reads only the first column of each row and keeps the query's row order.
std::vector<Value> records(const std::vector<Row>& rows) {
  std::vector<Value> out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.push_back(parsed(row.at(0)));
  return out;
}

}  // namespace

// An empty dataDir passes an empty path to Database, with no file name appended.
Store::Store(const std::string& dataDir, std::optional<double> madeAt)
    : db_(std::make_unique<Database>(dataDir.empty() ? "" : dataDir + "/" + kFileName)) {
  createSchema();
  // The "seeded" row in meta marks seeding as done. Seeding and that row go into one transaction,
  // so either both are kept or the next start seeds again. madeAt pins the seed's clock; without
  // it the main run loop's current time is used.
  if (!db_->queryOne("SELECT value FROM meta WHERE key = ?", {std::string("seeded")})) {
    sandbox::Transaction transaction(*db_);
    seedDemoData(*this, madeAt ? *madeAt : foundation::RunLoop::main().now());
    db_->execute("INSERT INTO meta (key, value) VALUES (?, ?)", {std::string("seeded"), std::string("1")});
    transaction.commit();
  }
}

Store::~Store() = default;

// Holds the store's mutex for the transaction's whole life. Other threads' store calls therefore
// wait, while calls from the same thread run inside it, as setPassword shows.
Store::Transaction::Transaction(Store& store)
    : guard_(store.mutex_), transaction_(std::make_unique<sandbox::Transaction>(*store.db_)) {}

Store::Transaction::~Transaction() = default;

void Store::Transaction::commit() {
  transaction_->commit();
}

// Passes the count straight to the database, under the store's lock.
void Store::failAfterWrites(int writes) {
  auto guard = lock();
  db_->failAfterWrites(writes);
}

// WAL must be set before the tables are used.
void Store::createSchema() {
  // With the write-ahead log, NORMAL syncs at checkpoints only: a crash of the process loses
  // nothing, and the drivers' many small writes do not each wait for the disk.
  db_->script("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
  db_->script(kSchema);
}

namespace {

// "pbkdf2-sha256$<rounds>$<hex>"
constexpr std::string_view kDigestPrefix = "pbkdf2-sha256$";

}  // namespace

// The round count is read from the settings on each call and clamped to at least 1, so a setting
// of 0 gives "pbkdf2-sha256$1$<hex>". Each digest records its own count, so changing the setting
// later leaves older digests verifiable.
std::string Store::passwordDigest(const std::string& salt, const std::string& password) {
  int iterations = static_cast<int>(
      foundation::Settings::shared().number(kPasswordIterationsSetting, kDefaultPasswordIterations));
  iterations = std::max(iterations, 1);
  return std::string(kDigestPrefix) + std::to_string(iterations) + "$" +
         pbkdf2Sha256Hex(password, salt, iterations);
}

// A digest without the prefix is checked as the SHA-256 of salt followed by password, and outdated
// is set so the caller can rehash it. outdated must not be null.
bool Store::digestMatches(const std::string& digest, const std::string& salt, const std::string& password,
                          bool* outdated) {
  *outdated = digest.rfind(kDigestPrefix, 0) != 0;
  if (*outdated) return sameSecret(sha256Hex(salt + password), digest);
  // The prefix is 14 characters long. For "pbkdf2-sha256$120000$ab12" the count runs from there to
  // the next '$', giving 120000, and the compared hex is "ab12".
  size_t rounds = kDigestPrefix.size();
  size_t dollar = digest.find('$', rounds);
  if (dollar == std::string::npos) return false;
  // A count that is not a number gives 0 from atoi and is rejected just below.
  int iterations = std::atoi(digest.substr(rounds, dollar - rounds).c_str());
  if (iterations < 1) return false;
  return sameSecret(pbkdf2Sha256Hex(password, salt, iterations), digest.substr(dollar + 1));
}

// sql must select the record first and take the id as its only parameter.
std::optional<Value> Store::recordOf(const std::string& sql, long long id) const {
  auto guard = lock();
  auto row = db_->queryOne(sql, {id});
  if (!row) return std::nullopt;
  return parsed(row->at(0));
}

// Customers

std::optional<Value> Store::ownerByPhone(const std::string& phone) const {
  // The phone column is kept equal to the record's phone by putOwner and updateOwner, so this
  // finds owners after a change of number too.
  auto guard = lock();
  auto row = db_->queryOne("SELECT record FROM owners WHERE phone = ?", {phone});
  if (!row) return std::nullopt;
  return parsed(row->at(0));
}

std::optional<Value> Store::owner(long long ownerId) const {
  return recordOf("SELECT record FROM owners WHERE id = ?", ownerId);
}

long long Store::createOwner(Value owner, const std::string& password) {
  // The lock spans both the MAX query and the insert, so two creations cannot get the same id. A
  // highest id of 5000 gives 5001, and no new id is ever below kFirstNewId.
  auto guard = lock();
  auto row = db_->queryOne("SELECT MAX(id) FROM owners");
  long long id = std::max(kFirstNewId, row ? cellInteger(row->at(0)) + 1 : kFirstNewId);
  owner["id"] = id;
  putOwner(std::move(owner), password);
  return id;
}

void Store::putOwner(Value owner, const std::string& password) {
  // A new salt is drawn on every put, so the password is hashed again. Under SQLite's REPLACE, a
  // row with the same id, or another owner with the same phone, is removed first.
  auto guard = lock();
  long long id = owner.value("id", 0LL);
  std::string salt = randomHex(16);
  db_->execute("INSERT OR REPLACE INTO owners (id, phone, salt, digest, record) VALUES (?, ?, ?, ?, ?)",
               {id, owner.value("phone", ""), salt, passwordDigest(salt, password), owner.dump()});
}

bool Store::updateOwner(long long ownerId, const std::function<void(Value&)>& change) {
  // The change edits a copy, and only the record and phone columns are written back, so salt and
  // digest stay as they were. Returns false, without calling change, for an unknown owner.
  auto guard = lock();
  auto record = owner(ownerId);
  if (!record) return false;
  change(*record);
  db_->execute("UPDATE owners SET record = ?, phone = ? WHERE id = ?",
               {record->dump(), record->value("phone", ""), ownerId});
  return true;
}

bool Store::passwordMatches(long long ownerId, const std::string& password) const {
  // guard.unlock() and lock() below imply that lock() returns a movable lock the method can
  // release and take again.
  auto guard = lock();
  auto row = db_->queryOne("SELECT salt, digest FROM owners WHERE id = ?", {ownerId});
  if (!row) return false;
  const std::string salt = cellText(row->at(0));
  bool outdated = false;
  // The salt and the stored digest are copied out of the row before unlocking, so the check needs
  // no further database access.
  guard.unlock();  // the hash takes long: the store serves the other requests meanwhile
  if (!digestMatches(cellText(row->at(1)), salt, password, &outdated)) return false;
  // Only digests without the prefix are upgraded; a PBKDF2 digest with an older round count is
  // kept as it is.
  if (outdated) {
    const std::string digest = passwordDigest(salt, password);
    guard.lock();
    db_->execute("UPDATE owners SET digest = ? WHERE id = ?", {digest, ownerId});
  }
  return true;
}

void Store::setPassword(long long ownerId, const std::string& password) {
  // Hashing is done before the transaction, so the store's lock is not held during the slow hash.
  std::string salt = randomHex(16);
  std::string digest = passwordDigest(salt, password);
  // The new password and the end of the login it replaces are one write.
  Transaction transaction(*this);
  db_->execute("UPDATE owners SET salt = ?, digest = ? WHERE id = ?", {salt, digest, ownerId});
  // Clearing the token makes checkToken report kUnknown for the old login, because an empty token
  // never matches.
  updateOwner(ownerId, [](Value& record) {
    record["token"] = "";
    record["token_expiry"] = "";
  });
  transaction.commit();
}

// Each issue replaces the previous token, so an owner holds one login at a time. An unknown owner
// gets "".
std::string Store::issueToken(long long ownerId, const std::string& expiry) {
  std::string token = randomHex(16);
  bool known = updateOwner(ownerId, [&](Value& record) {
    record["token"] = token;
    record["token_expiry"] = expiry;
  });
  return known ? token : "";
}

Store::TokenCheck Store::checkToken(long long ownerId, const std::string& token,
                                    const std::string& now) const {
  // An empty token is always kUnknown, so an owner whose stored token was cleared to "" cannot be
  // matched by sending "".
  auto record = owner(ownerId);
  if (!record || token.empty() || !sameSecret(record->value("token", ""), token)) return TokenCheck::kUnknown;
  std::string expiry = record->value("token_expiry", "");
  // The expiry is compared as text against now, so both must use a format whose text order is time
  // order. An empty expiry never expires.
  return !expiry.empty() && expiry < now ? TokenCheck::kExpired : TokenCheck::kValid;
}

// Car types and drivers

std::vector<Value> Store::walkerTypes() const {
  auto guard = lock();
  auto types = records(db_->query("SELECT record FROM walker_types"));
  // Sorted by ascending priority, with a missing priority counting as 0. stable_sort keeps equal
  // priorities in the order the query returned them.
  std::stable_sort(types.begin(), types.end(), [](const Value& a, const Value& b) {
    return a.value("priority", 0) < b.value("priority", 0);
  });
  return types;
}

std::optional<Value> Store::walkerType(long long typeId) const {
  return recordOf("SELECT record FROM walker_types WHERE id = ?", typeId);
}

void Store::putWalkerType(Value type) {
  // Replaces the whole row for that id; integerOf turns the record's id member into the key.
  auto guard = lock();
  db_->execute("INSERT OR REPLACE INTO walker_types (id, record) VALUES (?, ?)",
               {foundation::integerOf(type["id"]), type.dump()});
}

std::vector<Value> Store::walkers() const {
  auto guard = lock();
  return records(db_->query("SELECT record FROM walkers ORDER BY id"));
}

std::optional<Value> Store::walker(long long walkerId) const {
  return recordOf("SELECT record FROM walkers WHERE id = ?", walkerId);
}

void Store::putWalker(Value walker) {
  auto guard = lock();
  // A driver's id is a text in the record, as drivers are sent.
  db_->execute("INSERT OR REPLACE INTO walkers (id, record) VALUES (?, ?)",
               {foundation::integerOf(walker["id"]), walker.dump()});
}

// Orders

long long Store::createOrder(Value order) {
  // Same id scheme and locking as createOwner. The id is written as both "id" and "order_id".
  auto guard = lock();
  auto row = db_->queryOne("SELECT MAX(id) FROM orders");
  long long id = std::max(kFirstNewId, row ? cellInteger(row->at(0)) + 1 : kFirstNewId);
  order["id"] = id;
  order["order_id"] = id;
  if (order.contains("batch_orders") && order["batch_orders"].is_array()) {
    long long position = 0;
    for (auto& stop : order["batch_orders"]) {
      // Stops are numbered from the order's id: order 2001 with three stops gives 200101, 200102
      // and 200103.
      stop["id"] = id * 100 + ++position;
      stop["order_id"] = id;
    }
  }
  putOrder(std::move(order));
  return id;
}

void Store::putOrder(Value order) {
  // An upsert rather than INSERT OR REPLACE, so the amount_due column set by setAmountDue survives
  // later writes of the order.
  auto guard = lock();
  // What replies add to an order is never kept with it.
  for (const char* shown : {"owner", "walker", "current_time"}) order.erase(shown);
  long long id = order.value("id", 0LL);
  db_->execute(
      "INSERT INTO orders (id, owner_id, status, created_at, record) VALUES (?, ?, ?, ?, ?) "
      "ON CONFLICT (id) DO UPDATE SET owner_id = excluded.owner_id, status = excluded.status, "
      "created_at = excluded.created_at, record = excluded.record",
      {id, foundation::integerOf(foundation::valueAt(order, "owner_id")),
       foundation::integerOf(foundation::valueAt(order, "status")), order.value("created_at", ""),
       order.dump()});
}

// The stored record as it is, without the owner and driver that order() adds.
std::optional<Value> Store::orderRecord(long long orderId) const {
  return recordOf("SELECT record FROM orders WHERE id = ?", orderId);
}

std::optional<Value> Store::order(long long orderId) const {
  // The lock is taken once here, and the lookups inside take it again on the same thread.
  auto guard = lock();
  auto record = orderRecord(orderId);
  if (!record) return std::nullopt;
  return composed(*record);
}

std::vector<Value> Store::ordersOfOwner(long long ownerId,
                                        const std::function<bool(const Value&)>& keep) const {
  // Newest first, with ties on created_at broken by the higher id. keep sees the stored record
  // before composing, and a null keep keeps every order.
  auto guard = lock();
  auto rows =
      db_->query("SELECT record FROM orders WHERE owner_id = ? ORDER BY created_at DESC, id DESC", {ownerId});
  std::vector<Value> out;
  for (auto& record : records(rows)) {
    if (!keep || keep(record)) out.push_back(composed(record));
  }
  return out;
}

// Builds the list's JSON text directly instead of composing values. SQL drops walk_locations and
// extracts walker_id and status, so keep is decided without parsing the record.
std::string Store::ordersOfOwnerJson(long long ownerId, const Value& extra,
                                     const std::function<bool(long long status)>& keep,
                                     std::string* first) const {
  auto guard = lock();
  auto rows = db_->query(
      "SELECT json_remove(record, '$.walk_locations'), json_extract(record, '$.walker_id'), "
      "json_extract(record, '$.status') FROM orders WHERE owner_id = ? ORDER BY created_at DESC, id DESC",
      {ownerId});
  // The members every order shows beside its own, written once.
  std::string shared;
  // extra's members and the public owner are the same for every order, so they are serialized once
  // and appended to each.
  for (const auto& [key, value] : extra.items()) shared += "," + Value(key).dump() + ":" + value.dump();
  if (auto customer = owner(ownerId)) shared += R"(,"owner":)" + publicOwner(std::move(*customer)).dump();
  // An id whose driver is unknown caches "", so it is looked up only once and adds nothing.
  std::map<long long, std::string> drivers;  // each driver's members text, read once
  std::string list = "[";
  for (const auto& row : rows) {
    const auto* record = std::get_if<std::string>(&row.at(0));
    // Rows whose record is not a text shaped like an object are skipped, because splicing needs
    // its closing brace.
    if (!record || record->size() < 2 || record->front() != '{' || record->back() != '}') continue;
    if (keep && !keep(foundation::integerOf(cellValue(row.at(2))))) continue;
    std::string members = shared;
    if (!std::holds_alternative<std::monostate>(row.at(1))) {
      long long driverId = cellInteger(row.at(1));
      auto known = drivers.find(driverId);
      if (known == drivers.end()) {
        auto driver = walker(driverId);
        known = drivers.emplace(driverId, driver ? R"(,"walker":)" + driver->dump() : "").first;
      }
      members += known->second;
    }
    // start is the list's length before this order; 1 means only "[" so far, and no comma goes
    // before the first order.
    const size_t start = list.size();
    if (start > 1) list += ',';
    list.append(*record, 0, record->size() - 1);
    // The record is appended without its '}' and then the members. For {"id":7} this yields
    // {"id":7,"owner":{...}}; for {} the list ends in '{', so the members' leading comma is
    // skipped, giving {"owner":{...}}.
    list.append(members, list.back() == '{' && !members.empty() ? 1 : 0);
    list += '}';
    // list.substr(1) at this point is exactly the first kept order's object.
    if (first && start == 1) *first = list.substr(1);
  }
  list += ']';
  return list;
}

// Both bounds are inclusive, and ids come in ascending order.
std::vector<long long> Store::orderIdsWithStatus(int lowest, int highest) const {
  auto guard = lock();
  std::vector<long long> ids;
  for (const auto& row : db_->query("SELECT id FROM orders WHERE status BETWEEN ? AND ? ORDER BY id",
                                    {static_cast<long long>(lowest), static_cast<long long>(highest)})) {
    ids.push_back(cellInteger(row.at(0)));
  }
  return ids;
}

// Reads the status column that putOrder mirrors from the record.
std::optional<int> Store::orderStatus(long long orderId) const {
  auto guard = lock();
  auto row = db_->queryOne("SELECT status FROM orders WHERE id = ?", {orderId});
  if (!row) return std::nullopt;
  return static_cast<int>(cellInteger(row->at(0)));
}

bool Store::updateOrder(long long orderId, const std::function<bool(Value&)>& change) {
  // A change that returns false leaves the order unwritten. The id is restored afterwards, so a
  // change cannot move the record to another row, and putOrder strips any composed members it left
  // in.
  auto guard = lock();
  auto record = orderRecord(orderId);
  if (!record || !change(*record)) return false;
  (*record)["id"] = orderId;
  putOrder(std::move(*record));
  return true;
}

// A NULL amount_due, as on any order setAmountDue has not touched, gives nullopt.
std::optional<double> Store::amountDue(long long orderId) const {
  auto guard = lock();
  auto row = db_->queryOne("SELECT amount_due FROM orders WHERE id = ?", {orderId});
  if (!row || std::holds_alternative<std::monostate>(row->at(0))) return std::nullopt;
  return cellReal(row->at(0));
}

void Store::setAmountDue(long long orderId, double amount) {
  auto guard = lock();
  db_->execute("UPDATE orders SET amount_due = ? WHERE id = ?", {amount, orderId});
}

// The owner is added without its token members. The driver is added only when the order names a
// walker_id that is known.
Value Store::composed(const Value& order) const {
  Value out = order;
  if (auto customer = owner(out.value("owner_id", 0LL))) out["owner"] = publicOwner(std::move(*customer));
  if (out.contains("walker_id")) {
    if (auto driver = walker(foundation::integerOf(out["walker_id"]))) out["walker"] = std::move(*driver);
  }
  return out;
}

// Coupons and promotions

std::vector<Value> Store::coupons(long long ownerId, const std::string& runningType) const {
  // An empty runningType returns all of the owner's coupons.
  auto guard = lock();
  if (runningType.empty()) {
    return records(db_->query("SELECT record FROM coupons WHERE owner_id = ? ORDER BY id", {ownerId}));
  }
  return records(db_->query("SELECT record FROM coupons WHERE owner_id = ? AND running_type = ? ORDER BY id",
                            {ownerId, runningType}));
}

std::optional<Value> Store::coupon(long long couponId) const {
  return recordOf("SELECT record FROM coupons WHERE id = ?", couponId);
}

// Returns 0 for an unknown coupon.
long long Store::couponOwner(long long couponId) const {
  auto guard = lock();
  auto row = db_->queryOne("SELECT owner_id FROM coupons WHERE id = ?", {couponId});
  return row ? cellInteger(row->at(0)) : 0;
}

// The owner and running type come as arguments, not from the record, and fill the columns used to
// filter.
void Store::putCoupon(Value coupon, long long ownerId, const std::string& runningType) {
  auto guard = lock();
  db_->execute("INSERT OR REPLACE INTO coupons (id, owner_id, running_type, record) VALUES (?, ?, ?, ?)",
               {foundation::integerOf(coupon["id"]), ownerId, runningType, coupon.dump()});
}

// Only the record column is rewritten, so the coupon keeps the owner and running type it was put
// with.
bool Store::updateCoupon(long long couponId, const std::function<void(Value&)>& change) {
  auto guard = lock();
  auto record = coupon(couponId);
  if (!record) return false;
  change(*record);
  db_->execute("UPDATE coupons SET record = ? WHERE id = ?", {record->dump(), couponId});
  return true;
}

std::vector<Value> Store::promotions() const {
  auto guard = lock();
  return records(db_->query("SELECT record FROM promotions ORDER BY id"));
}

std::optional<Value> Store::promotion(long long promotionId) const {
  return recordOf("SELECT record FROM promotions WHERE id = ?", promotionId);
}

void Store::putPromotion(Value promotion) {
  auto guard = lock();
  db_->execute("INSERT OR REPLACE INTO promotions (id, record) VALUES (?, ?)",
               {foundation::integerOf(promotion["id"]), promotion.dump()});
}

// SMS codes and payments

long long Store::addVerifyCode(const std::string& phone, const std::string& code, double sentAt) {
  // Each send adds a new row; older codes for the phone are kept.
  auto guard = lock();
  db_->execute("INSERT INTO verify_codes (phone, code, sent_at) VALUES (?, ?, ?)", {phone, code, sentAt});
  return db_->lastInsertId();
}

std::optional<Store::VerifyCode> Store::verifyCode(long long verifyId) const {
  auto guard = lock();
  auto row =
      db_->queryOne("SELECT id, phone, code, sent_at, used FROM verify_codes WHERE id = ?", {verifyId});
  if (!row) return std::nullopt;
  // used is stored as an integer; any nonzero value counts as used.
  return VerifyCode{cellInteger(row->at(0)), cellText(row->at(1)), cellText(row->at(2)), cellReal(row->at(3)),
                    cellInteger(row->at(4)) != 0};
}

// The newest code by id, returned even if it has already been used.
std::optional<Store::VerifyCode> Store::lastVerifyCode(const std::string& phone) const {
  auto guard = lock();
  auto row = db_->queryOne("SELECT id FROM verify_codes WHERE phone = ? ORDER BY id DESC LIMIT 1", {phone});
  if (!row) return std::nullopt;
  return verifyCode(cellInteger(row->at(0)));
}

// An unknown id updates no row and nothing reports it.
void Store::useVerifyCode(long long verifyId) {
  auto guard = lock();
  db_->execute("UPDATE verify_codes SET used = 1 WHERE id = ?", {verifyId});
}

// The new row's id is returned but not written into the stored record.
long long Store::addPayment(Value payment) {
  auto guard = lock();
  db_->execute("INSERT INTO payments (order_id, channel, trade_no, record) VALUES (?, ?, ?, ?)",
               {payment.value("order_id", 0LL), payment.value("channel", ""), payment.value("trade_no", ""),
                payment.dump()});
  return db_->lastInsertId();
}

std::vector<Value> Store::payments(long long orderId) const {
  auto guard = lock();
  return records(db_->query("SELECT record FROM payments WHERE order_id = ? ORDER BY id", {orderId}));
}

// With several matching rows, queryOne returns one of them.
std::optional<Value> Store::paymentByTrade(const std::string& channel, const std::string& tradeNo) const {
  auto guard = lock();
  auto row =
      db_->queryOne("SELECT record FROM payments WHERE channel = ? AND trade_no = ?", {channel, tradeNo});
  if (!row) return std::nullopt;
  return parsed(row->at(0));
}

// prepay_id and out_trade_no are both unique keys, so each lookup below finds at most one prepay.
void Store::addPrepay(Value prepay) {
  auto guard = lock();
  db_->execute("INSERT INTO prepays (prepay_id, out_trade_no, record) VALUES (?, ?, ?)",
               {prepay.value("prepay_id", ""), prepay.value("out_trade_no", ""), prepay.dump()});
}

std::optional<Value> Store::prepayByTrade(const std::string& outTradeNo) const {
  return prepayWhere("SELECT record FROM prepays WHERE out_trade_no = ?", outTradeNo);
}

std::optional<Value> Store::prepayById(const std::string& prepayId) const {
  return prepayWhere("SELECT record FROM prepays WHERE prepay_id = ?", prepayId);
}

// sql must select the record and take the key as its only parameter.
std::optional<Value> Store::prepayWhere(const char* sql, const std::string& key) const {
  auto guard = lock();
  auto row = db_->queryOne(sql, {key});
  if (!row) return std::nullopt;
  return parsed(row->at(0));
}

// Push installations

void Store::putInstallation(long long ownerId, const std::string& deviceToken) {
  // The device token is the key, so registering it again moves it to the new owner.
  auto guard = lock();
  db_->execute("INSERT OR REPLACE INTO push_installations (device_token, owner_id) VALUES (?, ?)",
               {deviceToken, ownerId});
}

// No ORDER BY, so the pairs come in whatever order SQLite returns them.
std::vector<std::pair<long long, std::string>> Store::installations() const {
  auto guard = lock();
  std::vector<std::pair<long long, std::string>> out;
  for (const auto& row : db_->query("SELECT owner_id, device_token FROM push_installations"))
    out.emplace_back(cellInteger(row.at(0)), cellText(row.at(1)));
  return out;
}

}  // namespace sandbox
