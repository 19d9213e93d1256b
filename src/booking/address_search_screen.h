#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/end_of_turn_work.h"
#include "platform/location/geocoder.h"
#include "platform/location/location.h"
#include "platform/location/location_manager.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view_controller.h"

namespace ui {
class AlertViewDelegate;
}

namespace tlvo {

// The place search both address pickers share: the search field, the list of places found in the
// current city ("cityNow"), one geocoder, and the screen's own location manager. A search empties
// the list first. Each keystroke empties it and searches the field's text at the end of its turn
// of the run loop: one search for the text the turn's keystrokes leave, however many there were.
class AddressSearchScreen : public ui::ViewController,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public ui::TextFieldDelegate,
                            public location::LocationManagerDelegate {
 public:
  static constexpr double kTopBarHeight = 64;
  static constexpr double kRowHeight = 50;
  static constexpr const char* kCellIdentifier = "cell0";

  // Searches the field's text.
  void searchAddress();
  void searchAddress(const std::string& text);

  // ui::TableViewDataSource / ui::TableViewDelegate
  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  // ui::TextFieldDelegate: each keystroke searches the text it makes (see above).
  bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField& field, ui::Range range,
                                                               const std::string& replacement) override;

  // Outlets and state.
  std::shared_ptr<ui::TextField> txtStartBoutes;
  std::shared_ptr<ui::TableView> tblBoutes;
  std::unique_ptr<location::Geocoder> geocoder;
  std::shared_ptr<location::LocationManager> locationManager;
  std::vector<std::string> addressArray;
  std::vector<std::string> coordArray;
  location::Coordinate2D cityCenterCoord;

 protected:
  // The top bar with a back button ("back"), the search field and an OK button ("ok"), and the
  // list below it at `tableFrame`; the buttons call back() and ok().
  void buildSearchLayout(const ui::Rect& tableFrame);
  virtual void back();
  virtual void ok() = 0;
  // Before each search (the map picker slides the list in).
  virtual void willSearch() {}
  // With no rows, the list shows this message; empty: nothing.
  virtual std::string emptyListMessage() const { return ""; }
  // Whether the screen is still on show: answers that arrive once it has gone change nothing.
  bool isOnScreen();
  // When the device's location services are on: a new location manager (this screen its delegate,
  // a 200 m filter, the best accuracy) in place of any earlier one; when off, the alert. Then updates
  // start, and cityCenterCoord takes the last known location (0,0 without one).
  void startLocationManager(std::weak_ptr<ui::AlertViewDelegate> alertDelegate);
  // The row's place (its address and its point), or false for a row beyond either list.
  bool rowPlace(int row, std::string& address, location::Coordinate2D& coord) const;
  void reloadRows();

 private:
  // Empties the list (the map picker slides it in first).
  void beginSearch();
  void geocode(const std::string& text);

  foundation::EndOfTurnWork searchTypedText_{[this] { geocode(txtStartBoutes->text()); }};
};

}  // namespace tlvo
