/*
 * Tests how touches reach views, controls and gesture recognisers. Touches come from the driver's
 * drags and taps or, for held presses, from fingers put on the window while the test advances the
 * clock. Logging helpers write each raw touch, control event and recogniser state change into one
 * shared log. Each test compares the log's whole order with what the touch should cause: raw
 * touches passed along the responder chain to the screen, controls tracking inside and outside,
 * recognisers taking a touch and cancelling it in views, and competing recognisers settling on one
 * winner.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/map/map_view.h"
#include "platform/ui/controls.h"
#include "platform/ui/gesture.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_input.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "support/ui_test.h"

namespace {

using Log = std::vector<std::string>;

// Turns a recogniser state into the word the logs use; any value outside the listed states gives a
// question mark.
std::string stateName(ui::GestureState s) {
  switch (s) {
    case ui::GestureState::Possible:
      return "possible";
    case ui::GestureState::Began:
      return "began";
    case ui::GestureState::Changed:
      return "changed";
    case ui::GestureState::Ended:
      return "ended";
    case ui::GestureState::Cancelled:
      return "cancelled";
    case ui::GestureState::Failed:
      return "failed";
  }
  return "?";
}

std::string pointText(ui::Point p) {
  char buf[64];
  // %g prints up to six significant digits and drops trailing zeros, so 150 prints as 150 and
  // 650/11 as 59.0909.
  std::snprintf(buf, sizeof buf, "(%g,%g)", p.x, p.y);
  return buf;
}

// A view that handles raw touches itself, as the car slider's touch area does.
class Pad : public ui::View {
 public:
  // Writes into the shared log it is given.
  Pad(const ui::Rect& frame, std::shared_ptr<Log> log) : View(frame), log_(std::move(log)) {}
  void touchesBegan(const ui::TouchSet& t, const ui::Event& e) override { note("began", t, e); }
  void touchesMoved(const ui::TouchSet& t, const ui::Event& e) override { note("moved", t, e); }
  void touchesEnded(const ui::TouchSet& t, const ui::Event& e) override { note("ended", t, e); }
  void touchesCancelled(const ui::TouchSet& t, const ui::Event& e) override { note("cancelled", t, e); }

  // -1 means no touch has been seen; the first event's time becomes zero for every later line.
  double firstTime = -1;

 private:
  // Writes one line per raw touch call: the phase, the first touch's location and previous
  // location in this view, and the seconds since the first event, to two decimals.
  void note(const std::string& what, const ui::TouchSet& touches, const ui::Event& event) {
    // Only the first touch of the set is read; these tests use one finger at a time.
    const ui::Touch& touch = *touches.front();
    if (firstTime < 0) firstTime = event.timestamp();
    char time[32];
    // Times are relative, so the logs do not depend on the test clock's starting value.
    std::snprintf(time, sizeof time, "%.2f", event.timestamp() - firstTime);
    log_->push_back(what + " " + pointText(touch.locationInView(this)) + " from " +
                    pointText(touch.previousLocationInView(this)) + " at " + time);
  }
  std::shared_ptr<Log> log_;
};

// A screen that notes the touches that reach it along the responder chain.
class TouchedScreen : public ui::ViewController {
 public:
  // Only began and ended are overridden, so moved and cancelled touches reaching the screen leave
  // no line.
  explicit TouchedScreen(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  void touchesBegan(const ui::TouchSet&, const ui::Event&) override { log_->push_back("screen began"); }
  void touchesEnded(const ui::TouchSet&, const ui::Event&) override { log_->push_back("screen ended"); }

 private:
  std::shared_ptr<Log> log_;
};

// A recogniser delegate with two switches: mayBegin false keeps its recogniser from beginning, and
// goesFirst true makes other recognisers wait for it to fail.
class Ordering : public ui::GestureRecognizerDelegate {
 public:
  bool goesFirst = false;
  bool mayBegin = true;
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override { return mayBegin; }
  bool gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(ui::GestureRecognizer&,
                                                                  ui::GestureRecognizer&) override {
    return goesFirst;
  }
};

// Fixture: a screen whose view is named root is shown in the window; the helpers add named views,
// buttons and logging to it.
class TouchTest : public testsupport::UITest {
 public:
  void SetUp() override {
    UITest::SetUp();
    screen = std::make_shared<TouchedScreen>(log);
    window()->setRootViewController(screen);
    root = screen->view();
    root->setName("root");
  }

  template <class T>
  std::shared_ptr<T> watch(const std::shared_ptr<T>& g, const std::string& name) {
    g->addAction(
        [this, name](ui::GestureRecognizer& r) { log->push_back(name + ":" + stateName(r.state())); });
    return g;
  }
  // A null parent means the root view.
  std::shared_ptr<ui::View> add(const std::string& name, const ui::Rect& frame,
                                std::shared_ptr<ui::View> parent = nullptr) {
    auto v = std::make_shared<ui::View>(frame);
    v->setName(name);
    (parent ? parent : root)->addSubview(v);
    return v;
  }
  std::shared_ptr<ui::Button> button(const std::string& name, const ui::Rect& frame,
                                     std::shared_ptr<ui::View> parent = nullptr) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setName(name);
    (parent ? parent : root)->addSubview(b);
    return b;
  }
  // Notes each control event with where the touch was, in the screen's view.
  void noteEvents(const std::shared_ptr<ui::Control>& control) {
    // Each of the six tracking events gets its own action; an event with no touch logs its name
    // alone.
    const std::pair<ui::ControlEvent, std::string> events[] = {
        {ui::ControlEvent::TouchDown, "down"},
        {ui::ControlEvent::TouchDragInside, "dragInside"},
        {ui::ControlEvent::TouchDragOutside, "dragOutside"},
        {ui::ControlEvent::TouchUpInside, "upInside"},
        {ui::ControlEvent::TouchUpOutside, "upOutside"},
        {ui::ControlEvent::TouchCancel, "cancel"},
    };
    for (const auto& [event, name] : events)
      control->addAction(
          [this, name = name](ui::Control&, const ui::Touch* touch) {
            // Locations are converted to the root view, so controls at different depths log
            // comparable points.
            log->push_back(name + (touch ? " " + pointText(touch->locationInView(root.get())) : ""));
          },
          event);
  }

  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::shared_ptr<TouchedScreen> screen;
  std::shared_ptr<ui::View> root;
};

TEST_F(TouchTest, APanRecogniserFollowsTheFingerAndTakesTheTouchFromItsView) {
  // The board starts at y 100, so board points lie 100 lower in root; the pan's translation is
  // read in root.
  auto board = std::make_shared<Pad>(ui::Rect(0, 100, 320, 300), log);
  board->setName("board");
  root->addSubview(board);
  auto pan = std::make_shared<ui::PanGestureRecognizer>();
  std::vector<ui::Point> translations;
  // Captures the local vector by reference, so the action must only fire while this test runs.
  pan->addAction([&](ui::GestureRecognizer& g) {
    log->push_back("pan:" + stateName(g.state()));
    translations.push_back(static_cast<ui::PanGestureRecognizer&>(g).translationInView(root.get()));
  });
  board->addGestureRecognizer(pan);

  // 100 right and 40 down in 11 steps over 1.1 s: the pan begins once past 10 points.
  driver.drag("board", {50, 50}, {150, 90}, 1.1);
  // Traced: the drag splits 100 by 40 into 11 equal steps of about 9.09 by 3.64. After the first
  // step the finger has moved about 9.8 points, so the board sees a move. After the second it has
  // moved about 19.6, past 10, so the pan begins and the board's touch is cancelled at 0.20. The
  // next eight moves log changed, and the last step, the lift, logs ended.
  Log expected{"began (50,50) from (50,50) at 0.00", "moved (59.0909,53.6364) from (50,50) at 0.10",
               "cancelled (68.1818,57.2727) from (59.0909,53.6364) at 0.20", "pan:began"};
  for (int i = 0; i < 8; ++i) expected.push_back("pan:changed");
  expected.push_back("pan:ended");
  EXPECT_EQ(*log, expected);
  // The first translation is two steps' worth: 2 × 100/11 = 200/11 in x.
  EXPECT_NEAR(translations.front().x, 200.0 / 11, 1e-9);
  // At the end the translation is the whole drag.
  EXPECT_EQ(translations.back(), (ui::Point{100, 40}));
  const ui::Point v = pan->velocityInView(root.get());
  // The speed is constant, so the velocity is distance over the 1.1 s.
  EXPECT_NEAR(v.x, 100 / 1.1, 1e-3);
  EXPECT_NEAR(v.y, 40 / 1.1, 1e-3);
  // The final location, in board coordinates, is where the drag ended.
  EXPECT_EQ(pan->locationInView(board.get()), (ui::Point{150, 90}));
}

// A recogniser of a kind ("tap", "pan", "press", "edge": a left-edge pan, "swipeLeft"), or
// "button": a button at (80, 80, 60, 40) of the inner view; on the outer view or the inner.
struct Placed {
  // The name used in the log and matched against the case's goesFirst and refuses.
  std::string name;
  std::string kind;
  // true puts it on the outer view instead of the inner one.
  bool outer = false;
};

// One competition: what is placed, which delegate settings apply, the drag in the inner view's
// coordinates, its duration, and the whole expected log.
struct CompetitionCase {
  std::string title;
  std::vector<Placed> placed;
  std::string goesFirst;  // the recogniser whose delegate makes the others wait for it
  std::string refuses;    // the recogniser whose delegate keeps it from beginning
  ui::Point from, to;     // in the inner view
  double seconds;
  Log expected;
};

TEST_F(TouchTest, RecognisersCompeteForATouchAsOnThePlatform) {
  // An outer view filling the screen holds an inner one at (0, 100, 320, 300). Plain views
  // pass the raw touches on to the screen until a recogniser takes them.
  const std::vector<CompetitionCase> cases = {
      {"a small move is still a tap",
       {{"tap", "tap"}, {"pan", "pan"}},
       "",
       "",
       {100, 100},
       {106, 100},
       0.2,
       {"screen began", "tap:ended"}},
      {"a longer move pans",
       {{"tap", "tap"}, {"pan", "pan"}},
       "",
       "",
       {100, 100},
       {125, 100},
       0.3,
       {"screen began", "pan:began", "pan:ended"}},
      {"a finger held still past the press duration",
       {{"tap", "tap"}, {"press", "press"}},
       "",
       "",
       {100, 100},
       {100, 100},
       0.7,
       {"screen began", "press:began", "press:ended"}},
      {"a finger lifted before the press duration",
       {{"tap", "tap"}, {"press", "press"}},
       "",
       "",
       {100, 100},
       {100, 100},
       0.3,
       {"screen began", "tap:ended"}},
      {"a finger that moves off before the press duration",
       {{"press", "press"}, {"pan", "pan"}},
       "",
       "",
       {100, 100},
       {165, 100},
       1.0,
       {"screen began", "pan:began", "pan:changed", "pan:changed", "pan:changed", "pan:changed",
        "pan:ended"}},
      {"the nearer of two pans",
       {{"inner", "pan"}, {"outer", "pan", true}},
       "",
       "",
       {100, 100},
       {100, 125},
       0.3,
       {"screen began", "inner:began", "inner:ended"}},
      {"a pan whose delegate makes the other wait goes first",
       {{"inner", "pan"}, {"outer", "pan", true}},
       "outer",
       "",
       {100, 100},
       {100, 125},
       0.3,
       {"screen began", "outer:began", "outer:ended"}},
      {"a pan its delegate keeps from beginning leaves the touch to the next",
       {{"inner", "pan"}, {"outer", "pan", true}},
       "",
       "inner",
       {100, 100},
       {100, 125},
       0.3,
       {"screen began", "outer:began", "outer:ended"}},
      {"a left-edge pan from the edge, going first as the home map asks",
       {{"inner", "pan"}, {"edge", "edge", true}},
       "edge",
       "",
       {5, 100},
       {60, 100},
       0.3,
       {"screen began", "edge:began", "edge:changed", "edge:changed", "edge:changed", "edge:ended"}},
      {"a left-edge pan from the middle fails",
       {{"inner", "pan"}, {"edge", "edge", true}},
       "edge",
       "",
       {100, 100},
       {125, 100},
       0.3,
       {"screen began", "inner:began", "inner:ended"}},
      {"a tap recogniser above a button leaves the tap to the button",
       {{"tap", "tap"}, {"btn", "button"}},
       "",
       "",
       {100, 100},
       {100, 100},
       0,
       {"btn:upInside"}},
      {"a swipe along its direction",
       {{"swipe", "swipeLeft"}},
       "",
       "",
       {200, 100},
       {120, 100},
       0.2,
       {"screen began", "swipe:ended"}},
      {"a swipe against its direction fails",
       {{"swipe", "swipeLeft"}},
       "",
       "",
       {120, 100},
       {200, 100},
       0.2,
       {"screen began", "screen ended"}},
  };
  // Each case starts from a fresh platform state and a fresh fixture, so no view or recogniser
  // from an earlier case is left.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ui::resetForTesting();
    // Calling SetUp again makes a new screen and root in the reset window; the log object stays
    // the same.
    SetUp();
    auto outer = add("outer", ui::Rect(0, 0, 320, 568));
    auto inner = add("inner", ui::Rect(0, 100, 320, 300), outer);
    // Each of the two delegates is shared by every recogniser whose name matches it.
    auto first = std::make_shared<Ordering>(), refusing = std::make_shared<Ordering>();
    first->goesFirst = true;
    refusing->mayBegin = false;
    for (const auto& p : c.placed) {
      if (p.kind == "button") {
        // The button lies at (80, 80, 60, 40) in the inner view, so a touch at inner (100, 100)
        // lands on it; the control takes the touch and the screen logs nothing.
        auto b = button(p.name, ui::Rect(80, 80, 60, 40), inner);
        b->addAction([this](ui::Control&) { log->push_back("btn:upInside"); },
                     ui::ControlEvent::TouchUpInside);
        continue;
      }
      std::shared_ptr<ui::GestureRecognizer> g;
      if (p.kind == "tap") g = std::make_shared<ui::TapGestureRecognizer>();
      if (p.kind == "pan") g = std::make_shared<ui::PanGestureRecognizer>();
      if (p.kind == "press") g = std::make_shared<ui::LongPressGestureRecognizer>();
      if (p.kind == "edge") {
        auto edge = std::make_shared<ui::ScreenEdgePanGestureRecognizer>();
        edge->setEdges(ui::RectEdge::Left);
        g = edge;
      }
      if (p.kind == "swipeLeft") {
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
        swipe->setDirection(ui::SwipeDirection::Left);
        g = swipe;
      }
      // An unknown kind leaves g null and stops the test here.
      ASSERT_NE(g, nullptr) << p.kind;
      // A name matching both fields ends with the refusing delegate, since it is set second.
      if (p.name == c.goesFirst) g->setDelegate(first);
      if (p.name == c.refuses) g->setDelegate(refusing);
      (p.outer ? outer : inner)->addGestureRecognizer(watch(g, p.name));
    }
    // Drops anything logged while the case was built.
    log->clear();
    driver.drag("inner", c.from, c.to, c.seconds);
    EXPECT_EQ(*log, c.expected);
  }
}

TEST_F(TouchTest, AControlTracksTheTouchAndHandsItToItsActions) {
  // The button covers x 20 to 120 and y 100 to 140 in root.
  auto btn = button("btn", ui::Rect(20, 100, 100, 40));
  noteEvents(btn);
  // Up and out of the button: inside for two steps, then outside; lifted outside.
  driver.drag("btn", {50, 25}, {50, -75}, 1.0);
  // Traced: the 100-point drag up comes in 10 steps of 10. Starting at root (70, 125), the steps
  // at y 115 and 105 are inside. The seven from 95 down to 35 are outside, and the lift at 25 is
  // outside too, so the touch ends upOutside. Since 95 is only 5 above the button, the inside test
  // here uses the button's plain frame.
  Log expected{"down (70,125)", "dragInside (70,115)", "dragInside (70,105)"};
  for (int y = 95; y >= 35; y -= 10) expected.push_back("dragOutside (70," + std::to_string(y) + ")");
  expected.push_back("upOutside (70,25)");
  EXPECT_EQ(*log, expected);
  // Once the touch ends, the button is neither highlighted nor tracking.
  EXPECT_FALSE(btn->isHighlighted());
  EXPECT_FALSE(btn->isTracking());

  // Back inside before lifting: touch up inside.
  log->clear();
  // From root (70, 120) to (110, 130) in five steps of (8, 2), all inside the button, so the touch
  // ends upInside.
  driver.drag("btn", {50, 20}, {90, 30}, 0.2);
  EXPECT_EQ(*log, (Log{"down (70,120)", "dragInside (78,122)", "dragInside (86,124)", "dragInside (94,126)",
                       "dragInside (102,128)", "upInside (110,130)"}));

  // A driver tap hands the touch over too.
  log->clear();
  driver.tap("btn");
  // A driver tap goes down and up at the button's centre, (70, 120) in root.
  EXPECT_EQ(*log, (Log{"down (70,120)", "upInside (70,120)"}));
}

TEST_F(TouchTest, AHandleThatFollowsTheFingerKeepsTheTouchInside) {
  // As the car slider's handle: each drag inside puts the handle's centre under the finger,
  // read in the handle's parent.
  auto track = add("track", ui::Rect(0, 400, 320, 80));
  // The handle's frame is at (10, 420) in root, so the drag from (30, 20) to (230, 20) in the
  // handle's own points runs from root x 40 to 240 at y 440.
  auto handle = button("handle", ui::Rect(10, 20, 60, 40), track);
  // The action holds the track weakly, so the handle's action does not keep alive the track that
  // holds the handle.
  std::weak_ptr<ui::View> weakTrack = track;
  handle->addAction(
      [weakTrack](ui::Control& sender, const ui::Touch* touch) {
        auto t = weakTrack.lock();
        // Only x follows the finger, read in the track, the handle's parent, since the centre is
        // given there; y stays put.
        sender.setCenter({touch->locationInView(t.get()).x, sender.center().y});
      },
      ui::ControlEvent::TouchDragInside);
  noteEvents(handle);
  // The 200-point drag comes in 20 steps of 10; the last move puts the centre at x 230, and the
  // lift is at 240.
  driver.drag("handle", {30, 20}, {230, 20}, 1.0);
  ASSERT_FALSE(log->empty());
  EXPECT_EQ(log->back(), "upInside (240,440)");
  // Every entry between the first and the last is a drag inside, because the handle moves under
  // the finger and the touch never leaves it.
  for (size_t i = 1; i + 1 < log->size(); ++i) EXPECT_EQ((*log)[i].rfind("dragInside", 0), 0u) << (*log)[i];
  EXPECT_NEAR(handle->center().x, 230, 1e-9);
}

TEST_F(TouchTest, APanAboveAControlTakesTheTouchAndCancelsIt) {
  // The panel starts at y 100 in root and the button at (20, 20) in the panel, so the button
  // covers root (20, 120) to (120, 160).
  auto panel = add("panel", ui::Rect(0, 100, 320, 200));
  panel->addGestureRecognizer(watch(std::make_shared<ui::PanGestureRecognizer>(), "pan"));
  auto btn = button("btn", ui::Rect(20, 20, 100, 40), panel);
  noteEvents(btn);
  // Traced: four steps of 10 from root (70, 140). At 150 the finger has moved only 10, not past
  // it, so the button still tracks. At 160 the pan begins and the button gets cancel. The pan then
  // logs began, changed at 170, and ended at the lift.
  driver.drag("btn", {50, 20}, {50, 60}, 0.4);
  EXPECT_EQ(*log, (Log{"down (70,140)", "dragInside (70,150)", "cancel (70,160)", "pan:began", "pan:changed",
                       "pan:ended"}));
}

TEST_F(TouchTest, RawTouchesCarryLocationsAndTimesAlongTheResponderChain) {
  // The pad starts at y 100 in root; its touches are logged in its own coordinates.
  auto pad = std::make_shared<Pad>(ui::Rect(0, 100, 320, 200), log);
  pad->setName("pad");
  root->addSubview(pad);
  // dot is at (10, 10) in the pad, so a drag from (5, 5) in dot starts at pad (15, 15).
  add("dot", ui::Rect(10, 10, 20, 20), pad);  // a plain view passes its touches on
  // A 20-point drag over 0.5 s comes as one move at 0.25 and the lift at 0.50, each 10 points
  // along.
  driver.drag("dot", {5, 5}, {25, 5}, 0.5);
  EXPECT_EQ(*log, (Log{"began (15,15) from (15,15) at 0.00", "moved (25,15) from (15,15) at 0.25",
                       "ended (35,15) from (25,15) at 0.50"}));

  // A touch on the screen's own view reaches the screen; a tap is equal points.
  log->clear();
  // With equal points and no duration this is a tap on the root view, which passes began and ended
  // to the screen.
  driver.drag("root", {200, 50}, {200, 50});
  EXPECT_EQ(*log, (Log{"screen began", "screen ended"}));
}

// A long press begins from the clock alone while the finger is held, and reports later moves, the
// lift and a cancel.
TEST_F(TouchTest, ALongPressBeginsOnTheClockWhileTheFingerStaysDown) {
  auto spot = add("spot", ui::Rect(0, 100, 320, 200));
  auto press = watch(std::make_shared<ui::LongPressGestureRecognizer>(), "press");
  spot->addGestureRecognizer(press);
  // down hit-tests the window point; (100, 200) is inside spot, which covers root y 100 to 300.
  auto finger = ui::Finger::down(window(), {100, 200});
  ASSERT_NE(finger, nullptr);
  EXPECT_EQ(finger->view(), spot);
  // 0.45 s is not long enough: the screen saw the touch begin and nothing else.
  advance(0.45);
  EXPECT_EQ(*log, (Log{"screen began"}));
  // By 0.55 s in all, the press has begun, with the finger down and unmoved.
  advance(0.1);
  EXPECT_EQ(*log, (Log{"screen began", "press:began"}));
  // Once begun, a move reports changed and the lift reports ended.
  finger->moveTo({105, 200});
  finger->lift();
  EXPECT_EQ(*log, (Log{"screen began", "press:began", "press:changed", "press:ended"}));
  // The finger records which recogniser took its touch.
  EXPECT_EQ(finger->recognizer(), press);
  // The system takes a touch away: the press is cancelled.
  log->clear();
  auto second = ui::Finger::down(window(), {100, 200});
  advance(0.6);
  // Cancelling a touch whose press has begun reports cancelled to the recogniser.
  second->cancel();
  EXPECT_EQ(*log, (Log{"screen began", "press:began", "press:cancelled"}));
  // Nothing under the point: no finger.
  EXPECT_EQ(ui::Finger::down(window(), {500, 200}), nullptr);
}

// Inside a table, a tap that no button or recogniser claims selects the row; a tap on a text view
// begins editing; each cell's button and long press take their own touches.
TEST_F(TouchTest, ATapNothingElseTakesSelectsTheRowOrBeginsEditing) {
  class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
   public:
    explicit Rows(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 3; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                      const ui::IndexPath& p) override {
      // A new cell on every ask, with no reuse, each with its own button and long press.
      auto cell = std::make_shared<ui::TableViewCell>();
      cell->textLabel()->setText("row " + std::to_string(p.row));
      auto call = std::make_shared<ui::Button>(ui::Rect(250, 5, 60, 34));
      call->setTitle("呼叫");
      // The actions copy the log pointer and the row number, so they do not refer to this data
      // source once the cell is made.
      auto log = log_;
      const int row = p.row;
      call->addAction([log, row](ui::Control&) { log->push_back("call " + std::to_string(row)); },
                      ui::ControlEvent::TouchUpInside);
      cell->contentView()->addSubview(call);
      auto press = std::make_shared<ui::LongPressGestureRecognizer>();
      press->addAction([log, row](ui::GestureRecognizer& g) {
        // Only the began state is logged, so one press logs one line.
        if (g.state() == ui::GestureState::Began) log->push_back("press " + std::to_string(row));
      });
      cell->addGestureRecognizer(press);
      return cell;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
      log_->push_back("select " + std::to_string(p.row));
    }

   private:
    std::shared_ptr<Log> log_;
  };
  auto rows = std::make_shared<Rows>(log);
  auto table = std::make_shared<ui::TableView>(ui::Rect(0, 64, 320, 300));
  table->setName("tbl");
  table->setDataSource(rows);
  table->setDelegate(rows);
  root->addSubview(table);
  auto notes = std::make_shared<ui::TextView>(ui::Rect(0, 400, 320, 100));
  notes->setName("notes");
  root->addSubview(notes);

  // Table point (100, 60) falls in row 1, left of its button at x 250, so the tap selects row 1.
  driver.drag("tbl", {100, 60}, {100, 60});  // row 1, beside its button
  // At x 280 the tap lands on row 1's button, which takes it, so the row is not selected.
  driver.drag("tbl", {280, 60}, {280, 60});  // row 1's button
  // Finds a button by its title within row 2 and taps it.
  driver.tapInRow("呼叫", "tbl", {0, 2});
  // A long press on row 0 fires that cell's press recogniser and does not select the row.
  driver.longPressRow("tbl", {0, 0});
  // No button with that title is in the row.
  EXPECT_THROW(driver.tapInRow("挂断", "tbl", {0, 2}), ui::DriverError);
  // Row 3 does not exist; the data source gives three rows.
  EXPECT_THROW(driver.longPressRow("tbl", {0, 3}), ui::DriverError);
  EXPECT_EQ(*log, (Log{"select 1", "call 1", "call 2", "press 0"}));
  driver.drag("notes", {10, 10}, {10, 10});
  // A tap on the text view makes it first responder.
  EXPECT_TRUE(notes->isFirstResponder());
}

TEST_F(TouchTest, APanOnAMapMovesItByTheDraggedDistanceInOneUserChange) {
  class Watcher : public map::MapViewDelegate {
   public:
    explicit Watcher(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void mapViewRegionWillChangeAnimated(map::MapView& m, bool animated) override {
      // std::to_string of a bool gives 0 or 1; the suffix marks a change made by the user.
      log_->push_back("will(" + std::to_string(animated) + (m.isChangeFromUser() ? ") user" : ")"));
    }
    void mapViewRegionDidChangeAnimated(map::MapView& m, bool animated) override {
      log_->push_back("did(" + std::to_string(animated) + (m.isChangeFromUser() ? ") user" : ")"));
    }

   private:
    std::shared_ptr<Log> log_;
  };
  auto mapView = std::make_shared<map::MapView>(ui::Rect(0, 64, 320, 400));
  mapView->setName("mapView");
  auto watcher = std::make_shared<Watcher>(log);
  mapView->setDelegate(watcher);
  // Following is switched on so the test can check that a user pan turns it off.
  mapView->setUserTrackingMode(map::UserTrackingMode::Follow);
  root->addSubview(mapView);
  mapView->setRegion(map::makeRegion({22.5431, 114.0579}, 0.01, 0.01));
  // Draining the loop lets the region change finish, so its callbacks are cleared with the log
  // below.
  loop().drain();
  log->clear();

  // The coordinate under the drag's start point, to compare with the one under its end point
  // afterwards.
  const auto grabbed = mapView->convertPointToCoordinateFromView({100, 100});
  const auto before = map::mapPointForCoordinate(mapView->centerCoordinate());
  // Map points per screen point at the current zoom; the expected centre shift is the drag in
  // points times this.
  const double perPoint = 1 / mapView->zoomScale();
  driver.drag("mapView", {100, 100}, {160, 180}, 0.5);
  // The will callback comes during the drag, flagged as from the user; did waits for the loop.
  EXPECT_EQ(*log, (Log{"will(0) user"}));
  loop().drain();
  EXPECT_EQ(*log, (Log{"will(0) user", "did(0) user"}));
  // Once the change is done, the user flag is back to false.
  EXPECT_FALSE(mapView->isChangeFromUser());
  // A user pan stops following.
  EXPECT_EQ(mapView->userTrackingMode(), map::UserTrackingMode::None);

  // The map's content followed the finger: the centre moved against it by the distance in map points.
  const auto after = map::mapPointForCoordinate(mapView->centerCoordinate());
  // The drag is 60 right and 80 down, so the centre moves 60 and 80 points' worth the other way,
  // keeping the content under the finger.
  EXPECT_NEAR(after.x - before.x, -60 * perPoint, 1e-6 * perPoint);
  EXPECT_NEAR(after.y - before.y, -80 * perPoint, 1e-6 * perPoint);
  const auto under = mapView->convertPointToCoordinateFromView({160, 180});
  // The coordinate first grabbed at (100, 100) is now under (160, 180).
  EXPECT_NEAR(under.latitude, grabbed.latitude, 1e-9);
  EXPECT_NEAR(under.longitude, grabbed.longitude, 1e-9);

  // Code that moves the map is no person's pan; a map that does not scroll takes no pan.
  log->clear();
  mapView->setCenterCoordinate({22.54, 114.05});
  loop().drain();
  // A change from code gives the same pair of callbacks without the user flag.
  EXPECT_EQ(*log, (Log{"will(0)", "did(0)"}));
  log->clear();
  mapView->setScrollEnabled(false);
  driver.drag("mapView", {100, 100}, {160, 180}, 0.5);
  loop().drain();
  // With scrolling off, the drag changes nothing and no callback arrives.
  EXPECT_TRUE(log->empty());
}

}  // namespace
