/*
 * Tests a picker, a segmented control, a circular progress ring and a scroll view, each driven
 * both by the test driver, which acts as a person would, and by direct calls from code. TipScreen
 * is the root view controller: viewDidLoad builds a named picker and makes the screen its data
 * source and its delegate, and the delegate callback logs the component, the row and the picker's
 * selection at the moment it fires. The component count and tip list are plain fields, so tests
 * change them and reload to see the picker adapt. Changes made by code are expected to stay
 * silent, while driver gestures notify listeners.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/render.h"
#include "platform/ui/views.h"
#include "platform/ui/window.h"
#include "support/ui_test.h"

namespace {

using Log = std::vector<std::string>;

// The tip picker of an order form: one wheel of tips; a pick writes the tip into a field.
class TipScreen : public ui::ViewController, public ui::PickerViewDataSource, public ui::PickerViewDelegate {
 public:
  void viewDidLoad() override {
    picker = std::make_shared<ui::PickerView>();
    picker->setName("selectTipPickerView");
    // The picker does not keep its source alive: the orphan case shows a destroyed source yields
    // zero components.
    picker->setDataSource(self<ui::PickerViewDataSource>());
    picker->setDelegate(self<ui::PickerViewDelegate>());
    view()->addSubview(picker);
  }
  int numberOfComponentsInPickerView(ui::PickerView&) override { return components; }
  int pickerViewNumberOfRowsInComponent(ui::PickerView&, int component) override {
    // Component 0 lists the tips, and any other component has two fixed rows.
    return component == 0 ? static_cast<int>(tips.size()) : 2;
  }
  std::string pickerViewTitleForRowForComponent(ui::PickerView&, int row, int component) override {
    return component == 0 ? tips[row] : (row == 0 ? "现付" : "到付");
  }
  void pickerViewDidSelectRowInComponent(ui::PickerView& p, int row, int component) override {
    // Reading the selection inside the callback shows that the picker moves before it notifies.
    log.push_back("picked " + std::to_string(component) + "," + std::to_string(row) + " now " +
                  std::to_string(p.selectedRowInComponent(component)));
  }
  std::vector<std::string> tips{"0元", "5元", "10元"};
  int components = 1;
  std::shared_ptr<ui::PickerView> picker;
  Log log;
};

class WidgetsTest : public testsupport::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    screen = std::make_shared<TipScreen>();
    window()->setRootViewController(screen);
  }
  std::shared_ptr<TipScreen> screen;
};

TEST_F(WidgetsTest, APersonsPickReachesTheDelegateOnceAfterTheSelectionMoved) {
  auto picker = screen->picker;
  EXPECT_EQ(picker->selectedRowInComponent(0), 0);
  picker->selectRow(2, 0);  // code: nothing is told
  EXPECT_TRUE(screen->log.empty());
  EXPECT_EQ(driver.render(),
            "Screen TipScreen\n  Picker #selectTipPickerView\n    Row [0,0] \"0元\"\n    Row [0,1] \"5元\"\n"
            "    Row [0,2] \"10元\" (selected)\n");
  driver.pickRow("selectTipPickerView", 0, "5元");
  // Unlike the segmented control, the picker notifies again when it is picked on the row it
  // already rests on.
  driver.pickRow("selectTipPickerView", 0, "5元");  // the wheel comes back to the same row
  EXPECT_EQ(screen->log, (Log{"picked 0,1 now 1", "picked 0,1 now 1"}));

  screen->components = 2;
  picker->reloadAllComponents();
  // Picking in the second wheel leaves the first wheel on row 1.
  driver.pickRow("selectTipPickerView", 1, "到付");
  EXPECT_EQ(screen->log.back(), "picked 1,1 now 1");
  EXPECT_EQ(picker->selectedRowInComponent(0), 1);

  // An unknown title, a missing component and a hidden picker each throw DriverError and log
  // nothing, so the log stays at three entries.
  EXPECT_THROW(driver.pickRow("selectTipPickerView", 0, "15元"), ui::DriverError);
  EXPECT_THROW(driver.pickRow("selectTipPickerView", 2, "0元"), ui::DriverError);
  picker->setHidden(true);
  EXPECT_THROW(driver.pickRow("selectTipPickerView", 0, "0元"), ui::DriverError);
  EXPECT_EQ(screen->log.size(), 3u);
}

TEST_F(WidgetsTest, SelectionsStayWithinTheRowsThereAre) {
  auto picker = screen->picker;
  picker->selectRow(2, 0);
  picker->selectRow(7, 0);  // out of range: ignored
  picker->selectRow(0, 4);  // no such component
  EXPECT_EQ(picker->selectedRowInComponent(0), 2);
  screen->tips = {"0元"};
  // After the reload, the old row 2 no longer exists with a single tip and is clamped to 0.
  picker->reloadComponent(0);
  EXPECT_EQ(picker->selectedRowInComponent(0), 0);
  screen->tips.clear();
  // Clearing the tips without a reload already gives -1, because the selection is checked against
  // the current row count.
  EXPECT_EQ(picker->selectedRowInComponent(0), -1);
  // With no rows, a pick is refused and the title is empty.
  EXPECT_FALSE(picker->pickRow(0, 0));
  EXPECT_EQ(picker->titleForRow(0, 0), "");
  EXPECT_TRUE(screen->log.empty());

  // A picker whose data source is gone shows no rows.
  auto orphan = std::make_shared<ui::PickerView>();
  {
    auto source = std::make_shared<TipScreen>();
    orphan->setDataSource(source);
  }
  EXPECT_EQ(orphan->numberOfComponents(), 0);
  EXPECT_EQ(orphan->selectedRowInComponent(0), -1);
}

TEST_F(WidgetsTest, SegmentsChangeOnAPersonsTapOnly) {
  auto segments = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"货运券", "专车券"});
  segments->setName("ticketTypeSegment");
  screen->view()->addSubview(segments);
  Log log;
  segments->addAction(
      [&](ui::Control& c) {
        log.push_back(std::to_string(static_cast<ui::SegmentedControl&>(c).selectedSegmentIndex()));
      },
      ui::ControlEvent::ValueChanged);
  segments->setSelectedSegmentIndex(0);
  EXPECT_TRUE(log.empty());
  EXPECT_NE(driver.render().find(
                "Segmented #ticketTypeSegment\n    Segment \"货运券\" (selected)\n    Segment \"专车券\"\n"),
            std::string::npos);
  driver.selectSegment("ticketTypeSegment", "专车券");
  driver.selectSegment("ticketTypeSegment", "专车券");  // already selected: no change
  driver.selectSegment("ticketTypeSegment", "货运券");
  // Only the two taps that changed the selection fired ValueChanged; the earlier call from code
  // did not.
  EXPECT_EQ(log, (Log{"1", "0"}));
  EXPECT_THROW(driver.selectSegment("ticketTypeSegment", "过期券"), ui::DriverError);
  segments->setEnabled(false);
  // A disabled control refuses the driver's tap.
  EXPECT_THROW(driver.selectSegment("ticketTypeSegment", "专车券"), ui::DriverError);

  segments->insertSegmentWithTitle("全部", 0);
  // Inserting at index 0 shifts the selected index from 0 to 1 so that it follows its title.
  EXPECT_EQ(segments->selectedSegmentIndex(), 1);  // still on 货运券
  segments->setSelectedSegmentIndex(5);
  // Unlike the picker, an out-of-range index clears the selection instead of being ignored.
  EXPECT_EQ(segments->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);
  segments->removeAllSegments();
  EXPECT_EQ(segments->numberOfSegments(), 0);
  // None of the code-driven changes fired the action.
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(WidgetsTest, TheProgressRingShowsItsFractionAndLetsTouchesThrough) {
  auto ring = std::make_shared<ui::CircularProgressView>(screen->view()->bounds());
  ring->setName("progressView");
  ring->setIndeterminate(true);
  ring->setBlurEffectStyle(ui::BlurEffectStyle::ExtraLight);
  ring->setShowsText(true);
  screen->view()->addSubview(ring);
  // The ring ignores touches, so it can cover the screen view without blocking controls beneath
  // it.
  EXPECT_FALSE(ring->isUserInteractionEnabled());
  struct Case {
    double progress;
    const char* text;
  };
  // Text rounds to a whole percent and clamps: 0.456 gives 46%, 1.5 gives 100%, and -1 and NaN
  // give 0%.
  for (const auto& c : {Case{0, "0%"}, Case{0.456, "46%"}, Case{1, "100%"}, Case{1.5, "100%"}, Case{-1, "0%"},
                        Case{std::nan(""), "0%"}}) {
    ring->setProgress(c.progress);
    EXPECT_EQ(ring->progressText(), c.text);
  }
  ring->setProgress(0.25);
  // The render lists the percent together with the indeterminate flag.
  EXPECT_NE(driver.render().find("Progress #progressView 25% (indeterminate)"), std::string::npos);
}

TEST_F(WidgetsTest, APersonsDragStaysWithinTheContentAndItsInsets) {
  auto scroll = std::make_shared<ui::ScrollView>(ui::Rect(0, 64, 320, 400));
  scroll->setName("scrOrderInfo");
  scroll->setContentSize({320, 1000});
  scroll->setContentInset({10, 0, 6, 0});
  screen->view()->addSubview(scroll);
  struct Case {
    ui::Point to;
    ui::Point at;
  };
  // The content is 1000 high in a 400-high view with insets of 10 on top and 6 below, so a drag is
  // clamped to offsets from -10 to 1000 - 400 + 6 = 606; the content is as wide as the view, so x
  // is clamped to 0.
  const Case cases[] = {
      {{0, 300}, {0, 300}},
      {{0, -50}, {0, -10}},
      {{0, 900}, {0, 606}},
      {{40, 100}, {0, 100}},
  };
  for (const auto& c : cases) {
    driver.scroll("scrOrderInfo", c.to);
    EXPECT_EQ(scroll->contentOffset(), c.at);
    EXPECT_EQ(scroll->bounds().origin, c.at);  // the content moves under the frame
    EXPECT_EQ(scroll->frame(), ui::Rect(0, 64, 320, 400));
  }
  // Code puts the offset where it says; content smaller than the view rests at its top inset.
  scroll->setContentOffset({0, 2000}, true);
  // The offset set from code is kept as given, with no clamping.
  EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 2000}));
  scroll->setContentSize({320, 100});
  driver.scroll("scrOrderInfo", {0, 50});
  // Content 100 high leaves no room to scroll, since 100 - 400 + 6 is below -10, so the drag rests
  // at the top inset of -10.
  EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, -10}));
}

}  // namespace
