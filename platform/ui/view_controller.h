#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/actions.h"
#include "platform/ui/controls.h"
#include "platform/ui/responder.h"
#include "platform/ui/view.h"

namespace ui {

class NavigationController;
class TabBarController;
class TabBarItem;

// A button of a navigation bar: a title or an image with target-action, or a custom view
// (which then handles its own taps).
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
 public:
  using Action = std::function<void(BarButtonItem&)>;
  enum class Style { Plain, Bordered, Done };

  explicit BarButtonItem(std::string title, Style style = Style::Plain);
  explicit BarButtonItem(std::shared_ptr<View> customView);
  static std::shared_ptr<BarButtonItem> withImage(std::string imageName, Style style = Style::Plain);

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::string& imageName() const { return imageName_; }
  void setImageName(std::string name) { imageName_ = std::move(name); }
  Style style() const { return style_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // The driver finds the item's button by this name.
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  std::shared_ptr<View> customView() const { return customView_; }

  void addTarget(std::weak_ptr<const void> target, Action action) {
    actions_.add(std::move(target), std::move(action));
  }
  void addAction(Action action) { actions_.addUntargeted(std::move(action)); }
  // A tap: runs the actions (nothing when disabled).
  void press();
  // What the bar shows: the custom view, or a button of the item's own that presses it.
  std::shared_ptr<View> barView();

 private:
  std::string title_;
  std::string imageName_;
  Style style_ = Style::Plain;
  bool enabled_ = true;
  int tag_ = 0;
  std::string name_;
  std::shared_ptr<View> customView_;
  std::shared_ptr<Button> button_;
  ActionList<BarButtonItem> actions_;
};

// What a screen shows in the navigation bar while it is the top screen.
class NavigationItem {
 public:
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  std::shared_ptr<View> titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<View> view) { titleView_ = std::move(view); }
  std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return left_; }
  void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false) {
    (void)animated;
    left_ = std::move(item);
  }
  std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return right_; }
  void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false) {
    (void)animated;
    right_ = std::move(item);
  }
  // The back button that the screen above this one shows (its title is what counts).
  std::shared_ptr<BarButtonItem> backBarButtonItem() const { return back_; }
  void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) { back_ = std::move(item); }
  bool hidesBackButton() const { return hidesBackButton_; }
  void setHidesBackButton(bool hides, bool animated = false) {
    (void)animated;
    hidesBackButton_ = hides;
  }

 private:
  std::string title_;
  std::shared_ptr<View> titleView_;
  std::shared_ptr<BarButtonItem> left_;
  std::shared_ptr<BarButtonItem> right_;
  std::shared_ptr<BarButtonItem> back_;
  bool hidesBackButton_ = false;
};

enum class StatusBarStyle { Default = 0, LightContent = 1 };

// A screen. Always held by std::shared_ptr (std::make_shared). Its view is made on first
// access: loadView() (a plain view filling the screen unless overridden), then viewDidLoad().
//
// Appearance callbacks run in the order of the platform, at once (animated is recorded):
//   push B over A:        B viewDidLoad, A willDisappear, B willAppear, A didDisappear, B didAppear
//   pop / popTo / root:   top willDisappear, target willAppear, top didDisappear, target didAppear
//   window root R over O: R viewDidLoad, O (and screens presented over it, topmost first)
//                         willDisappear, R willAppear, O didDisappear, R didAppear
//   present B from A:     B viewDidLoad, A willDisappear, B willAppear, B didAppear, A didDisappear
//   dismiss B back to A:  B willDisappear, A willAppear, A didAppear, B didDisappear
// A container passes its own appearance on to the child screens whose views are inside its
// view (a navigation controller's top screen, a tab bar controller's selected tab, a screen's
// embedded child). Screens that are not on screen (under the top of a stack, or not in the
// window) get no callbacks. Overrides need not call the base versions, which do nothing.
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
 public:
  ViewController();
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The view, loaded on first access.
  std::shared_ptr<View> view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<View> view);

  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
  // The responder chain goes on from a screen to the superview of its view.
  std::shared_ptr<Responder> nextResponder() const override;

  // Sets the navigation item's title too.
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  NavigationItem& navigationItem() { return navigationItem_; }

  // What this screen shows as a tab (made on first use), and the tab bar controller it is in.
  std::shared_ptr<TabBarItem> tabBarItem();
  void setTabBarItem(std::shared_ptr<TabBarItem> item) { tabBarItem_ = std::move(item); }
  std::shared_ptr<TabBarController> tabBarController() const;

  // The navigation controller this screen is in (itself or an ancestor's), or null.
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<ViewController> parentViewController() const;

  // Child screens, as a container holds them (a navigation controller's stack, a tab bar
  // controller's tabs, a screen that embeds another). The parent holds its children; a child
  // knows its parent until it is removed or the parent goes. Embedding a screen:
  //   addChildViewController(child);              // child hears willMove(this)
  //   view()->addSubview(child->view());
  //   child->didMoveToParentViewController(self());
  // and taking it out again:
  //   child->willMoveToParentViewController(nullptr);
  //   child->view()->removeFromSuperview();
  //   child->removeFromParentViewController();    // child hears didMove(nullptr)
  // Adding a screen that has another parent moves it; adding this screen, one of its
  // ancestors or a presented screen throws std::invalid_argument. A child embedded while its
  // parent is already on screen hears its appearance from the parent
  // (transitionFromViewController(nullptr, child, ...)), as containers do.
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(const std::shared_ptr<ViewController>& /*parent*/) {}
  virtual void didMoveToParentViewController(const std::shared_ptr<ViewController>& /*parent*/) {}
  // Whether the appearance callbacks of this screen reach its children whose views are
  // inside its view. A container that runs its children's callbacks itself answers false.
  virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }

  // Presents vc full screen over this screen (over its outermost container: a screen in a
  // navigation controller presents from the navigation controller). Ignored, as on the
  // platform, when this screen is not in the window or already presents one.
  // The completion runs at the end of the call.
  void presentViewController(std::shared_ptr<ViewController> vc, bool animated,
                             std::function<void()> completion = nullptr);
  // Dismisses what this screen presents (with everything presented over it); called on a
  // presented screen, asks its presenter to dismiss it. Nothing when neither applies.
  void dismissViewController(bool animated, std::function<void()> completion = nullptr);
  std::shared_ptr<ViewController> presentingViewController() const;
  std::shared_ptr<ViewController> presentedViewController() const;

  // The appearance machinery (also for custom containers): begin runs viewWillAppear or
  // viewWillDisappear, end the matching did-callback, each passed on to the children as
  // above; repeated calls for the state the screen is already in do nothing.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  bool isAppeared() const { return appearance_ == Appearance::Appeared; }
  bool lastTransitionAnimated() const { return animated_; }

  // The storyboard name and identifier it was made from (empty for screens made in code).
  const std::string& storyboardName() const { return storyboardName_; }
  const std::string& storyboardIdentifier() const { return storyboardIdentifier_; }
  void setStoryboardOrigin(std::string name, std::string identifier);
  // The name the renderer shows: "Storyboard/identifier", else the class name.
  virtual std::string screenName() const;

  // Runs when the screen is released (tests watch screens go with it).
  void onDealloc(std::function<void()> callback) { deallocCallbacks_.push_back(std::move(callback)); }

  // The screen as the given type (its own class or an interface it implements), e.g. to
  // pass itself as a delegate: table->setDataSource(self<TableViewDataSource>()).
  template <class T>
  std::shared_ptr<T> self() {
    return std::dynamic_pointer_cast<T>(shared_from_this());
  }

  // `f` as a callback that must not outlive this screen: the callable made runs f with its
  // arguments while the screen lives, holding it for the length of the call, and does nothing
  // once it has gone. f may use `this`:
  //   request(params, weakly([this](const Reply& reply) { show(reply); }));
  template <class F>
  auto weakly(F f) {
    return [screen = weak_from_this(), f = std::move(f)](auto&&... args) {
      if (auto alive = screen.lock()) f(std::forward<decltype(args)>(args)...);
    };
  }

 protected:
  // Container use: makes `children` the children, in that order. New ones hear
  // willMove(this) before and didMove(this) after `change`; those left out hear
  // willMove(nullptr) before and didMove(nullptr) after. Throws std::invalid_argument for a
  // null or repeated screen, or one that cannot be a child (as addChildViewController).
  void replaceChildViewControllers(std::vector<std::shared_ptr<ViewController>> children,
                                   const std::function<void()>& change);
  // Container use: `from` leaves and `to` arrives inside this screen (either may be null).
  // While this screen is on screen the appearance callbacks run in the platform's order
  // (from willDisappear, to willAppear, swapViews, from didDisappear, to didAppear);
  // otherwise only swapViews runs.
  void transitionFromViewController(const std::shared_ptr<ViewController>& from,
                                    const std::shared_ptr<ViewController>& to, bool animated,
                                    const std::function<void()>& swapViews);

 private:
  friend class Window;
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  std::shared_ptr<ViewController> outermost();
  // Throws std::invalid_argument when the screen cannot become a child of this one.
  void checkCanAdopt(const ViewController& child) const;
  void detachChild(ViewController& child);
  // This screen and those presented over it, bottom first.
  std::vector<std::shared_ptr<ViewController>> presentationChain();
  // Undoes every presentation over this screen without callbacks (a dropped stack).
  void dropPresentations();

  std::shared_ptr<View> view_;
  std::string title_;
  NavigationItem navigationItem_;
  std::shared_ptr<TabBarItem> tabBarItem_;
  ViewController* parent_ = nullptr;  // cleared by the container when it lets go
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  bool viewRemovedForPresentation_ = false;
  Appearance appearance_ = Appearance::Disappeared;
  bool animated_ = false;
  std::string storyboardName_;
  std::string storyboardIdentifier_;
  std::vector<std::function<void()>> deallocCallbacks_;
};

// The screen size (a 320 x 568 point phone unless a test sets another).
Rect screenBounds();
void setScreenBounds(const Rect& bounds);

}  // namespace ui
