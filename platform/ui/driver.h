#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/gesture.h"

namespace ui {

class Finger;
class ImagePickerController;
class ModalPanel;
class TableViewCell;
class View;
class ViewController;
class Window;

// What a person could not do: nothing matches, the target is hidden, disabled or behind an
// alert, or nothing reacts to the gesture.
class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Acts on the window as a person would. Views are found among those visible on screen
// (screens, presented screens, overlays, HUDs, alerts): by name first, then by their text
// (a label's text, a button's title, a field's text or, when empty, its placeholder; never
// a secure field's text); the frontmost match wins, except that a tap goes to the frontmost
// match that something takes the tap of.
//
// A view is touched where a person would put a finger: on a point of it that shows, its
// centre when that shows, else the point nearest the centre that does (at its origin when the
// layout left it without size; a row of a table out of the table's sight is scrolled to
// first). A point shows the view when hit-testing (View::hitTest) lands there on the view or
// on a view inside it, or, for a view that takes no touches itself (a label, an image), on
// what lies under it: nothing in front of it takes the touch there. The touch then goes where
// hit-testing sends it, so a tap on a label reaches the view beneath it. Where no point shows
// the view (an alert, a presented screen, the loading overlay or a HUD lies in front, or the
// view lies outside its superview's bounds or inside one that takes no touches), the action
// throws, naming what covers the view at its centre or where it lies.
// Every action runs at once; time-driven follow-ups need the run loop (advance/drain).
// Failures throw DriverError.
class Driver {
 public:
  // Acts on the application's key window at the time of each call.
  Driver() = default;
  explicit Driver(std::shared_ptr<Window> window) : window_(std::move(window)) {}

  std::shared_ptr<Window> window() const;
  // The screen on show (Window::visibleViewController).
  std::shared_ptr<ViewController> visibleScreen() const;
  template <class T>
  std::shared_ptr<T> visibleScreenAs() const {
    return std::dynamic_pointer_cast<T>(visibleScreen());
  }
  std::string render() const;

  std::shared_ptr<View> find(const std::string& nameOrText) const;
  std::shared_ptr<View> findByName(const std::string& name) const;
  std::shared_ptr<View> findByText(const std::string& text) const;
  template <class T>
  std::shared_ptr<T> find(const std::string& nameOrText) const {
    auto typed = std::dynamic_pointer_cast<T>(find(nameOrText));
    if (!typed) throw DriverError("\"" + nameOrText + "\" is not of the kind asked for");
    return typed;
  }
  bool isShowing(const std::string& nameOrText) const;

  // A finger down and up on the view: the touch goes to what hit-testing finds there, which
  // takes it as touch.h says (a control tracks it: a switch flips, a text field begins editing,
  // touch-up-inside; a tap recogniser recognises; a view of the app's own gets its raw touches;
  // else the row it is in is selected or the text view begins editing). A disabled control
  // throws, and so does a tap that nothing takes, naming what lies at that point.
  void tap(const std::string& nameOrText);
  void tap(const std::shared_ptr<View>& view);
  // Typing into a text field or text view as a person: it begins editing if it is not
  // already (the delegate may refuse: DriverError), then each character is a keystroke
  // the delegate may refuse; "\n" in a text field is the return key.
  void typeText(const std::string& field, const std::string& text);
  void deleteBackward(const std::string& field, int count = 1);
  // A person erasing a field: it begins editing if it is not already, its whole text is
  // selected and deleted in one change the delegate may refuse (DriverError).
  void eraseText(const std::string& field);
  // The return key of the field being edited (DriverError when it is not editing).
  void pressReturn(const std::string& field);
  // A tap on the field's clear button (DriverError when none shows).
  void clearText(const std::string& field);
  void selectRow(const std::string& table, const IndexPath& path);
  // A swipe on the row: its delete button shows (DriverError when the row cannot be deleted).
  void swipeToDelete(const std::string& table, const IndexPath& path);
  // The swipe, then a tap on the delete button.
  void deleteRow(const std::string& table, const IndexPath& path);
  // The front alert or action sheet, or null.
  std::shared_ptr<ModalPanel> topPanel() const;
  // Throws when an alert or action sheet is in front, as a tap under it does, naming it and its buttons:
  // "WHAT: the screen is covered by Alert "TITLE" with the buttons "A", "B"".
  void checkNoPanel(const std::string& what) const;
  void pressAlertButton(const std::string& title);
  void pressAlertButton(int index);
  // Back as the screen lets a person go: a tap on the navigation bar's back item when one shows,
  // else on the front screen's own back button (named "btnBack", "backButton", "backBtn", "back"
  // or "backHomeBtn", or drawn with the "back" image). Where neither can be reached the
  // DriverError names the buttons that can be tapped instead.
  void goBack();
  void swipe(const std::string& nameOrText, SwipeDirection direction);
  // A finger held on the view (on the row) until its nearest long-press recogniser has
  // begun, then lifted; the run loop runs meanwhile.
  void longPress(const std::string& nameOrText);
  void longPressRow(const std::string& table, const IndexPath& path);
  // A finger put down at `from` and moved to `to` (points in the view's own coordinates),
  // lifted there after `seconds` (a quarter of a second by default); equal points are a tap
  // at that point, held for `seconds` (none by default). The touch goes to whatever the view
  // under the first point takes it with: a map's pan, a pan recogniser, a control's touch
  // events or raw touches (touch.h). The finger moves in steps of at most 10 points and the
  // run loop runs between them (on a virtual clock settled, as a shell's wait); the last step
  // comes with the lift.
  void drag(const std::string& nameOrText, Point from, Point to,
            std::optional<double> seconds = std::nullopt);
  // A tap on the view named or showing TEXT inside one row of a table (a button in a cell).
  void tapInRow(const std::string& text, const std::string& table, const IndexPath& path);
  void slide(const std::string& slider, double value);
  // A person turns the picker's wheel (component) to the row with the title.
  void pickRow(const std::string& picker, int component, const std::string& title);
  // A person's tap on the tab item with the title, in the tab bar on show.
  void selectTab(const std::string& title);
  // A person's tap on the segment with the title.
  void selectSegment(const std::string& control, const std::string& title);
  // The photo picker on show: a person picks the photo of the file name, or cancels.
  void pickPhoto(const std::string& fileName);
  void cancelPhotoPicker();
  void scroll(const std::string& scrollView, Point offset);

 private:
  std::vector<std::shared_ptr<View>> visibleViews() const;
  // Matches by name, else by text; the frontmost first.
  std::vector<std::shared_ptr<View>> candidates(const std::string& nameOrText) const;
  // Where a person's finger lands on the view (window coordinates) and the view the touch goes
  // to there; throws when no point of it can be touched.
  struct Aim {
    Point at;
    std::shared_ptr<View> target;
  };
  Aim aim(const std::shared_ptr<View>& view) const;
  // The point that shows the view nearest its centre, with the view hit-testing finds there.
  std::optional<Aim> visiblePoint(const std::shared_ptr<View>& view) const;
  // A finger put down where a person touches the view (checked reachable first).
  std::shared_ptr<Finger> fingerOn(const std::shared_ptr<View>& view) const;
  std::shared_ptr<View> touchTarget(const std::shared_ptr<View>& view, Point at) const;
  // What covers the probe at that point of it, for a touch there (null when the touch reaches it).
  std::shared_ptr<View> coverOf(const std::shared_ptr<View>& probe, Point at) const;
  void checkReachableAt(const std::shared_ptr<View>& view, const std::shared_ptr<View>& probe,
                        Point at) const;
  std::shared_ptr<TableViewCell> rowCell(const std::string& table, const IndexPath& path) const;
  void holdForLongPress(const std::shared_ptr<View>& view) const;
  std::shared_ptr<View> reachable(const std::string& nameOrText) const;
  // The text field or text view, reachable, enabled and editing (it begins when it was not).
  std::shared_ptr<View> editingField(const std::string& field) const;
  void checkReachable(const std::shared_ptr<View>& view) const;
  // Where a finger touches the view, in window coordinates.
  static Point touchPoint(const std::shared_ptr<View>& view);
  // The view itself, or the scroll view a person must scroll to bring it into sight.
  static std::shared_ptr<View> sightOf(const std::shared_ptr<View>& view);
  std::shared_ptr<ImagePickerController> photoPicker() const;

  std::shared_ptr<Window> window_;
};

}  // namespace ui
