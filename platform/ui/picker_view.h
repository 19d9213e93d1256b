#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/ui/view.h"

namespace ui {

class PickerView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual int numberOfComponentsInPickerView(PickerView&) = 0;
  virtual int pickerViewNumberOfRowsInComponent(PickerView&, int component) = 0;
};

class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::string pickerViewTitleForRowForComponent(PickerView&, int /*row*/, int /*component*/) {
    return "";
  }
  virtual void pickerViewDidSelectRowInComponent(PickerView&, int /*row*/, int /*component*/) {}
};

// Wheels of rows (components), one row selected in each: the first until code or a person
// selects another. The rows and titles are asked for when needed. Selecting in code sends
// nothing; a person's pick (a wheel turned to a row) selects it and tells the delegate.
class PickerView : public View {
 public:
  PickerView();
  explicit PickerView(const Rect& frame);
  std::string kind() const override { return "Picker"; }

  void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
  void setDelegate(std::weak_ptr<PickerViewDelegate> delegate) { delegate_ = std::move(delegate); }
  bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
  void setShowsSelectionIndicator(bool shows) { showsSelectionIndicator_ = shows; }

  int numberOfComponents() const;
  int numberOfRowsInComponent(int component) const;
  std::string titleForRow(int row, int component) const;
  // The selected row (within the rows there are now), or -1 when the component has none.
  int selectedRowInComponent(int component) const;
  // An out-of-range row or component selects nothing.
  void selectRow(int row, int component, bool animated = false);
  // Rows are asked for when needed; these keep each selection within the rows there are.
  void reloadAllComponents();
  void reloadComponent(int component);

  // The first row of the component with the title, or -1.
  int rowWithTitle(const std::string& title, int component) const;
  // A person turns the component's wheel to the row: selected, then the delegate hears it
  // (also when the wheel comes back to the row it showed). False when there is no such row.
  bool pickRow(int row, int component);

 private:
  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  std::map<int, int> selected_;
  bool showsSelectionIndicator_ = false;
};

}  // namespace ui
