#include "platform/ui/tab_bar_controller.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/ui/navigation_controller.h"
#include "platform/ui/transition.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

constexpr double kBarHeight = 49;

std::string shownTitle(ViewController& tab) {
  const std::string& own = tab.tabBarItem()->title();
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
  bar_->owner_ = nullptr;
  for (const auto& tab : tabs_) setParent(*tab, nullptr);
}

void TabBarController::loadView() {
  auto container = std::make_shared<View>(screenBounds());
  Rect b = container->bounds();
  bar_->setFrame(Rect(0, b.height() - kBarHeight, b.width(), kBarHeight));
  container->addSubview(bar_);
  setView(container);
  showSelectedView();
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  return selected_ >= 0 && selected_ < static_cast<int>(tabs_.size()) ? tabs_[selected_] : nullptr;
}

void TabBarController::showSelectedView() {
  if (!isViewLoaded()) return;
  auto container = view();
  auto selected = selectedViewController();
  auto shown = selected ? selected->view() : nullptr;
  for (const auto& v : std::vector(container->subviews()))
    if (v != bar_ && v != shown && v->viewController()) v->removeFromSuperview();
  if (shown && shown->superview() != container) {
    Rect b = container->bounds();
    shown->setFrame(Rect(0, 0, b.width(), b.height() - kBarHeight));
    container->insertSubview(shown, 0);
  }
}

// Makes `index` the selected tab, with the appearance callbacks when this screen is on show.
void TabBarController::select(int index, bool animated) {
  change(selectedViewController(), index, animated);
}

void TabBarController::change(const std::shared_ptr<ViewController>& from, int index, bool animated) {
  selected_ = index;
  auto to = selectedViewController();
  if (from == to || !isAppeared()) return showSelectedView();
  auto keep = shared_from_this();
  auto window = view()->window();
  std::vector<std::shared_ptr<ViewController>> leaving;
  if (from) leaving.push_back(from);
  detail::transition(
      leaving, to, animated, detail::DidOrder::LeavingFirst, [this] { showSelectedView(); },
      window ? std::static_pointer_cast<View>(window) : view());
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> tabs, bool animated) {
  std::set<ViewController*> seen;
  for (const auto& vc : tabs)
    if (!vc || !seen.insert(vc.get()).second) throw std::invalid_argument("a screen may be one tab only");
  auto keep = shared_from_this();
  auto previous = selectedViewController();
  auto old = std::move(tabs_);
  tabs_ = std::move(tabs);
  for (const auto& tab : tabs_) setParent(*tab, this);
  auto still = std::find(tabs_.begin(), tabs_.end(), previous);
  int index = still != tabs_.end() ? static_cast<int>(still - tabs_.begin()) : (tabs_.empty() ? -1 : 0);
  change(previous, index, animated);
  for (const auto& vc : old)
    if (!seen.count(vc.get())) setParent(*vc, nullptr);
}

void TabBarController::setSelectedIndex(int index) {
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
  select(index, false);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& vc) {
  auto it = std::find(tabs_.begin(), tabs_.end(), vc);
  if (it != tabs_.end()) setSelectedIndex(static_cast<int>(it - tabs_.begin()));
}

int TabBarController::indexOfTab(const std::string& title) const {
  for (size_t i = 0; i < tabs_.size(); ++i)
    if (shownTitle(*tabs_[i]) == title) return static_cast<int>(i);
  return -1;
}

bool TabBarController::tapTab(int index) {
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return false;
  auto keep = shared_from_this();
  auto tab = tabs_[index];
  auto delegate = delegate_.lock();
  if (delegate && !delegate->tabBarControllerShouldSelectViewController(*this, *tab)) return false;
  if (index == selected_) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(tab)) nav->popToRootViewController(true);
  } else {
    select(index, false);
  }
  if (delegate) delegate->tabBarControllerDidSelectViewController(*this, *tab);
  return true;
}

}  // namespace ui
