/*
 * Keeps the picker's selections in a map from component to row, and asks the data source and
 * delegate (held weakly) for counts and titles each time they are needed. Counts are floored at
 * zero, and an expired source or delegate reads as zero rows or empty titles. A stored selection
 * is clamped into the current row count when read, and the reload methods write that clamped value
 * back.
 */
#include "platform/ui/picker_view.h"

#include <algorithm>

namespace ui {

PickerView::PickerView() = default;

PickerView::PickerView(const Rect& frame) : View(frame) {}

int PickerView::numberOfComponents() const {
  auto source = dataSource_.lock();
  // const_cast is needed because the data source methods take a non-const PickerView.
  return source ? std::max(0, source->numberOfComponentsInPickerView(const_cast<PickerView&>(*this))) : 0;
}

int PickerView::numberOfRowsInComponent(int component) const {
  auto source = dataSource_.lock();
  if (!source || component < 0 || component >= numberOfComponents()) return 0;
  return std::max(0, source->pickerViewNumberOfRowsInComponent(const_cast<PickerView&>(*this), component));
}

std::string PickerView::titleForRow(int row, int component) const {
  auto delegate = delegate_.lock();
  if (!delegate || row < 0 || row >= numberOfRowsInComponent(component)) return "";
  return delegate->pickerViewTitleForRowForComponent(const_cast<PickerView&>(*this), row, component);
}

int PickerView::selectedRowInComponent(int component) const {
  int rows = numberOfRowsInComponent(component);
  if (rows == 0) return -1;
  auto it = selected_.find(component);
  // A component never selected reads as row 0, and a stored row beyond a shrunk component reads as
  // its last row. For example, stored row 7 with 3 rows gives 2.
  return std::clamp(it == selected_.end() ? 0 : it->second, 0, rows - 1);
}

void PickerView::selectRow(int row, int component, bool) {
  if (row >= 0 && row < numberOfRowsInComponent(component)) selected_[component] = row;
}

void PickerView::reloadAllComponents() {
  // Only components already in the map are touched. A component now with zero rows reads -1 and is
  // stored as 0.
  for (auto& [component, row] : selected_) row = std::max(0, selectedRowInComponent(component));
}

void PickerView::reloadComponent(int component) {
  if (auto it = selected_.find(component); it != selected_.end())
    it->second = std::max(0, selectedRowInComponent(component));
}

int PickerView::rowWithTitle(const std::string& title, int component) const {
  int rows = numberOfRowsInComponent(component);
  for (int r = 0; r < rows; ++r)
    if (titleForRow(r, component) == title) return r;
  return -1;
}

bool PickerView::pickRow(int row, int component) {
  if (row < 0 || row >= numberOfRowsInComponent(component)) return false;
  selected_[component] = row;
  // Holds the view alive while the delegate runs, in case the delegate drops the last other
  // reference to it.
  auto keep = shared_from_this();
  if (auto delegate = delegate_.lock()) delegate->pickerViewDidSelectRowInComponent(*this, row, component);
  return true;
}

}  // namespace ui
