/*
 * Tests a tab bar controller with two tabs: a navigation stack holding one screen, and a bare
 * screen. TabScreen records its appearance callbacks and sets its tab images only when its view
 * loads. Gate, the delegate, records should-select and did-select and can refuse a tap through
 * allow. Taps go through the test driver, which consults the delegate, while setSelectedIndex and
 * setViewControllers change tabs without it. The tests compare the shared log and the rendered tab
 * bar.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/navigation_controller.h"
#include "platform/ui/render.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"
#include "support/ui_test.h"

namespace {

using Log = std::vector<std::string>;

// A screen that sets its own tab item when its view loads (as the tab screens do) and
// records its appearance.
class TabScreen : public ui::ViewController {
 public:
  TabScreen(std::string name, std::string image, std::shared_ptr<Log> log)
      : name_(std::move(name)), image_(std::move(image)), log_(std::move(log)) {
    // The title set here names the tab and is what Gate writes into its log entries.
    setTitle(name_);
  }
  void viewDidLoad() override {
    log_->push_back(name_ + " load");
    // Images are set only on load, so an unloaded tab renders without an image: "我的" shows none
    // until its first selection.
    if (!image_.empty()) {
      tabBarItem()->setImage(image_ + "_normal");
      tabBarItem()->setSelectedImage(image_ + "_pressed");
    }
  }
  void viewWillAppear(bool) override { log_->push_back(name_ + " willAppear"); }
  void viewDidAppear(bool) override { log_->push_back(name_ + " didAppear"); }
  void viewWillDisappear(bool) override { log_->push_back(name_ + " willDisappear"); }
  void viewDidDisappear(bool) override { log_->push_back(name_ + " didDisappear"); }

 private:
  std::string name_, image_;
  std::shared_ptr<Log> log_;
};

class Gate : public ui::TabBarControllerDelegate {
 public:
  explicit Gate(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  bool tabBarControllerShouldSelectViewController(ui::TabBarController&, ui::ViewController& vc) override {
    log_->push_back("should select " + vc.title());
    // Returning false makes the driver throw DriverError and leaves the selection as it is.
    return allow;
  }
  void tabBarControllerDidSelectViewController(ui::TabBarController&, ui::ViewController& vc) override {
    log_->push_back("did select " + vc.title());
  }
  bool allow = true;

 private:
  std::shared_ptr<Log> log_;
};

class TabBarTest : public testsupport::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    order = std::make_shared<TabScreen>("下单", "", log);
    mine = std::make_shared<TabScreen>("我的", "tab_wode", log);
    orderStack = std::make_shared<ui::NavigationController>(order);
    orderStack->setTitle("下单");
    // A stack in a tab shows the stack's own item.
    orderStack->tabBarItem()->setImage("tab_xiadan_normal");
    orderStack->tabBarItem()->setSelectedImage("tab_xiadan_pressed");
    tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({orderStack, mine});
    tabs->setDelegate(gate);
    tabs->tabBar()->setSelectedImageTintColor(ui::Color::rgb(1, 120.0 / 255, 0));
    window()->setRootViewController(tabs);
  }

  std::shared_ptr<Log> log = std::make_shared<Log>();
  // Declared after log, and members initialize in declaration order, so log already exists when
  // gate is built from it.
  std::shared_ptr<Gate> gate = std::make_shared<Gate>(log);
  std::shared_ptr<TabScreen> order, mine;
  std::shared_ptr<ui::NavigationController> orderStack;
  std::shared_ptr<ui::TabBarController> tabs;
};

TEST_F(TabBarTest, APersonsTapSwitchesTabsInThePlatformsOrderAndTellsTheDelegateOnce) {
  // Only the selected tab loads at start; the second tab stays unloaded.
  EXPECT_EQ(*log, (Log{"下单 load", "下单 willAppear", "下单 didAppear"}));
  EXPECT_FALSE(mine->isViewLoaded());
  EXPECT_NE(driver.render().find(
                "  TabBar\n    Tab \"下单\" image=tab_xiadan_pressed (selected)\n    Tab \"我的\"\n"),
            std::string::npos)
      << driver.render();
  log->clear();
  driver.selectTab("我的");
  // The delegate is asked before the new screen loads and is told only after both screens have
  // finished their callbacks.
  EXPECT_EQ(*log, (Log{"should select 我的", "我的 load", "下单 willDisappear", "我的 willAppear",
                       "下单 didDisappear", "我的 didAppear", "did select 我的"}));
  EXPECT_EQ(tabs->selectedIndex(), 1);
  EXPECT_EQ(driver.visibleScreen(), mine);
  EXPECT_NE(
      driver.render().find(
          "    Tab \"下单\" image=tab_xiadan_normal\n    Tab \"我的\" image=tab_wode_pressed (selected)\n"),
      std::string::npos);
  EXPECT_FALSE(order->view()->isVisibleOnScreen());

  gate->allow = false;
  log->clear();
  // A refused tap throws and logs only the question; a title that matches no tab also throws.
  EXPECT_THROW(driver.selectTab("下单"), ui::DriverError);
  EXPECT_EQ(*log, (Log{"should select 下单"}));
  EXPECT_EQ(tabs->selectedIndex(), 1);
  EXPECT_THROW(driver.selectTab("优惠券"), ui::DriverError);

  // Code selects without asking or telling the delegate.
  log->clear();
  tabs->setSelectedIndex(0);
  // Index 7 is past the two tabs and adds nothing to the log.
  tabs->setSelectedIndex(7);
  EXPECT_EQ(*log, (Log{"我的 willDisappear", "下单 willAppear", "我的 didDisappear", "下单 didAppear"}));
}

TEST_F(TabBarTest, EachTabKeepsItsOwnStack) {
  auto detail = std::make_shared<TabScreen>("详情", "", log);
  order->navigationController()->pushViewController(detail, true);
  EXPECT_EQ(detail->navigationController(), orderStack);
  // detail reaches the tab controller through its stack; mine, a direct child, has the controller
  // but no stack.
  EXPECT_EQ(detail->tabBarController(), tabs);
  EXPECT_EQ(mine->tabBarController(), tabs);
  EXPECT_EQ(mine->navigationController(), nullptr);
  driver.selectTab("我的");
  driver.selectTab("下单");
  EXPECT_EQ(driver.visibleScreen(), detail);
  // A tap on the selected tab takes its stack back to the root.
  log->clear();
  // Tapping the tab that is already selected pops its stack to the root, with the delegate asked
  // before and told after.
  driver.selectTab("下单");
  EXPECT_EQ(driver.visibleScreen(), order);
  EXPECT_EQ(*log, (Log{"should select 下单", "详情 willDisappear", "下单 willAppear", "详情 didDisappear",
                       "下单 didAppear", "did select 下单"}));

  // A screen in a tab presents over the whole tab bar controller.
  auto sheet = std::make_shared<TabScreen>("关于", "", log);
  order->presentViewController(sheet, true);
  // The presenting controller is the tab bar controller, not order or its stack.
  EXPECT_EQ(sheet->presentingViewController(), tabs);
  EXPECT_EQ(driver.visibleScreen(), sheet);
}

TEST_F(TabBarTest, ChangingTheTabsKeepsTheSelectedScreenWhenItStays) {
  auto coupons = std::make_shared<TabScreen>("优惠券", "", log);
  driver.selectTab("我的");
  log->clear();
  // mine stays in the list, so it remains selected at index 1 with no callbacks, and the dropped
  // stack loses its parent.
  tabs->setViewControllers({coupons, mine});
  EXPECT_EQ(tabs->selectedViewController(), mine);
  EXPECT_EQ(tabs->selectedIndex(), 1);
  EXPECT_TRUE(log->empty());
  EXPECT_EQ(orderStack->parentViewController(), nullptr);
  // Without mine, selection falls to the remaining tab, which loads and appears.
  tabs->setViewControllers({coupons});
  EXPECT_EQ(tabs->selectedViewController(), coupons);
  EXPECT_EQ(*log, (Log{"优惠券 load", "我的 willDisappear", "优惠券 willAppear", "我的 didDisappear",
                       "优惠券 didAppear"}));
  EXPECT_THROW(tabs->setViewControllers({coupons, coupons}), std::invalid_argument);
  // An empty list leaves nothing selected and the index at -1.
  tabs->setViewControllers({});
  EXPECT_EQ(tabs->selectedViewController(), nullptr);
  EXPECT_EQ(tabs->selectedIndex(), -1);
}

}  // namespace
