#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/view_controller.h"

namespace ui {

class NavigationController;

struct TitleTextAttributes {
  std::optional<Color> foregroundColor;
  std::optional<Font> font;
  bool operator==(const TitleTextAttributes&) const = default;
};

// The bar at the top of a navigation controller. At each layout it shows the top screen's
// navigation item: a back button (named "navBack", titled "<" and the back title) when a
// screen lies below and the item neither hides it nor has a left item, the left item, the
// title view or a title label (named "navTitle"), and the right item.
class NavigationBar : public View {
 public:
  explicit NavigationBar(NavigationController* owner);
  std::string kind() const override { return "NavigationBar"; }

  const std::string& backgroundImageName() const { return backgroundImage_; }
  void setBackgroundImage(std::string imageName) { backgroundImage_ = std::move(imageName); }
  std::optional<Color> tintColor() const { return tintColor_; }
  void setTintColor(std::optional<Color> color) { tintColor_ = color; }
  std::optional<Color> barTintColor() const { return barTintColor_; }
  void setBarTintColor(std::optional<Color> color) { barTintColor_ = color; }
  const TitleTextAttributes& titleTextAttributes() const { return titleAttributes_; }
  void setTitleTextAttributes(TitleTextAttributes attributes) { titleAttributes_ = std::move(attributes); }

  // The title shown for the top screen, and the back button's title (nullopt: no back button).
  std::string shownTitle() const;
  std::optional<std::string> backTitle() const;

 protected:
  void layoutSubviews() override;

 private:
  friend class NavigationController;
  NavigationController* owner_;  // the bar lives inside its owner
  std::string backgroundImage_;
  std::optional<Color> tintColor_;
  std::optional<Color> barTintColor_;
  TitleTextAttributes titleAttributes_;
  std::vector<std::shared_ptr<View>> shown_;
  std::shared_ptr<Button> backButton_;
  std::shared_ptr<Label> titleLabel_;
};

// A stack of screens with a bar: the stack is its child screens, bottom first. Changes happen
// at once (the animated flag is recorded on the screens' appearance calls); only the top
// screen's view is in the navigation view.
class NavigationController : public ViewController {
 public:
  NavigationController();
  explicit NavigationController(std::shared_ptr<ViewController> root);
  ~NavigationController() override;

  // Throws std::invalid_argument when vc is already on the stack.
  virtual void pushViewController(std::shared_ptr<ViewController> vc, bool animated);
  // The popped screen, or null when only the root is left.
  virtual std::shared_ptr<ViewController> popViewController(bool animated);
  // The popped screens, bottom first; nothing when vc is not on the stack.
  std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& vc,
                                                                   bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
  // Throws std::invalid_argument when a screen appears twice.
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> stack, bool animated = false);
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const {
    return childViewControllers();
  }
  std::shared_ptr<ViewController> topViewController() const;
  // What is presented over the stack when anything is, else the top screen.
  std::shared_ptr<ViewController> visibleViewController() const;

  std::shared_ptr<NavigationBar> navigationBar() const { return bar_; }
  bool isNavigationBarHidden() const { return bar_->isHidden(); }
  void setNavigationBarHidden(bool hidden, bool animated = false);

  void loadView() override;

 private:
  void replaceStack(std::vector<std::shared_ptr<ViewController>> stack, bool animated);
  void showTopView();

  std::shared_ptr<NavigationBar> bar_;
};

}  // namespace ui
