/*
 * Keeps a stack of screens as the controller's children and shows the top one under a bar. Every
 * push, pop and replacement builds a new stack and goes through replaceStack, which swaps the
 * children and runs the transition from the old top to the new one, with showTopView as its
 * completion. The bar holds a raw pointer to its controller and, at each layout, rebuilds its
 * views from the top screen's navigation item and the item below it.
 */
#include "platform/ui/navigation_controller.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/ui/transition.h"
#include "platform/ui/window.h"

namespace ui {

NavigationBar::NavigationBar(NavigationController* owner) : View(Rect(0, 20, 320, 44)), owner_(owner) {}

std::string NavigationBar::shownTitle() const {
  auto top = owner_ ? owner_->topViewController() : nullptr;
  return top ? top->navigationItem().title() : "";
}

// Needs at least two screens, and a top item that neither hides the back button nor has a left
// item. The title is then the lower item's back button title, else its title, else "Back": a lower
// screen titled "Inbox" gives "Inbox", and an untitled one gives "Back".
std::optional<std::string> NavigationBar::backTitle() const {
  if (!owner_ || owner_->viewControllers().size() < 2) return std::nullopt;
  const auto& stack = owner_->viewControllers();
  auto& item = stack.back()->navigationItem();
  if (item.hidesBackButton() || item.leftBarButtonItem()) return std::nullopt;
  auto& below = stack[stack.size() - 2]->navigationItem();
  if (auto back = below.backBarButtonItem()) return back->title();
  return below.title().empty() ? "Back" : below.title();
}

void NavigationBar::layoutSubviews() {
  auto top = owner_ ? owner_->topViewController() : nullptr;
  std::vector<std::shared_ptr<View>> next;
  double width = bounds().width();
  // Views the bar makes get a fixed slot; views the screen gives keep their size.
  auto place = [&next](const std::shared_ptr<View>& v, double x, std::optional<double> w) {
    // A given width means a bar-made slot 44 high; nullopt keeps the view's own width and height.
    v->setFrame(Rect(x, 0, w.value_or(v->frame().width()), w ? 44 : v->frame().height()));
    next.push_back(v);
  };
  if (top) {
    auto& item = top->navigationItem();
    if (auto back = backTitle()) {
      if (!backButton_) {
        backButton_ = std::make_shared<Button>();
        backButton_->setName("navBack");
        // The action holds the controller weakly, so the bar's button does not keep its owner
        // alive.
        std::weak_ptr<ViewController> nav = owner_->weak_from_this();
        backButton_->addAction(
            [nav](Control&) {
              if (auto n = std::static_pointer_cast<NavigationController>(nav.lock()))
                n->popViewController(true);
            },
            ControlEvent::TouchUpInside);
      }
      // An empty back title shows "<" alone; "Inbox" shows "< Inbox".
      backButton_->setTitle(back->empty() ? "<" : "< " + *back);
      place(backButton_, 8, 60);
    }
    auto itemSlot = [](const std::shared_ptr<BarButtonItem>& i) {
      return i->customView() ? std::nullopt : std::optional<double>(60);
    };
    if (auto left = item.leftBarButtonItem()) place(left->barView(), 8, itemSlot(left));
    if (auto titleView = item.titleView()) {
      place(titleView, (width - titleView->frame().width()) / 2, std::nullopt);
    } else {
      if (!titleLabel_) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setName("navTitle");
        titleLabel_->setTextAlignment(TextAlignment::Center);
      }
      titleLabel_->setText(item.title());
      // A fixed label 200 wide, centred: on a 320-wide bar it starts at x = 60.
      place(titleLabel_, (width - 200) / 2, 200);
    }
    if (auto right = item.rightBarButtonItem()) {
      auto v = right->barView();
      // Right-aligned 8 points in: a plain item on a 320-wide bar starts at 320 - 8 - 60 = 252.
      place(v, width - 8 - (right->customView() ? v->frame().width() : 60), itemSlot(right));
    }
  }
  // Views that stay are not taken out (a search field in the title keeps editing).
  for (const auto& v : shown_)
    if (std::find(next.begin(), next.end(), v) == next.end()) v->removeFromSuperview();
  // Views kept from the last layout are brought to the front in the new order rather than removed
  // and added again.
  for (const auto& v : next) {
    if (v->superview().get() == this)
      bringSubviewToFront(v);
    else
      addSubview(v);
  }
  shown_ = std::move(next);
}

NavigationController::NavigationController() : bar_(std::make_shared<NavigationBar>(this)) {}

NavigationController::NavigationController(std::shared_ptr<ViewController> root) : NavigationController() {
  if (root) replaceChildViewControllers({std::move(root)}, nullptr);
}

NavigationController::~NavigationController() {
  // The bar can outlive the controller through navigationBar(). Clearing owner_ makes its titles
  // come out empty and its layout show nothing.
  bar_->owner_ = nullptr;
}

void NavigationController::loadView() {
  auto container = std::make_shared<View>(screenBounds());
  bar_->setFrame(Rect(0, 20, container->bounds().width(), 44));
  container->addSubview(bar_);
  setView(container);
  // Children set before the view was loaded get their view placed now, since showTopView did
  // nothing until then.
  showTopView();
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
  const auto& stack = viewControllers();
  return stack.empty() ? nullptr : stack.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  if (auto presented = presentedViewController()) return presented;
  return topViewController();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  bar_->setHidden(hidden);
}

void NavigationController::showTopView() {
  if (!isViewLoaded()) return;
  auto container = view();
  auto top = topViewController();
  auto topView = top ? top->view() : nullptr;
  // Iterates a copy, since removing views changes the subview list. Only views owned by a screen
  // are taken out, so other views added to the container stay.
  for (const auto& v : std::vector(container->subviews())) {
    if (v != bar_ && v != topView && v->viewController()) v->removeFromSuperview();
  }
  if (topView && topView->superview() != container) {
    topView->setFrame(container->bounds());
    // Inserted at the back, below the bar.
    container->insertSubview(topView, 0);
  }
}

void NavigationController::replaceStack(std::vector<std::shared_ptr<ViewController>> stack, bool animated) {
  // Keeps the controller alive through the replacement and transition. oldTop is read before the
  // children change.
  auto keep = shared_from_this();
  auto oldTop = topViewController();
  replaceChildViewControllers(std::move(stack), [&] {
    transitionFromViewController(oldTop, topViewController(), animated, [this] { showTopView(); });
  });
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> vc, bool animated) {
  if (!vc) return;
  auto stack = viewControllers();
  // Checked before anything changes, so a duplicate leaves the stack as it was.
  if (std::find(stack.begin(), stack.end(), vc) != stack.end())
    throw std::invalid_argument("pushing a screen that is already on the stack");
  stack.push_back(std::move(vc));
  replaceStack(std::move(stack), animated);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
  auto stack = viewControllers();
  // The root is never popped.
  if (stack.size() < 2) return nullptr;
  auto popped = stack.back();
  stack.pop_back();
  replaceStack(std::move(stack), animated);
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& vc, bool animated) {
  auto stack = viewControllers();
  auto it = std::find(stack.begin(), stack.end(), vc);
  if (it == stack.end()) return {};
  // The screens above vc, bottom first; vc itself stays on top.
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack.end());
  replaceStack({stack.begin(), it + 1}, animated);
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
  // front() on an empty stack is undefined, so an empty stack returns nothing.
  if (viewControllers().empty()) return {};
  return popToViewController(viewControllers().front(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> stack,
                                              bool animated) {
  replaceStack(std::move(stack), animated);
}

}  // namespace ui
