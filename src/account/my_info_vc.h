#pragma once

#include <memory>

#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

namespace tlvo {

// The my-info tab: the customer's name and photo, a menu (saved routes, about, customer
// service) and the sign-out. Made by its class name; nothing in the app opens it yet.
class MyInfoVC : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kClassName = "MyInfoVC";
  // The photo's fetch blocks the main thread, so it is held short.
  static constexpr double kPhotoTimeoutSeconds = 5;

  void viewDidLoad() override;
  ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

  // Actions.
  void safetyExit();
  void setUserPhoto() {}

  // ui::TableViewDataSource, ui::TableViewDelegate
  int numberOfSectionsInTableView(ui::TableView&) override;
  int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override;
  std::string tableViewTitleForHeaderInSection(ui::TableView&, int section) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

  std::shared_ptr<ui::TableView> tblInfo;
  std::shared_ptr<ui::Button> btnUserPhoto;
  std::shared_ptr<ui::ImageView> imgUserPhoto;
  std::shared_ptr<ui::Label> lblUserName;
};

}  // namespace tlvo
