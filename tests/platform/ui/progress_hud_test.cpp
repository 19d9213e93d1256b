/*
 * Tests the progress HUD and view animations against the virtual clock that advance() moves, so
 * delayed hides and animation completions fire only when the test steps time. The rendered window
 * text shows each HUD and, for a toast, the whole seconds it still blocks taps.
 */
#include <memory>

#include <gtest/gtest.h>

#include "platform/ui/progress_hud.h"
#include "platform/ui/render.h"
#include "platform/ui/window.h"
#include "support/ui_test.h"

namespace {

class ProgressHUDTest : public testsupport::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    window()->setRootViewController(std::make_shared<ui::ViewController>());
    root = window()->rootViewController()->view();
  }
  std::shared_ptr<ui::View> root;
};

TEST_F(ProgressHUDTest, AToastHidesAfterItsDelayOnTheVirtualClock) {
  std::weak_ptr<ui::ProgressHUD> weak;
  {
    // The toast is made inside a block, so only a weak pointer survives it and the scheduled hide
    // is its only keeper.
    auto toast = ui::ProgressHUD::showHUDAddedTo(root, true);
    toast->setMode(ui::ProgressHUD::Mode::Text);
    toast->setLabelText("数据请求失败");
    toast->setRemoveFromSuperViewOnHide(true);
    toast->hide(true, 2.0);
    weak = toast;
  }
  // The toast tells how long it still takes the taps, in whole seconds rounded up.
  EXPECT_EQ(ui::renderWindow(), "Screen ViewController\n  Toast \"数据请求失败\" (blocks taps 2 s)\n");
  advance(1);
  EXPECT_EQ(ui::renderWindow(), "Screen ViewController\n  Toast \"数据请求失败\" (blocks taps 1 s)\n");
  // At 1.999 s the remaining 0.001 s still rounds up to 1 s; the final 0.001 s reaches the 2.0 s
  // delay, hides the toast and, because removeFromSuperViewOnHide is set, takes it off root.
  advance(0.999);
  EXPECT_EQ(ui::renderWindow(), "Screen ViewController\n  Toast \"数据请求失败\" (blocks taps 1 s)\n");
  advance(0.001);
  EXPECT_FALSE(driver.isShowing("数据请求失败"));
  EXPECT_TRUE(root->subviews().empty());
  EXPECT_TRUE(weak.expired());  // the pending hide kept it alive until then
}

TEST_F(ProgressHUDTest, ShowingAgainCancelsAPendingHide) {
  auto hud = ui::ProgressHUD::showHUDAddedTo(window(), false);
  hud->setDetailsLabelText("加载中...");
  hud->hide(true, 1.0);
  // show cancels the hide scheduled for 1.0 s, so five seconds later the HUD is still showing.
  hud->show(true);
  advance(5);
  EXPECT_TRUE(hud->isShowing());
  hud->hide(true);  // kept on the window for the next use
  EXPECT_FALSE(hud->isShowing());
  EXPECT_EQ(hud->superview(), window());
  EXPECT_FALSE(driver.isShowing("加载中..."));
  hud->show(true);
  // A HUD added to the window renders beside the screen, not indented under it.
  EXPECT_EQ(ui::renderWindow(), "Screen ViewController\nHUD \"加载中...\"\n");
}

TEST_F(ProgressHUDTest, HideForViewTakesTheFrontmostHUD) {
  auto back = ui::ProgressHUD::showHUDAddedTo(root, false);
  auto front = ui::ProgressHUD::showHUDAddedTo(root, false);
  // The last HUD added is taken first; once none remains, hideHUDForView returns false.
  EXPECT_TRUE(ui::ProgressHUD::hideHUDForView(root, false));
  EXPECT_EQ(front->superview(), nullptr);
  EXPECT_EQ(back->superview(), root);
  EXPECT_TRUE(ui::ProgressHUD::hideHUDForView(root, false));
  EXPECT_FALSE(ui::ProgressHUD::hideHUDForView(root, false));
}

TEST_F(ProgressHUDTest, AnimationCompletionsRunAfterTheirDuration) {
  auto view = std::make_shared<ui::View>();
  bool done = false;
  ui::View::animate(
      0.25, [&] { view->setAlpha(0); },
      [&](bool) {
        view->setHidden(true);
        done = true;
      });
  // The property change inside the block applies at once; only the completion waits for the 0.25 s
  // duration.
  EXPECT_EQ(view->alpha(), 0);
  EXPECT_FALSE(done);
  advance(0.25);
  EXPECT_TRUE(done);
  EXPECT_TRUE(view->isHidden());
}

}  // namespace
