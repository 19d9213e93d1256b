/*
 * Implements screens: lazy view loading, the container tree of child screens (raw parent pointers,
 * shared children), modal presentation chains and appearance state. Every screen change passes
 * through detail::transition, which loads the arriving view, sends the will-callbacks, swaps the
 * views, lays out and sends the did-callbacks. Containers use replaceChildViewControllers or
 * transitionFromViewController; presentViewController and dismissViewController act on the
 * outermost container and link presenter and presented through presented_ and presenting_.
 * Appearance callbacks pass down to children whose views lie inside the parent's view, and state
 * checks turn repeated begin or end calls into no-ops. The process-wide screen bounds and bar
 * button items also live here.
 */
#include "platform/ui/view_controller.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <typeinfo>

#include "platform/foundation/type_name.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/transition.h"
#include "platform/ui/window.h"

namespace ui {

namespace {
// Used by every later loadView and fallback view; setScreenBounds changes it only for views made
// afterwards.
Rect& screenRect() {
  static Rect r(0, 0, 320, 568);
  return r;
}
}  // namespace

Rect screenBounds() {
  return screenRect();
}
void setScreenBounds(const Rect& bounds) {
  screenRect() = bounds;
}

namespace detail {

void transition(const std::vector<std::shared_ptr<ViewController>>& leaving,
                const std::shared_ptr<ViewController>& arriving, bool animated, DidOrder order,
                const std::function<void()>& swapViews, const std::shared_ptr<View>& layoutRoot) {
  // Loading first means viewDidLoad runs before any will-callback.
  if (arriving) arriving->view();
  for (const auto& vc : leaving) vc->beginAppearanceTransition(false, animated);
  if (arriving) arriving->beginAppearanceTransition(true, animated);
  if (swapViews) swapViews();
  if (layoutRoot) layoutRoot->layoutIfNeeded();
  // With ArrivingFirst the arriving screen gets its did-callback before any leaving screen; with
  // LeavingFirst it gets it last.
  if (order == DidOrder::ArrivingFirst && arriving) arriving->endAppearanceTransition();
  for (const auto& vc : leaving) vc->endAppearanceTransition();
  if (order == DidOrder::LeavingFirst && arriving) arriving->endAppearanceTransition();
}

}  // namespace detail

BarButtonItem::BarButtonItem(std::string title, Style style) : title_(std::move(title)), style_(style) {}

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(std::string imageName, Style style) {
  auto item = std::make_shared<BarButtonItem>("", style);
  item->setImageName(std::move(imageName));
  return item;
}

void BarButtonItem::press() {
  if (!enabled_) return;
  // An action may drop the last reference to this item.
  auto keep = shared_from_this();
  actions_.send(*this, ~0u);
}

std::shared_ptr<View> BarButtonItem::barView() {
  if (customView_) return customView_;
  // The button is made once; the weak capture keeps it from owning the item that owns it.
  if (!button_) {
    button_ = std::make_shared<Button>(Rect(0, 0, 44, 44));
    std::weak_ptr<BarButtonItem> weak = weak_from_this();
    button_->addAction(
        [weak](Control&) {
          if (auto item = weak.lock()) item->press();
        },
        ControlEvent::TouchUpInside);
  }
  // Properties are copied on every call, so changes to the item show the next time the bar asks
  // for its view.
  button_->setName(name_);
  button_->setTitle(title_);
  button_->setImage(imageName_);
  button_->setEnabled(enabled_);
  return button_;
}

ViewController::ViewController() = default;

ViewController::~ViewController() {
  for (const auto& child : children_) child->parent_ = nullptr;
  // Moved out first, so the member is already empty while the callbacks run.
  auto callbacks = std::move(deallocCallbacks_);
  for (auto& c : callbacks) c();
}

std::shared_ptr<View> ViewController::view() {
  if (!view_) {
    auto keep = shared_from_this();
    // Holds this screen while loadView and viewDidLoad run user code.
    loadView();
    // A loadView override that sets no view still gets a plain screen-sized one; view_ is set
    // before viewDidLoad, so that runs once.
    if (!view_) setView(std::make_shared<View>(screenBounds()));
    viewDidLoad();
  }
  return view_;
}

std::shared_ptr<Responder> ViewController::nextResponder() const {
  // Null until the view is loaded or while it has no superview.
  return view_ ? view_->superview() : nullptr;
}

void ViewController::setView(std::shared_ptr<View> view) {
  // The old view stops naming this screen, so its responder chain no longer leads here.
  if (view_) view_->owner_.reset();
  view_ = std::move(view);
  if (view_) view_->owner_ = weak_from_this();
}

void ViewController::loadView() {
  auto v = std::make_shared<View>(screenBounds());
  v->setBackgroundColor(Color::white(1));
  setView(v);
}

void ViewController::setTitle(std::string title) {
  navigationItem_.setTitle(title);
  title_ = std::move(title);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  // The nearest navigation container up the parent chain, not only the direct parent.
  for (ViewController* p = parent_; p; p = p->parent_)
    if (auto nav = dynamic_cast<NavigationController*>(p))
      return std::static_pointer_cast<NavigationController>(nav->shared_from_this());
  return nullptr;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
  if (!tabBarItem_) tabBarItem_ = std::make_shared<TabBarItem>();
  return tabBarItem_;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
  for (ViewController* p = parent_; p; p = p->parent_)
    if (auto tabs = dynamic_cast<TabBarController*>(p))
      return std::static_pointer_cast<TabBarController>(tabs->shared_from_this());
  return nullptr;
}

std::shared_ptr<ViewController> ViewController::parentViewController() const {
  return parent_ ? parent_->shared_from_this() : nullptr;
}

void ViewController::checkCanAdopt(const ViewController& child) const {
  // Throws when the child is this screen or any of its ancestors.
  for (const ViewController* p = this; p; p = p->parent_)
    if (p == &child) throw std::invalid_argument("a screen cannot contain itself");
  if (!child.presenting_.expired())
    throw std::invalid_argument("a presented screen cannot be a child screen");
}

void ViewController::detachChild(ViewController& child) {
  children_.erase(std::remove_if(children_.begin(), children_.end(),
                                 [&child](const auto& c) { return c.get() == &child; }),
                  children_.end());
  child.parent_ = nullptr;
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  // Adding a child to its current parent changes nothing.
  if (!child || child->parent_ == this) return;
  checkCanAdopt(*child);
  auto keep = child;
  // Leaving an old parent sends that one its didMove(nullptr) before the new willMove.
  child->removeFromParentViewController();
  child->willMoveToParentViewController(shared_from_this());
  children_.push_back(child);
  child->parent_ = this;
}

void ViewController::removeFromParentViewController() {
  if (!parent_) return;
  // The old parent's list may hold the only reference to this screen.
  auto keep = shared_from_this();
  parent_->detachChild(*this);
  didMoveToParentViewController(nullptr);
}

void ViewController::replaceChildViewControllers(std::vector<std::shared_ptr<ViewController>> children,
                                                 const std::function<void()>& change) {
  // Every new child is checked before anything changes, so a throw leaves the tree as it was.
  std::set<ViewController*> seen;
  for (const auto& vc : children) {
    if (!vc || !seen.insert(vc.get()).second)
      throw std::invalid_argument("a screen may be a child of one container only once");
    checkCanAdopt(*vc);
  }
  // Null while the container is being constructed: no hooks run then.
  auto self = weak_from_this().lock();
  auto old = children_;
  std::vector<std::shared_ptr<ViewController>> added, removed;
  // With old children [B,C] and new [A,B], A is added, C removed and B keeps its place.
  for (const auto& vc : children)
    if (vc->parent_ != this) added.push_back(vc);
  for (const auto& vc : old)
    if (!seen.count(vc.get())) removed.push_back(vc);
  for (const auto& vc : added) {
    vc->removeFromParentViewController();
    if (self) vc->willMoveToParentViewController(self);
  }
  if (self)
    for (const auto& vc : removed) vc->willMoveToParentViewController(nullptr);
  children_ = std::move(children);
  for (const auto& vc : children_) vc->parent_ = this;
  // Screens on their way out still know their container while they disappear.
  if (change) change();
  // A removed screen that change gave to another container keeps that new parent.
  for (const auto& vc : removed)
    if (vc->parent_ == this) vc->parent_ = nullptr;
  if (!self) return;
  for (const auto& vc : added) vc->didMoveToParentViewController(self);
  for (const auto& vc : removed) vc->didMoveToParentViewController(nullptr);
}

void ViewController::transitionFromViewController(const std::shared_ptr<ViewController>& from,
                                                  const std::shared_ptr<ViewController>& to, bool animated,
                                                  const std::function<void()>& swapViews) {
  // Same screen, or a container not on screen: views are swapped with no appearance callbacks.
  if (from == to || !isAppeared()) {
    if (swapViews) swapViews();
    return;
  }
  auto keep = shared_from_this();
  auto window = view()->window();
  std::vector<std::shared_ptr<ViewController>> leaving;
  if (from) leaving.push_back(from);
  // Lays out the whole window when there is one, else only this screen's view.
  detail::transition(leaving, to, animated, detail::DidOrder::LeavingFirst, swapViews,
                     window ? std::static_pointer_cast<View>(window) : view());
}

std::shared_ptr<ViewController> ViewController::outermost() {
  ViewController* top = this;
  while (top->parent_) top = top->parent_;
  return top->shared_from_this();
}

std::vector<std::shared_ptr<ViewController>> ViewController::presentationChain() {
  // This screen first, then each screen presented over the one before.
  std::vector<std::shared_ptr<ViewController>> chain{shared_from_this()};
  while (chain.back()->presented_) chain.push_back(chain.back()->presented_);
  return chain;
}

void ViewController::dropPresentations() {
  for (const auto& vc : presentationChain()) {
    vc->presented_.reset();
    // This screen keeps its own presenter: only what stands over it is undone.
    if (vc.get() != this) vc->presenting_.reset();
    vc->viewRemovedForPresentation_ = false;
  }
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
  // Answers for the outermost container, so a screen inside a presented container reports that
  // container's presenter.
  return const_cast<ViewController*>(this)->outermost()->presenting_.lock();
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
  return const_cast<ViewController*>(this)->outermost()->presented_;
}

void ViewController::presentViewController(std::shared_ptr<ViewController> vc, bool animated,
                                           std::function<void()> completion) {
  auto host = outermost();
  // Rejects null, self, a host already presenting, a screen already presented by another and a
  // child screen; the host's view must be in a window.
  if (!vc || vc == host || host->presented_ || !vc->presenting_.expired() || vc->parent_) return;
  auto hostView = host->view_;
  auto window = hostView ? hostView->window() : nullptr;
  if (!window) return;
  host->presented_ = vc;
  vc->presenting_ = host;
  detail::transition(
      {host}, vc, animated, detail::DidOrder::ArrivingFirst,
      [&] {
        auto presentedView = vc->view();
        presentedView->setFrame(window->bounds());
        // The presented view replaces the host's view only when that view sits directly in the
        // window; otherwise it is added on top.
        if (hostView->superview() == window) {
          window->insertSubviewAbove(presentedView, hostView);
          hostView->removeFromSuperview();
          host->viewRemovedForPresentation_ = true;
        } else {
          window->addSubview(presentedView);
        }
      },
      window);
  // Runs synchronously once the transition is done; animated delays nothing.
  if (completion) completion();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  auto me = outermost();
  // Works from either side: a presenter dismisses what it presented, a presented screen dismisses
  // itself and everything above it.
  auto host = me->presented_ ? me : me->presenting_.lock();
  if (!host || !host->presented_) return;
  auto chain = host->presented_->presentationChain();
  auto top = chain.back();
  auto window = top->view_ ? top->view_->window() : nullptr;
  if (window) {
    // Topmost screen first, so it gets its will- and did-disappear before the screens under it.
    std::vector<std::shared_ptr<ViewController>> leaving(chain.rbegin(), chain.rend());
    detail::transition(
        leaving, host, animated, detail::DidOrder::ArrivingFirst,
        [&] {
          // The host's view goes back just below the top view before the chain's views are taken
          // out.
          if (host->viewRemovedForPresentation_) window->insertSubviewBelow(host->view(), top->view_);
          for (const auto& vc : chain)
            if (vc->view_) vc->view_->removeFromSuperview();
        },
        window);
  }
  // Even without a window, the presentation links are cleared.
  host->dropPresentations();
  if (completion) completion();
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  auto keep = shared_from_this();
  if (appearing) {
    // A screen already appearing or on screen ignores a second begin.
    if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) return;
    // Loaded before viewWillAppear, so the hook can touch its views.
    view();
    appearance_ = Appearance::Appearing;
    // Kept for the matching did-callback, which takes no flag.
    animated_ = animated;
    viewWillAppear(animated);
  } else {
    if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) return;
    appearance_ = Appearance::Disappearing;
    animated_ = animated;
    viewWillDisappear(animated);
  }
  if (!shouldAutomaticallyForwardAppearanceMethods() || !view_) return;
  // A copy, since callbacks may change the children; only children whose views lie inside this
  // view follow.
  for (const auto& child : std::vector(children_))
    if (child->view_ && child->view_->isDescendantOfView(*view_))
      child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  auto keep = shared_from_this();
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(animated_);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(animated_);
  } else {
    // Without a begin still under way, an end does nothing and is not forwarded.
    return;
  }
  if (!shouldAutomaticallyForwardAppearanceMethods()) return;
  for (const auto& child : std::vector(children_))
    if (child->appearance_ == Appearance::Appearing || child->appearance_ == Appearance::Disappearing)
      child->endAppearanceTransition();
}

void ViewController::setStoryboardOrigin(std::string name, std::string identifier) {
  storyboardName_ = std::move(name);
  storyboardIdentifier_ = std::move(identifier);
}

std::string ViewController::screenName() const {
  if (!storyboardName_.empty()) return storyboardName_ + "/" + storyboardIdentifier_;
  // Without a storyboard origin the type name is used without its namespace: "ui::LoginVC" gives
  // "LoginVC".
  const std::string name = foundation::typeName(typeid(*this));
  auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace ui
