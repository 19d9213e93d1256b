/*
 * Checks DbFile's static table calls through a three-column people table. Each test builds the
 * table with makePeople or createList, then acts through insert, update, delete, search and
 * transaction calls, and reads the result back through all(). all() turns a missing table into the
 * single row {"absent"}, so a missing table and an empty one compare differently. breakTheFile,
 * dbPath, dbExists and tableNames come from the StoreTest fixture. The held-work test runs the
 * main RunLoop on this thread to receive the completions that background work reports.
 */
#include "store/db_file.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"
#include "store_fixture.h"

namespace {

using tlvo::ColumnDef;
using tlvo::ColumnType;
using tlvo::Condition;
using tlvo::DbFile;
using tlvo::DbSession;
using tlvo::DictRow;
using tlvo::ListRow;
using tlvo::SqlName;

constexpr SqlName kPeople = "people";
// note is declared Untyped, and the schema check in CreateTwice shows it stored as a bare column
// name with no "text" type after it.
constexpr std::array<ColumnDef, 3> kPeopleDefs = {{{"name"}, {"city"}, {"note", ColumnType::Untyped}}};
// Values are matched to these columns by position. Read rows come back as ID followed by these
// three, so row[1] is always the name.
constexpr std::array<SqlName, 3> kPeopleColumns = {"name", "city", "note"};

class DbFileTest : public storetest::StoreTest {
 protected:
  // An ASSERT_TRUE inside a void helper returns only from the helper, so a caller goes on running
  // after a failed create or insert here.
  void makePeople(const std::vector<std::array<std::string, 3>>& rows) {
    ASSERT_TRUE(DbFile::createList(kPeople, kPeopleDefs));
    for (const auto& row : rows) ASSERT_TRUE(DbFile::insertList(kPeople, kPeopleColumns, row));
  }
  // A failed read yields one row holding "absent", so an expected empty vector cannot match a
  // table that is not there.
  static std::vector<ListRow> all() {
    return DbFile::getAllList(kPeople).value_or(std::vector<ListRow>{{"absent"}});
  }
};

TEST_F(DbFileTest, FileIsLocalFileSqliteInDocuments) {
  EXPECT_EQ(dbPath(), foundation::Paths::documents() + "/LocalFile.sqlite");
}

// The second createList reports success without replacing the table. The row inserted between the
// two calls survives, and sqlite_master still holds one entry.
TEST_F(DbFileTest, CreateTwiceKeepsOneTableAndSaysYesBothTimes) {
  EXPECT_TRUE(DbFile::createList(kPeople, kPeopleDefs));
  ASSERT_TRUE(DbFile::insertList(kPeople, kPeopleColumns, std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(DbFile::createList(kPeople, kPeopleDefs));
  EXPECT_EQ(tableNames(), std::vector<std::string>{"people"});
  EXPECT_EQ(all(), (std::vector<ListRow>{{"1", "a", "b", "c"}}));
  // sqlite_master is read in the dictionary shape. Row 0 is its only entry, and its SQL shows the
  // ID key placed before the declared columns.
  const auto schema = DbFile::dataTableWithName("sqlite_master").value();
  EXPECT_EQ(schema[0].at("sql"),
            "CREATE TABLE people(ID INTEGER PRIMARY KEY AUTOINCREMENT, name text , city text , note )");
}

// Each call breaks one precondition: an empty name, an empty span, or columns and values of
// different lengths. Each must fail. dbExists being false at the end shows that none of them
// created the file.
TEST_F(DbFileTest, ArgumentChecksFailWithoutTouchingTheFile) {
  const std::vector<std::string> one = {"x"};
  const std::vector<std::string> none;
  const std::array<SqlName, 2> two = {"name", "city"};
  // All the calls run while the vector is built, in list order, before any check. The loop below
  // only reports the results, by label.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"create: empty name", DbFile::createList("", kPeopleDefs)},
      {"create: no columns", DbFile::createList(kPeople, std::span<const ColumnDef>{})},
      {"insert: empty name", DbFile::insertList("", two, std::vector<std::string>{"a", "b"})},
      {"insert: no values", DbFile::insertList(kPeople, two, none)},
      {"insert: no columns", DbFile::insertList(kPeople, std::span<const SqlName>{}, one)},
      {"insert: lengths differ", DbFile::insertList(kPeople, two, one)},
      {"update: two columns one value", DbFile::updateList(kPeople, two, one, "ID", "1")},
      {"update: no values", DbFile::updateList(kPeople, two, none, "ID", "1")},
      {"delete: empty name", DbFile::deleteList("", Condition::everyRow())},
      {"drop: empty name", DbFile::dropTableWithTableName("")},
  };
  for (const auto& [what, result] : cases) EXPECT_FALSE(result) << what;
  EXPECT_FALSE(DbFile::getAllList("").has_value());
  EXPECT_FALSE(DbFile::dataTableWithName("").has_value());
  EXPECT_FALSE(DbFile::searchListByValue("", Condition::everyRow()).has_value());
  // The count has no absent form, so a rejected name gives 0.
  EXPECT_EQ(DbFile::searchListCount(""), 0);
  EXPECT_FALSE(dbExists());
}

// Without the table, reads are absent rather than empty, the count is 0, and changes fail. Only
// the drop succeeds.
TEST_F(DbFileTest, MissingTableListsAbsentAndChangesFail) {
  EXPECT_FALSE(DbFile::getAllList(kPeople).has_value());
  EXPECT_FALSE(DbFile::dataTableWithName(kPeople).has_value());
  EXPECT_FALSE(DbFile::searchListByValue(kPeople, Condition::where("name", "a")).has_value());
  EXPECT_EQ(DbFile::searchListCount(kPeople), 0);
  EXPECT_FALSE(DbFile::insertList(kPeople, kPeopleColumns, std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(DbFile::deleteList(kPeople, Condition::everyRow()));
  EXPECT_TRUE(DbFile::dropTableWithTableName(kPeople));  // "if exists"
}

// Quotes, a comma and SQL text must come back byte for byte. The same texts must also work as
// search and delete keys without changing the statement.
TEST_F(DbFileTest, ValuesWithQuotesCommasAndSqlAreStoredWhole) {
  const std::vector<std::array<std::string, 3>> rows = {
      {"O'Brien", "Shenzhen, Nanshan", "x'); drop table people; --"},
      {"\"quoted\"", "'", ""},
  };
  makePeople(rows);
  EXPECT_EQ(all(), (std::vector<ListRow>{{"1", rows[0][0], rows[0][1], rows[0][2]},
                                         {"2", rows[1][0], rows[1][1], rows[1][2]}}));
  auto found = DbFile::searchListByValue(kPeople, Condition::where("name", "O'Brien"));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->size(), 1u);
  // Only row 2, whose city is a lone quote, is deleted. The table still exists afterwards, so the
  // text stored in row 0's note never ran as a statement.
  EXPECT_TRUE(DbFile::deleteList(kPeople, Condition::where("city", "'")));
  EXPECT_EQ(all().size(), 1u);
}

// Name is given, city is the empty text, and note is left out. The dictionary then keeps only ID
// and name.
TEST_F(DbFileTest, DictionaryRowsLeaveOutNullAndEmptyCells) {
  ASSERT_TRUE(DbFile::createList(kPeople, kPeopleDefs));
  const std::array<SqlName, 2> some = {"name", "city"};
  ASSERT_TRUE(DbFile::insertList(kPeople, some, std::vector<std::string>{"Li", ""}));
  const auto dicts = DbFile::dataTableWithName(kPeople).value();
  EXPECT_EQ(dicts, (std::vector<DictRow>{{{"ID", "1"}, {"name", "Li"}}}));
  // The list shape keeps every column; NULL reads as the empty text.
  EXPECT_EQ(all(), (std::vector<ListRow>{{"1", "Li", "", ""}}));
}

// Each case pairs raw bytes with a flag saying whether they are valid UTF-8. Invalid ones must
// read back as "" from both the list read and the dictionary read. Valid ones must come back
// unchanged.
TEST_F(DbFileTest, CellsThatAreNotUtf8ReadAsEmptyText) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"\xff\xfe", false},        {"\xc3", false},         {"\xe4\xb8", false},
      {"\xc0\xaf", false},        {"\xed\xa0\x80", false}, {"\xe4\xb8\xad\xe6\x96\x87", true},
      {"\xf0\x9f\x9a\x9a", true},
  };
  ASSERT_TRUE(DbFile::createList(kPeople, kPeopleDefs));
  for (const auto& [bytes, valid] : cases) {
    ASSERT_TRUE(DbFile::insertList(kPeople, kPeopleColumns, std::vector<std::string>{bytes, "c", "n"}));
  }
  const auto lists = all();
  const auto dicts = DbFile::dataTableWithName(kPeople).value();
  ASSERT_EQ(lists.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    // The expected cell is the bytes themselves when flagged valid, else the empty text.
    const std::string expected = cases[i].second ? cases[i].first : "";
    EXPECT_EQ(lists[i][1], expected) << i;
    EXPECT_EQ(dicts[i].at("name"), expected) << i;
  }
}

// The three rows get IDs 1 to 3. The text "2" matches integer ID 2, and the lower-case column name
// "id" still matches. andWhere joins its terms with AND. "7 or 1=1" is compared as one whole text,
// so it matches no row.
TEST_F(DbFileTest, ConditionsMatchAsTheyWouldWithLiterals) {
  makePeople({{"a", "7", "1"}, {"b", "8", "1"}, {"c", "7", "2"}});
  struct Case {
    const char* what;
    Condition condition;
    std::vector<std::string> names;
  };
  std::vector<Case> cases;
  cases.push_back({"every row", Condition::everyRow(), {"a", "b", "c"}});
  cases.push_back({"text column", Condition::where("city", "7"), {"a", "c"}});
  cases.push_back({"integer id compared with a text", Condition::where("ID", "2"), {"b"}});
  cases.push_back({"lower-case id", Condition::where("id", "3"), {"c"}});
  cases.push_back({"two terms", Condition::where("id", "3").andWhere("note", "2"), {"c"}});
  cases.push_back({"two terms, one false", Condition::where("id", "3").andWhere("note", "1"), {}});
  cases.push_back({"nothing matches", Condition::where("city", "7 or 1=1"), {}});
  for (const auto& c : cases) {
    auto found = DbFile::searchListByValue(kPeople, c.condition);
    ASSERT_TRUE(found.has_value()) << c.what;
    std::vector<std::string> names;
    for (const auto& row : *found) names.push_back(row[1]);
    EXPECT_EQ(names, c.names) << c.what;
  }
  // An unknown column makes the search fail, so the result is absent rather than an empty list.
  EXPECT_FALSE(DbFile::searchListByValue(kPeople, Condition::where("no_such_column", "1")).has_value());
}

// This call sets city and note on ID 2 only. Setting them on ID 99 matches nothing and still
// counts as success. An unknown key column fails.
TEST_F(DbFileTest, UpdateChangesTheKeyedRowOnly) {
  makePeople({{"a", "x", "1"}, {"b", "y", "1"}});
  const std::array<SqlName, 2> columns = {"city", "note"};
  EXPECT_TRUE(DbFile::updateList(kPeople, columns, std::vector<std::string>{"it's", "9"}, "ID", "2"));
  EXPECT_EQ(all(), (std::vector<ListRow>{{"1", "a", "x", "1"}, {"2", "b", "it's", "9"}}));
  EXPECT_TRUE(DbFile::updateList(kPeople, columns, std::vector<std::string>{"z", "z"}, "ID", "99"));
  EXPECT_FALSE(
      DbFile::updateList(kPeople, columns, std::vector<std::string>{"z", "z"}, "no_such_column", "1"));
  // Row 1 is unchanged after all three updates.
  EXPECT_EQ(all()[0], (ListRow{"1", "a", "x", "1"}));
}

// The count goes from 2 to 0, and getAllList gives an empty list, not an absent one.
TEST_F(DbFileTest, DeleteEveryRowEmptiesTheTable) {
  makePeople({{"a", "x", "1"}, {"b", "y", "1"}});
  EXPECT_EQ(DbFile::searchListCount(kPeople), 2);
  EXPECT_TRUE(DbFile::deleteList(kPeople, Condition::everyRow()));
  EXPECT_EQ(DbFile::getAllList(kPeople), std::vector<ListRow>{});
  EXPECT_EQ(DbFile::searchListCount(kPeople), 0);
}

// deleteRows counts what went; a delete that matches nothing still "ran" for deleteList.
TEST_F(DbFileTest, DeleteRowsTellsHowManyRowsWent) {
  struct Case {
    const char* what;
    Condition condition;
    // This is the expected deleteRows result: a row count, or nullopt when the statement itself
    // fails.
    std::optional<int> removed;
    size_t left;
  };
  // Each case starts from a/x/1, b/y/1 and c/x/2. For example, city x matches IDs 1 and 3, so 2
  // rows go and 1 is left. The ID 1 case with note 9 matches nothing, so 0 go.
  const std::vector<Case> cases = {
      {"the id as text matches the integer key", Condition::where("ID", "2").andWhere("note", "1"), 1, 2},
      {"same id, other note", Condition::where("ID", "1").andWhere("note", "9"), 0, 3},
      {"no such id", Condition::where("ID", "99"), 0, 3},
      {"two rows of one city", Condition::where("city", "x"), 2, 1},
      {"every row", Condition::everyRow(), 3, 0},
      {"no such column", Condition::where("nothing", "1"), std::nullopt, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Dropping and re-creating gives the rows IDs 1 to 3 in every case, which the ID conditions
    // rely on.
    ASSERT_TRUE(DbFile::dropTableWithTableName(kPeople));
    makePeople({{"a", "x", "1"}, {"b", "y", "1"}, {"c", "x", "2"}});
    EXPECT_EQ(DbFile::deleteRows(kPeople, c.condition), c.removed);
    EXPECT_EQ(all().size(), c.left);
  }
  ASSERT_TRUE(DbFile::createList(kPeople, kPeopleDefs));
  // deleteList reports true when nothing matched, where deleteRows would give 0.
  EXPECT_TRUE(DbFile::deleteList(kPeople, Condition::where("ID", "99")));
  EXPECT_FALSE(DbFile::deleteRows("", Condition::everyRow()).has_value());
  breakTheFile();
  // With the file broken, the result is nullopt, which stays distinct from a delete of 0 rows.
  EXPECT_FALSE(DbFile::deleteRows(kPeople, Condition::everyRow()).has_value());
}

// With the file unopenable, every change says false. Reads give empty lists rather than absent
// ones, unlike MissingTable. The transaction fails before its body is ever called.
TEST_F(DbFileTest, UnopenableFileGivesNoAndEmptyLists) {
  breakTheFile();
  EXPECT_FALSE(DbFile::createList(kPeople, kPeopleDefs));
  EXPECT_FALSE(DbFile::insertList(kPeople, kPeopleColumns, std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(
      DbFile::updateList(kPeople, kPeopleColumns, std::vector<std::string>{"a", "b", "c"}, "ID", "1"));
  EXPECT_FALSE(DbFile::deleteList(kPeople, Condition::everyRow()));
  EXPECT_FALSE(DbFile::dropTableWithTableName(kPeople));
  EXPECT_EQ(DbFile::getAllList(kPeople), std::vector<ListRow>{});
  EXPECT_EQ(DbFile::dataTableWithName(kPeople), std::vector<DictRow>{});
  EXPECT_EQ(DbFile::searchListByValue(kPeople, Condition::everyRow()), std::vector<ListRow>{});
  EXPECT_EQ(DbFile::searchListCount(kPeople), 0);
  EXPECT_FALSE(DbFile::searchKeyValue(kPeople, "order_id").has_value());
  bool ran = false;
  EXPECT_FALSE(DbFile::transaction([&](DbSession&) { ran = true; }));
  EXPECT_FALSE(ran);
}

TEST_F(DbFileTest, FileThatIsNoDatabaseFailsEveryStatement) {
  // These 4096 bytes of 'x' are not a database. Unlike the unopenable case, a read here comes back
  // absent.
  ASSERT_TRUE(foundation::writeFileAtomically(dbPath(), std::string(4096, 'x')));
  EXPECT_FALSE(DbFile::createList(kPeople, kPeopleDefs));
  EXPECT_FALSE(DbFile::insertList(kPeople, kPeopleColumns, std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(DbFile::getAllList(kPeople).has_value());
  // inserted starts true, so the check also fails if the body never runs.
  bool inserted = true;
  DbFile::transaction([&](DbSession& db) {
    inserted = db.insertList(kPeople, kPeopleColumns, std::vector<std::string>{"a", "b", "c"});
  });
  EXPECT_FALSE(inserted);
}

// Inserts that fail inside a transaction return false without undoing the others. The failures are
// a missing table and two values for three columns. The two good rows commit with IDs 1 and 2.
TEST_F(DbFileTest, TransactionKeepsEachResultAndCommitsTogether) {
  ASSERT_TRUE(DbFile::createList(kPeople, kPeopleDefs));
  std::vector<bool> results;
  EXPECT_TRUE(DbFile::transaction([&](DbSession& db) {
    results.push_back(db.insertList(kPeople, kPeopleColumns, std::vector<std::string>{"a", "b", "c"}));
    results.push_back(db.insertList("missing", kPeopleColumns, std::vector<std::string>{"a", "b", "c"}));
    results.push_back(db.insertList(kPeople, kPeopleColumns, std::vector<std::string>{"d", "e"}));
    results.push_back(db.insertList(kPeople, kPeopleColumns, std::vector<std::string>{"d", "e", "f"}));
    // Inside the transaction the session reads what it wrote.
    results.push_back(db.getAllList(kPeople)->size() == 2);
  }));
  EXPECT_EQ(results, (std::vector<bool>{true, false, false, true, true}));
  EXPECT_EQ(all(), (std::vector<ListRow>{{"1", "a", "b", "c"}, {"2", "d", "e", "f"}}));
}

// allField maps 39 field names to indices into a stored row, where index 0 is ID. searchKeyValue
// reads the cell at that index, so row {1,a,b,c} gives "b" for index 2. An unknown name, an index
// past the row, or an empty table gives absent.
TEST_F(DbFileTest, SearchKeyValueReadsThePositionAllFieldGives) {
  EXPECT_EQ(DbFile::sharedInstance().allField().size(), 39u);
  EXPECT_EQ(DbFile::sharedInstance().allField().at("bill_created_at"), "1");
  EXPECT_EQ(DbFile::sharedInstance().allField().at("walker_arrived_at"), "39");
  makePeople({{"a", "b", "c"}});
  EXPECT_EQ(DbFile::searchKeyValue(kPeople, "destination_address"), "b");  // position 2
  EXPECT_FALSE(DbFile::searchKeyValue(kPeople, "name").has_value());       // not a field
  EXPECT_FALSE(DbFile::searchKeyValue(kPeople, "walker_id").has_value());  // past the row
  ASSERT_TRUE(DbFile::deleteList(kPeople, Condition::everyRow()));
  EXPECT_FALSE(DbFile::searchKeyValue(kPeople, "bill_created_at").has_value());
}

// This second table has the same layout. Work on it must never release work held on people.
constexpr SqlName kOther = "other";

// The result is ignored here, since the transaction bodies below return nothing.
void insertPerson(DbSession& db, const std::string& name) {
  db.insertList(kPeople, kPeopleColumns, std::vector<std::string>{name, "c", "n"});
}

// Held background work costs nothing until its hold goes or something needs its table; then it runs
// before whatever needed it, and work on other tables never lets it go.
TEST_F(DbFileTest, HeldWorkRunsOnceItsHoldGoesOrItsTableIsNeeded) {
  // The done callback is checked only after settle() has run the main loop on this thread.
  auto& loop = foundation::RunLoop::main();
  loop.adoptCurrentThread();
  makePeople({});
  ASSERT_TRUE(DbFile::createList(kOther, kPeopleDefs));
  auto names = [] {
    std::vector<std::string> out;
    for (const auto& row : all()) out.push_back(row.at(1));
    return out;
  };
  // Work that writes "after" must end up behind "held" in row order, which shows the held insert
  // ran first.
  auto insertAfter = [](DbSession& db) { insertPerson(db, "after"); };

  struct Case {
    const char* name;
    // letGo is the single action expected to release the held work.
    std::function<void(DbFile::Hold&)> letGo;
    std::vector<std::string> rows;  // the table's names afterwards, in row order
  };
  // A plain read, waitForBackgroundWork, or dropping the hold releases the work and adds nothing.
  // The cases that write "after" must show it following "held". A transaction with no table list
  // counts as touching people.
  const std::vector<Case> cases = {
      {"its hold goes", [](DbFile::Hold& hold) { hold.reset(); }, {"held"}},
      {"its hold goes on another thread",
       [](DbFile::Hold& hold) { std::thread([h = std::move(hold)]() mutable { h.reset(); }).join(); },
       {"held"}},
      {"a read of its table",
       [&](DbFile::Hold&) { EXPECT_EQ(DbFile::searchListCount(kPeople), 1) << "the read did not see it"; },
       {"held"}},
      {"a write to its table",
       [](DbFile::Hold&) {
         DbFile::insertList(kPeople, kPeopleColumns, std::vector<std::string>{"after", "c", "n"});
       },
       {"held", "after"}},
      {"background work on its table",
       [&](DbFile::Hold&) { DbFile::transactionInBackground({kPeople}, insertAfter); },
       {"held", "after"}},
      {"a transaction on any table",
       [&](DbFile::Hold&) { DbFile::transaction(insertAfter); },
       {"held", "after"}},
      {"background work on the whole file",
       [&](DbFile::Hold&) {
         // The whole-file work gets the file path and opens its own transaction there, after the
         // held one.
         DbFile::fileWorkInBackground(
             [insertAfter](const std::string& path) { return DbFile::transactionAt(path, insertAfter); });
       },
       {"held", "after"}},
      {"waiting for the background work", [](DbFile::Hold&) { DbFile::waitForBackgroundWork(); }, {"held"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is emptied but IDs keep counting on. names() reads only the name column, so the
    // IDs do not matter.
    ASSERT_TRUE(DbFile::deleteList(kPeople, Condition::everyRow()));
    std::optional<bool> done;
    // While the returned Hold lives, the insert of "held" waits. done receives the commit result
    // once the insert runs.
    DbFile::Hold hold = DbFile::heldTransactionInBackground(
        {kPeople}, [](DbSession& db) { insertPerson(db, "held"); }, [&done](bool ok) { done = ok; });

    // Reads, writes and transactions on other tables go first.
    EXPECT_EQ(DbFile::getAllList(kOther), std::vector<ListRow>{});
    // A write to another table succeeds while the work is held, and does not release it.
    EXPECT_TRUE(DbFile::insertList(kOther, kPeopleColumns, std::vector<std::string>{"o", "c", "n"}));
    EXPECT_TRUE(
        DbFile::transaction({kOther}, [](DbSession& db) { db.deleteList(kOther, Condition::everyRow()); }));
    // The loop is idle here, and done is still empty. So none of the other-table work released the
    // hold.
    ASSERT_TRUE(loop.settle());
    EXPECT_FALSE(done.has_value()) << "it ran while held";

    // This case releases the hold in its own way. After settle, the held insert has committed and
    // any later work has followed it.
    c.letGo(hold);
    ASSERT_TRUE(loop.settle());
    EXPECT_EQ(done, true);
    EXPECT_EQ(names(), c.rows);
    hold.reset();  // let go a second time: nothing runs twice
    ASSERT_TRUE(loop.settle());
    EXPECT_EQ(names(), c.rows);
  }
}

}  // namespace
