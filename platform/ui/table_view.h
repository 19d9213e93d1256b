#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/views.h"

namespace ui {

enum class CellStyle { Default, Value1, Value2, Subtitle };
enum class CellAccessory { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class CellEditingStyle { None, Delete, Insert };
enum class CellSelectionStyle { None, Blue, Gray, Default };
enum class SeparatorStyle { None, SingleLine };

// A row of a table. Its labels and image view live in the content view and are made on
// first use; the detail label exists only for the styles that have one (not Default).
class TableViewCell : public View {
 public:
  explicit TableViewCell(CellStyle style = CellStyle::Default, std::string reuseIdentifier = "");
  std::string kind() const override { return "Cell"; }

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  CellStyle style() const { return style_; }
  std::shared_ptr<View> contentView() const { return contentView_; }
  std::shared_ptr<Label> textLabel();
  std::shared_ptr<Label> detailTextLabel();  // null for CellStyle::Default
  std::shared_ptr<ImageView> imageView();
  CellAccessory accessoryType() const { return accessory_; }
  void setAccessoryType(CellAccessory a) { accessory_ = a; }
  std::shared_ptr<View> accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<View> view);
  CellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(CellSelectionStyle s) { selectionStyle_ = s; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false);

  // Called when the table hands the cell out again from its reuse pool.
  virtual void prepareForReuse() {}
  // The frame the cell takes when the table places it in `slot` (its row); a cell drawn as a card
  // answers a smaller frame. The table still advances by the row's full height.
  virtual Rect frameInRow(const Rect& slot) const { return slot; }

 private:
  CellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<View> accessoryView_;
  CellAccessory accessory_ = CellAccessory::None;
  CellSelectionStyle selectionStyle_ = CellSelectionStyle::Default;
  bool selected_ = false;
};

class TableView;

// What the table shows. Defaults: one section, no rows, no titles, rows editable.
class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView&) { return 1; }
  virtual int tableViewNumberOfRowsInSection(TableView&, int section) = 0;
  virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
  virtual std::string tableViewTitleForHeaderInSection(TableView&, int) { return ""; }
  virtual std::string tableViewTitleForFooterInSection(TableView&, int) { return ""; }
  virtual bool tableViewCanEditRowAtIndexPath(TableView&, const IndexPath&) { return true; }
  virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView&, CellEditingStyle, const IndexPath&) {}
};

// How the table looks and what selection does. Heights default to the table's own.
class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual double tableViewHeightForRowAtIndexPath(TableView& table, const IndexPath&);
  virtual double tableViewHeightForHeaderInSection(TableView& table, int section);
  virtual double tableViewHeightForFooterInSection(TableView& table, int section);
  virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, int) { return nullptr; }
  virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView&, int) { return nullptr; }
  virtual void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual CellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
    return CellEditingStyle::Delete;
  }
  // The title of the delete button a swipe shows ("删除" unless the app says otherwise).
  virtual std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(TableView&,
                                                                                 const IndexPath&) {
    return "删除";
  }
  virtual void tableViewWillBeginEditingRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual void tableViewDidEndEditingRowAtIndexPath(TableView&, const IndexPath&) {}
};

// A list of rows in sections. Every row has its cell (the whole table counts as visible):
// reloadData hands the current cells back to the reuse pool, then asks the data source for
// every row again, so cells come back through dequeueReusableCell. The first load happens
// at the first layout (when the table is on screen), or at reloadData. Its subviews, in
// order: background view, table header view, per section its header, cells and footer,
// table footer view.
class TableView : public ScrollView {
 public:
  TableView();
  explicit TableView(const Rect& frame);
  std::string kind() const override { return "Table"; }

  // Setting the data source or delegate makes the next layout load the rows again.
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    needsReload_ = true;
  }
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    delegate_ = std::move(delegate);
    needsReload_ = true;
  }
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }

  void reloadData();
  // Row edits reload the table (no animations here).
  void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths);
  void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths);
  void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths);

  // Cells for reuse. A registered factory makes a cell when the pool has none.
  void registerCell(const std::string& identifier, std::function<std::shared_ptr<TableViewCell>()> factory);
  // A pooled cell (after prepareForReuse), else one from the registered factory, else null.
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
  template <class T>
  std::shared_ptr<T> dequeueReusableCell(const std::string& identifier) {
    return std::dynamic_pointer_cast<T>(dequeueReusableCell(identifier));
  }

  int numberOfSections();
  int numberOfRowsInSection(int section);
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& path);
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
  std::vector<std::shared_ptr<TableViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleRows();
  // The view above a section's rows: the delegate's view, or a label with the title.
  std::shared_ptr<View> headerViewForSection(int section);
  std::shared_ptr<View> footerViewForSection(int section);

  // Selection in code: nothing is sent to the delegate.
  void selectRowAtIndexPath(const IndexPath& path, bool animated = false);
  void deselectRowAtIndexPath(const IndexPath& path, bool animated = false);
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) { allowsSelection_ = allows; }

  // A person's tap on a row: the previous row is deselected (delegate told), the row is
  // selected and the delegate's tableViewDidSelectRowAtIndexPath runs. False when the row
  // does not exist or the table takes no selection. While a delete button shows, the tap
  // only hides it.
  bool tapRow(const IndexPath& path);
  // A person's swipe-to-delete, as the platform runs it. The swipe asks the data source
  // whether the row can be edited and the delegate for its style; a Delete row then begins
  // editing (will-begin-editing) and shows its delete button (named "deleteConfirmation",
  // titled by the delegate) in the cell; false for any other row. Tapping the button commits
  // the delete (the data source's commit), then ends editing (did-end-editing); a tap
  // anywhere else in the table only ends editing. One row shows its button at a time.
  bool swipeToDelete(const IndexPath& path);
  std::optional<IndexPath> rowShowingDeleteConfirmation() const { return swiped_; }
  // The person's tap on the delete button shown; false when none shows.
  bool tapDeleteConfirmation();
  // The person's tap elsewhere while the button shows: editing ends, nothing is deleted.
  void hideDeleteConfirmation();

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h) { rowHeight_ = h; }
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double h) { sectionHeaderHeight_ = h; }
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double h) { sectionFooterHeight_ = h; }
  SeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(SeparatorStyle s) { separatorStyle_ = s; }

  std::shared_ptr<View> tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(std::shared_ptr<View> view);
  std::shared_ptr<View> tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(std::shared_ptr<View> view);
  std::shared_ptr<View> backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);

  // How many times the data source was asked for its rows (for tests of reload behaviour).
  int reloadCount() const { return reloadCount_; }

 protected:
  void layoutSubviews() override;
  std::shared_ptr<ScrollViewDelegate> scrollDelegate() const override { return delegate_.lock(); }

 private:
  struct Section {
    std::shared_ptr<View> header;
    std::shared_ptr<View> footer;
    std::vector<std::shared_ptr<TableViewCell>> cells;
  };
  void loadIfNeeded();
  void arrangeSubviews();
  void replaceSlot(std::shared_ptr<View>& slot, std::shared_ptr<View> view);
  std::shared_ptr<View> sectionView(int section, bool header);
  bool contains(const IndexPath& path);
  // Takes the delete button away; returns the row that showed it.
  std::optional<IndexPath> dropDeleteConfirmation();

  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  std::vector<Section> sections_;
  bool needsReload_ = true;
  int reloadCount_ = 0;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
  std::map<std::string, std::function<std::shared_ptr<TableViewCell>()>> factories_;
  std::optional<IndexPath> selected_;
  std::optional<IndexPath> swiped_;
  std::shared_ptr<View> deleteButton_;
  bool allowsSelection_ = true;
  double rowHeight_ = 44;
  double sectionHeaderHeight_ = 22;
  double sectionFooterHeight_ = 22;
  SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
  std::shared_ptr<View> tableHeaderView_;
  std::shared_ptr<View> tableFooterView_;
  std::shared_ptr<View> backgroundView_;
};

}  // namespace ui
