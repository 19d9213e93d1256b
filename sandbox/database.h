#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace sandbox {

// A value bound to a statement or read from a row: NULL, integer, real or text.
using Cell = std::variant<std::monostate, long long, double, std::string>;
using Row = std::vector<Cell>;

long long cellInteger(const Cell& cell);
double cellReal(const Cell& cell);
std::string cellText(const Cell& cell);

// One SQLite connection. Every value goes in as a bound parameter ("?"); statement texts are fixed in
// the code. Not safe from several threads at once: the owner serialises its calls.
class Database {
 public:
  // Opens (and creates) the file; ":memory:" or an empty path gives a private in-memory database.
  // Throws std::runtime_error when the file cannot be opened.
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs one statement with its bound values; returns the rows it yields. Throws on an SQL error.
  std::vector<Row> query(const std::string& sql, const std::vector<Cell>& values = {});
  // The first row, if any.
  std::optional<Row> queryOne(const std::string& sql, const std::vector<Cell>& values = {});
  // Runs one statement; returns the rows it changed.
  int execute(const std::string& sql, const std::vector<Cell>& values = {});
  long long lastInsertId() const;
  // Whether a transaction is open on the connection.
  bool inTransaction() const;

  // Runs several statements without values (schema set-up).
  void script(const std::string& sql);

  // A test hook: the call of execute() after the next `writes` ones throws, as a failing disk would
  // (nothing of it is written); later ones work again.
  void failAfterWrites(int writes) { writesBeforeFault_ = writes; }

 private:
  sqlite3* db_ = nullptr;
  int writesBeforeFault_ = -1;  // -1: no fault planned
};

// A transaction that rolls back unless committed. One begun inside another is a part of it: ended
// uncommitted, only its own writes are undone; committed, its writes stay for the outer one to commit.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  const bool nested_;
  bool done_ = false;
};

}  // namespace sandbox
