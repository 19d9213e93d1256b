#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tlvo {

// The name of a table or a column. Names are fixed in the code: a SqlName can only be made from a
// compile-time constant of letters, digits and underscores (not starting with a digit), so nothing
// that reached the app from outside can become part of a statement. The empty name exists so that
// the operations keep their answer for "no table".
class SqlName {
 public:
  consteval SqlName(const char* text) : text_(text) {
    for (const char* p = text; *p != '\0'; ++p) {
      const bool letter = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || *p == '_';
      const bool digit = *p >= '0' && *p <= '9';
      if (!letter && !(digit && p != text)) throw "a table or column name is letters, digits and underscores";
    }
  }
  constexpr std::string_view text() const { return text_; }
  constexpr bool empty() const { return *text_ == '\0'; }

 private:
  const char* text_;
};

// A column definition of createList: the name and its declared type ("name text"), or the name
// alone.
enum class ColumnType { Text, Untyped };
struct ColumnDef {
  SqlName name;
  ColumnType type = ColumnType::Text;
};

// Which rows a delete or a search applies to: every row, or the rows whose columns equal the
// given texts (all of them). Values are bound, never spliced into the statement.
class Condition {
 public:
  static Condition everyRow() { return Condition(); }
  static Condition where(SqlName column, std::string value) {
    return Condition().andWhere(column, std::move(value));
  }
  Condition andWhere(SqlName column, std::string value) &&;

  struct Term {
    SqlName column;
    std::string value;
  };
  const std::vector<Term>& terms() const { return terms_; }

 private:
  Condition() = default;
  std::vector<Term> terms_;
};

// A row as a list: the text of every column in table order, the ID column first. A NULL cell, and
// a cell that is not valid UTF-8, read as the empty text.
using ListRow = std::vector<std::string>;
// A row as a dictionary from column name to text; NULL and empty cells are left out, a cell that
// is not valid UTF-8 reads as the empty text.
using DictRow = std::map<std::string, std::string>;

// One open of the database file. Its operations are those of DbFile, with the same arguments and
// results, run on this open file; it finalizes what it prepared and closes the file when it goes.
class DbSession {
 public:
  ~DbSession();
  DbSession(const DbSession&) = delete;
  DbSession& operator=(const DbSession&) = delete;

  bool createList(SqlName table, std::span<const ColumnDef> columns);
  bool insertList(SqlName table, std::span<const SqlName> columns, std::span<const std::string> values);
  bool updateList(SqlName table, std::span<const SqlName> columns, std::span<const std::string> values,
                  SqlName keyColumn, const std::string& keyValue);
  bool deleteList(SqlName table, const Condition& condition);
  std::optional<int> deleteRows(SqlName table, const Condition& condition);
  bool dropTableWithTableName(SqlName table);
  std::optional<std::vector<ListRow>> getAllList(SqlName table);
  std::optional<std::vector<DictRow>> dataTableWithName(SqlName table);
  std::optional<std::vector<ListRow>> searchListByValue(SqlName table, const Condition& condition);
  int searchListCount(SqlName table);
  std::optional<std::string> searchKeyValue(SqlName table, SqlName column);

 private:
  friend class DbFile;
  explicit DbSession(sqlite3* db) : db_(db) {}

  // Runs one changing statement with its values bound; true when it completed.
  bool run(const std::string& sql, std::span<const std::string> values);
  // Prepares and binds a query; null when it does not prepare.
  sqlite3_stmt* query(const std::string& sql, std::span<const std::string> values);
  sqlite3_stmt* prepared(const std::string& sql);
  template <typename Row, typename MakeRow>
  std::optional<std::vector<Row>> rows(const std::string& sql, std::span<const std::string> values,
                                       MakeRow makeRow);
  // Inside a transaction: false once SQLite has rolled it back on its own.
  bool usable();

  sqlite3* db_;
  std::map<std::string, sqlite3_stmt*> statements_;  // kept for the session: a batch reuses them
  bool inTransaction_ = false;
  bool transactionLost_ = false;
};

// The app's only road to its SQLite file, "LocalFile.sqlite" in the Documents folder. Every
// operation opens the file, runs its one statement and closes the file again, so each one sees
// the file as the previous one left it; none reports why it failed. All values are texts: callers
// format numbers before they hand them over. Main thread only (but the operations that take a path).
//
// Larger writes can run on the store worker instead (transactionInBackground, or fileWorkInBackground
// for work on the whole file); an operation on a table such work touches waits for it first, so it
// still sees the file as the work left it, and an operation that changes the file waits for all of
// it (the file takes one writer at a time).
//
// The file keeps its changes in a write-ahead log (journal mode WAL, synchronous NORMAL): a
// statement's changes are the file's at once for every later open, a crash of the app loses none
// of them, and the store worker brings them to the disk (a checkpoint) right after each change, off
// the main thread. A power cut may lose what had not reached the disk yet, never more.
class DbFile {
 public:
  static DbFile& sharedInstance();

  // <Documents>/LocalFile.sqlite
  std::string dataFilePath() const;
  // 39 column names of orderTable with their positions "1" to "39" (read by searchKeyValue).
  const std::map<std::string, std::string>& allField() const { return allField_; }

  // create table if not exists, ID INTEGER PRIMARY KEY AUTOINCREMENT first. NO for an empty name
  // or an empty list.
  static bool createList(SqlName table, std::span<const ColumnDef> columns);
  // One row with these columns. NO for an empty name, empty or unequal lists (without opening the
  // file), or a failing statement.
  static bool insertList(SqlName table, std::span<const SqlName> columns,
                         std::span<const std::string> values);
  // Sets the columns of the rows whose keyColumn equals keyValue. NO for empty or unequal lists.
  static bool updateList(SqlName table, std::span<const SqlName> columns, std::span<const std::string> values,
                         SqlName keyColumn, const std::string& keyValue);
  static bool deleteList(SqlName table, const Condition& condition);
  // The same delete, telling how many rows it removed (0 when none matched); absent when
  // deleteList would say NO.
  static std::optional<int> deleteRows(SqlName table, const Condition& condition);
  static bool dropTableWithTableName(SqlName table);
  // Every row. Absent for an empty name or a statement that does not prepare (no such table); an
  // empty list when the file cannot be opened.
  static std::optional<std::vector<ListRow>> getAllList(SqlName table);
  static std::optional<std::vector<DictRow>> dataTableWithName(SqlName table);
  static std::optional<std::vector<ListRow>> searchListByValue(SqlName table, const Condition& condition);
  // Number of rows; 0 when the file cannot be opened or the statement fails.
  static int searchListCount(SqlName table);
  // The cell that allField places the column at, in the row with id 1; absent when there is none.
  static std::optional<std::string> searchKeyValue(SqlName table, SqlName column);

  // Several operations on one open of the file inside one transaction: each gives its own result
  // as above, and nothing of them is kept unless all that ran are committed together. False when
  // the file cannot be opened, SQLite gave up the transaction, or the commit failed. The work uses
  // the session it is given, never DbFile's own operations (they would open the file a second time).
  static bool transaction(const std::function<void(DbSession&)>& work);
  // The same for work that touches only these tables: held background work on other tables stays
  // held (see heldTransactionInBackground).
  static bool transaction(const std::vector<SqlName>& tables, const std::function<void(DbSession&)>& work);

  // The same transaction on the store worker, after every background work queued before it: the call
  // returns at once, and `done` (may be empty) runs later on the main loop with the result. `tables`
  // names the tables the work touches; until it has run, DbFile's operations on one of them (and
  // transaction(), on any) wait for it. The work runs on another thread: it must hold nothing the
  // main thread owns. It is outside work for the main run loop until `done` is posted.
  static void transactionInBackground(std::vector<SqlName> tables, std::function<void(DbSession&)> work,
                                      std::function<void(bool)> done = nullptr);
  // The same work, held back: it joins the worker's queue when the last copy of the returned hold
  // goes (on any thread), or as soon as something needs one of its tables first: an operation on it,
  // other background work on it, transaction() without tables, waitForBackgroundWork(), the end of
  // the process. Until then it costs the worker nothing, so that work that must not wait behind it
  // (a small write the next screen reads) can go first. It is outside work once it has joined.
  using Hold = std::shared_ptr<void>;
  [[nodiscard]] static Hold heldTransactionInBackground(std::vector<SqlName> tables,
                                                        std::function<void(DbSession&)> work,
                                                        std::function<void(bool)> done = nullptr);
  // Work on the file as a whole rather than inside one transaction (it may move the file aside and
  // begin another), given the file's path: on the store worker after every background work queued
  // before it (held work goes first), its result to `done` (may be empty) on the main loop, as above.
  // Until it has run, every DbFile operation on any table, and all background work after it, waits
  // for it. On the worker it uses the path-taking operations below, which wait for nothing.
  static void fileWorkInBackground(std::function<bool(const std::string& path)> work,
                                   std::function<void(bool)> done = nullptr);
  // Waits until every background work handed over so far has run (held work included).
  static void waitForBackgroundWork();

  // A transaction as transaction() above, on the file at path and at once: for work on the store
  // worker, which must not wait for the worker.
  static bool transactionAt(const std::string& path, const std::function<void(DbSession&)>& work);
  // The file at path when it cannot be opened or read (not a database, damaged, cut short, a folder
  // in its place) is moved aside, with its log, to "LocalFile.sqlite.damaged" ("...damaged-2" and on
  // when that is taken), never deleted, so that the next operation begins a new file. The path it
  // went to; absent when the file reads well or there is none. At once: work on the store worker
  // (fileWorkInBackground) runs it on dataFilePath(), with nothing else on the file meanwhile.
  static std::optional<std::string> setAsideIfUnreadable(const std::string& path);
  // Every row of a table of a file set aside, opened read-only: an empty list when the file has no
  // such table, absent when what it holds cannot be read.
  static std::optional<std::vector<ListRow>> rowsOfFileSetAside(const std::string& path, SqlName table);

 private:
  DbFile();
  // Opens the file at path (SQLite creates it when missing); null, with nothing left open, on failure.
  static std::unique_ptr<DbSession> openDB(const std::string& path);
  static bool runTransactionNow(const std::function<void(DbSession&)>& work);
  // A job of the store worker on the file's path; `tables` absent: the whole file.
  static Hold addBackgroundWork(std::optional<std::vector<SqlName>> tables,
                                std::function<bool(const std::string& path)> work,
                                std::function<void(bool)> done, bool held);
  // Before an operation on the table (none: on any table): lets held work on it go, then waits for
  // the queued work on it, or for all queued work when the operation `changes` the file.
  static void waitForWorkOn(std::optional<SqlName> table, bool changes);
  static void checkpointSoon();
  // Runs op on one open of the file, after the background work on the table; `changes`: a write.
  template <typename Result, typename Op>
  static Result withOpenFile(SqlName table, bool changes, Result whenUnopened, Op op);

  std::map<std::string, std::string> allField_;
};

}  // namespace tlvo
