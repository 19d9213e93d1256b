/*
 * Tests the layout helpers that build screens in code. The adders create a named, framed view,
 * append it to the parent in call order and return it. addForm makes a scrolling form over the
 * screen bounds, and button wiring runs an action only while its target object lives. onEvent,
 * fillScreen and labelText are covered too. CountingScreen counts taps into an int owned by the
 * test, so the count can still be read after the screen is destroyed.
 */
#include "util/screen_layout.h"

#include <gtest/gtest.h>

#include "platform/ui/text_input.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/views.h"

namespace {

namespace layout = tlvo::layout;

// A screen with one operation; the runs are counted outside it, so they can be read after it is gone.
struct CountingScreen {
  explicit CountingScreen(int& runs) : runs(runs) {}
  // A reference, so the count outlives the screen; the int must outlive the screen.
  int& runs;
  void tap() { ++runs; }
};

TEST(ScreenLayoutTest, AddersNameFrameAndStackTheirViewsInOrder) {
  ui::View root(ui::Rect(0, 0, 320, 480));
  auto label = layout::addLabel(root, "lblName", {1, 2, 3, 4}, "名字");
  auto title = layout::addTitleLabel(root, "title", {5, 6, 7, 8}, "标题");
  auto image = layout::addImage(root, "imgIcon", {9, 10, 11, 12});
  auto field = layout::addField(root, "txtPsw", {13, 14, 15, 16}, "密码", true);
  auto plain = layout::addField(root, "txtName", {17, 18, 19, 20});
  auto button = layout::addButton(root, "btnOK", {21, 22, 23, 24}, "确定");
  auto bare = layout::addButton(root, "btnBack", {25, 26, 27, 28}, "");

  struct Expected {
    std::shared_ptr<ui::View> view;
    const char* name;
    ui::Rect frame;
  };
  const std::vector<Expected> expected{
      {label, "lblName", {1, 2, 3, 4}},     {title, "title", {5, 6, 7, 8}},
      {image, "imgIcon", {9, 10, 11, 12}},  {field, "txtPsw", {13, 14, 15, 16}},
      {plain, "txtName", {17, 18, 19, 20}}, {button, "btnOK", {21, 22, 23, 24}},
      {bare, "btnBack", {25, 26, 27, 28}}};
  // Comparing subviews by index checks that each adder appends, so the i-th view is the i-th call.
  ASSERT_EQ(root.subviews().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(root.subviews()[i], expected[i].view);
    EXPECT_EQ(expected[i].view->name(), expected[i].name);
    EXPECT_EQ(expected[i].view->frame(), expected[i].frame);
  }
  EXPECT_EQ(label->text(), "名字");
  // A plain label keeps the alignment of a freshly made ui::Label; only the title adder centres
  // its text.
  EXPECT_EQ(label->textAlignment(), ui::Label().textAlignment());
  EXPECT_EQ(title->text(), "标题");
  EXPECT_EQ(title->textAlignment(), ui::TextAlignment::Center);
  EXPECT_EQ(field->placeholder(), "密码");
  EXPECT_TRUE(field->isSecureTextEntry());
  // With no placeholder or secure flag given, the field gets an empty placeholder and plain entry.
  EXPECT_EQ(plain->placeholder(), "");
  EXPECT_FALSE(plain->isSecureTextEntry());
  EXPECT_EQ(button->currentTitle(), "确定");
  EXPECT_EQ(bare->currentTitle(), "");
}

TEST(ScreenLayoutTest, FormCoversTheScreenWithTheContentHeight) {
  auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 480));
  auto form = layout::addForm(*root, "scrLogin", 700);
  const ui::Rect screen = ui::screenBounds();
  EXPECT_EQ(form->superview(), root);
  EXPECT_EQ(form->name(), "scrLogin");
  EXPECT_EQ(form->frame(), screen);
  // Content width comes from the screen bounds, and height from the argument (700 here).
  EXPECT_EQ(form->contentSize(), (ui::Size{screen.width(), 700}));
}

// A tap reaches its target only while the target lives: the button never keeps it alive.
TEST(ScreenLayoutTest, ButtonsRunTheirActionOnlyWhileTheTargetLives) {
  enum class Wiring { TargetAndAction, ScreenOperation, ButtonsOfScreen };
  for (const Wiring wiring : {Wiring::TargetAndAction, Wiring::ScreenOperation, Wiring::ButtonsOfScreen}) {
    for (const bool targetGone : {false, true}) {
      // Names the case by the wiring's enum index and whether its target was released.
      SCOPED_TRACE(testing::Message() << static_cast<int>(wiring) << (targetGone ? " gone" : " alive"));
      ui::View root(ui::Rect(0, 0, 320, 480));
      int runs = 0;
      auto screen = std::make_shared<CountingScreen>(runs);
      std::shared_ptr<ui::Button> button;
      switch (wiring) {
        case Wiring::TargetAndAction:
          // The lambda captures only runs, not screen, so a run shows that the button let the call
          // through while the target lived.
          button = layout::addButton(root, "btn", {0, 0, 10, 10}, "", screen, [&runs] { ++runs; });
          break;
        case Wiring::ScreenOperation:
          button = layout::addButton(root, "btn", {0, 0, 10, 10}, "", screen, &CountingScreen::tap);
          break;
        case Wiring::ButtonsOfScreen:
          // buttonsOf binds the screen once and returns an adder that takes just the member
          // operation.
          button = layout::buttonsOf(screen)(root, "btn", {0, 0, 10, 10}, "", &CountingScreen::tap);
          break;
      }
      const std::weak_ptr<CountingScreen> watch = screen;
      if (targetGone) {
        // The test held the only owning reference, so expired proves the button took no ownership.
        screen.reset();
        EXPECT_TRUE(watch.expired());
      }
      button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
      // Alive: one tap, one run. Gone: the tap is dropped and runs stays 0.
      EXPECT_EQ(runs, targetGone ? 0 : 1);
    }
  }
}

TEST(ScreenLayoutTest, OnEventListensToTheEventsAsked) {
  int runs = 0;
  auto screen = std::make_shared<CountingScreen>(runs);
  auto segment = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"a", "b"});
  layout::onEvent(*segment, screen, &CountingScreen::tap, ui::ControlEvent::ValueChanged);
  // TouchUpInside was not asked for, so it must not reach the target.
  segment->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(runs, 0);
  segment->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  EXPECT_EQ(runs, 1);
}

TEST(ScreenLayoutTest, FillScreenAndLabelText) {
  ui::View root(ui::Rect(5, 5, 10, 10));
  // The root starts at (5, 5, 10, 10), so equality shows that its old frame is replaced and the
  // new frame returned.
  EXPECT_EQ(layout::fillScreen(root), ui::screenBounds());
  EXPECT_EQ(root.frame(), ui::screenBounds());
  // A null Value gives empty text; a string Value gives the string unchanged.
  EXPECT_EQ(layout::labelText(foundation::Value()), "");
  EXPECT_EQ(layout::labelText(foundation::Value("京A12345")), "京A12345");
}

}  // namespace
