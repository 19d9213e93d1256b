/*
 * Keeps three name-keyed tables of factories in one process-wide instance reached through
 * shared(): screens by (storyboard, identifier) pair, screens by class name, and views by nib
 * name. Callers register a factory first and ask for an instance later. Every lookup goes through
 * one helper that throws ScreenNotFound when the key is missing or the factory returns null.
 * Placeholder registrations store a factory that builds a PlaceholderViewController, whose view is
 * a single label naming the screen. Registering a key again replaces its factory.
 */
#include "platform/ui/screen_registry.h"

#include "platform/ui/views.h"

namespace ui {

PlaceholderViewController::PlaceholderViewController(std::string storyboard, std::string identifier) {
  // className_ stays empty here, which makes screenName() defer to ViewController::screenName().
  setStoryboardOrigin(std::move(storyboard), std::move(identifier));
}

PlaceholderViewController::PlaceholderViewController(std::string className)
    : className_(std::move(className)) {}

std::string PlaceholderViewController::placeholderText() const {
  return "placeholder: " + screenName();
}

std::string PlaceholderViewController::screenName() const {
  // An empty className_ marks the storyboard form. A class placeholder for "TicketViewController"
  // shows "placeholder: TicketViewController".
  return className_.empty() ? ViewController::screenName() : className_;
}

void PlaceholderViewController::loadView() {
  auto view = std::make_shared<View>(screenBounds());
  // The label spans the view's full width at a fixed height of 44, at the top.
  auto label = std::make_shared<Label>(Rect(0, 0, view->bounds().width(), 44));
  label->setName("placeholder");
  label->setText(placeholderText());
  view->addSubview(label);
  setView(view);
}

ScreenRegistry& ScreenRegistry::shared() {
  // A function-local static is built on the first call (thread-safe under C++11) and lives until
  // exit, so every caller shares these tables.
  static ScreenRegistry registry;
  return registry;
}

void ScreenRegistry::registerScreen(const std::string& storyboard, const std::string& identifier,
                                    ScreenFactory factory) {
  // operator[] overwrites any factory already stored for the same pair.
  screens_[{storyboard, identifier}] = std::move(factory);
}

void ScreenRegistry::registerPlaceholder(const std::string& storyboard, const std::string& identifier) {
  // Both strings are captured by value because the referenced arguments need not outlive the
  // registration.
  registerScreen(storyboard, identifier, [storyboard, identifier] {
    return std::make_shared<PlaceholderViewController>(storyboard, identifier);
  });
}

bool ScreenRegistry::hasScreen(const std::string& storyboard, const std::string& identifier) const {
  return screens_.count({storyboard, identifier}) > 0;
}

namespace {

// What the factory registered under the key makes; `what` names it in the errors.
template <class Factories, class Key>
auto make(const Factories& factories, const Key& key, const std::string& what) {
  // One template serves all three maps: the key is a string pair for screens and a plain string
  // for classes and nibs.
  auto it = factories.find(key);
  if (it == factories.end()) throw ScreenNotFound("no " + what);
  auto made = it->second();
  // A factory that returns null is treated like a missing entry, so callers never receive a null
  // pointer.
  if (!made) throw ScreenNotFound("the factory of " + what + " made nothing");
  return made;
}

}  // namespace

std::shared_ptr<ViewController> ScreenRegistry::instantiate(const std::string& storyboard,
                                                            const std::string& identifier) const {
  auto vc = make(screens_, std::pair(storyboard, identifier),
                 "screen \"" + identifier + "\" in storyboard \"" + storyboard + "\"");
  // The origin is set after the factory runs, so every screen made this way records its pair. For
  // placeholders this repeats what the constructor already set.
  vc->setStoryboardOrigin(storyboard, identifier);
  return vc;
}

void ScreenRegistry::registerClass(const std::string& className, ScreenFactory factory) {
  classes_[className] = std::move(factory);
}

void ScreenRegistry::registerClassPlaceholder(const std::string& className) {
  registerClass(className, [className] { return std::make_shared<PlaceholderViewController>(className); });
}

bool ScreenRegistry::hasClass(const std::string& className) const {
  return classes_.count(className) > 0;
}

std::shared_ptr<ViewController> ScreenRegistry::instantiateClass(const std::string& className) const {
  // Unlike instantiate, this sets no storyboard origin.
  return make(classes_, className, "screen class \"" + className + "\"");
}

void ScreenRegistry::registerNib(const std::string& nibName, NibFactory factory) {
  nibs_[nibName] = std::move(factory);
}

bool ScreenRegistry::hasNib(const std::string& nibName) const {
  return nibs_.count(nibName) > 0;
}

std::shared_ptr<View> ScreenRegistry::loadNib(const std::string& nibName) const {
  return make(nibs_, nibName, "nib \"" + nibName + "\"");
}

void ScreenRegistry::reset() {
  // Only factories are cleared. Screens and views already made belong to their callers and stay
  // alive.
  screens_.clear();
  classes_.clear();
  nibs_.clear();
}

}  // namespace ui
