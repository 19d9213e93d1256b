/*
 * Exercises the table view against a screen that is both its data source and its delegate. The
 * fixture loads the screen's view without showing it. show() then puts it in the window, where the
 * first layout asks for sections, rows and cells. Each test drives taps, swipes and reloads
 * through the driver, or calls the table directly. The screen's mutable sections and its events
 * log are the shared state: tests edit the sections before reloading and compare the log with the
 * delegate calls they expect. Cells come from the table's reuse pool or are made new, and a
 * counter bumped by each new cell tells the two apart.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/render.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "support/ui_test.h"

namespace {

// A cell whose creations and reuses are counted and whose frame can be inset inside its row slot,
// so tests can tell pooled cells from new ones and check that a cell's frame need not match its
// row.
class CityCell : public ui::TableViewCell {
 public:
  // Bumps the caller's counter on each construction; the screen passes its made field, so made
  // counts every cell built for it.
  explicit CityCell(int* made) : ui::TableViewCell(ui::CellStyle::Subtitle, "city") { ++*made; }
  // Counts how often the table hands this cell back for reuse; the reload test sums it over the
  // visible cells.
  void prepareForReuse() override { ++reused; }
  // A card cell stands 5 pt in from its row's left, right and top.
  ui::Rect frameInRow(const ui::Rect& slot) const override {
    // A plain cell fills its slot exactly.
    if (!card) return slot;
    // Example: the first row's slot {0, 22, 320, 40} becomes {5, 27, 310, 35}; the bottom edge
    // stays at the slot's, so the height loses only 5.
    return {slot.minX() + 5, slot.minY() + 5, slot.width() - 10, slot.height() - 5};
  }
  int reused = 0;
  // Set by the data source on every dequeue, so a pooled cell takes the screen's current cards
  // setting rather than the one it was made with.
  bool card = false;
};

// A screen with a table of cities in sections; rows can be deleted except the first.
class CitiesScreen : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // Runs when the view first loads; the fixture triggers it in SetUp, so table exists before any
  // test touches it, though nothing is loaded until the view is in a window. The 320-point width
  // is the row width the card frames are checked against.
  void viewDidLoad() override {
    table = std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, 400));
    // The driver finds the table by this name in its selectRow, swipeToDelete and deleteRow calls.
    table->setName("tblCities");
    table->setDataSource(self<ui::TableViewDataSource>());
    table->setDelegate(self<ui::TableViewDelegate>());
    view()->addSubview(table);
  }

  // The section count follows sections, not titles, so titles may hold more entries than there are
  // sections; with the default single section, section 1 is out of range.
  int numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int>(sections.size()); }
  int tableViewNumberOfRowsInSection(ui::TableView&, int s) override {
    // s indexes sections with no bounds check, so it must be below the count returned above.
    return static_cast<int>(sections[s].size());
  }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& t,
                                                                    const ui::IndexPath& p) override {
    // Tries the table's pool of city cells first; only when it gives nothing is a new cell made,
    // which also bumps made.
    auto cell = t.dequeueReusableCell<CityCell>("city");
    if (!cell) cell = std::make_shared<CityCell>(&made);
    // Set every time, because a pooled cell may have been configured in the other mode.
    cell->card = cards;
    cell->textLabel()->setText(sections[p.section][p.row]);
    // The detail line shows the row number within its section, so each section's first row reads
    // #0, as the render test expects.
    cell->detailTextLabel()->setText("#" + std::to_string(p.row));
    return cell;
  }
  std::string tableViewTitleForHeaderInSection(ui::TableView&, int s) override { return titles[s]; }
  // Row 0 of every section is kept, which is why swiping the first row fails in the delete tests.
  bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override { return p.row != 0; }
  // Called when the delete button is tapped. It logs the commit first, so even a non-delete style
  // shows in events. For a delete it then removes the row from the model before telling the table,
  // so the row count the data source reports already matches the table after the deletion.
  void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& t, ui::CellEditingStyle style,
                                                    const ui::IndexPath& p) override {
    events.push_back("commit " + std::to_string(p.row));
    if (style != ui::CellEditingStyle::Delete) return;
    sections[p.section].erase(sections[p.section].begin() + p.row);
    t.deleteRowsAtIndexPaths({p});
  }
  // Every row is 40 points tall whatever the cell's own frame, which is why card cells 35 high
  // still leave the next row 40 below.
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 40; }
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
    events.push_back("select " + std::to_string(p.section) + "," + std::to_string(p.row));
  }
  void tableViewDidDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
    events.push_back("deselect " + std::to_string(p.section) + "," + std::to_string(p.row));
  }
  ui::CellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView&,
                                                              const ui::IndexPath& p) override {
    // Row 2 may be edited but offers no delete, so a swipe on it is refused even though canEdit
    // allows it.
    return p.row == 2 ? ui::CellEditingStyle::None : ui::CellEditingStyle::Delete;
  }
  std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath& p) override {
    // Logged so tests can see when the table asks for the button's title: right after will edit,
    // once per swipe.
    events.push_back("title " + std::to_string(p.row));
    return deleteTitle;
  }
  void tableViewWillBeginEditingRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
    events.push_back("will edit " + std::to_string(p.row));
  }
  void tableViewDidEndEditingRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
    events.push_back("did end " + std::to_string(p.row));
  }
  // The delete button's text; a test changes it before showing, so the button can be found by that
  // text.
  std::string deleteTitle = "删除";

  // One section of three cities by default; tests push, resize or replace it and then reload.
  std::vector<std::vector<std::string>> sections{{"北京", "上海", "广州"}};
  // Two header titles, so a second section, when a test adds one, still gets a header.
  std::vector<std::string> titles{"常用", "其他"};
  // Delegate calls in the order they arrived, as short strings the tests compare whole.
  std::vector<std::string> events;
  std::shared_ptr<ui::TableView> table;
  // Count of CityCell constructions for this screen.
  int made = 0;
  // Copied into each cell's card field as the cell is configured.
  bool cards = false;
};

// Fixture: loads a fresh screen's view for each test but keeps it off screen until show().
class TableViewTest : public testsupport::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    screen = std::make_shared<CitiesScreen>();
    // Calling view() loads the view and so runs viewDidLoad, creating the table outside any
    // window; the first test relies on the table not having loaded data at this point.
    screen->view();
  }
  // Making the screen the window's root puts the table on screen, and its first layout then loads
  // the data.
  void show() { window()->setRootViewController(screen); }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    // Reads the visible cells' main labels in table order; tests use it to see which rows remain
    // after a reload or deletion.
    for (const auto& cell : screen->table->visibleCells()) out.push_back(cell->textLabel()->text());
    return out;
  }

  std::shared_ptr<CitiesScreen> screen;
};

TEST_F(TableViewTest, LoadsAtItsFirstLayoutOnScreen) {
  // Creating the table and giving it a data source loads nothing.
  EXPECT_EQ(screen->table->reloadCount(), 0);
  show();
  // The first layout in the window loads exactly once.
  EXPECT_EQ(screen->table->reloadCount(), 1);
  EXPECT_EQ(texts(), (std::vector<std::string>{"北京", "上海", "广州"}));
  // 22 points for the titled section header plus three 40-point rows gives 162.
  EXPECT_EQ(screen->table->contentSize().height, 22 + 3 * 40);  // titled header, three rows
  driver.render();
  // Rendering lays out again but does not reload data.
  EXPECT_EQ(screen->table->reloadCount(), 1);  // nothing new to load
}

TEST_F(TableViewTest, ACellMayTakeLessThanItsRowAndTheNextRowStillFollowsTheFullHeight) {
  // Set before show, so every cell is configured as a card from the first load.
  screen->cards = true;
  show();
  const auto cells = screen->table->visibleCells();
  ASSERT_EQ(cells.size(), 3u);
  // Row 0 starts below the 22-point header: slot y 22 plus the 5-point inset is 27; width 320 - 10
  // = 310; height 40 - 5 = 35.
  EXPECT_EQ(cells[0]->frame(), (ui::Rect{5, 22 + 5, 310, 35}));
  // Row 1's slot starts a full 40 points lower, at 62, so its frame y is 67, not 27 + 35.
  EXPECT_EQ(cells[1]->frame(), (ui::Rect{5, 22 + 40 + 5, 310, 35}));
  // The content view fills the cell's own reduced frame, not the slot.
  EXPECT_EQ(cells[1]->contentView()->frame(), (ui::Rect{0, 0, 310, 35}));
  // The content height still counts full row heights.
  EXPECT_EQ(screen->table->contentSize().height, 22 + 3 * 40);
}

TEST_F(TableViewTest, ReloadHandsCellsBackForReuse) {
  show();
  auto first = screen->table->visibleCells();
  // Three rows on the first load need three new cells.
  ASSERT_EQ(screen->made, 3);

  // Reloading with the same three rows takes every cell back into the pool and dequeues it again,
  // so no cell is made.
  screen->table->reloadData();
  EXPECT_EQ(screen->made, 3);
  int reused = 0;
  for (const auto& cell : screen->table->visibleCells())
    reused += std::static_pointer_cast<CityCell>(cell)->reused;
  // Each of the three cells was prepared for reuse exactly once.
  EXPECT_EQ(reused, 3);

  screen->sections[0].push_back("深圳");
  screen->table->reloadData();
  // Four rows but three pooled cells: one new cell, so made goes from 3 to 4.
  EXPECT_EQ(screen->made, 4);  // one more row than cells in the pool

  // Down to one row, so three pooled cells go unused.
  screen->sections[0].resize(1);
  screen->table->reloadData();
  EXPECT_EQ(screen->made, 4);
  EXPECT_EQ(texts(), (std::vector<std::string>{"北京"}));
  // Only the section header label and the single visible cell are subviews; the unused pooled
  // cells are not.
  EXPECT_EQ(screen->table->subviews().size(), 2u);  // the header label and one cell
  // With no registered factory, an identifier with an empty pool gives null.
  EXPECT_EQ(screen->table->dequeueReusableCell("other"), nullptr);

  // Once a factory is registered, dequeuing an identifier with no pooled cell makes one.
  screen->table->registerCell(
      "other", [] { return std::make_shared<ui::TableViewCell>(ui::CellStyle::Default, "other"); });
  EXPECT_NE(screen->table->dequeueReusableCell("other"), nullptr);
}

// The driver's tap and selectRow act as the user and reach the delegate; the table's own
// selectRowAtIndexPath and deselectRowAtIndexPath do not.
TEST_F(TableViewTest, RowsAreSelectedByTapOrIndexAndTheDelegateHearsOnlyTaps) {
  show();
  // Tapping the second row's text selects row 1.
  driver.tap("上海");
  // Selecting another row deselects the first one, and the delegate hears the deselect before the
  // select.
  driver.selectRow("tblCities", {0, 2});
  EXPECT_EQ(screen->events, (std::vector<std::string>{"select 0,1", "deselect 0,1", "select 0,2"}));
  EXPECT_EQ(screen->table->indexPathForSelectedRow(), (ui::IndexPath{0, 2}));
  EXPECT_TRUE(screen->table->cellForRowAtIndexPath({0, 2})->isSelected());
  EXPECT_FALSE(screen->table->cellForRowAtIndexPath({0, 1})->isSelected());

  screen->table->selectRowAtIndexPath({0, 0});
  screen->table->deselectRowAtIndexPath({0, 0});
  // The code-driven select and deselect add nothing to the three events already logged.
  EXPECT_EQ(screen->events.size(), 3u);
  EXPECT_EQ(screen->table->indexPathForSelectedRow(), std::nullopt);

  screen->table->selectRowAtIndexPath({0, 1});
  // A reload drops the selection.
  screen->table->reloadData();
  EXPECT_EQ(screen->table->indexPathForSelectedRow(), std::nullopt);

  // Row 3 is past the three rows.
  EXPECT_THROW(driver.selectRow("tblCities", {0, 3}), ui::DriverError);
  // The screen has one section, so section 1 does not exist even though a second title is there.
  EXPECT_THROW(driver.selectRow("tblCities", {1, 0}), ui::DriverError);
  // With selection off, both the driver's index selection and a tap on a row fail instead of doing
  // nothing.
  screen->table->setAllowsSelection(false);
  EXPECT_THROW(driver.selectRow("tblCities", {0, 0}), ui::DriverError);
  EXPECT_THROW(driver.tap("北京"), ui::DriverError);
}

TEST_F(TableViewTest, SwipeShowsTheDeleteButtonAndItsTapCommitsOnce) {
  // A distinct title makes the button findable by its text and in the render.
  screen->deleteTitle = "删除地址";
  show();
  // The swipe asks will edit and then the title, in that order; nothing is committed yet.
  driver.swipeToDelete("tblCities", {0, 1});
  EXPECT_EQ(screen->events, (std::vector<std::string>{"will edit 1", "title 1"}));
  EXPECT_EQ(screen->table->rowShowingDeleteConfirmation(), (ui::IndexPath{0, 1}));
  // The button sits in the swiped row's cell, after its two labels; on failure the whole render is
  // printed.
  EXPECT_NE(driver.render().find("Cell [0,1]\n      Label \"上海\"\n      Label \"#1\"\n"
                                 "      Button #deleteConfirmation \"删除地址\"\n"),
            std::string::npos)
      << driver.render();
  // Tapping the button commits the delete: the row leaves the model and the table, then editing
  // ends for that row.
  driver.tap("删除地址");
  EXPECT_EQ(texts(), (std::vector<std::string>{"北京", "广州"}));
  EXPECT_EQ(screen->events, (std::vector<std::string>{"will edit 1", "title 1", "commit 1", "did end 1"}));
  EXPECT_FALSE(driver.isShowing("deleteConfirmation"));
  // With no button showing, a programmatic tap on it reports false.
  EXPECT_FALSE(screen->table->tapDeleteConfirmation());

  // The whole gesture in one.
  screen->events.clear();
  // The rows are now the first and third city, so row 1 is the third city; deleteRow swipes and
  // taps in one call and logs the same four events.
  driver.deleteRow("tblCities", {0, 1});
  EXPECT_EQ(texts(), (std::vector<std::string>{"北京"}));
  EXPECT_EQ(screen->events, (std::vector<std::string>{"will edit 1", "title 1", "commit 1", "did end 1"}));
}

// With four rows, a second swipe or a select while a button shows only ends the current edit: it
// neither selects nor commits.
TEST_F(TableViewTest, ATapElsewhereOrAnotherSwipeOnlyEndsEditing) {
  screen->sections[0].push_back("深圳");
  show();
  driver.swipeToDelete("tblCities", {0, 1});
  // Ends editing row 1 with did end, and logs no select.
  driver.selectRow("tblCities", {0, 0});  // hides the button, selects nothing
  driver.swipeToDelete("tblCities", {0, 1});
  // Swiping row 3 while row 1 shows its button ends row 1's edit first, then begins row 3's.
  driver.swipeToDelete("tblCities", {0, 3});
  EXPECT_EQ(screen->table->rowShowingDeleteConfirmation(), (ui::IndexPath{0, 3}));
  // The log below shows no did end for row 3 after the reload.
  screen->table->reloadData();  // takes the button away with the old cells
  EXPECT_FALSE(driver.isShowing("deleteConfirmation"));
  EXPECT_EQ(screen->events, (std::vector<std::string>{"will edit 1", "title 1", "did end 1", "will edit 1",
                                                      "title 1", "did end 1", "will edit 3", "title 3"}));
  // No swipe was committed, so all four rows remain.
  EXPECT_EQ(texts().size(), 4u);
}

TEST_F(TableViewTest, OnlyEditableDeletableRowsShowADeleteButton) {
  screen->sections[0].push_back("深圳");
  show();
  EXPECT_THROW(driver.swipeToDelete("tblCities", {0, 0}), ui::DriverError);  // cannot edit
  EXPECT_THROW(driver.swipeToDelete("tblCities", {0, 2}), ui::DriverError);  // style None
  EXPECT_THROW(driver.swipeToDelete("tblCities", {0, 9}), ui::DriverError);  // no such row
  EXPECT_THROW(driver.deleteRow("tblCities", {1, 0}), ui::DriverError);      // no such section
  // The refused swipes log none of the screen's delegate calls.
  EXPECT_TRUE(screen->events.empty());
  EXPECT_FALSE(driver.isShowing("deleteConfirmation"));
}

TEST_F(TableViewTest, RendersSectionsHeadersAndBackground) {
  // Two sections of one row each, so the second title is used.
  screen->sections = {{"北京"}, {"拉萨"}};
  auto empty = std::make_shared<ui::Label>();
  empty->setText("暂无数据");
  // The background view renders first, before the table header view and the sections.
  screen->table->setBackgroundView(empty);
  auto header = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 30));
  header->setName("viewTableHeader");
  screen->table->setTableHeaderView(header);
  // Asking for a cell before the table is on screen loads the table's data at that point.
  screen->table->cellForRowAtIndexPath({0, 0});  // loads before it is on screen
  show();
  // A checkmark accessory shows as a mark after the cell's index path in the render.
  screen->table->cellForRowAtIndexPath({1, 0})->setAccessoryType(ui::CellAccessory::Checkmark);
  EXPECT_EQ(ui::renderView(screen->table),
            "Table #tblCities\n"
            "  Label \"暂无数据\"\n"
            "  View #viewTableHeader\n"
            "  Section 0 \"常用\"\n"
            "  Cell [0,0]\n"
            "    Label \"北京\"\n"
            "    Label \"#0\"\n"
            "  Section 1 \"其他\"\n"
            "  Cell [1,0] ✓\n"
            "    Label \"拉萨\"\n"
            "    Label \"#0\"\n");
}

// A data source that reports a row but returns null for its cell makes reloadData throw
// std::logic_error.
TEST_F(TableViewTest, ADataSourceThatGivesNoCellIsAnError) {
  class NoCells : public ui::TableViewDataSource {
   public:
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 1; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                      const ui::IndexPath&) override {
      return nullptr;
    }
  };
  auto source = std::make_shared<NoCells>();
  auto table = std::make_shared<ui::TableView>();
  table->setDataSource(source);
  EXPECT_THROW(table->reloadData(), std::logic_error);
}

// The table does not keep its data source alive: once the only owner goes out of scope, a reload
// reports zero sections.
TEST_F(TableViewTest, AGoneDataSourceEmptiesTheTable) {
  auto table = std::make_shared<ui::TableView>();
  {
    auto other = std::make_shared<CitiesScreen>();
    table->setDataSource(other);
    // While the screen exists, the table counts its three default rows.
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
  }
  table->reloadData();
  EXPECT_EQ(table->numberOfSections(), 0);
}

}  // namespace
