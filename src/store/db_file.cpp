#include "store/db_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/serial_queue.h"
#include "platform/foundation/unicode_text.h"
#include "store/local_tables.h"

namespace tlvo {

namespace {

constexpr const char* kFileName = "LocalFile.sqlite";

// allField numbers the columns of orderTable in their order, all but these two.
constexpr std::array<SqlName, 2> kColumnsNotNumbered = {"startAddress", "payment_status"};

// The text of a cell; NULL and invalid UTF-8 read as the empty text.
std::string cellText(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  if (text == nullptr) return {};
  const std::string_view cell(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
  if (!foundation::isValidUTF8(cell)) return {};
  return std::string(cell);
}

ListRow listRow(sqlite3_stmt* stmt) {
  const int count = sqlite3_column_count(stmt);
  ListRow row;
  row.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) row.push_back(cellText(stmt, i));
  return row;
}

DictRow dictRow(sqlite3_stmt* stmt) {
  const int count = sqlite3_column_count(stmt);
  DictRow row;
  for (int i = 0; i < count; ++i) {
    if (sqlite3_column_bytes(stmt, i) == 0) continue;  // NULL or empty
    row[sqlite3_column_name(stmt, i)] = cellText(stmt, i);
  }
  return row;
}

std::string name(SqlName n) {
  return std::string(n.text());
}

// " where a = ? and b = ?" with the values to bind, or " where 1=1" for every row.
std::string whereClause(const Condition& condition, std::vector<std::string>& values) {
  if (condition.terms().empty()) return " where 1=1";
  std::string sql = " where ";
  for (size_t i = 0; i < condition.terms().size(); ++i) {
    const auto& term = condition.terms()[i];
    if (i > 0) sql += " and ";
    sql += name(term.column) + " = ?";
    values.push_back(term.value);
  }
  return sql;
}

bool sameNonEmptyLength(std::span<const SqlName> columns, std::span<const std::string> values) {
  return !columns.empty() && !values.empty() && columns.size() == values.size();
}

// How long an open waits for another's write to end (the store worker's, at most a batch).
constexpr int kBusyTimeoutMs = 10000;

// The store worker: a thread for the background transactions and one for the checkpoints, so that a
// transaction never waits behind the disk.
struct StoreWorker {
  StoreWorker() { foundation::RunLoop::main(); }  // made first, so that it outlives the worker's posts
  // Work held back at the end still runs before the queue ends.
  ~StoreWorker();

  // Background work not known to have run yet, in the order it was handed over, with the tables it
  // touches (none: the whole file): queued (its ticket) or held back (no ticket yet; its job waits here).
  struct Pending {
    uint64_t id;
    std::optional<std::vector<SqlName>> tables;
    uint64_t ticket = 0;
    std::function<void()> job;
  };
  bool touches(const Pending& work, std::optional<SqlName> table) const {
    return !table || !work.tables || std::any_of(work.tables->begin(), work.tables->end(), [&](SqlName t) {
      return t.text() == table->text();
    });
  }
  // Queues the held work that touches the table (none: every held work), in the order it came.
  // With pendingMutex held.
  void releaseHeld(std::optional<SqlName> table) {
    for (auto& work : pending) {
      if (work.ticket == 0 && touches(work, table)) queueJob(work);
    }
  }
  void queueJob(Pending& work) {
    foundation::RunLoop::main().beginOutsideWork();  // ended by the job, after it posted its result
    work.ticket = queue.async(std::move(work.job));
    work.job = nullptr;
  }

  // A hold may be let go on any thread, so the list has its own lock.
  std::mutex pendingMutex;
  std::deque<Pending> pending;
  uint64_t nextId = 1;
  // The files a checkpoint is queued for.
  std::mutex mutex;
  std::vector<std::string> checkpointsDue;
  // Last, so that they end first (the transactions before the checkpoints they queue): the jobs they
  // still run at the end use the members above.
  foundation::SerialQueue checkpoints;
  foundation::SerialQueue queue;
};

// Set once the worker has begun to end; a hold that goes after that has nothing left to let go.
std::atomic<bool> storeWorkerEnding = false;

StoreWorker::~StoreWorker() {
  std::lock_guard lock(pendingMutex);
  storeWorkerEnding = true;
  releaseHeld(std::nullopt);
}

StoreWorker& storeWorker() {
  static StoreWorker worker;
  return worker;
}

// Brings what the write-ahead log holds into the file and onto the disk, on the checkpoint thread: a
// file whose checkpoint is already queued is not queued again. A file that is gone stays gone (the
// checkpoint never creates one). It takes no lock a writer waits for.
void checkpoint(const std::string& path) {
  auto& worker = storeWorker();
  {
    std::lock_guard lock(worker.mutex);
    std::erase(worker.checkpointsDue, path);
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
  sqlite3_close(db);
}

// Queues a checkpoint of the file unless one is queued already. Any thread.
void queueCheckpoint(const std::string& path) {
  auto& worker = storeWorker();
  {
    std::lock_guard lock(worker.mutex);
    if (std::find(worker.checkpointsDue.begin(), worker.checkpointsDue.end(), path) !=
        worker.checkpointsDue.end())
      return;
    worker.checkpointsDue.push_back(path);
  }
  worker.checkpoints.async([path] { checkpoint(path); });
}

// Opens the file with the settings every open shares; null on failure.
sqlite3* openFile(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // Closing leaves the log to the worker's checkpoint, which does it off the main thread.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // A file that is no database fails here and then at every statement, as it would without this.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  return db;
}

}  // namespace

Condition Condition::andWhere(SqlName column, std::string value) && {
  terms_.push_back({column, std::move(value)});
  return std::move(*this);
}

// ---- DbSession

DbSession::~DbSession() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

bool DbSession::usable() {
  if (inTransaction_ && !transactionLost_ && sqlite3_get_autocommit(db_) != 0) transactionLost_ = true;
  return !transactionLost_;
}

sqlite3_stmt* DbSession::prepared(const std::string& sql) {
  if (auto it = statements_.find(sql); it != statements_.end()) {
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return it->second;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
  statements_.emplace(sql, stmt);
  return stmt;
}

sqlite3_stmt* DbSession::query(const std::string& sql, std::span<const std::string> values) {
  if (!usable()) return nullptr;
  sqlite3_stmt* stmt = prepared(sql);
  if (stmt == nullptr) return nullptr;
  for (size_t i = 0; i < values.size(); ++i) {
    if (sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i].data(), static_cast<int>(values[i].size()),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
      return nullptr;
    }
  }
  return stmt;
}

bool DbSession::run(const std::string& sql, std::span<const std::string> values) {
  sqlite3_stmt* stmt = query(sql, values);
  if (stmt == nullptr) return false;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  sqlite3_reset(stmt);
  const bool ok = rc == SQLITE_DONE;
  if (!ok) usable();
  return ok;
}

template <typename Row, typename MakeRow>
std::optional<std::vector<Row>> DbSession::rows(const std::string& sql, std::span<const std::string> values,
                                                MakeRow makeRow) {
  sqlite3_stmt* stmt = query(sql, values);
  if (stmt == nullptr) return std::nullopt;
  std::vector<Row> out;
  while (sqlite3_step(stmt) == SQLITE_ROW) out.push_back(makeRow(stmt));
  sqlite3_reset(stmt);
  return out;
}

bool DbSession::createList(SqlName table, std::span<const ColumnDef> columns) {
  if (table.empty() || columns.empty()) return false;
  std::string sql = "create table if not exists " + name(table) + "(ID INTEGER PRIMARY KEY AUTOINCREMENT";
  for (const auto& column : columns) {
    sql += ", " + name(column.name) + (column.type == ColumnType::Text ? " text " : " ");
  }
  sql += ")";
  return run(sql, {});
}

bool DbSession::insertList(SqlName table, std::span<const SqlName> columns,
                           std::span<const std::string> values) {
  if (table.empty() || !sameNonEmptyLength(columns, values)) return false;
  std::string sql = "INSERT INTO " + name(table) + " (";
  std::string marks;
  for (size_t i = 0; i < columns.size(); ++i) {
    sql += (i > 0 ? ", " : "") + name(columns[i]);
    marks += i > 0 ? ", ?" : "?";
  }
  sql += ") VALUES (" + marks + ")";
  return run(sql, values);
}

bool DbSession::updateList(SqlName table, std::span<const SqlName> columns,
                           std::span<const std::string> values, SqlName keyColumn,
                           const std::string& keyValue) {
  if (table.empty() || !sameNonEmptyLength(columns, values)) return false;
  std::string sql = "update " + name(table) + " set ";
  std::vector<std::string> bound(values.begin(), values.end());
  for (size_t i = 0; i < columns.size(); ++i) sql += (i > 0 ? ", " : " ") + name(columns[i]) + " = ? ";
  sql += " WHERE " + name(keyColumn) + " = ?";
  bound.push_back(keyValue);
  return run(sql, bound);
}

bool DbSession::deleteList(SqlName table, const Condition& condition) {
  return deleteRows(table, condition).has_value();
}

std::optional<int> DbSession::deleteRows(SqlName table, const Condition& condition) {
  if (table.empty()) return std::nullopt;
  std::vector<std::string> values;
  const std::string sql = "delete from " + name(table) + whereClause(condition, values);
  if (!run(sql, values)) return std::nullopt;
  return sqlite3_changes(db_);
}

bool DbSession::dropTableWithTableName(SqlName table) {
  if (table.empty()) return false;
  return run("drop table IF EXISTS " + name(table), {});
}

std::optional<std::vector<ListRow>> DbSession::getAllList(SqlName table) {
  if (table.empty()) return std::nullopt;
  return rows<ListRow>("SELECT * FROM " + name(table), {}, listRow);
}

std::optional<std::vector<DictRow>> DbSession::dataTableWithName(SqlName table) {
  if (table.empty()) return std::nullopt;
  return rows<DictRow>("SELECT * FROM " + name(table), {}, dictRow);
}

std::optional<std::vector<ListRow>> DbSession::searchListByValue(SqlName table, const Condition& condition) {
  if (table.empty()) return std::nullopt;
  std::vector<std::string> values;
  const std::string sql = "SELECT * from " + name(table) + whereClause(condition, values);
  return rows<ListRow>(sql, values, listRow);
}

int DbSession::searchListCount(SqlName table) {
  if (table.empty()) return 0;
  auto counted = rows<int>("SELECT count(*) from " + name(table), {},
                           [](sqlite3_stmt* stmt) { return sqlite3_column_int(stmt, 0); });
  return counted && !counted->empty() ? counted->front() : 0;
}

std::optional<std::string> DbSession::searchKeyValue(SqlName table, SqlName column) {
  if (table.empty()) return std::nullopt;
  const auto& fields = DbFile::sharedInstance().allField();
  const auto position = fields.find(name(column));
  if (position == fields.end()) return std::nullopt;
  auto found = rows<ListRow>("select * from " + name(table) + " where id=1", {}, listRow);
  if (!found || found->empty()) return std::nullopt;
  const auto index = static_cast<size_t>(std::stoi(position->second));
  if (index >= found->front().size()) return std::nullopt;
  return found->front()[index];
}

// ---- DbFile

DbFile::DbFile() {
  size_t position = 0;
  for (SqlName column : tables::kOrderColumns) {
    const bool numbered = std::ranges::none_of(
        kColumnsNotNumbered, [column](SqlName skipped) { return skipped.text() == column.text(); });
    if (numbered) allField_[std::string(column.text())] = std::to_string(++position);
  }
}

DbFile& DbFile::sharedInstance() {
  static DbFile instance;
  return instance;
}

std::string DbFile::dataFilePath() const {
  return foundation::Paths::documents() + "/" + kFileName;
}

std::unique_ptr<DbSession> DbFile::openDB(const std::string& path) {
  sqlite3* db = openFile(path);
  if (db == nullptr) return nullptr;
  return std::unique_ptr<DbSession>(new DbSession(db));
}

template <typename Result, typename Op>
Result DbFile::withOpenFile(SqlName table, bool changes, Result whenUnopened, Op op) {
  waitForWorkOn(table, changes);
  auto session = openDB(sharedInstance().dataFilePath());
  if (!session) return whenUnopened;
  Result result = op(*session);
  session.reset();
  if (changes) checkpointSoon();
  return result;
}

void DbFile::waitForWorkOn(std::optional<SqlName> table, bool changes) {
  auto& worker = storeWorker();
  uint64_t last = 0;
  {
    std::lock_guard lock(worker.pendingMutex);
    const uint64_t finished = worker.queue.finished();
    std::erase_if(worker.pending,
                  [&](const auto& work) { return work.ticket != 0 && work.ticket <= finished; });
    worker.releaseHeld(table);
    // A reader waits for the work on its table; a writer for every queued work as well, since the file
    // takes one writer at a time.
    for (const auto& work : worker.pending) {
      if (work.ticket != 0 && (changes || worker.touches(work, table))) last = std::max(last, work.ticket);
    }
  }
  if (last > 0) worker.queue.waitFor(last);
}

void DbFile::checkpointSoon() {
  queueCheckpoint(sharedInstance().dataFilePath());
}

void DbFile::waitForBackgroundWork() {
  auto& worker = storeWorker();
  {
    std::lock_guard lock(worker.pendingMutex);
    worker.releaseHeld(std::nullopt);
  }
  worker.queue.waitUntilIdle();
  worker.checkpoints.waitUntilIdle();
}

namespace {

// True when the file at path opens and SQLite finds its pages whole. Read-only: nothing is written
// to a file that may be damaged.
bool readsWell(const std::string& path) {
  sqlite3* db = nullptr;
  bool ok = false;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
      const unsigned char* answer = sqlite3_column_text(check, 0);
      ok = answer != nullptr && std::string_view(reinterpret_cast<const char*>(answer)) == "ok";
    }
    sqlite3_finalize(check);
  }
  sqlite3_close(db);
  return ok;
}

}  // namespace

std::optional<std::string> DbFile::setAsideIfUnreadable(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(path, error)) || readsWell(path)) return std::nullopt;
  const std::optional<std::string> aside = foundation::setAside(path);
  if (!aside) return std::nullopt;
  // The log and its index go with the file, under the names SQLite looks for next to the new one.
  for (const char* suffix : {"-wal", "-shm"}) {
    if (fs::exists(fs::symlink_status(path + suffix, error)))
      fs::rename(path + suffix, *aside + suffix, error);
  }
  return aside;
}

std::optional<std::vector<ListRow>> DbFile::rowsOfFileSetAside(const std::string& path, SqlName table) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return std::nullopt;
  }
  DbSession session(db);
  const std::string name(table.text());
  auto tables =
      session.rows<ListRow>("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?",
                            std::span<const std::string>(&name, 1), [](sqlite3_stmt*) { return ListRow{}; });
  if (!tables) return std::nullopt;
  if (tables->empty()) return std::vector<ListRow>{};
  return session.getAllList(table);
}

bool DbFile::createList(SqlName table, std::span<const ColumnDef> columns) {
  if (table.empty() || columns.empty()) return false;
  return withOpenFile(table, true, false, [&](DbSession& s) { return s.createList(table, columns); });
}

bool DbFile::insertList(SqlName table, std::span<const SqlName> columns,
                        std::span<const std::string> values) {
  if (table.empty() || !sameNonEmptyLength(columns, values)) return false;
  return withOpenFile(table, true, false, [&](DbSession& s) { return s.insertList(table, columns, values); });
}

bool DbFile::updateList(SqlName table, std::span<const SqlName> columns, std::span<const std::string> values,
                        SqlName keyColumn, const std::string& keyValue) {
  if (table.empty() || !sameNonEmptyLength(columns, values)) return false;
  return withOpenFile(table, true, false, [&](DbSession& s) {
    return s.updateList(table, columns, values, keyColumn, keyValue);
  });
}

bool DbFile::deleteList(SqlName table, const Condition& condition) {
  return deleteRows(table, condition).has_value();
}

std::optional<int> DbFile::deleteRows(SqlName table, const Condition& condition) {
  if (table.empty()) return std::nullopt;
  return withOpenFile(table, true, std::optional<int>(),
                      [&](DbSession& s) { return s.deleteRows(table, condition); });
}

bool DbFile::dropTableWithTableName(SqlName table) {
  if (table.empty()) return false;
  return withOpenFile(table, true, false, [&](DbSession& s) { return s.dropTableWithTableName(table); });
}

std::optional<std::vector<ListRow>> DbFile::getAllList(SqlName table) {
  if (table.empty()) return std::nullopt;
  return withOpenFile(table, false, std::optional<std::vector<ListRow>>(std::vector<ListRow>{}),
                      [&](DbSession& s) { return s.getAllList(table); });
}

std::optional<std::vector<DictRow>> DbFile::dataTableWithName(SqlName table) {
  if (table.empty()) return std::nullopt;
  return withOpenFile(table, false, std::optional<std::vector<DictRow>>(std::vector<DictRow>{}),
                      [&](DbSession& s) { return s.dataTableWithName(table); });
}

std::optional<std::vector<ListRow>> DbFile::searchListByValue(SqlName table, const Condition& condition) {
  if (table.empty()) return std::nullopt;
  return withOpenFile(table, false, std::optional<std::vector<ListRow>>(std::vector<ListRow>{}),
                      [&](DbSession& s) { return s.searchListByValue(table, condition); });
}

int DbFile::searchListCount(SqlName table) {
  if (table.empty()) return 0;
  return withOpenFile(table, false, 0, [&](DbSession& s) { return s.searchListCount(table); });
}

std::optional<std::string> DbFile::searchKeyValue(SqlName table, SqlName column) {
  if (table.empty()) return std::nullopt;
  return withOpenFile(table, false, std::optional<std::string>(),
                      [&](DbSession& s) { return s.searchKeyValue(table, column); });
}

bool DbFile::transaction(const std::function<void(DbSession&)>& work) {
  waitForWorkOn(std::nullopt, true);
  return runTransactionNow(work);
}

bool DbFile::transaction(const std::vector<SqlName>& tables, const std::function<void(DbSession&)>& work) {
  for (SqlName table : tables) waitForWorkOn(table, true);
  return runTransactionNow(work);
}

bool DbFile::runTransactionNow(const std::function<void(DbSession&)>& work) {
  bool committed = transactionAt(sharedInstance().dataFilePath(), work);
  checkpointSoon();
  return committed;
}

bool DbFile::transactionAt(const std::string& path, const std::function<void(DbSession&)>& work) {
  auto session = openDB(path);
  if (!session) return false;
  if (!session->run("BEGIN", {})) return false;
  session->inTransaction_ = true;
  work(*session);
  if (!session->usable()) return false;  // SQLite already rolled it back
  if (session->run("COMMIT", {})) return true;
  sqlite3_exec(session->db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

namespace {

// Lets held background work go when the last copy of its hold goes.
class HeldWork {
 public:
  explicit HeldWork(uint64_t id) : id_(id) {}
  ~HeldWork() {
    if (storeWorkerEnding) return;
    auto& worker = storeWorker();
    std::lock_guard lock(worker.pendingMutex);
    for (auto& work : worker.pending) {
      if (work.id == id_ && work.ticket == 0) worker.queueJob(work);
    }
  }
  HeldWork(const HeldWork&) = delete;
  HeldWork& operator=(const HeldWork&) = delete;

 private:
  uint64_t id_;
};

}  // namespace

DbFile::Hold DbFile::addBackgroundWork(std::optional<std::vector<SqlName>> tables,
                                       std::function<bool(const std::string& path)> work,
                                       std::function<void(bool)> done, bool held) {
  auto& worker = storeWorker();
  std::string path = sharedInstance().dataFilePath();
  auto job = [path, work = std::move(work), done = std::move(done)]() mutable {
    bool result = work(path);
    work = nullptr;
    auto& loop = foundation::RunLoop::main();
    loop.post([done = std::move(done), result] {
      if (done) done(result);
    });
    loop.endOutsideWork();  // after the post: the loop sees one or the other
    // A job of its own: whoever waits for this work need not wait for the disk as well.
    queueCheckpoint(path);
  };
  std::lock_guard lock(worker.pendingMutex);
  // Held work on the same tables goes first, so that works on one table run in the order they came.
  if (!tables) worker.releaseHeld(std::nullopt);
  for (SqlName table : tables.value_or(std::vector<SqlName>{})) worker.releaseHeld(table);
  auto& added = worker.pending.emplace_back(
      StoreWorker::Pending{worker.nextId++, std::move(tables), 0, std::move(job)});
  if (!held) {
    worker.queueJob(added);
    return nullptr;
  }
  return std::make_shared<HeldWork>(added.id);
}

namespace {

std::function<bool(const std::string&)> transactionJob(std::function<void(DbSession&)> work) {
  return [work = std::move(work)](const std::string& path) { return DbFile::transactionAt(path, work); };
}

}  // namespace

void DbFile::transactionInBackground(std::vector<SqlName> tables, std::function<void(DbSession&)> work,
                                     std::function<void(bool)> done) {
  addBackgroundWork(std::move(tables), transactionJob(std::move(work)), std::move(done), false);
}

DbFile::Hold DbFile::heldTransactionInBackground(std::vector<SqlName> tables,
                                                 std::function<void(DbSession&)> work,
                                                 std::function<void(bool)> done) {
  return addBackgroundWork(std::move(tables), transactionJob(std::move(work)), std::move(done), true);
}

void DbFile::fileWorkInBackground(std::function<bool(const std::string& path)> work,
                                  std::function<void(bool)> done) {
  addBackgroundWork(std::nullopt, std::move(work), std::move(done), false);
}

}  // namespace tlvo
