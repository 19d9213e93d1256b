#pragma once

#include <memory>
#include <optional>
#include <string>

#include "navigation/booking_handover.h"
#include "platform/location/location.h"
#include "platform/ui/alert.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view_controller.h"

namespace ui {
class Button;
}

namespace tlvo {

// The top bar of the saved-route screens, 64 high: the title, a "back" button on the left and
// one more button, named as given, on the right.
struct RouteTopBar {
  std::shared_ptr<ui::View> bar;
  std::shared_ptr<ui::Button> back;
  std::shared_ptr<ui::Button> right;
};
RouteTopBar makeRouteTopBar(double width, const std::string& title, const std::string& rightName,
                            const std::string& rightTitle);

// What the two saved-route editors share: a top bar with Back and Save, fields stacked under
// it of which only the name field (tag 1) takes a keyboard, an address field that opens the map
// picker on any touch, and alerts with one button. Presented modally; they keep nothing after
// they close.
class RouteEditorScreen : public ui::ViewController,
                          public SearchRouteMapDelegate,
                          public ui::TextFieldDelegate,
                          public ui::AlertViewDelegate {
 public:
  static constexpr double kTopBarHeight = 64;
  static constexpr double kFieldHeight = 40;
  static constexpr double kMargin = 10;
  static constexpr double kButtonWidth = 60;
  // The tag of the one field that may begin editing.
  static constexpr int kEditableTag = 1;

  // Return ends editing; only the name field begins it.
  bool textFieldShouldBeginEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;
  // A touch outside the fields ends editing.
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

 protected:
  // The bar (title, "back", "save") whose buttons call back() and save().
  void buildBar(const std::string& title);
  // A field under the bar, in the given row (0 first).
  std::shared_ptr<ui::TextField> addField(const std::string& name, const std::string& placeholder, int row);
  // Makes the field open the picker on any of its events.
  void opensPicker(ui::TextField& field);
  // The map picker ("Main_iPhone"/"chooseRoutesVC") with the start tag and this screen as its
  // delegate, presented modally.
  void openPicker();
  void showAlert(const std::string& message, const std::string& button, int tag = 0);
  // The current customer ("userid"), or the empty text.
  static std::string currentUserId();

  virtual void back() = 0;
  virtual void save() = 0;
};

}  // namespace tlvo
