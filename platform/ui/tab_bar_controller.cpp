/*
 * Implements a tab container whose tabs are its child view controllers, with the bar pinned to the
 * bottom of its view. selected_ holds the chosen index. Every change passes through change(),
 * which hands the old and new tab to transitionFromViewController, and then showSelectedView()
 * swaps the content so that only the selected tab's view sits above the bar. The bar keeps a raw
 * back pointer, which the destructor clears. tapTab layers the delegate's veto and notification on
 * top of select().
 */
#include "platform/ui/tab_bar_controller.h"

#include <algorithm>

#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

// The bar takes this much height from the bottom, and the selected tab's view gets the rest.
constexpr double kBarHeight = 49;

std::string shownTitle(ViewController& tab) {
  const std::string& own = tab.tabBarItem()->title();
  // An empty item title falls back to the screen's own title.
  return own.empty() ? tab.title() : own;
}

}  // namespace

TabBar::TabBar(TabBarController* owner) : owner_(owner) {}

std::vector<std::string> TabBar::itemTitles() const {
  std::vector<std::string> out;
  if (owner_)
    for (const auto& tab : owner_->viewControllers()) out.push_back(shownTitle(*tab));
  return out;
}

std::vector<std::string> TabBar::itemImages() const {
  std::vector<std::string> out;
  if (!owner_) return out;
  int i = 0;
  for (const auto& tab : owner_->viewControllers()) {
    auto item = tab->tabBarItem();
    // i advances on every pass. The selected image is used only when it is non-empty. With three
    // tabs and tab 1 selected, the result is {image0, selectedImage1, image2}.
    bool selected = i++ == owner_->selectedIndex();
    out.push_back(selected && !item->selectedImage().empty() ? item->selectedImage() : item->image());
  }
  return out;
}

int TabBar::selectedIndex() const {
  return owner_ ? owner_->selectedIndex() : -1;
}

TabBarController::TabBarController() : bar_(std::make_shared<TabBar>(this)) {}

TabBarController::~TabBarController() {
  // The bar can outlive the controller while something else holds it. With owner_ null, its titles
  // and images come back empty and its index is -1.
  bar_->owner_ = nullptr;
}

void TabBarController::loadView() {
  auto container = std::make_shared<View>(screenBounds());
  Rect b = container->bounds();
  bar_->setFrame(Rect(0, b.height() - kBarHeight, b.width(), kBarHeight));
  container->addSubview(bar_);
  setView(container);
  // Tabs set before the view existed get their view placed now.
  showSelectedView();
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  const auto& tabs = viewControllers();
  // A selected_ of -1, or one left stale by a shorter tab list, yields null.
  return selected_ >= 0 && selected_ < static_cast<int>(tabs.size()) ? tabs[selected_] : nullptr;
}

void TabBarController::showSelectedView() {
  if (!isViewLoaded()) return;
  auto container = view();
  auto selected = selectedViewController();
  auto shown = selected ? selected->view() : nullptr;
  // The loop walks a copy because removeFromSuperview changes the subview list. Only views owned
  // by a view controller are removed, so other plain subviews stay.
  for (const auto& v : std::vector(container->subviews()))
    if (v != bar_ && v != shown && v->viewController()) v->removeFromSuperview();
  if (shown && shown->superview() != container) {
    Rect b = container->bounds();
    shown->setFrame(Rect(0, 0, b.width(), b.height() - kBarHeight));
    // Index 0 puts the tab's view beneath the bar.
    container->insertSubview(shown, 0);
  }
}

// Makes `index` the selected tab, with the appearance callbacks when this screen is on show.
void TabBarController::select(int index, bool animated) {
  // The current tab is read before change() overwrites selected_.
  change(selectedViewController(), index, animated);
}

void TabBarController::change(const std::shared_ptr<ViewController>& from, int index, bool animated) {
  // selected_ is set first so that selectedViewController() already answers the new tab when the
  // transition asks.
  selected_ = index;
  transitionFromViewController(from, selectedViewController(), animated, [this] { showSelectedView(); });
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> tabs, bool animated) {
  // This holds the controller alive while the child replacement and its callbacks run.
  auto keep = shared_from_this();
  auto previous = selectedViewController();
  auto still = std::find(tabs.begin(), tabs.end(), previous);
  // If the previous tab is at position 2 of the new list, the index is 2. If it is absent, the
  // index is 0, or -1 for an empty list.
  int index = still != tabs.end() ? static_cast<int>(still - tabs.begin()) : (tabs.empty() ? -1 : 0);
  replaceChildViewControllers(std::move(tabs), [&] { change(previous, index, animated); });
}

void TabBarController::setSelectedIndex(int index) {
  // An in-range index equal to the current one still goes through select().
  if (index < 0 || index >= static_cast<int>(viewControllers().size())) return;
  select(index, false);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& vc) {
  const auto& tabs = viewControllers();
  auto it = std::find(tabs.begin(), tabs.end(), vc);
  if (it != tabs.end()) setSelectedIndex(static_cast<int>(it - tabs.begin()));
}

int TabBarController::indexOfTab(const std::string& title) const {
  const auto& tabs = viewControllers();
  for (size_t i = 0; i < tabs.size(); ++i)
    if (shownTitle(*tabs[i]) == title) return static_cast<int>(i);
  return -1;
}

bool TabBarController::tapTab(int index) {
  if (index < 0 || index >= static_cast<int>(viewControllers().size())) return false;
  auto keep = shared_from_this();
  auto tab = viewControllers()[index];
  auto delegate = delegate_.lock();
  // A refusal returns before anything changes, and the delegate then hears no did-select.
  if (delegate && !delegate->tabBarControllerShouldSelectViewController(*this, *tab)) return false;
  if (index == selected_) {
    // A re-tap on a tab that is not a navigation controller changes nothing, but the delegate is
    // still told below.
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(tab)) nav->popToRootViewController(true);
  } else {
    select(index, false);
  }
  if (delegate) delegate->tabBarControllerDidSelectViewController(*this, *tab);
  return true;
}

}  // namespace ui
