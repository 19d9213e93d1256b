/*
 * Tests single controls: button titles by state, the touch events a tap sends, which value changes
 * fire ValueChanged, scroll delegate calls, and spinners and image animations. ControlsTest makes
 * a plain ViewController the window root. Its add helper makes a named view of the given type and
 * adds it to that root, so the driver can find it by name. Tests log through the fixture's log or
 * a local delegate's log.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/render.h"
#include "platform/ui/text_input.h"
#include "platform/ui/views.h"
#include "platform/ui/window.h"
#include "support/ui_test.h"

namespace {

using Log = std::vector<std::string>;

class ControlsTest : public testsupport::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    window()->setRootViewController(std::make_shared<ui::ViewController>());
    root = window()->rootViewController()->view();
  }
  template <class T>
  std::shared_ptr<T> add(const std::string& name) {
    auto v = std::make_shared<T>();
    v->setName(name);
    root->addSubview(v);
    return v;
  }
  std::shared_ptr<ui::View> root;
  Log log;
};

TEST_F(ControlsTest, ButtonStatesFallBackToNormal) {
  auto button = add<ui::Button>("btnState");
  button->setTitle("下单");
  button->setTitle("已选", ui::ControlState::Selected);
  button->setImage("fahuo");
  EXPECT_EQ(button->currentTitle(), "下单");
  button->setSelected(true);
  // Selecting switches to the Selected title. The image was set only for the normal state and is
  // used in the others too.
  EXPECT_EQ(button->currentTitle(), "已选");
  EXPECT_EQ(button->currentImage(), "fahuo");
  button->setEnabled(false);
  // The state reads Disabled alone although the button is still selected. With no Disabled title
  // set, the normal title shows.
  EXPECT_EQ(button->state(), ui::ControlState::Disabled);
  EXPECT_EQ(button->currentTitle(), "下单");
  EXPECT_EQ(button->titleLabel()->text(), "下单");
}

TEST_F(ControlsTest, ATapSendsTouchEventsEvenToAFieldThatWillNotEdit) {
  class NeverEdits : public ui::TextFieldDelegate {
    bool textFieldShouldBeginEditing(ui::TextField&) override { return false; }
  };
  auto delegate = std::make_shared<NeverEdits>();
  auto field = add<ui::TextField>("txtAddress");
  field->setDelegate(delegate);
  field->addAction([this](ui::Control&) { log.push_back("event"); }, ui::ControlEvent::AllEvents);
  driver.tap("txtAddress");
  // The one tap reaches the AllEvents action twice. The delegate's refusal only keeps the field
  // from becoming first responder.
  EXPECT_EQ(log, (Log{"event", "event"}));
  EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(ControlsTest, SwitchesAndSlidersReportPersonChangesOnly) {
  auto sw = add<ui::Switch>("swAuto");
  sw->addAction([&](ui::Control&) { log.push_back(sw->isOn() ? "on" : "off"); },
                ui::ControlEvent::ValueChanged);
  auto slider = add<ui::Slider>("sldTip");
  slider->setMaximumValue(30);
  slider->addAction([&](ui::Control&) { log.push_back(foundation::formatNumber(slider->value())); },
                    ui::ControlEvent::ValueChanged);
  // Values set in code log nothing.
  sw->setOn(true);
  slider->setValue(40);
  // 40 is clamped to the maximum of 30.
  EXPECT_EQ(slider->value(), 30);
  driver.tap("swAuto");
  driver.slide("sldTip", -5);
  // Only the driver's moves logged: the tap turned the switch from on to off, and the slide left
  // the slider at 0.
  EXPECT_EQ(log, (Log{"off", "0"}));
  slider->setEnabled(false);
  // A disabled slider cannot be slid by the driver.
  EXPECT_THROW(driver.slide("sldTip", 10), ui::DriverError);
}

TEST_F(ControlsTest, ScrollViewsTellTheirDelegateAboutDrags) {
  class Delegate : public ui::ScrollViewDelegate {
   public:
    void scrollViewWillBeginDragging(ui::ScrollView&) override { log.push_back("drag"); }
    void scrollViewDidScroll(ui::ScrollView& s) override {
      log.push_back("scrolled to " + foundation::formatNumber(s.contentOffset().y));
    }
    Log log;
  };
  auto delegate = std::make_shared<Delegate>();
  auto scroll = add<ui::ScrollView>("scrLogin");
  scroll->setDelegate(delegate);
  // An offset set in code still calls scrollViewDidScroll but not will-begin-dragging. The
  // animated flag is kept so a test can check it.
  scroll->setContentOffset({0, 70}, true);
  EXPECT_TRUE(scroll->lastOffsetAnimated());
  // A driver scroll counts as a drag, so will-begin-dragging comes before the scroll to the new
  // offset.
  driver.scroll("scrLogin", {0, 0});
  EXPECT_EQ(delegate->log, (Log{"scrolled to 70", "drag", "scrolled to 0"}));
}

TEST_F(ControlsTest, SpinnersAndImageAnimationsShowWhileRunning) {
  auto spinner = add<ui::ActivityIndicator>("spinner");
  auto images = add<ui::ImageView>("imgLoading");
  images->setAnimationImages({"loading_1.png", "loading_2.png", "loading_3.png"});
  images->setAnimationDuration(1.0);
  // A spinner that is not animating does not count as showing.
  EXPECT_FALSE(driver.isShowing("spinner"));
  spinner->startAnimating();
  images->startAnimating();
  EXPECT_TRUE(driver.isShowing("spinner"));
  EXPECT_TRUE(images->isAnimating());
  // The render marks the animating image, and the running spinner appears as its own named line.
  EXPECT_EQ(ui::renderWindow(),
            "Screen ViewController\n  Spinner #spinner\n  Image #imgLoading (animating)\n");
  spinner->stopAnimating();
  EXPECT_FALSE(driver.isShowing("spinner"));
}

}  // namespace
