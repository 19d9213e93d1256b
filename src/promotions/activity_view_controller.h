#pragma once

#include <memory>
#include <vector>

#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

namespace tlvo {

class ActivityCell;
struct ShareListModel;

// The promotions list: asks for the promotions once when it loads, shows each as a row with its
// image and title, and presents a promotion's page when its row is tapped.
class ActivityViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
 public:
  void loadView() override;
  void viewDidLoad() override;

  // Hides the bar, registers the row's nib, ends the table with an empty footer, empties the list.
  void loadNav();
  // The HUD, then the list request; any answer takes the HUD down.
  void requestActivityList();
  // Pops the main navigation stack.
  void backHomeClick();

  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

  // Outlets.
  std::shared_ptr<ui::TableView> activityListTableView;
  std::shared_ptr<ui::Button> backButton;

  std::vector<std::shared_ptr<ShareListModel>> activityListArr;
  std::shared_ptr<ActivityCell> activityCell;  // the row last handed out
};

}  // namespace tlvo
