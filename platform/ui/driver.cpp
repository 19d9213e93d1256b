#include "platform/ui/driver.h"

#include <algorithm>
#include <functional>
#include <ranges>

#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/render.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_input.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

void collect(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& out) {
  if (view->isHidden() || view->alpha() < 0.01) return;
  out.push_back(view);
  for (const auto& v : view->subviews()) collect(v, out);
}

std::string visibleText(const View& view) {
  if (auto label = dynamic_cast<const Label*>(&view)) return label->text();
  if (auto button = dynamic_cast<const Button*>(&view)) return button->currentTitle();
  if (auto field = dynamic_cast<const TextField*>(&view)) {
    if (field->text().empty()) return field->placeholder();
    return field->isSecureTextEntry() ? "" : field->text();
  }
  if (auto textView = dynamic_cast<const TextView*>(&view)) return textView->text();
  return "";
}

std::string describe(const View& view) {
  return view.kind() + (view.name().empty() ? "" : " #" + view.name());
}

// The characters of a UTF-8 text, one code point each.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80 && !out.empty())
      out.back().push_back(static_cast<char>(c));
    else
      out.emplace_back(1, static_cast<char>(c));
  }
  return out;
}

// An enabled recogniser of the kind on the view itself.
template <class T>
std::shared_ptr<T> ownRecognizer(const View& view) {
  if (!view.isUserInteractionEnabled()) return nullptr;
  for (const auto& g : view.gestureRecognizers())
    if (auto typed = std::dynamic_pointer_cast<T>(g); typed && typed->isEnabled()) return typed;
  return nullptr;
}

// The same on the view or its nearest ancestor that has one.
template <class T>
std::shared_ptr<T> nearestRecognizer(const std::shared_ptr<View>& view) {
  for (auto v = view; v; v = v->superview())
    if (auto found = ownRecognizer<T>(*v)) return found;
  return nullptr;
}

}  // namespace

std::shared_ptr<Window> Driver::window() const {
  auto w = window_ ? window_ : Application::shared().keyWindow();
  if (!w) throw DriverError("no window");
  return w;
}

std::shared_ptr<ViewController> Driver::visibleScreen() const {
  return window()->visibleViewController();
}

std::string Driver::render() const {
  return renderWindow(window());
}

std::vector<std::shared_ptr<View>> Driver::visibleViews() const {
  auto w = window();
  w->layoutIfNeeded();
  std::vector<std::shared_ptr<View>> out;
  for (const auto& v : w->subviews()) collect(v, out);
  return out;
}

std::shared_ptr<View> Driver::findByName(const std::string& name) const {
  auto views = visibleViews();
  auto it = std::find_if(views.rbegin(), views.rend(), [&](const auto& v) { return v->name() == name; });
  if (it == views.rend()) throw DriverError("nothing named \"" + name + "\" on screen");
  return *it;
}

std::shared_ptr<View> Driver::findByText(const std::string& text) const {
  auto views = visibleViews();
  auto it =
      std::find_if(views.rbegin(), views.rend(), [&](const auto& v) { return visibleText(*v) == text; });
  if (it == views.rend()) throw DriverError("no \"" + text + "\" on screen");
  return *it;
}

std::vector<std::shared_ptr<View>> Driver::candidates(const std::string& nameOrText) const {
  auto views = visibleViews();
  std::vector<std::shared_ptr<View>> out;
  for (const auto& v : views | std::views::reverse)
    if (v->name() == nameOrText) out.push_back(v);
  if (out.empty())
    for (const auto& v : views | std::views::reverse)
      if (visibleText(*v) == nameOrText) out.push_back(v);
  return out;
}

std::shared_ptr<View> Driver::find(const std::string& nameOrText) const {
  auto found = candidates(nameOrText);
  if (found.empty()) throw DriverError("no view named or showing \"" + nameOrText + "\" on screen");
  return found.front();
}

bool Driver::isShowing(const std::string& nameOrText) const {
  try {
    find(nameOrText);
    return true;
  } catch (const DriverError&) {
    return false;
  }
}

void Driver::checkReachable(const std::shared_ptr<View>& view) const {
  if (!view->isVisibleOnScreen()) throw DriverError(describe(*view) + " is not on screen");
  for (auto v = view->superview(); v; v = v->superview())
    if (!v->isUserInteractionEnabled())
      throw DriverError(describe(*view) + " lies in a view that takes no touches");
  if (auto panel = window()->topPanel(); panel && view != panel && !view->isDescendantOfView(*panel))
    throw DriverError(describe(*view) + " is behind " + panel->kind() + " \"" + panel->title() + "\"");
}

std::shared_ptr<View> Driver::reachable(const std::string& nameOrText) const {
  auto view = find(nameOrText);
  checkReachable(view);
  return view;
}

void Driver::tap(const std::string& nameOrText) {
  auto found = candidates(nameOrText);
  if (found.empty()) throw DriverError("no view named or showing \"" + nameOrText + "\" on screen");
  // A person taps the match that looks tappable: the frontmost one reachable that reacts.
  for (const auto& view : found) {
    try {
      checkReachable(view);
    } catch (const DriverError&) {
      continue;
    }
    if (auto action = tapAction(view)) return action();
  }
  tap(found.front());
}

void Driver::tap(const std::shared_ptr<View>& view) {
  checkReachable(view);
  auto action = tapAction(view);
  if (!action) throw DriverError("nothing reacts to a tap on " + describe(*view));
  action();
}

std::function<void()> Driver::tapAction(const std::shared_ptr<View>& view) {
  for (auto v = view; v; v = v->superview()) {
    if (dynamic_cast<ModalPanel*>(v.get()) || dynamic_cast<Window*>(v.get())) break;
    if (!v->isUserInteractionEnabled()) continue;
    if (auto control = std::dynamic_pointer_cast<Control>(v)) {
      if (!control->isEnabled()) return [control] { throw DriverError(describe(*control) + " is disabled"); };
      // Touch down, what the control does with the touch, touch up inside.
      return [control] {
        control->sendActionsForControlEvents(ControlEvent::TouchDown);
        if (auto sw = std::dynamic_pointer_cast<Switch>(control)) sw->toggle();
        if (auto field = std::dynamic_pointer_cast<TextField>(control)) field->becomeFirstResponder();
        control->sendActionsForControlEvents(ControlEvent::TouchUpInside);
      };
    }
    if (auto textView = std::dynamic_pointer_cast<TextView>(v))
      return [textView] { textView->becomeFirstResponder(); };
    if (auto recognizer = ownRecognizer<TapGestureRecognizer>(*v)) return [recognizer] { recognizer->tap(); };
    if (auto cell = std::dynamic_pointer_cast<TableViewCell>(v)) {
      auto table = std::dynamic_pointer_cast<TableView>(cell->superview());
      auto path = table ? table->indexPathForCell(*cell) : std::nullopt;
      if (path && table->allowsSelection()) return [table, path] { table->tapRow(*path); };
    }
  }
  return nullptr;
}

void Driver::typeText(const std::string& field, const std::string& text) {
  auto view = reachable(field);
  auto textField = std::dynamic_pointer_cast<TextField>(view);
  auto textView = std::dynamic_pointer_cast<TextView>(view);
  if (!textField && !textView) throw DriverError(describe(*view) + " takes no typing");
  if (textField && !textField->isEnabled()) throw DriverError(describe(*view) + " is disabled");
  if (!view->isFirstResponder() && !view->becomeFirstResponder())
    throw DriverError(describe(*view) + " did not begin editing");
  for (const auto& c : characters(text)) {
    if (!view->isFirstResponder())
      throw DriverError(describe(*view) + " stopped editing before \"" + c + "\"");
    if (textField && c == "\n")
      textField->pressReturn();
    else if (textField)
      textField->insertText(c);
    else
      textView->insertText(c);
  }
}

void Driver::deleteBackward(const std::string& field, int count) {
  auto view = reachable(field);
  if (!view->isFirstResponder()) throw DriverError(describe(*view) + " is not editing");
  for (int i = 0; i < count; ++i) {
    if (auto f = std::dynamic_pointer_cast<TextField>(view))
      f->deleteBackward();
    else if (auto t = std::dynamic_pointer_cast<TextView>(view))
      t->deleteBackward();
  }
}

void Driver::pressReturn(const std::string& field) {
  auto textField = std::dynamic_pointer_cast<TextField>(reachable(field));
  if (!textField) throw DriverError("\"" + field + "\" is not a text field");
  if (!textField->isFirstResponder()) throw DriverError(describe(*textField) + " is not editing");
  textField->pressReturn();
}

void Driver::clearText(const std::string& field) {
  auto textField = std::dynamic_pointer_cast<TextField>(reachable(field));
  if (!textField) throw DriverError("\"" + field + "\" is not a text field");
  if (!textField->isEnabled()) throw DriverError(describe(*textField) + " is disabled");
  if (!textField->isClearButtonShowing()) throw DriverError(describe(*textField) + " shows no clear button");
  textField->tapClearButton();
}

void Driver::selectRow(const std::string& table, const IndexPath& path) {
  auto view = std::dynamic_pointer_cast<TableView>(reachable(table));
  if (!view) throw DriverError("\"" + table + "\" is not a table");
  if (!view->tapRow(path))
    throw DriverError("row " + std::to_string(path.row) + " of section " + std::to_string(path.section) +
                      " of \"" + table + "\" cannot be selected");
}

void Driver::swipeToDelete(const std::string& table, const IndexPath& path) {
  auto view = std::dynamic_pointer_cast<TableView>(reachable(table));
  if (!view) throw DriverError("\"" + table + "\" is not a table");
  if (!view->swipeToDelete(path))
    throw DriverError("row " + std::to_string(path.row) + " of section " + std::to_string(path.section) +
                      " of \"" + table + "\" cannot be deleted");
}

void Driver::deleteRow(const std::string& table, const IndexPath& path) {
  swipeToDelete(table, path);
  auto view = std::dynamic_pointer_cast<TableView>(reachable(table));
  view->tapDeleteConfirmation();
}

std::shared_ptr<ModalPanel> Driver::topPanel() const {
  return window()->topPanel();
}

void Driver::pressAlertButton(const std::string& title) {
  auto panel = topPanel();
  if (!panel) throw DriverError("no alert on screen");
  int index = panel->indexOfButton(title);
  if (index < 0) throw DriverError("the alert has no button \"" + title + "\"");
  panel->tapButtonAtIndex(index);
}

void Driver::pressAlertButton(int index) {
  auto panel = topPanel();
  if (!panel) throw DriverError("no alert on screen");
  if (!panel->tapButtonAtIndex(index)) throw DriverError("the alert has no button " + std::to_string(index));
}

void Driver::goBack() {
  std::shared_ptr<View> back;
  try {
    back = findByName("navBack");
  } catch (const DriverError&) {
    throw DriverError("no back button on screen");
  }
  tap(back);
}

void Driver::swipe(const std::string& nameOrText, SwipeDirection direction) {
  auto view = reachable(nameOrText);
  for (auto v = view; v; v = v->superview()) {
    if (!v->isUserInteractionEnabled()) continue;
    for (const auto& g : v->gestureRecognizers())
      if (auto swipe = std::dynamic_pointer_cast<SwipeGestureRecognizer>(g); swipe && swipe->swipe(direction))
        return;
  }
  throw DriverError("nothing reacts to a swipe on " + describe(*view));
}

void Driver::longPress(const std::string& nameOrText) {
  auto view = reachable(nameOrText);
  auto recognizer = nearestRecognizer<LongPressGestureRecognizer>(view);
  if (!recognizer) throw DriverError("nothing reacts to a long press on " + describe(*view));
  recognizer->press();
}

void Driver::slide(const std::string& slider, double value) {
  auto view = std::dynamic_pointer_cast<Slider>(reachable(slider));
  if (!view) throw DriverError("\"" + slider + "\" is not a slider");
  if (!view->isEnabled()) throw DriverError("\"" + slider + "\" is disabled");
  view->slideTo(value);
}

void Driver::scroll(const std::string& scrollView, Point offset) {
  auto view = std::dynamic_pointer_cast<ScrollView>(reachable(scrollView));
  if (!view) throw DriverError("\"" + scrollView + "\" is not a scroll view");
  if (!view->isScrollEnabled()) throw DriverError("\"" + scrollView + "\" does not scroll");
  view->dragTo(offset);
}

void Driver::pickRow(const std::string& picker, int component, const std::string& title) {
  auto view = std::dynamic_pointer_cast<PickerView>(reachable(picker));
  if (!view) throw DriverError("\"" + picker + "\" is not a picker");
  if (component < 0 || component >= view->numberOfComponents())
    throw DriverError(describe(*view) + " has no component " + std::to_string(component));
  int row = view->rowWithTitle(title, component);
  if (row < 0) throw DriverError(describe(*view) + " has no row \"" + title + "\" in component " + std::to_string(component));
  view->pickRow(row, component);
}

void Driver::selectTab(const std::string& title) {
  auto views = visibleViews();
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    auto bar = std::dynamic_pointer_cast<TabBar>(*it);
    if (!bar || !bar->owner()) continue;
    auto& tabs = *bar->owner();
    int index = tabs.indexOfTab(title);
    if (index < 0) continue;
    checkReachable(bar);
    if (!tabs.tapTab(index)) throw DriverError("the tab \"" + title + "\" would not be selected");
    return;
  }
  throw DriverError("no tab \"" + title + "\" on screen");
}

void Driver::selectSegment(const std::string& control, const std::string& title) {
  auto view = std::dynamic_pointer_cast<SegmentedControl>(reachable(control));
  if (!view) throw DriverError("\"" + control + "\" is not a segmented control");
  if (!view->isEnabled()) throw DriverError(describe(*view) + " is disabled");
  int index = view->indexOfSegment(title);
  if (index == SegmentedControl::kNoSegment) throw DriverError(describe(*view) + " has no segment \"" + title + "\"");
  view->tapSegment(index);
}

std::shared_ptr<ImagePickerController> Driver::photoPicker() const {
  auto picker = std::dynamic_pointer_cast<ImagePickerController>(visibleScreen());
  if (!picker) throw DriverError("no photo picker on screen");
  if (auto panel = topPanel()) throw DriverError("the photo picker is behind " + panel->kind() + " \"" + panel->title() + "\"");
  return picker;
}

void Driver::pickPhoto(const std::string& fileName) {
  std::string error;
  if (!photoPicker()->pickFile(fileName, &error)) throw DriverError("cannot pick \"" + fileName + "\": " + error);
}

void Driver::cancelPhotoPicker() {
  photoPicker()->cancel();
}

}  // namespace ui
