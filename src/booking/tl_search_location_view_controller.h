#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "booking/search_location_core.h"
#include "platform/foundation/end_of_turn_work.h"
#include "platform/location/placemark.h"
#include "platform/map/map_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view_controller.h"

namespace foundation {
struct Notification;
}

namespace tlvo {

// A candidate place of the search: its name over its city (or province).
class TLSearchLocationCell : public ui::TableViewCell {
 public:
  TLSearchLocationCell();
  // A reused cell of the table, or a new one.
  static std::shared_ptr<TLSearchLocationCell> cellWithTableView(ui::TableView& table);

  const std::optional<location::Placemark>& placemark() const { return placemark_; }
  void setPlacemark(const location::Placemark& placemark);

 private:
  std::optional<location::Placemark> placemark_;
};

// Looks a place up by name and hands the chosen one to the home map
// (kNotificationSearchLocationUpdated). Made with a plain constructor and pushed by the side
// menu's city button. A map under the list shows the choice; moving it names the place under
// the pin in the field without changing the choice.
class TLSearchLocationViewController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public ui::TextFieldDelegate,
                                       public map::MapViewDelegate {
 public:
  // The navigation bar's height, above the screen's own frames.
  static constexpr double kTopBarHeight = 64;
  static constexpr double kDoneHeight = 50;
  static constexpr double kTableTopInset = 60;
  static constexpr double kPinWidth = 38;
  static constexpr double kPinHeight = 56;

  void viewDidLoad() override;
  // Shows the navigation bar while the screen is up.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void setUpDefaultUI();
  void initArguments();
  void setCurrentPlacemark(const location::Placemark& placemark);
  // Posts the chosen place and pops; nothing without a choice.
  void btnDoneOnClick();
  // The field's text (trimmed) is looked up at the end of the turn of the run loop that changed
  // it: once for all the keystrokes of the turn.
  void onTextFieldTextDidChangeNotification(const foundation::Notification& notification);
  void onNotifiedKeyboardFrameWillChange(const foundation::Notification& notification);

  // map::MapViewDelegate: looks up the place under the pin once the customer has typed.
  void mapViewRegionWillChangeAnimated(map::MapView& map, bool animated) override;
  // ui::ScrollViewDelegate: dragging the list ends editing.
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
  // ui::TextFieldDelegate
  bool textFieldShouldReturn(ui::TextField&) override { return true; }
  void textFieldDidEndEditing(ui::TextField&) override {}
  // ui::TableViewDataSource / ui::TableViewDelegate
  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

  std::shared_ptr<ui::TextField> searchField;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<map::MapView> mapView;
  std::shared_ptr<ui::Button> btnDone;
  std::shared_ptr<ui::ImageView> centerImage;
  std::optional<std::vector<location::Placemark>> dataSource;  // absent until the first answer
  std::optional<location::Placemark> currentPlacemark;
  search_location::KeyboardState keyboard;  // needRevertOffset, isMakePopup
  bool isMoveMap = false;
  bool isInPut = false;

 private:
  void showPlaces(std::vector<location::Placemark> places);
  void lookUpTypedText();
  // What a finished lookup does to the list.
  void lookedUp(bool failed, const std::vector<location::Placemark>& placemarks);

  foundation::EndOfTurnWork lookUpTypedText_{[this] { lookUpTypedText(); }};
};

}  // namespace tlvo
