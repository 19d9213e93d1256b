/*
 * Wraps one SQLite connection. query() prepares a statement, binds each Cell by its held type to
 * parameters 1, 2, …, steps through the rows and turns every column into a Cell by its storage
 * type; queryOne() and execute() are built on it. Transaction opens BEGIN IMMEDIATE, or a
 * savepoint when one is already open, and rolls back from its destructor unless commit() ran. The
 * cell helpers coerce a Cell to the wanted type.
 */
#include "sandbox/database.h"

#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace sandbox {

namespace {

struct StatementCloser {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// SQLITE_ROW and SQLITE_DONE count as success, so step results can pass through.
void check(sqlite3* db, int rc, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
  }
}

}  // namespace

long long cellInteger(const Cell& cell) {
  if (auto* i = std::get_if<long long>(&cell)) return *i;
  // A real is truncated toward zero (-3.9 gives -3); text goes through atoll, so "12ab" gives 12,
  // while other text and NULL give 0.
  if (auto* d = std::get_if<double>(&cell)) return static_cast<long long>(*d);
  if (auto* s = std::get_if<std::string>(&cell)) return std::atoll(s->c_str());
  return 0;
}

double cellReal(const Cell& cell) {
  if (auto* d = std::get_if<double>(&cell)) return *d;
  if (auto* i = std::get_if<long long>(&cell)) return static_cast<double>(*i);
  if (auto* s = std::get_if<std::string>(&cell)) return std::atof(s->c_str());
  return 0;
}

std::string cellText(const Cell& cell) {
  if (auto* s = std::get_if<std::string>(&cell)) return *s;
  if (auto* i = std::get_if<long long>(&cell)) return std::to_string(*i);
  // std::to_string prints six decimals: 2.5 becomes "2.500000".
  if (auto* d = std::get_if<double>(&cell)) return std::to_string(*d);
  return "";
}

Database::Database(const std::string& path) {
  std::string file = path.empty() ? ":memory:" : path;
  int rc = sqlite3_open_v2(file.c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // The handle may be allocated even when opening fails, so it is closed; closing a null handle
    // does nothing.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open " + file + ": " + message);
  }
  // A locked database is waited on for up to 2000 ms before a call fails as busy.
  sqlite3_busy_timeout(db_, 2000);
}

Database::~Database() {
  sqlite3_close(db_);
}

std::vector<Row> Database::query(const std::string& sql, const std::vector<Cell>& values) {
  sqlite3_stmt* raw = nullptr;
  check(db_, sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr), "prepare");
  // Owning the statement finalises it when bind or step throws.
  std::unique_ptr<sqlite3_stmt, StatementCloser> statement(raw);
  for (size_t i = 0; i < values.size(); ++i) {
    int index = static_cast<int>(i + 1);
    const Cell& v = values[i];
    int rc = SQLITE_OK;
    if (auto* n = std::get_if<long long>(&v)) {
      rc = sqlite3_bind_int64(raw, index, *n);
    } else if (auto* d = std::get_if<double>(&v)) {
      rc = sqlite3_bind_double(raw, index, *d);
    } else if (auto* s = std::get_if<std::string>(&v)) {
      // SQLITE_TRANSIENT makes SQLite keep its own copy of the text.
      rc = sqlite3_bind_text(raw, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else {
      rc = sqlite3_bind_null(raw, index);
    }
    check(db_, rc, "bind");
  }
  std::vector<Row> rows;
  for (;;) {
    int rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE) break;
    check(db_, rc, "step");
    Row row;
    int columns = sqlite3_column_count(raw);
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(raw, c)) {
        case SQLITE_INTEGER:
          row.emplace_back(static_cast<long long>(sqlite3_column_int64(raw, c)));
          break;
        case SQLITE_FLOAT:
          row.emplace_back(sqlite3_column_double(raw, c));
          break;
        case SQLITE_NULL:
          row.emplace_back(std::monostate{});
          break;
        // Text and blobs both land here; the length from sqlite3_column_bytes keeps embedded NUL
        // bytes, and it is read after sqlite3_column_text as SQLite expects.
        default: {
          auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
          row.emplace_back(std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(raw, c))));
        }
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<Row> Database::queryOne(const std::string& sql, const std::vector<Cell>& values) {
  auto rows = query(sql, values);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

int Database::execute(const std::string& sql, const std::vector<Cell>& values) {
  // Counts down the planned fault: after failAfterWrites(2) the first two calls run, and the third
  // throws before touching the database and leaves -1, so later calls run.
  if (writesBeforeFault_ >= 0 && writesBeforeFault_-- == 0) throw std::runtime_error("step: disk I/O error");
  query(sql, values);
  return sqlite3_changes(db_);
}

long long Database::lastInsertId() const {
  return sqlite3_last_insert_rowid(db_);
}

bool Database::inTransaction() const {
  return sqlite3_get_autocommit(db_) == 0;
}

void Database::script(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("schema: " + message);
  }
}

Transaction::Transaction(Database& db) : db_(db), nested_(db.inTransaction()) {
  // IMMEDIATE takes the write lock at the start, so another writer is turned away then rather than
  // mid-transaction; every nested level reuses the one savepoint name.
  db_.script(nested_ ? "SAVEPOINT nested" : "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (!done_) {
    try {
      // ROLLBACK TO leaves the savepoint open, so it is released after; errors are swallowed
      // because a destructor must not throw.
      db_.script(nested_ ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK");
    } catch (...) {
    }
  }
}

void Transaction::commit() {
  db_.script(nested_ ? "RELEASE nested" : "COMMIT");
  // Set only after the commit succeeds, so a failed COMMIT still rolls back in the destructor.
  done_ = true;
}

}  // namespace sandbox
