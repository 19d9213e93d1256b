#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/view_controller.h"

namespace ui {

class TabBarController;

// What a tab shows in the tab bar: a title (the screen's title when empty), an image, and
// the image shown instead while the tab is selected (the image when none).
class TabBarItem {
 public:
  TabBarItem() = default;
  TabBarItem(std::string title, std::string image, std::string selectedImage)
      : title_(std::move(title)), image_(std::move(image)), selectedImage_(std::move(selectedImage)) {}

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::string& image() const { return image_; }
  void setImage(std::string name) { image_ = std::move(name); }
  const std::string& selectedImage() const { return selectedImage_; }
  void setSelectedImage(std::string name) { selectedImage_ = std::move(name); }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 private:
  std::string title_;
  std::string image_;
  std::string selectedImage_;
  int tag_ = 0;
};

// The bar of a tab bar controller: an item per tab, the selected one marked. Its tints
// colour the selected item.
class TabBar : public View {
 public:
  explicit TabBar(TabBarController* owner);
  std::string kind() const override { return "TabBar"; }

  std::optional<Color> tintColor() const { return tintColor_; }
  void setTintColor(std::optional<Color> color) { tintColor_ = color; }
  std::optional<Color> selectedImageTintColor() const { return selectedTint_; }
  void setSelectedImageTintColor(std::optional<Color> color) { selectedTint_ = color; }
  std::optional<Color> barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> color) { barTint_ = color; }

  // The items' titles as shown, and the index of the selected one (-1: none).
  std::vector<std::string> itemTitles() const;
  std::vector<std::string> itemImages() const;
  int selectedIndex() const;
  TabBarController* owner() const { return owner_; }

 private:
  friend class TabBarController;
  TabBarController* owner_;  // the bar lives inside its owner
  std::optional<Color> tintColor_;
  std::optional<Color> selectedTint_;
  std::optional<Color> barTint_;
};

class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  virtual bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController&) { return true; }
  virtual void tabBarControllerDidSelectViewController(TabBarController&, ViewController&) {}
};

// Tabs of screens with a bar at the bottom: the tabs are its child screens; only the selected
// tab's view is in its view (above the bar), so its own appearance reaches that tab. A tab
// may be a navigation controller: the tab's own stack. Selecting in code tells the delegate
// nothing.
class TabBarController : public ViewController {
 public:
  TabBarController();
  ~TabBarController() override;

  // Selects the first tab (or keeps the selected screen when it is still a tab). Throws
  // std::invalid_argument when a screen appears twice.
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> tabs, bool animated = false);
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const {
    return childViewControllers();
  }
  std::shared_ptr<ViewController> selectedViewController() const;
  int selectedIndex() const { return selected_; }
  // An index out of range changes nothing.
  void setSelectedIndex(int index);
  void setSelectedViewController(const std::shared_ptr<ViewController>& vc);
  std::shared_ptr<TabBar> tabBar() const { return bar_; }
  void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  // The first tab whose item shows the title, or -1.
  int indexOfTab(const std::string& title) const;
  // A person's tap on the tab's item: the delegate may refuse; otherwise the tab is selected
  // (a tap on the selected tab takes its navigation stack back to its root) and the delegate
  // hears it. False when there is no such tab or the delegate refused.
  bool tapTab(int index);

  void loadView() override;

 private:
  void select(int index, bool animated);
  void change(const std::shared_ptr<ViewController>& from, int index, bool animated);
  void showSelectedView();

  int selected_ = -1;
  std::shared_ptr<TabBar> bar_;
  std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace ui
