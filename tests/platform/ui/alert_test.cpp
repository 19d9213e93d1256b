/*
 * Tests alert views and action sheets through the UI test fixture: how button indexes are laid
 * out, which delegate hears a press, what an alert blocks, and how it closes. RecordingDelegate
 * writes each callback as a line "name what tag=T index=I" into its log, so a test can compare the
 * exact order of click, will-dismiss and did-dismiss. Its optional onClick hook lets a test act
 * inside the click callback. AlertTest's SetUp makes a screen with a button named btnUnder the
 * window root and counts that button's taps in underTaps, so a test can check what an alert keeps
 * from the screen behind it.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/render.h"
#include "platform/ui/window.h"
#include "support/ui_test.h"

namespace {

using Log = std::vector<std::string>;

class RecordingDelegate : public ui::AlertViewDelegate, public ui::ActionSheetDelegate {
 public:
  explicit RecordingDelegate(std::string name) : name_(std::move(name)) {}
  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override {
    record("clicked", alert.tag(), index);
    // The hook runs after the click is logged, so anything it does, such as showing another alert,
    // happens while the clicked alert is still up.
    if (onClick) onClick(alert, index);
  }
  void alertViewWillDismissWithButtonIndex(ui::AlertView& alert, int index) override {
    record("willDismiss", alert.tag(), index);
  }
  void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int index) override {
    record("didDismiss", alert.tag(), index);
  }
  // Sheet callbacks are logged with a fixed tag of 0, and the expected sheet lines rely on that 0.
  void actionSheetClickedButtonAtIndex(ui::ActionSheet&, int index) override {
    record("sheetClicked", 0, index);
  }
  void actionSheetWillDismissWithButtonIndex(ui::ActionSheet&, int index) override {
    record("sheetWillDismiss", 0, index);
  }

  Log log;
  std::function<void(ui::AlertView&, int)> onClick;

 private:
  void record(const std::string& what, int tag, int index) {
    log.push_back(name_ + " " + what + " tag=" + std::to_string(tag) + " index=" + std::to_string(index));
  }
  std::string name_;
};

class AlertTest : public testsupport::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    auto screen = std::make_shared<ui::ViewController>();
    window()->setRootViewController(screen);
    auto button = std::make_shared<ui::Button>();
    button->setName("btnUnder");
    button->setTitle("Under");
    // This counts taps that reach the screen behind an alert, and the tests expect it to stay 0
    // while an alert is up.
    button->addAction([this](ui::Control&) { ++underTaps; }, ui::ControlEvent::TouchUpInside);
    screen->view()->addSubview(button);
  }

  std::shared_ptr<ui::AlertView> alert(const std::string& title,
                                       std::weak_ptr<ui::AlertViewDelegate> delegate,
                                       std::optional<std::string> cancel, std::vector<std::string> others,
                                       int tag) {
    // The message is built from the title, so title "a" gives "message of a". The tag is set after
    // construction.
    auto a = std::make_shared<ui::AlertView>(title, "message of " + title, std::move(delegate),
                                             std::move(cancel), std::move(others));
    a->setTag(tag);
    return a;
  }

  int underTaps = 0;
};

TEST_F(AlertTest, ButtonIndexesPutCancelFirst) {
  // With a cancel title, cancel takes index 0 and the other buttons follow in order, so "再试", the
  // second other button, is index 2.
  auto withCancel = alert("a", {}, "取消", {"确定", "再试"}, 0);
  EXPECT_EQ(withCancel->cancelButtonIndex(), 0);
  EXPECT_EQ(withCancel->firstOtherButtonIndex(), 1);
  EXPECT_EQ(withCancel->buttonTitleAtIndex(2), "再试");
  auto withoutCancel = alert("b", {}, std::nullopt, {"OK"}, 0);
  // Without a cancel title, cancelButtonIndex is -1 and the other buttons start at 0. A button
  // added later goes after them, at index 1 here.
  EXPECT_EQ(withoutCancel->cancelButtonIndex(), -1);
  EXPECT_EQ(withoutCancel->firstOtherButtonIndex(), 0);
  EXPECT_EQ(withoutCancel->addButtonWithTitle("More"), 1);
  auto cancelOnly = alert("c", {}, "OK", {}, 0);
  // -1 also marks an alert that has no other buttons.
  EXPECT_EQ(cancelOnly->firstOtherButtonIndex(), -1);

  // An action sheet puts the destructive button first, then the others, then cancel last (0, 1, 2
  // here), unlike an alert, which puts cancel first.
  ui::ActionSheet sheet("删除地址", {}, "取消", "删除", {"其他"});
  EXPECT_EQ(sheet.destructiveButtonIndex(), 0);
  EXPECT_EQ(sheet.buttonTitleAtIndex(1), "其他");
  EXPECT_EQ(sheet.cancelButtonIndex(), 2);
}

TEST_F(AlertTest, APressReachesOnlyTheDelegateOfTheAlertPressed) {
  auto first = std::make_shared<RecordingDelegate>("first");
  auto second = std::make_shared<RecordingDelegate>("second");
  // Each alert has its own tag (1002, 4003), so every logged line shows which alert reached which
  // delegate.
  alert("one", first, "取消", {"确定"}, 1002)->show();
  alert("two", second, std::nullopt, {"OK"}, 4003)->show();
  ASSERT_EQ(window()->panels().size(), 2u);

  driver.pressAlertButton("OK");  // the front alert: "two"
  EXPECT_TRUE(first->log.empty());
  // Click, will-dismiss and did-dismiss all carry index 0, because "two" has no cancel button and
  // its "OK" is the first button.
  EXPECT_EQ(second->log, (Log{"second clicked tag=4003 index=0", "second willDismiss tag=4003 index=0",
                              "second didDismiss tag=4003 index=0"}));
  ASSERT_EQ(window()->panels().size(), 1u);

  driver.tap("确定");  // its button, found by text
  // The index is 1 because "取消" took index 0 in "one".
  EXPECT_EQ(first->log, (Log{"first clicked tag=1002 index=1", "first willDismiss tag=1002 index=1",
                             "first didDismiss tag=1002 index=1"}));
  // second's log did not grow, so the press reached only the front alert's delegate.
  EXPECT_EQ(second->log.size(), 3u);
  EXPECT_TRUE(window()->panels().empty());
}

TEST_F(AlertTest, AnAlertWithoutDelegateOrWithAGoneDelegateJustCloses) {
  alert("plain", {}, std::nullopt, {"OK"}, 0)->show();
  auto gone = std::make_shared<RecordingDelegate>("gone");
  // The helper passes the delegate as a weak_ptr, so resetting the only shared_ptr leaves this
  // alert with an expired delegate.
  alert("orphan", gone, "OK", {}, 0)->show();
  gone.reset();
  // Pressing by index and pressing by title each close one alert. Neither throws, although one
  // alert has no delegate and the other's delegate is gone.
  driver.pressAlertButton(0);
  driver.pressAlertButton("OK");
  EXPECT_TRUE(window()->panels().empty());
}

TEST_F(AlertTest, TheScreenBehindAnAlertTakesNoTouches) {
  alert("front", {}, std::nullopt, {"OK"}, 0)->show();
  // The button still counts as showing, yet tapping it throws DriverError and its action never
  // runs.
  EXPECT_TRUE(driver.isShowing("Under"));
  EXPECT_THROW(driver.tap("btnUnder"), ui::DriverError);
  EXPECT_EQ(underTaps, 0);
  driver.pressAlertButton("OK");
  // Once the alert is gone, the same tap reaches the button.
  driver.tap("btnUnder");
  EXPECT_EQ(underTaps, 1);
  EXPECT_THROW(driver.pressAlertButton("OK"), ui::DriverError);  // none left
}

TEST_F(AlertTest, AnAlertShownFromAClickStaysWhenTheClickedOneCloses) {
  auto delegate = std::make_shared<RecordingDelegate>("d");
  // The follow-up is shown from inside the click callback, before the first alert dismisses. The
  // checks below show that the dismissal removes only the clicked alert.
  delegate->onClick = [this, delegate](ui::AlertView&, int) {
    alert("follow-up", delegate, std::nullopt, {"好"}, 7)->show();
  };
  alert("first", delegate, std::nullopt, {"OK"}, 6)->show();
  driver.pressAlertButton("OK");
  ASSERT_EQ(window()->panels().size(), 1u);
  // The remaining top panel is the follow-up with tag 7, not the clicked alert with tag 6.
  EXPECT_EQ(window()->topPanel()->tag(), 7);
  // The lambda holds a shared_ptr to the delegate that owns it. Clearing it lets the delegate be
  // freed when the test ends.
  delegate->onClick = nullptr;
}

TEST_F(AlertTest, PlainTextInputGivesAFieldTheDelegateReads) {
  auto delegate = std::make_shared<RecordingDelegate>("d");
  auto reason = alert("取消理由", delegate, "取消", {"OK"}, 1002);
  // The style is set before show. After show there is a field at index 0 and none at index 1.
  reason->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
  std::string read;
  // The click callback reads the field while the alert is still up, so the typed text is still
  // there.
  delegate->onClick = [&](ui::AlertView& a, int) { read = a.textFieldAtIndex(0)->text(); };
  reason->show();
  ASSERT_NE(reason->textFieldAtIndex(0), nullptr);
  EXPECT_EQ(reason->textFieldAtIndex(1), nullptr);
  // The driver finds the alert's field by the name "alertTextField".
  driver.typeText("alertTextField", "太慢");
  driver.pressAlertButton("OK");
  EXPECT_EQ(read, "太慢");
  // An alert with the default style has no field even at index 0.
  EXPECT_EQ(alert("x", {}, "OK", {}, 0)->textFieldAtIndex(0), nullptr);
}

TEST_F(AlertTest, ActionSheetReportsClickThenWillDismiss) {
  auto delegate = std::make_shared<RecordingDelegate>("d");
  // The sheet's buttons are "从相册取照片" at index 0 and "拍摄照片" at index 1, then cancel. There is no
  // destructive title.
  auto sheet = std::make_shared<ui::ActionSheet>("选择照片", delegate, "取消", std::nullopt,
                                                 std::vector<std::string>{"从相册取照片", "拍摄照片"});
  sheet->showInView(window()->rootViewController()->view());
  EXPECT_NE(ui::renderWindow().find("ActionSheet \"选择照片\""), std::string::npos);
  driver.tap("拍摄照片");
  // A sheet reports a click and then will-dismiss. RecordingDelegate overrides no did-dismiss
  // callback for sheets.
  EXPECT_EQ(delegate->log, (Log{"d sheetClicked tag=0 index=1", "d sheetWillDismiss tag=0 index=1"}));
  EXPECT_FALSE(sheet->isVisible());
}

TEST_F(AlertTest, DismissingInCodeSkipsTheClick) {
  auto delegate = std::make_shared<RecordingDelegate>("d");
  auto a = alert("a", delegate, "OK", {}, 3);
  a->show();
  // Dismissing in code skips the click callback but still sends will-dismiss and did-dismiss with
  // the index passed.
  a->dismissWithClickedButtonIndex(0);
  EXPECT_EQ(delegate->log, (Log{"d willDismiss tag=3 index=0", "d didDismiss tag=3 index=0"}));
  EXPECT_FALSE(a->tapButtonAtIndex(0));  // no longer up
}

}  // namespace
