/*
 * Checks which view a window's hit test picks at a point, and whether the test driver's tap on a
 * named view reaches it or fails with a given message. The two table tests reset the UI and call
 * SetUp again for each case, so each case starts from a screen with one tap-counting button. Each
 * case then adds covering or containing views and compares the hit view's name and the driver's
 * outcome. Other tests follow raw touches through a logging Strip view, tap table rows and a
 * sizeless button, and convert points through frames and bounds origins.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/map/map_view.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/table_view.h"
#include "platform/ui/touch.h"
#include "platform/ui/views.h"
#include "platform/ui/window.h"
#include "support/ui_test.h"

namespace {

// A screen with one button at (20, 100, 100, 40); cases add what covers or holds it.
class HitTestTest : public testsupport::UITest {
 public:
  // gtest calls this before each test, and the table loops call it again after
  // ui::resetForTesting, so it builds a fresh controller, a root named "root" and the button,
  // replacing the members each time.
  void SetUp() override {
    UITest::SetUp();
    screen = std::make_shared<ui::ViewController>();
    window()->setRootViewController(screen);
    root = screen->view();
    root->setName("root");
    button = named<ui::Button>("btn", ui::Rect(20, 100, 100, 40));
    button->setTitle("确定");
    // The action only counts, so a case can check that one driver tap reached the button once or
    // not at all.
    button->addAction([this](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    root->addSubview(button);
  }

  // Builds a T with the given frame and name; the name is what hitName returns and what driver
  // messages quote after '#', as in "Button #btn".
  template <class T>
  static std::shared_ptr<T> named(const std::string& name, const ui::Rect& frame) {
    auto v = std::make_shared<T>(frame);
    v->setName(name);
    return v;
  }
  // Maps a null hit to "nothing", so a miss can never equal a real view name.
  std::string hitName(ui::Point p) {
    auto hit = window()->hitTest(p);
    return hit ? hit->name() : "nothing";
  }

  std::shared_ptr<ui::ViewController> screen;
  std::shared_ptr<ui::View> root;
  std::shared_ptr<ui::Button> button;
  int taps = 0;
};

// One row of the hit table: arrange alters the fresh screen, at is the touch point, and an empty
// hit means the touch must land in the window's top panel instead of on a named view.
struct HitCase {
  std::string title;
  std::function<void(HitTestTest&)> arrange;
  ui::Point at;            // in the window
  std::string hit;         // the view's name that takes a touch there
  std::string tapFailure;  // what a driver tap on "btn" says; empty: the tap works
};

TEST_F(HitTestTest, ATouchGoesToTheDeepestViewThatTakesIt) {
  // Inside the button's default frame, which covers x 20..120 and y 100..140.
  const ui::Point onButton{70, 120};
  const std::vector<HitCase> cases = {
      {"the button alone", [](HitTestTest&) {}, onButton, "btn", ""},
      {"an overlay over the button takes the touch",
       [](HitTestTest& t) { t.root->addSubview(named<ui::View>("overlay", ui::Rect(0, 0, 320, 568))); },
       onButton, "overlay", "Button #btn is covered by View #overlay"},
      {"the loading HUD over the screen",
       [](HitTestTest&) {
         // The HUD is added to the window rather than to root, so it lies over the whole screen,
         // button included.
         auto hud = ui::ProgressHUD::showHUDAddedTo(window(), false);
         hud->setName("hud");
         hud->setLabelText("加载中...");
       },
       onButton, "hud", "Button #btn is covered by HUD \"加载中...\""},
      {"an alert in front of everything",
       [](HitTestTest&) {
         // The alert is shown without being named; the check further down finds it through
         // topPanel instead of by name.
         std::make_shared<ui::AlertView>("提醒", "确认退出", std::weak_ptr<ui::AlertViewDelegate>(), "取消")
             ->show();
       },
       onButton, "", "Button #btn is covered by Alert \"提醒\""},
      {"a presented screen over the root",
       [](HitTestTest& t) {
         auto modal = std::make_shared<ui::ViewController>();
         modal->view()->setName("modal");
         // Once a screen is presented over root, the driver reports the button as not on screen,
         // not as covered.
         t.screen->presentViewController(modal, false);
       },
       onButton, "modal", "Button #btn is not on screen"},
      {"an overlay that takes no touches lets them through",
       [](HitTestTest& t) {
         auto glass = named<ui::View>("glass", ui::Rect(0, 0, 320, 568));
         glass->setUserInteractionEnabled(false);
         t.root->addSubview(glass);
       },
       onButton, "btn", ""},
      {"a hidden overlay",
       [](HitTestTest& t) {
         auto overlay = named<ui::View>("overlay", ui::Rect(0, 0, 320, 568));
         overlay->setHidden(true);
         t.root->addSubview(overlay);
       },
       onButton, "btn", ""},
      {"a transparent overlay",
       [](HitTestTest& t) {
         auto overlay = named<ui::View>("overlay", ui::Rect(0, 0, 320, 568));
         // An alpha of 0 acts like hidden here: the overlay takes no touch and the button stays
         // tappable.
         overlay->setAlpha(0);
         t.root->addSubview(overlay);
       },
       onButton, "btn", ""},
      {"a hidden button", [](HitTestTest& t) { t.button->setHidden(true); }, onButton, "root",
       "Button #btn is not on screen"},
      {"a disabled button lets the touch through to what lies behind",
       [](HitTestTest& t) { t.button->setEnabled(false); }, onButton, "root", "Button #btn is disabled"},
      {"a button whose interaction is switched off lets the touch through",
       [](HitTestTest& t) { t.button->setUserInteractionEnabled(false); }, onButton, "root",
       "Button #btn takes no touches"},
      {"a disabled button over another",
       [](HitTestTest& t) {
         // The disabled button in front has the same frame, yet the hit falls through to btn
         // behind it, which the driver taps normally.
         auto front = named<ui::Button>("front", ui::Rect(20, 100, 100, 40));
         front->setEnabled(false);
         t.root->addSubview(front);
       },
       onButton, "btn", ""},
      {"a button in a panel that takes no touches",
       [](HitTestTest& t) {
         auto panel = named<ui::View>("panel", ui::Rect(0, 80, 320, 100));
         panel->setUserInteractionEnabled(false);
         t.root->addSubview(panel);
         // The frame is now in panel points: (20,20) inside a panel at (0,80) puts the button at
         // window (20,100), where it was, so onButton still lies on it.
         t.button->setFrame(ui::Rect(20, 20, 100, 40));
         panel->addSubview(t.button);
       },
       onButton, "root", "Button #btn lies in View #panel, which takes no touches"},
      {"a button outside its panel's bounds is not reached there",
       [](HitTestTest& t) {
         // Hit testing does not look past a parent's bounds: (110,120) is beyond the panel, so the
         // panel is never entered and root takes the touch.
         auto panel = named<ui::View>("panel", ui::Rect(0, 100, 50, 100));
         t.root->addSubview(panel);
         t.button->setFrame(ui::Rect(60, 0, 100, 40));
         // Drawn at (60..160, 100..140) in the window, but the panel ends at x 50.
         panel->addSubview(t.button);
       },
       {110, 120},
       "root",
       "Button #btn lies outside the bounds of View #panel"},
      {"a button off the window",
       [](HitTestTest& t) { t.button->setFrame(ui::Rect(-200, 100, 100, 40)); },
       {70, 120},
       "root",
       "Button #btn lies outside the window"},
      {"the deepest of two stacked views",
       [](HitTestTest& t) {
         // The card takes touches too, but the hit goes to the deepest view at the point, which is
         // the button at window (20,100) again.
         auto card = named<ui::View>("card", ui::Rect(0, 80, 320, 100));
         t.root->addSubview(card);
         t.button->setFrame(ui::Rect(20, 20, 100, 40));
         card->addSubview(t.button);
       },
       onButton, "btn", ""},
      {"of two overlapping siblings the front one; the other is tapped where it shows",
       [](HitTestTest& t) {
         // front spans x 60..160 and y 110..150, so (70,120) hits front, while the button still
         // shows at x 20..60, where the driver's tap succeeds.
         auto front = named<ui::Button>("front", ui::Rect(60, 110, 100, 40));
         t.root->addSubview(front);
       },
       onButton, "front", ""},
      {"a sibling in front over the whole button",
       [](HitTestTest& t) {
         // front spans x 10..130 and y 90..150 and so encloses the whole button, which leaves the
         // driver no point to tap.
         auto front = named<ui::Button>("front", ui::Rect(10, 90, 120, 60));
         t.root->addSubview(front);
       },
       onButton, "front", "Button #btn is covered by Button #front"},
      {"a label on the button: the touch reaches the button",
       [](HitTestTest& t) { t.button->addSubview(named<ui::Label>("lbl", ui::Rect(0, 0, 100, 40))); },
       onButton, "btn", ""},
  };
  // resetForTesting followed by SetUp gives each case a fresh screen, so no overlay, alert or
  // presented screen from an earlier case stays under the new one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ui::resetForTesting();
    SetUp();
    c.arrange(*this);
    auto hit = window()->hitTest(c.at);
    if (c.hit.empty()) {  // the alert, or a part of it
      auto panel = window()->topPanel();
      // ASSERT ends the test here, because the next line would dereference a null panel or hit.
      ASSERT_TRUE(panel && hit);
      EXPECT_TRUE(hit == panel || hit->isDescendantOfView(*panel));
    } else {
      EXPECT_EQ(hitName(c.at), c.hit);
    }
    // SetUp does not touch taps, so it is cleared here for each case.
    taps = 0;
    if (c.tapFailure.empty()) {
      EXPECT_NO_THROW(driver.tap(button));
      EXPECT_EQ(taps, 1);
    } else {
      // A blocked tap is reported by throwing DriverError; reaching ADD_FAILURE means the tap went
      // through although a message was expected.
      try {
        driver.tap(button);
        ADD_FAILURE() << "the tap went through";
      } catch (const ui::DriverError& e) {
        EXPECT_EQ(std::string(e.what()), c.tapFailure);
      }
      EXPECT_EQ(taps, 0);
    }
  }
}

// A view that takes the raw touches that reach it, noting where they were in its own points.
class Strip : public ui::View {
 public:
  // Writes into the caller's vector by reference; each case in the tap test passes its own log.
  Strip(const ui::Rect& frame, std::vector<std::string>& log) : View(frame), log_(log) {}
  void touchesBegan(const ui::TouchSet& t, const ui::Event&) override { note("began", t); }
  void touchesEnded(const ui::TouchSet& t, const ui::Event&) override { note("ended", t); }

 private:
  void note(const std::string& what, const ui::TouchSet& touches) {
    // Only the first touch is noted, in this view's own points, and its coordinates are truncated
    // to int for the log text.
    const ui::Point p = touches.front()->locationInView(this);
    log_.push_back(what + " " + std::to_string(static_cast<int>(p.x)) + "," +
                   std::to_string(static_cast<int>(p.y)));
  }
  std::vector<std::string>& log_;
};

// One tap case: tapped is a label's text or a view's name, and log and failure are compared after
// the tap.
struct TapCase {
  std::string title;
  // Builds on the screen; what the tap does goes into the log.
  std::function<void(HitTestTest&, std::vector<std::string>& log)> arrange;
  std::string tapped;
  std::vector<std::string> log;  // what the tap did
  std::string failure;           // what the driver says instead; empty: the tap is taken
};

TEST_F(HitTestTest, ATapLandsWhereTheViewShowsAndGoesWhereHitTestingSendsIt) {
  auto label = [](const std::string& text, const ui::Rect& frame) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setText(text);
    return l;
  };
  const std::vector<TapCase> cases = {
      {"a label passes the touch to the view under it, which takes it at the label's point",
       [&](HitTestTest& t, std::vector<std::string>& log) {
         // The label's centre, at (260+30, 10+8) = (290,18) in strip points, is what the strip
         // logs, so the driver taps a label at its centre and the label passes the touch to the
         // strip.
         auto strip = std::make_shared<Strip>(ui::Rect(0, 400, 320, 100), log);
         strip->addSubview(label("出租车", ui::Rect(260, 10, 60, 16)));
         t.root->addSubview(strip);
       },
       "出租车",
       {"began 290,18", "ended 290,18"},
       ""},
      {"a dim view half under a panel is tapped beside the panel",
       [](HitTestTest& t, std::vector<std::string>& log) {
         // The panel, added later, covers x 0..240, which leaves only x 240..320 of dim in sight.
         auto dim = named<ui::ImageView>("dim", ui::Rect(0, 0, 320, 568));
         dim->setUserInteractionEnabled(true);
         auto tap = std::make_shared<ui::TapGestureRecognizer>();
         tap->addAction([&log](ui::GestureRecognizer& g) {
           // locationInView(nullptr) gives window points, so x >= 240 shows that the tap landed
           // beside the panel.
           log.push_back(g.locationInView(nullptr).x >= 240 ? "tap beside the panel" : "tap under the panel");
         });
         dim->addGestureRecognizer(tap);
         t.root->addSubview(dim);
         t.root->addSubview(named<ui::View>("panel", ui::Rect(0, 0, 240, 568)));
       },
       "dim",
       {"tap beside the panel"},
       ""},
      {"a label on the screen's own view: nothing takes the tap",
       [&](HitTestTest& t, std::vector<std::string>&) {
         // Neither the label nor root takes the touch, so the driver names the screen controller
         // as what lies at that point.
         t.root->addSubview(label("说明", ui::Rect(20, 300, 100, 20)));
       },
       "说明",
       {},
       "nothing takes a tap on Label \"说明\": what lies at that point is Screen ViewController"},
      {"a label over a map, which keeps the touch and does nothing with it",
       [&](HitTestTest& t, std::vector<std::string>&) {
         // The map lies under the label and is what the driver names there, yet the tap counts as
         // taken by nothing.
         auto map = named<map::MapView>("map", ui::Rect(0, 200, 320, 300));
         t.root->addSubview(map);
         t.root->addSubview(label("地图", ui::Rect(20, 300, 100, 20)));
       },
       "地图",
       {},
       "nothing takes a tap on Label \"地图\": what lies at that point is MapView #map"},
      {"a plain view itself",
       [](HitTestTest& t, std::vector<std::string>&) {
         // A bare View takes no tap itself, so the driver names only the view and no other.
         t.root->addSubview(named<ui::View>("plain", ui::Rect(20, 300, 100, 20)));
       },
       "plain",
       {},
       "nothing takes a tap on View #plain"},
      {"a label covered by a view that takes touches",
       [&](HitTestTest& t, std::vector<std::string>&) {
         // The card is added after the label, so it lies in front and covers it.
         t.root->addSubview(label("说明", ui::Rect(20, 300, 100, 20)));
         t.root->addSubview(named<ui::View>("card", ui::Rect(0, 280, 320, 60)));
       },
       "说明",
       {},
       "Label is covered by View #card"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ui::resetForTesting();
    SetUp();
    std::vector<std::string> log;
    c.arrange(*this, log);
    // failure stays empty when the tap goes through, which matches an empty expected failure.
    std::string failure;
    try {
      driver.tap(c.tapped);
    } catch (const ui::DriverError& e) {
      failure = e.what();
    }
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(log, c.log);
  }
}

TEST_F(HitTestTest, RowsOutOfTheTablesSightAreScrolledToAndViewsWithoutSizeAreLetOff) {
  // A 100-point table with rows of 44: row 5 lies at y 220, below the table's bottom.
  class Rows : public ui::TableViewDataSource {
   public:
    // Eight rows of 44 points: in a 100-point table only rows 0 to 2 are even partly in sight (row
    // 2 spans 88..132), so reaching row 5 needs a scroll.
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 8; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                      const ui::IndexPath& p) override {
      auto cell = std::make_shared<ui::TableViewCell>();
      cell->textLabel()->setText("row " + std::to_string(p.row));
      return cell;
    }
  };
  auto rows = std::make_shared<Rows>();
  auto table = named<ui::TableView>("tbl", ui::Rect(0, 300, 320, 100));
  table->setDataSource(rows);
  root->addSubview(table);
  // The Picks delegate below holds a reference to this int and writes the selected row into it.
  int selected = -1;
  class Picks : public ui::TableViewDelegate {
   public:
    explicit Picks(int& row) : row_(row) {}
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override { row_ = p.row; }

   private:
    int& row_;
  };
  auto picks = std::make_shared<Picks>(selected);
  table->setDelegate(picks);
  // The driver finds the cell by its label text and, as the test's name says, scrolls to it before
  // tapping; the delegate then records 5.
  driver.tap("row 5");
  EXPECT_EQ(selected, 5);
  // Covered, the table's rows are out of reach whether in sight or not.
  auto overlay = named<ui::View>("overlay", ui::Rect(0, 0, 320, 568));
  root->addSubview(overlay);
  EXPECT_THROW(driver.tap("row 5"), ui::DriverError);
  EXPECT_THROW(driver.tap("row 0"), ui::DriverError);
  // The overlay is taken off so that the tap on the bare button below is not blocked.
  overlay->removeFromSuperview();

  // A button the layout left without size is touched at its origin.
  auto bare = std::make_shared<ui::Button>();
  bare->setName("bare");
  bool pressed = false;
  bare->addAction([&](ui::Control&) { pressed = true; }, ui::ControlEvent::TouchUpInside);
  root->addSubview(bare);
  driver.tap("bare");
  EXPECT_TRUE(pressed);
}

TEST_F(HitTestTest, PointsConvertBetweenViewsThroughFramesAndBoundsOrigins) {
  auto panel = named<ui::View>("panel", ui::Rect(10, 100, 200, 200));
  panel->setBounds(ui::Rect(0, 50, 200, 200));  // shows its content from y 50
  auto inner = named<ui::View>("inner", ui::Rect(5, 60, 50, 50));
  panel->addSubview(inner);
  root->addSubview(panel);
  // (1,2) in inner is (5+1, 60+2) = (6,62) in panel; the panel's bounds origin y of 50 moves it up
  // to 12 within the panel's frame, and the frame origin (10,100) gives window (16,112).
  const ui::Point inWindow = inner->convertPointToView({1, 2}, nullptr);
  EXPECT_EQ(inWindow, (ui::Point{16, 112}));
  EXPECT_EQ(inner->convertPointFromView(inWindow, nullptr), (ui::Point{1, 2}));
  EXPECT_EQ(inner->convertPointToView({1, 2}, panel.get()), (ui::Point{6, 62}));
  EXPECT_EQ(panel->convertPointFromView({1, 2}, inner.get()), (ui::Point{6, 62}));
  // Hit testing converts points the same way, so window (16,112) lands in inner.
  EXPECT_EQ(hitName({16, 112}), "inner");
}

}  // namespace
