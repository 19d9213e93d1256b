/*
 * Implements a table whose rows are all real subviews. reloadData asks the data source for every
 * section and row and stores the cells in sections_. arrangeSubviews then stacks the background,
 * table header, section headers, cells, section footers and table footer from top to bottom, with
 * heights from the delegate or the table's defaults. Loading is lazy: needsReload_ starts true and
 * the setters raise it again, and the queries call loadIfNeeded first. Cells that carry a reuse
 * identifier go back to pool_ on each reload. Selection lives in selected_, and swipe-to-delete
 * state in swiped_ and deleteButton_; a reload clears both.
 */
#include "platform/ui/table_view.h"

#include <stdexcept>

#include "platform/ui/controls.h"

namespace ui {

// The cell and its content view both start at 320×44. arrangeSubviews later resizes them to the
// row.
TableViewCell::TableViewCell(CellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<View>(Rect(0, 0, 320, 44))) {
  addSubview(contentView_);
}

std::shared_ptr<Label> TableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    // The label is made and added to the content view on the first call only.
    contentView_->addSubview(textLabel_);
  }
  return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
  // A Default-style cell answers null every time and never creates a detail label.
  if (style_ == CellStyle::Default) return nullptr;
  if (!detailTextLabel_) {
    detailTextLabel_ = std::make_shared<Label>();
    contentView_->addSubview(detailTextLabel_);
  }
  return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    // Index 0 places the image beneath any labels already in the content view.
    contentView_->insertSubview(imageView_, 0);
  }
  return imageView_;
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  // The old accessory leaves the cell first. Passing null only removes it.
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) addSubview(accessoryView_);
}

// Only the flag is stored; the animated argument is ignored.
void TableViewCell::setSelected(bool selected, bool) {
  selected_ = selected;
}

double TableViewDelegate::tableViewHeightForRowAtIndexPath(TableView& table, const IndexPath&) {
  return table.rowHeight();
}

double TableViewDelegate::tableViewHeightForHeaderInSection(TableView& table, int section) {
  // A section with only the title "A" and no delegate view gets the default header height of 22. A
  // section with neither gets 0.
  return table.headerViewForSection(section) ? table.sectionHeaderHeight() : 0;
}

double TableViewDelegate::tableViewHeightForFooterInSection(TableView& table, int section) {
  return table.footerViewForSection(section) ? table.sectionFooterHeight() : 0;
}

TableView::TableView() = default;

TableView::TableView(const Rect& frame) : ScrollView(frame) {}

void TableView::layoutSubviews() {
  // The first layout triggers the initial load.
  loadIfNeeded();
}

void TableView::loadIfNeeded() {
  if (needsReload_) reloadData();
}

std::shared_ptr<View> TableView::sectionView(int section, bool header) {
  auto delegate = delegate_.lock();
  // A delegate view takes precedence over a title. sectionView is called only from reloadData
  // while the data source is held, so dataSource is non-null below.
  auto view = delegate ? (header ? delegate->tableViewViewForHeaderInSection(*this, section)
                                 : delegate->tableViewViewForFooterInSection(*this, section))
                       : nullptr;
  if (view) return view;
  auto dataSource = dataSource_.lock();
  std::string title = header ? dataSource->tableViewTitleForHeaderInSection(*this, section)
                             : dataSource->tableViewTitleForFooterInSection(*this, section);
  if (title.empty()) return nullptr;
  auto label = std::make_shared<Label>();
  label->setText(title);
  return label;
}

void TableView::reloadData() {
  // Data source callbacks may drop the last other owner of the table.
  auto keep = shared_from_this();
  // The flag is cleared before the data source is asked, so queries it makes during the reload,
  // such as numberOfRowsInSection, do not start a nested reload.
  needsReload_ = false;
  ++reloadCount_;
  for (auto& section : sections_) {
    for (auto* v : {&section.header, &section.footer})
      if (*v) (*v)->removeFromSuperview();
    for (auto& cell : section.cells) {
      cell->removeFromSuperview();
      cell->setSelected(false);
      // Cells without an identifier are simply dropped. Pooled cells can be handed out again
      // during this same reload, possibly for a different row.
      if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
    }
  }
  // The delete button goes without any did-end-editing call to the delegate.
  dropDeleteConfirmation();
  sections_.clear();
  selected_.reset();
  if (auto dataSource = dataSource_.lock()) {
    int count = dataSource->numberOfSectionsInTableView(*this);
    for (int s = 0; s < count; ++s) {
      Section section;
      section.header = sectionView(s, true);
      int rows = dataSource->tableViewNumberOfRowsInSection(*this, s);
      for (int r = 0; r < rows; ++r) {
        auto cell = dataSource->tableViewCellForRowAtIndexPath(*this, {s, r});
        // Sections completed before the throw stay in sections_, and no arrangement happens.
        if (!cell)
          throw std::logic_error("table data source gave no cell for row " + std::to_string(r) +
                                 " of section " + std::to_string(s));
        section.cells.push_back(std::move(cell));
      }
      section.footer = sectionView(s, false);
      sections_.push_back(std::move(section));
    }
  }
  arrangeSubviews();
}

void TableView::arrangeSubviews() {
  std::vector<std::shared_ptr<View>> managed;
  if (backgroundView_) managed.push_back(backgroundView_);
  if (tableHeaderView_) managed.push_back(tableHeaderView_);
  for (const auto& section : sections_) {
    if (section.header) managed.push_back(section.header);
    managed.insert(managed.end(), section.cells.begin(), section.cells.end());
    if (section.footer) managed.push_back(section.footer);
  }
  if (tableFooterView_) managed.push_back(tableFooterView_);
  // Inserting at index i keeps the managed views first and in this order, ahead of any other
  // subviews.
  for (size_t i = 0; i < managed.size(); ++i) insertSubview(managed[i], i);

  // Frames from the heights, top to bottom.
  auto delegate = delegate_.lock();
  TableViewDelegate defaults;
  // With no delegate, a local default delegate supplies heights that read the table's own
  // rowHeight and section heights.
  TableViewDelegate& heights = delegate ? *delegate : defaults;
  double width = bounds().width();
  double y = 0;
  auto place = [&](const std::shared_ptr<View>& v, double h) {
    if (!v) return;
    v->setFrame(Rect(0, y, width, h));
    y += h;
  };
  // The background fills the bounds and does not advance y.
  if (backgroundView_) backgroundView_->setFrame(Rect(0, 0, width, bounds().height()));
  // The table header keeps whatever height its frame already has.
  if (tableHeaderView_) place(tableHeaderView_, tableHeaderView_->frame().height());
  for (size_t s = 0; s < sections_.size(); ++s) {
    int section = static_cast<int>(s);
    place(sections_[s].header, heights.tableViewHeightForHeaderInSection(*this, section));
    for (size_t r = 0; r < sections_[s].cells.size(); ++r) {
      const auto& cell = sections_[s].cells[r];
      place(cell, heights.tableViewHeightForRowAtIndexPath(*this, {section, static_cast<int>(r)}));
      // The content view follows the cell's size, so touches reach all of the row.
      cell->contentView()->setFrame(Rect(0, 0, width, cell->frame().height()));
    }
    place(sections_[s].footer, heights.tableViewHeightForFooterInSection(*this, section));
  }
  if (tableFooterView_) place(tableFooterView_, tableFooterView_->frame().height());
  // A 100-tall table header plus one titled section with 3 default rows and no footer gives 100 +
  // 22 + 3×44 = 254.
  setContentSize({width, y});
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>&) {
  // The paths are ignored and the whole table reloads, as in the two methods below.
  reloadData();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>&) {
  reloadData();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>&) {
  reloadData();
}

void TableView::registerCell(const std::string& identifier,
                             std::function<std::shared_ptr<TableViewCell>()> factory) {
  factories_[identifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
  // operator[] creates an empty pool for an unknown identifier. The most recently pooled cell is
  // returned first.
  auto& pool = pool_[identifier];
  if (!pool.empty()) {
    auto cell = pool.back();
    pool.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  auto factory = factories_.find(identifier);
  // With an empty pool and no registered factory this is null. A data source that returns it makes
  // reloadData throw.
  return factory == factories_.end() ? nullptr : factory->second();
}

int TableView::numberOfSections() {
  loadIfNeeded();
  return static_cast<int>(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
  loadIfNeeded();
  // An out-of-range section counts as having no rows, so contains() rejects every path in it.
  if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
  return static_cast<int>(sections_[section].cells.size());
}

bool TableView::contains(const IndexPath& path) {
  // Calling numberOfRowsInSection loads the table and bounds-checks the section, so negative
  // sections fail here too.
  return path.row >= 0 && path.row < numberOfRowsInSection(path.section);
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& path) {
  // contains() has already loaded and checked, so the indexing below is in range.
  return contains(path) ? sections_[path.section].cells[path.row] : nullptr;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
  loadIfNeeded();
  for (size_t s = 0; s < sections_.size(); ++s)
    for (size_t r = 0; r < sections_[s].cells.size(); ++r)
      if (sections_[s].cells[r].get() == &cell) return IndexPath{static_cast<int>(s), static_cast<int>(r)};
  return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
  loadIfNeeded();
  std::vector<std::shared_ptr<TableViewCell>> cells;
  // Every row counts as visible because all cells exist.
  for (const auto& section : sections_) cells.insert(cells.end(), section.cells.begin(), section.cells.end());
  return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  loadIfNeeded();
  std::vector<IndexPath> paths;
  for (size_t s = 0; s < sections_.size(); ++s)
    for (size_t r = 0; r < sections_[s].cells.size(); ++r)
      paths.push_back({static_cast<int>(s), static_cast<int>(r)});
  return paths;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) {
  loadIfNeeded();
  return section >= 0 && section < static_cast<int>(sections_.size()) ? sections_[section].header : nullptr;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) {
  loadIfNeeded();
  return section >= 0 && section < static_cast<int>(sections_.size()) ? sections_[section].footer : nullptr;
}

void TableView::selectRowAtIndexPath(const IndexPath& path, bool) {
  if (!contains(path)) return;
  // Clearing the previous row keeps at most one row selected. Reselecting the same row clears and
  // then sets it again.
  if (selected_) deselectRowAtIndexPath(*selected_);
  selected_ = path;
  sections_[path.section].cells[path.row]->setSelected(true);
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool) {
  if (auto cell = cellForRowAtIndexPath(path)) cell->setSelected(false);
  // selected_ is reset only when it equals this path.
  if (selected_ == path) selected_.reset();
}

bool TableView::tapRow(const IndexPath& path) {
  // While a button shows, a tap on any existing row only hides it and reports handled, even when
  // selection is off.
  if (swiped_ && contains(path)) {
    hideDeleteConfirmation();
    return true;
  }
  if (!allowsSelection_ || !contains(path)) return false;
  auto keep = shared_from_this();
  auto delegate = delegate_.lock();
  // A tap on the already-selected row sends no deselect, only another did-select.
  if (selected_ && *selected_ != path) {
    IndexPath previous = *selected_;
    deselectRowAtIndexPath(previous);
    if (delegate) delegate->tableViewDidDeselectRowAtIndexPath(*this, previous);
  }
  selectRowAtIndexPath(path);
  if (delegate) delegate->tableViewDidSelectRowAtIndexPath(*this, path);
  return true;
}

bool TableView::swipeToDelete(const IndexPath& path) {
  auto dataSource = dataSource_.lock();
  if (!dataSource || !contains(path)) return false;
  auto keep = shared_from_this();
  // Any earlier button is hidden, with did-end-editing sent for its row, before the checks run. A
  // refused swipe therefore still clears it.
  if (swiped_) hideDeleteConfirmation();
  if (!dataSource->tableViewCanEditRowAtIndexPath(*this, path)) return false;
  auto delegate = delegate_.lock();
  auto style =
      delegate ? delegate->tableViewEditingStyleForRowAtIndexPath(*this, path) : CellEditingStyle::Delete;
  if (style != CellEditingStyle::Delete) return false;
  if (delegate) delegate->tableViewWillBeginEditingRowAtIndexPath(*this, path);
  std::string title =
      delegate ? delegate->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, path) : "删除";
  auto cell = cellForRowAtIndexPath(path);
  // The delegate callbacks above can change the rows, for example by calling a row edit that
  // reloads.
  if (!cell) return false;  // the delegate changed the rows meanwhile
  // The button is 80 wide at the cell's right edge and as tall as the cell: Rect(240, 0, 80, 44)
  // for a 320×44 cell.
  auto button = std::make_shared<Button>(Rect(cell->bounds().width() - 80, 0, 80, cell->bounds().height()));
  button->setName("deleteConfirmation");
  button->setTitle(title);
  // Capturing weakly keeps the button's action from owning the table. A tap after the table is
  // gone does nothing.
  std::weak_ptr<View> weak = weak_from_this();
  button->addAction(
      [weak](Control&) {
        // The weak pointer came from this TableView, so the static cast restores its real type.
        if (auto table = std::static_pointer_cast<TableView>(weak.lock())) table->tapDeleteConfirmation();
      },
      ControlEvent::TouchUpInside);
  cell->addSubview(button);
  deleteButton_ = button;
  swiped_ = path;
  return true;
}

std::optional<IndexPath> TableView::dropDeleteConfirmation() {
  if (deleteButton_) deleteButton_->removeFromSuperview();
  deleteButton_.reset();
  auto path = swiped_;
  swiped_.reset();
  return path;
}

bool TableView::tapDeleteConfirmation() {
  // The button is dropped before the commit, so a reload triggered from the commit finds no stale
  // delete state.
  auto path = dropDeleteConfirmation();
  if (!path) return false;
  auto keep = shared_from_this();
  if (auto dataSource = dataSource_.lock())
    dataSource->tableViewCommitEditingStyleForRowAtIndexPath(*this, CellEditingStyle::Delete, *path);
  if (auto delegate = delegate_.lock()) delegate->tableViewDidEndEditingRowAtIndexPath(*this, *path);
  return true;
}

void TableView::hideDeleteConfirmation() {
  auto path = dropDeleteConfirmation();
  if (!path) return;
  auto keep = shared_from_this();
  if (auto delegate = delegate_.lock()) delegate->tableViewDidEndEditingRowAtIndexPath(*this, *path);
}

void TableView::replaceSlot(std::shared_ptr<View>& slot, std::shared_ptr<View> view) {
  // The old view leaves the table. A null view just empties the slot.
  if (slot) slot->removeFromSuperview();
  slot = std::move(view);
  // Layout runs immediately, even before the first load, when sections_ is still empty.
  arrangeSubviews();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  replaceSlot(tableHeaderView_, std::move(view));
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  replaceSlot(tableFooterView_, std::move(view));
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
  replaceSlot(backgroundView_, std::move(view));
}

}  // namespace ui
