/*
 * Acts on the app's window the way a person would: it finds views by name or by the text they
 * show, works out whether and where a finger could touch them, and then taps, types, drags,
 * swipes, long-presses, scrolls or picks through the controls' own touch and input methods. Every
 * failure is thrown as a DriverError whose message says what stands in the way, such as a cover, a
 * disabled ancestor, or bounds that clip the view. Views come from visibleViews in drawing order,
 * so walking them in reverse gives the frontmost first. A touch goes through aim, which uses
 * sightOf for content inside scroll views, visiblePoint to sample the view's area, and
 * checkReachableAt to explain a miss, before a Finger is put down at the chosen point. Holding and
 * dragging let time pass on the main run loop, on a virtual clock or a real one.
 */
#include "platform/ui/driver.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/unicode_text.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/render.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_input.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

// Pre-order walk, so each view comes before its subviews and before later siblings, which is the
// order they are drawn in. A hidden or almost fully transparent view (alpha below 0.01) is dropped
// together with its whole subtree.
void collect(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& out) {
  if (view->isHidden() || view->alpha() < 0.01) return;
  out.push_back(view);
  for (const auto& v : view->subviews()) collect(v, out);
}

// The text a person reads on the view; any view that is not one of these four kinds reads as "".
std::string visibleText(const View& view) {
  if (auto label = dynamic_cast<const Label*>(&view)) return label->text();
  if (auto button = dynamic_cast<const Button*>(&view)) return button->currentTitle();
  if (auto field = dynamic_cast<const TextField*>(&view)) {
    // An empty field reads as its placeholder, so it can be found by that hint.
    if (field->text().empty()) return field->placeholder();
    // A secure field with text reads as "", so its content is never matched and never appears in a
    // message.
    return field->isSecureTextEntry() ? "" : field->text();
  }
  if (auto textView = dynamic_cast<const TextView*>(&view)) return textView->text();
  return "";
}

// For example, kind "Button" and name "ok" give "Button #ok"; a view with no name gives only its
// kind.
std::string describe(const View& view) {
  return view.kind() + (view.name().empty() ? "" : " #" + view.name());
}

// A screen's own back button, as the screens name them or draw them (the "back" arrow image).
bool isBackButton(const Button& button) {
  static const std::set<std::string> kNames = {"btnBack", "backButton", "backBtn", "back", "backHomeBtn"};
  // The image is the one for the button's current state, which falls back to the normal state's
  // image when that state has none.
  return kNames.count(button.name()) > 0 || button.currentImage() == "back";
}

// The views named so, else those showing the text; the frontmost first.
std::vector<std::shared_ptr<View>> matching(const std::vector<std::shared_ptr<View>>& views,
                                            const std::string& nameOrText) {
  // Name matches win outright: if any view has the name, views that only show it as text are never
  // returned, even when they are in front.
  std::vector<std::shared_ptr<View>> out;
  for (auto it = views.rbegin(); it != views.rend(); ++it)
    if ((*it)->name() == nameOrText) out.push_back(*it);
  // Text is tried only when no name matched; both passes run in reverse drawing order, so the
  // frontmost match comes first.
  if (out.empty())
    for (auto it = views.rbegin(); it != views.rend(); ++it)
      if (visibleText(**it) == nameOrText) out.push_back(*it);
  return out;
}

// The finger stays while the app runs for the seconds: on a virtual clock the work each moment
// starts (a request in flight) finishes at that moment, as a shell's wait lets it.
void passTime(double seconds) {
  // With a virtual clock, time jumps ahead without waiting; with a real one, the loop runs for
  // that many real seconds.
  auto& loop = foundation::RunLoop::main();
  if (loop.clock()->isVirtual())
    loop.advanceSettled(seconds);
  else
    loop.runFor(seconds);
}

// Zero or negative width or height both count as having no area.
bool hasNoArea(const View& view) {
  return view.bounds().width() <= 0 || view.bounds().height() <= 0;
}

// Whether a touch on the view would stop at it rather than at what lies behind. Views of no
// size (frames the layout left unset) are let off: the touch reaches them at their origin.
bool takesTouchesItself(const View& view) {
  // A view with interaction off, with no area, or that is a disabled Control lets the touch go on
  // to whatever lies behind it, so hit testing never stops at it.
  if (!view.isUserInteractionEnabled() || hasNoArea(view)) return false;
  auto control = dynamic_cast<const Control*>(&view);
  return !control || control->isEnabled();
}

// The view and its ancestors, the window first.
std::vector<std::shared_ptr<View>> lineage(const std::shared_ptr<View>& view) {
  // Walks up through superviews and then reverses, so for window > A > B the result is [window, A,
  // B].
  std::vector<std::shared_ptr<View>> line;
  for (auto v = view; v; v = v->superview()) line.push_back(v);
  return {line.rbegin(), line.rend()};
}

// Whether `a` is drawn before `b`: it is an ancestor of `b`, or lies behind it (where the two
// branches part, a's comes earlier among the subviews).
bool drawnBefore(const std::shared_ptr<View>& a, const std::shared_ptr<View>& b) {
  // i ends as the length of the ancestry the two share.
  const auto la = lineage(a), lb = lineage(b);
  size_t i = 0;
  while (i < la.size() && i < lb.size() && la[i] == lb[i]) ++i;
  // i == 0 means the roots differ; i == lb.size() means `b` is `a` itself or one of its ancestors.
  if (i == 0 || i == lb.size()) return false;  // another tree, or `b` is `a` or lies above it
  // `a` is an ancestor of `b`, so it is drawn first.
  if (i == la.size()) return true;
  // The lines part below la[i - 1]. The child on a's side drawn earlier among its subviews
  // decides: with subviews [X, Y], a under X and b under Y give true.
  const auto& siblings = la[i - 1]->subviews();
  return std::find(siblings.begin(), siblings.end(), la[i]) <
         std::find(siblings.begin(), siblings.end(), lb[i]);
}

// What a person sees covering a view: a screen, an alert, a HUD, or a view by its name and text.
std::string coverName(const std::shared_ptr<View>& cover) {
  // A view that has a view controller is named by its screen, not by its kind.
  if (auto vc = cover->viewController()) return "Screen " + vc->screenName();
  if (auto panel = std::dynamic_pointer_cast<ModalPanel>(cover))
    return panel->kind() + " \"" + panel->title() + "\"";
  if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(cover))
    return std::string(hud->mode() == ProgressHUD::Mode::Text ? "Toast" : "HUD") + " \"" + hud->labelText() +
           "\"";
  std::string text = visibleText(*cover);
  return describe(*cover) + (text.empty() ? "" : " \"" + text + "\"");
}

// An enabled recogniser of the kind on the view itself.
template <class T>
std::shared_ptr<T> ownRecognizer(const View& view) {
  // A view with interaction off offers none of its recognisers. Otherwise the first enabled one of
  // type T, in the view's order, is returned.
  if (!view.isUserInteractionEnabled()) return nullptr;
  for (const auto& g : view.gestureRecognizers())
    if (auto typed = std::dynamic_pointer_cast<T>(g); typed && typed->isEnabled()) return typed;
  return nullptr;
}

// The same on the view or its nearest ancestor that has one.
template <class T>
std::shared_ptr<T> nearestRecognizer(const std::shared_ptr<View>& view) {
  // Climbs through superviews, so a recogniser on a container serves every view inside it.
  for (auto v = view; v; v = v->superview())
    if (auto found = ownRecognizer<T>(*v)) return found;
  return nullptr;
}

}  // namespace

// A window set on the driver takes precedence; otherwise the application's key window is used, and
// with neither every driver call fails here.
std::shared_ptr<Window> Driver::window() const {
  auto w = window_ ? window_ : Application::shared().keyWindow();
  if (!w) throw DriverError("no window");
  return w;
}

std::shared_ptr<ViewController> Driver::visibleScreen() const {
  // The window decides which controller counts as visible.
  return window()->visibleViewController();
}

std::string Driver::render() const {
  return renderWindow(window());
}

std::vector<std::shared_ptr<View>> Driver::visibleViews() const {
  auto w = window();
  // Layout runs first so frames and subviews are current; the window itself is never part of the
  // list, only what lies inside it.
  w->layoutIfNeeded();
  std::vector<std::shared_ptr<View>> out;
  for (const auto& v : w->subviews()) collect(v, out);
  return out;
}

std::shared_ptr<View> Driver::findByName(const std::string& name) const {
  auto views = visibleViews();
  // Reverse search, so the frontmost view with the name wins. Unlike find, shown text is never
  // considered.
  auto it = std::find_if(views.rbegin(), views.rend(), [&](const auto& v) { return v->name() == name; });
  if (it == views.rend()) throw DriverError("nothing named \"" + name + "\" on screen");
  return *it;
}

// The frontmost view whose visibleText equals the text; a secure field's content never matches.
std::shared_ptr<View> Driver::findByText(const std::string& text) const {
  auto views = visibleViews();
  auto it =
      std::find_if(views.rbegin(), views.rend(), [&](const auto& v) { return visibleText(*v) == text; });
  if (it == views.rend()) throw DriverError("no \"" + text + "\" on screen");
  return *it;
}

std::vector<std::shared_ptr<View>> Driver::candidates(const std::string& nameOrText) const {
  // Name matches if there are any, else text matches, frontmost first.
  return matching(visibleViews(), nameOrText);
}

// The frontmost candidate, with no check that a touch could reach it.
std::shared_ptr<View> Driver::find(const std::string& nameOrText) const {
  auto found = candidates(nameOrText);
  if (found.empty()) throw DriverError("no view named or showing \"" + nameOrText + "\" on screen");
  return found.front();
}

// Only DriverError is caught, so having no window at all also reads as not showing.
bool Driver::isShowing(const std::string& nameOrText) const {
  try {
    find(nameOrText);
    return true;
  } catch (const DriverError&) {
    return false;
  }
}

// Window coordinates: converting to no view gives the point in the window, as the window's hitTest
// expects.
Point Driver::touchPoint(const std::shared_ptr<View>& view) {
  Rect b = view->bounds();
  // A view without area has no centre worth aiming at, so its origin is used, as
  // takesTouchesItself lets off.
  if (hasNoArea(*view)) return view->convertPointToView(b.origin, nullptr);
  return view->convertPointToView({b.midX(), b.midY()}, nullptr);
}

// Returns the outermost scroll view ancestor that fails to show the view, or the view itself when
// each enclosing scroll view shows its centre.
std::shared_ptr<View> Driver::sightOf(const std::shared_ptr<View>& view) {
  // Content of a scroll view out of its sight: a person scrolls it into sight first, so it
  // is the scroll view that must be reachable.
  auto probe = view;
  // Every scroll view on the way up is checked. Once an inner scroll view has replaced the probe,
  // the outer ones test that scroll view's centre instead.
  for (auto v = view->superview(); v; v = v->superview()) {
    if (!dynamic_cast<ScrollView*>(v.get())) continue;
    Point c = probe->convertPointToView(
        hasNoArea(*probe) ? probe->bounds().origin : Point{probe->bounds().midX(), probe->bounds().midY()},
        v.get());
    // The probe's centre, converted into the scroll view's coordinates, lies outside its bounds,
    // so it is out of sight there.
    if (!v->pointInside(c)) probe = v;
  }
  return probe;
}

void Driver::checkReachable(const std::shared_ptr<View>& view) const {
  // Only the throwing matters; the aimed point is discarded.
  aim(view);
}

std::optional<Driver::Aim> Driver::visiblePoint(const std::shared_ptr<View>& view) const {
  auto w = window();
  // A view that lets touches through is still seen at a point where the hit lands on something
  // drawn before it (an ancestor or a view behind), because nothing in front covers it there.
  const bool passesTouches = !takesTouchesItself(*view);
  const Rect b = view->bounds();
  const Point centre = view->convertPointToView({b.midX(), b.midY()}, nullptr);
  // Returns what a touch at the window point would hit, but only when that hit shows the view
  // rather than something covering it.
  auto shows = [&](Point at) -> std::shared_ptr<View> {
    auto hit = w->hitTest(at);
    if (!hit) return nullptr;
    if (hit == view || hit->isDescendantOfView(*view)) return hit;
    return passesTouches && drawnBefore(hit, view) ? hit : nullptr;
  };
  // The centre is tried first, and it is what a person would aim for.
  if (auto hit = shows(centre)) return Aim{centre, hit};
  // Points spread over the view, at most 48 a side and some 4 apart.
  constexpr double kSpacing = 4;
  constexpr int kMostSide = 48;
  // Columns come from the width: 100 gives ceil(25) = 25 columns 4 apart, 300 gives 75, clamped to
  // 48 columns 6.25 apart, and 0 is raised to 1.
  const int across = std::clamp(static_cast<int>(std::ceil(b.width() / kSpacing)), 1, kMostSide);
  const int down = std::clamp(static_cast<int>(std::ceil(b.height() / kSpacing)), 1, kMostSide);
  std::optional<Aim> nearest;
  double best = 0;
  for (int j = 0; j < down; ++j)
    for (int i = 0; i < across; ++i) {
      // Each sample sits at the middle of its grid cell, in the view's own coordinates.
      const Point local{b.minX() + (i + 0.5) * b.width() / across, b.minY() + (j + 0.5) * b.height() / down};
      const double d = std::hypot(local.x - b.midX(), local.y - b.midY());
      // A sample no nearer the centre than the best hit found so far is skipped before hit
      // testing; on a tie the one found first, row by row, is kept.
      if (nearest && d >= best) continue;
      const Point at = view->convertPointToView(local, nullptr);
      if (auto hit = shows(at)) {
        nearest = Aim{at, hit};
        best = d;
      }
    }
  // Empty when no sample shows the view.
  return nearest;
}

Driver::Aim Driver::aim(const std::shared_ptr<View>& view) const {
  // A view that is not on screen fails before any hit testing.
  if (!view->isVisibleOnScreen()) throw DriverError(describe(*view) + " is not on screen");
  auto probe = sightOf(view);
  // Content out of its scroll view's sight is aimed at its own centre with itself as the target,
  // without hit testing, once the scroll view can be seen somewhere.
  if (probe != view) {
    // A row out of its table's sight: the table must show; the touch goes to the row as if
    // scrolled to.
    if (!visiblePoint(probe)) {
      // Throws with the reason when it finds one. The line after it is reached only when the check
      // accepts the point despite no sample showing the scroll view.
      checkReachableAt(view, probe, touchPoint(probe));
      throw DriverError("nothing takes a touch on " + describe(*view));
    }
    return {touchPoint(view), view};
  }
  // A view without area cannot be sampled, so only the touch at its origin is checked.
  if (hasNoArea(*view)) {
    // Let off: touched at its origin, the touch goes to it.
    const Point at = touchPoint(view);
    checkReachableAt(view, view, at);
    // The check can accept a hit on an ancestor, since such a view never takes touches itself, so
    // each ancestor is checked here for interaction being off.
    for (auto up = view->superview(); up; up = up->superview())
      if (!up->isUserInteractionEnabled())
        throw DriverError(describe(*view) + " lies in " + describe(*up) + ", which takes no touches");
    return {at, view};
  }
  // Sampling found a point that shows the view; its hit may be a subview of the view, or, for a
  // view that passes touches, something behind it.
  if (auto found = visiblePoint(view)) return *found;
  // Sampling found no point, so the centre is checked only to build the most specific message.
  checkReachableAt(view, view, touchPoint(view));
  throw DriverError("nothing takes a touch on " + describe(*view));
}

// Null when nothing is hit, when the hit is the probe, inside it, or one of its ancestors, because
// then nothing lies in front of it.
std::shared_ptr<View> Driver::coverOf(const std::shared_ptr<View>& probe, Point at) const {
  auto hit = window()->hitTest(at);
  if (!hit || hit == probe || hit->isDescendantOfView(*probe) || probe->isDescendantOfView(*hit))
    return nullptr;
  // The branch of the hit view below the nearest view both lie in covers the target.
  auto cover = hit;
  // Climbs from the hit to the child of the nearest common ancestor. For window > [screen > probe,
  // toast > label], a hit on the label climbs to the toast and stops there, since the window holds
  // the probe.
  while (auto up = cover->superview()) {
    if (probe->isDescendantOfView(*up)) break;
    cover = up;
  }
  return cover;
}

void Driver::checkReachableAt(const std::shared_ptr<View>& view, const std::shared_ptr<View>& probe,
                              Point at) const {
  auto w = window();
  auto hit = w->hitTest(at);
  // The touch lands on the probe or inside it.
  if (hit && (hit == probe || hit->isDescendantOfView(*probe))) return;
  // The touch stops at an ancestor, and the probe would pass it on anyway, so nothing is lost.
  if (hit && probe->isDescendantOfView(*hit) && !takesTouchesItself(*probe)) return;
  // Covers are named before clipping or disabled ancestors, since they are what a person sees.
  if (auto cover = coverOf(probe, at))
    throw DriverError(describe(*view) + " is covered by " + coverName(cover));
  // The touch stops short of the target: say where.
  if (!w->pointInside(at)) throw DriverError(describe(*view) + " lies outside the window");
  // Ancestors are checked from the innermost out, so the nearest one that clips the point or
  // refuses touches is named.
  for (auto up = probe->superview(); up; up = up->superview()) {
    // The window point is converted into the ancestor's coordinates before the bounds test.
    if (!up->pointInside(up->convertPointFromView(at, nullptr)))
      throw DriverError(describe(*view) + " lies outside the bounds of " + describe(*up));
    if (!up->isUserInteractionEnabled())
      throw DriverError(describe(*view) + " lies in " + describe(*up) + ", which takes no touches");
  }
  throw DriverError("nothing takes a touch on " + describe(*view));
}

std::shared_ptr<View> Driver::reachable(const std::string& nameOrText) const {
  // Only the frontmost match is checked; tap(string) instead tries each match in turn.
  auto view = find(nameOrText);
  checkReachable(view);
  return view;
}

void Driver::tap(const std::string& nameOrText) {
  // Fails early when nothing matches, so `first` is always set once the loop ends without a tap.
  auto found = candidates(nameOrText);
  if (found.empty()) throw DriverError("no view named or showing \"" + nameOrText + "\" on screen");
  // A person taps the match that looks tappable: the frontmost one within reach that something
  // takes the tap of; else what the frontmost says.
  std::optional<DriverError> first;
  // Frontmost first. Any DriverError moves on to the next match, including one thrown after a tap
  // was sent but taken by nothing. The first error is the one rethrown.
  for (const auto& view : found) {
    try {
      tap(view);
      return;
    } catch (const DriverError& e) {
      if (!first) first = e;
    }
  }
  throw *first;
}

void Driver::tap(const std::shared_ptr<View>& view) {
  // Aiming comes first, so messages about covers and reach come before those about enabled state.
  const Aim aimed = aim(view);
  // A greyed control, or one inside it, shows that it takes nothing.
  for (auto v = view; v; v = v->superview()) {
    auto control = std::dynamic_pointer_cast<Control>(v);
    if (!control) continue;
    if (!control->isEnabled()) throw DriverError(describe(*control) + " is disabled");
    if (control == view && !view->isUserInteractionEnabled())
      throw DriverError(describe(*view) + " takes no touches");
    break;
  }
  // The finger goes to the aimed target, which for a view that passes touches can be the view
  // behind it.
  auto finger = Finger::downOn(aimed.target, aimed.at);
  finger->lift();
  // A tap that some control or recogniser took counts as done.
  if (finger->wasTaken()) return;
  std::string said = "nothing takes a tap on " + coverName(view);
  // The message names what lay at the point too when that differs from the view.
  if (aimed.target != view) said += ": what lies at that point is " + coverName(aimed.target);
  throw DriverError(said);
}

std::shared_ptr<View> Driver::editingField(const std::string& field) const {
  // The field has to be reachable first, as if a person tapped it to type.
  auto view = reachable(field);
  auto textField = std::dynamic_pointer_cast<TextField>(view);
  // Only text fields and text views take typing.
  if (!textField && !std::dynamic_pointer_cast<TextView>(view))
    throw DriverError(describe(*view) + " takes no typing");
  // A text view has no enabled flag to check.
  if (textField && !textField->isEnabled()) throw DriverError(describe(*view) + " is disabled");
  // Editing is begun only when it has not begun already; a view that refuses first responder
  // fails.
  if (!view->isFirstResponder() && !view->becomeFirstResponder())
    throw DriverError(describe(*view) + " did not begin editing");
  return view;
}

void Driver::typeText(const std::string& field, const std::string& text) {
  auto view = editingField(field);
  auto textField = std::dynamic_pointer_cast<TextField>(view);
  auto textView = std::dynamic_pointer_cast<TextView>(view);
  // One character at a time, as foundation::characters splits the text, so the field's
  // per-character handling runs as it does for a person.
  for (const std::string& c : foundation::characters(text)) {
    // Checked before each character, because a return or the app may end editing part way through.
    // In "ab\nc" on a field whose return ends editing, "c" fails.
    if (!view->isFirstResponder())
      throw DriverError(describe(*view) + " stopped editing before \"" + c + "\"");
    // A newline in a text field presses return; a text view gets the newline inserted as text.
    if (textField && c == "\n")
      textField->pressReturn();
    else if (textField)
      textField->insertText(c);
    else
      textView->insertText(c);
  }
}

void Driver::eraseText(const std::string& field) {
  auto view = editingField(field);
  auto textField = std::dynamic_pointer_cast<TextField>(view);
  auto textView = std::dynamic_pointer_cast<TextView>(view);
  // editingField already made sure exactly one of the two casts is set; deleteAll returning false
  // means the view kept its text.
  if (!(textField ? textField->deleteAll() : textView->deleteAll()))
    throw DriverError(describe(*view) + " refused the erase");
}

void Driver::deleteBackward(const std::string& field, int count) {
  auto view = reachable(field);
  // Unlike typing, this never begins editing; the field must already be first responder.
  if (!view->isFirstResponder()) throw DriverError(describe(*view) + " is not editing");
  // A count of zero or less deletes nothing.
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
  // Return goes only to a field that is already editing.
  if (!textField->isFirstResponder()) throw DriverError(describe(*textField) + " is not editing");
  textField->pressReturn();
}

void Driver::clearText(const std::string& field) {
  auto textField = std::dynamic_pointer_cast<TextField>(reachable(field));
  if (!textField) throw DriverError("\"" + field + "\" is not a text field");
  if (!textField->isEnabled()) throw DriverError(describe(*textField) + " is disabled");
  // The clear button only works while it shows, and editing is not required.
  if (!textField->isClearButtonShowing()) throw DriverError(describe(*textField) + " shows no clear button");
  textField->tapClearButton();
}

void Driver::selectRow(const std::string& table, const IndexPath& path) {
  auto view = std::dynamic_pointer_cast<TableView>(reachable(table));
  if (!view) throw DriverError("\"" + table + "\" is not a table");
  // The table decides whether the row can be selected; a row out of range fails here too.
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
  // The row has to be swiped open before its delete confirmation exists to be tapped.
  swipeToDelete(table, path);
  // The table is looked up and checked for reach again after the swipe, before its confirmation is
  // tapped.
  auto view = std::dynamic_pointer_cast<TableView>(reachable(table));
  view->tapDeleteConfirmation();
}

std::shared_ptr<ModalPanel> Driver::topPanel() const {
  return window()->topPanel();
}

void Driver::checkNoPanel(const std::string& what) const {
  auto panel = topPanel();
  // No panel means nothing to report.
  if (!panel) return;
  // Its title and message as they show (an alert may have only one of them), then its buttons.
  std::string named = panel->kind();
  // A title or message that is empty is left out. For example, title "Error", message "Failed" and
  // buttons OK and Retry give: covered by <kind> "Error" "Failed" with the buttons "OK", "Retry".
  if (!panel->title().empty()) named += " \"" + panel->title() + "\"";
  if (auto alert = std::dynamic_pointer_cast<AlertView>(panel); alert && !alert->message().empty())
    named += " \"" + alert->message() + "\"";
  std::string buttons;
  // Buttons are listed in index order, each in quotes and separated by commas.
  for (int i = 0; i < panel->numberOfButtons(); ++i)
    buttons += (i > 0 ? ", \"" : "\"") + panel->buttonTitleAtIndex(i) + "\"";
  throw DriverError(what + ": the screen is covered by " + named +
                    (buttons.empty() ? "" : " with the buttons " + buttons));
}

void Driver::pressAlertButton(const std::string& title) {
  auto panel = topPanel();
  if (!panel) throw DriverError("no alert on screen");
  // The button is looked up by its title, and a negative index means the panel has none with it.
  int index = panel->indexOfButton(title);
  if (index < 0) throw DriverError("the alert has no button \"" + title + "\"");
  panel->tapButtonAtIndex(index);
}

void Driver::pressAlertButton(int index) {
  auto panel = topPanel();
  if (!panel) throw DriverError("no alert on screen");
  // The panel rejects an index it does not have.
  if (!panel->tapButtonAtIndex(index)) throw DriverError("the alert has no button " + std::to_string(index));
}

void Driver::goBack() {
  auto views = visibleViews();
  std::vector<std::shared_ptr<View>> reachableButtons;
  // Only enabled buttons that a touch can reach are kept, in order from the frontmost back.
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    auto button = std::dynamic_pointer_cast<Button>(*it);
    if (!button || !button->isEnabled()) continue;
    try {
      checkReachable(button);
    } catch (const DriverError&) {
      continue;
    }
    reachableButtons.push_back(button);
  }
  // The navigation bar's back item first, else the screen's own back button.
  for (const auto& button : reachableButtons)
    if (button->name() == "navBack") return tap(button);
  for (const auto& button : reachableButtons)
    if (isBackButton(static_cast<const Button&>(*button))) return tap(button);
  // A back button that is there but covered (a toast over the window): what covers it is named.
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    auto button = std::dynamic_pointer_cast<Button>(*it);
    if (!button || !button->isEnabled() || (button->name() != "navBack" && !isBackButton(*button))) continue;
    if (auto cover = coverOf(button, touchPoint(button)))
      throw DriverError("back: the screen is covered by " + coverName(cover));
  }
  std::string instead;
  // Each reachable button is listed by name, else by its title in quotes; one with neither is left
  // out. Buttons "save" and an unnamed "Done" give: to tap instead: save, "Done".
  for (const auto& button : reachableButtons) {
    std::string title = visibleText(*button);
    std::string what = !button->name().empty() ? button->name() : title.empty() ? "" : "\"" + title + "\"";
    if (!what.empty()) instead += (instead.empty() ? "" : ", ") + what;
  }
  throw DriverError("no back button on screen" +
                    (instead.empty() ? std::string(" and nothing to tap") : "; to tap instead: " + instead));
}

void Driver::swipe(const std::string& nameOrText, SwipeDirection direction) {
  auto view = reachable(nameOrText);
  // Climbs from the view; one with interaction off is skipped, but its ancestors are still tried.
  for (auto v = view; v; v = v->superview()) {
    if (!v->isUserInteractionEnabled()) continue;
    // The first recogniser that accepts the direction ends the search; no touches are sent.
    for (const auto& g : v->gestureRecognizers())
      if (auto swipe = std::dynamic_pointer_cast<SwipeGestureRecognizer>(g); swipe && swipe->swipe(direction))
        return;
  }
  throw DriverError("nothing reacts to a swipe on " + describe(*view));
}

// The finger is left down; the caller moves or lifts it.
std::shared_ptr<Finger> Driver::fingerOn(const std::shared_ptr<View>& view) const {
  const Aim aimed = aim(view);
  return Finger::downOn(aimed.target, aimed.at);
}

// Used when a touch is aimed at a point chosen by the caller, not by aim.
std::shared_ptr<View> Driver::touchTarget(const std::shared_ptr<View>& view, Point at) const {
  // What hit-testing finds, except that a view the layout left without size takes the touch
  // itself.
  auto hit = window()->hitTest(at);
  auto control = std::dynamic_pointer_cast<Control>(view);
  // A view with interaction off or a disabled control passes the touch on, so whatever the hit
  // test found takes it.
  bool passes = !view->isUserInteractionEnabled() || (control && !control->isEnabled());
  // Otherwise a hit outside the view, or no hit at all, is replaced by the view itself.
  return hit && (hit == view || hit->isDescendantOfView(*view) || passes) ? hit : view;
}

void Driver::holdForLongPress(const std::shared_ptr<View>& view) const {
  // A view with no long-press recogniser on it or on an ancestor fails before any finger goes
  // down.
  auto recognizer = nearestRecognizer<LongPressGestureRecognizer>(view);
  if (!recognizer) throw DriverError("nothing reacts to a long press on " + describe(*view));
  auto finger = fingerOn(view);
  // The finger is held 0.1 s longer than the recogniser needs, so a minimum of 0.5 s is held for
  // 0.6 s.
  passTime(recognizer->minimumPressDuration() + 0.1);
  finger->lift();
}

void Driver::longPress(const std::string& nameOrText) {
  holdForLongPress(reachable(nameOrText));
}

std::shared_ptr<TableViewCell> Driver::rowCell(const std::string& table, const IndexPath& path) const {
  // find, not reachable: the row's cell is reached through aim later, and that step deals with
  // scroll views.
  auto view = std::dynamic_pointer_cast<TableView>(find(table));
  if (!view) throw DriverError("\"" + table + "\" is not a table");
  // Layout runs first so the counts and the cell are current.
  view->layoutIfNeeded();
  // The section and row are both range-checked before the cell is asked for, so a bad path gives a
  // message instead of a call with an index out of range.
  if (path.section < 0 || path.section >= view->numberOfSections() || path.row < 0 ||
      path.row >= view->numberOfRowsInSection(path.section))
    throw DriverError("\"" + table + "\" has no row " + std::to_string(path.row) + " in section " +
                      std::to_string(path.section));
  return view->cellForRowAtIndexPath(path);
}

void Driver::longPressRow(const std::string& table, const IndexPath& path) {
  holdForLongPress(rowCell(table, path));
}

void Driver::tapInRow(const std::string& text, const std::string& table, const IndexPath& path) {
  std::vector<std::shared_ptr<View>> inside;
  // The cell itself is included and hidden parts are left out, so only what the row shows is
  // searched.
  collect(rowCell(table, path), inside);
  auto matches = matching(inside, text);
  if (matches.empty())
    throw DriverError("no view named or showing \"" + text + "\" in row " + std::to_string(path.row) +
                      " of section " + std::to_string(path.section) + " of \"" + table + "\"");
  // Only the frontmost match in the row is tapped; other matches are never tried.
  tap(matches.front());
}

// `from` and `to` are in the view's own coordinates.
void Driver::drag(const std::string& nameOrText, Point from, Point to, std::optional<double> seconds) {
  auto view = find(nameOrText);
  if (!view->isVisibleOnScreen()) throw DriverError(describe(*view) + " is not on screen");
  const Point start = view->convertPointToView(from, nullptr);
  const Point end = view->convertPointToView(to, nullptr);
  // Only the start point has to be reachable; the path and end point are never checked.
  checkReachableAt(view, view, start);
  auto finger = Finger::downOn(touchTarget(view, start), start);
  const double distance = std::hypot(end.x - start.x, end.y - start.y);
  // Each move covers at most kTouchSlop. If kTouchSlop were 10, a 25-point drag would give 3
  // steps: moves to 1/3 and 2/3 of the way, then a lift at the end.
  const int steps = distance > 0 ? static_cast<int>(std::ceil(distance / kTouchSlop)) : 0;
  // With no time given, a drag that moves takes 0.25 s in all; one that does not move takes no
  // time.
  const double duration = seconds.value_or(steps > 0 ? 0.25 : 0);
  // No movement is a hold in place for the time given, then a lift.
  if (steps == 0) {
    passTime(duration);
    finger->lift();
    return;
  }
  // Time is split evenly, one share passing before each move and one before the lift.
  const double dt = duration / steps;
  for (int k = 1; k < steps; ++k) {
    passTime(dt);
    const double f = static_cast<double>(k) / steps;
    finger->moveTo({start.x + (end.x - start.x) * f, start.y + (end.y - start.y) * f});
  }
  passTime(dt);
  finger->lift(end);
}

void Driver::slide(const std::string& slider, double value) {
  auto view = std::dynamic_pointer_cast<Slider>(reachable(slider));
  if (!view) throw DriverError("\"" + slider + "\" is not a slider");
  if (!view->isEnabled()) throw DriverError("\"" + slider + "\" is disabled");
  // Sends ValueChanged as a person's drag does, unlike setValue.
  view->slideTo(value);
}

void Driver::scroll(const std::string& scrollView, Point offset) {
  auto view = std::dynamic_pointer_cast<ScrollView>(reachable(scrollView));
  if (!view) throw DriverError("\"" + scrollView + "\" is not a scroll view");
  if (!view->isScrollEnabled()) throw DriverError("\"" + scrollView + "\" does not scroll");
  // The scroll view is dragged to the offset, as a person would drag it, only when scrolling is
  // enabled.
  view->dragTo(offset);
}

void Driver::pickRow(const std::string& picker, int component, const std::string& title) {
  auto view = std::dynamic_pointer_cast<PickerView>(reachable(picker));
  if (!view) throw DriverError("\"" + picker + "\" is not a picker");
  // The component is checked before its rows are searched.
  if (component < 0 || component >= view->numberOfComponents())
    throw DriverError(describe(*view) + " has no component " + std::to_string(component));
  int row = view->rowWithTitle(title, component);
  if (row < 0)
    throw DriverError(describe(*view) + " has no row \"" + title + "\" in component " +
                      std::to_string(component));
  // The row is picked by the index that matched the title.
  view->pickRow(row, component);
}

void Driver::selectTab(const std::string& title) {
  auto views = visibleViews();
  // Frontmost tab bar first; a bar without an owner, or whose owner has no tab with the title, is
  // passed over.
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    auto bar = std::dynamic_pointer_cast<TabBar>(*it);
    if (!bar || !bar->owner()) continue;
    auto& tabs = *bar->owner();
    int index = tabs.indexOfTab(title);
    if (index < 0) continue;
    // The bar as a whole has to be reachable; the single tab's spot is not checked.
    checkReachable(bar);
    // The owner can refuse the tab, in which case the call fails.
    if (!tabs.tapTab(index)) throw DriverError("the tab \"" + title + "\" would not be selected");
    return;
  }
  throw DriverError("no tab \"" + title + "\" on screen");
}

void Driver::selectSegment(const std::string& control, const std::string& title) {
  auto view = std::dynamic_pointer_cast<SegmentedControl>(reachable(control));
  if (!view) throw DriverError("\"" + control + "\" is not a segmented control");
  if (!view->isEnabled()) throw DriverError(describe(*view) + " is disabled");
  // The first segment with the title is the one tapped.
  int index = view->indexOfSegment(title);
  if (index == SegmentedControl::kNoSegment)
    throw DriverError(describe(*view) + " has no segment \"" + title + "\"");
  // The index came from indexOfSegment, so the segment exists; tapping the segment already
  // selected sends no ValueChanged.
  view->tapSegment(index);
}

std::shared_ptr<ImagePickerController> Driver::photoPicker() const {
  // The picker has to be the visible screen, and no panel may lie on top of it.
  auto picker = std::dynamic_pointer_cast<ImagePickerController>(visibleScreen());
  if (!picker) throw DriverError("no photo picker on screen");
  if (auto panel = topPanel())
    throw DriverError("the photo picker is behind " + panel->kind() + " \"" + panel->title() + "\"");
  return picker;
}

void Driver::pickPhoto(const std::string& fileName) {
  std::string error;
  // pickFile fills in the reason when it fails, and that reason goes into the message.
  if (!photoPicker()->pickFile(fileName, &error))
    throw DriverError("cannot pick \"" + fileName + "\": " + error);
}

void Driver::cancelPhotoPicker() {
  // Cancels only the picker that photoPicker found, so one behind a panel fails first.
  photoPicker()->cancel();
}

}  // namespace ui
