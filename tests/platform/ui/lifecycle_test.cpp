/*
 * Checks the order of appearance callbacks and the ownership rules for screens, navigation stacks,
 * presentations and the window root. Recorder screens append "Name:callback" entries to one log
 * that the fixture shares, so a test compares that log, weak pointers or window subviews with what
 * the platform should produce. The table-driven test builds a fresh Scene of four recorders for
 * each case, runs the case's setup, clears the log and then runs the action, so only the action's
 * callbacks are compared. The other tests cover stack queries and duplicates, the release of
 * dropped screens, weak callbacks and overlay order.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/navigation_controller.h"
#include "platform/ui/render.h"
#include "platform/ui/window.h"
#include "support/ui_test.h"

namespace {

using Log = std::vector<std::string>;

// A screen that writes its callbacks into a shared log as "Name:callback".
class Recorder : public ui::ViewController {
 public:
  // Every Recorder made by the fixture writes into the same vector, which lets one expected list
  // interleave the callbacks of several screens.
  Recorder(std::string name, std::shared_ptr<Log> log) : name_(std::move(name)), log_(std::move(log)) {}
  void viewDidLoad() override { log_->push_back(name_ + ":load"); }
  void viewWillAppear(bool) override { log_->push_back(name_ + ":willAppear"); }
  void viewDidAppear(bool) override { log_->push_back(name_ + ":didAppear"); }
  void viewWillDisappear(bool) override { log_->push_back(name_ + ":willDisappear"); }
  void viewDidDisappear(bool) override { log_->push_back(name_ + ":didDisappear"); }

 private:
  std::string name_;
  std::shared_ptr<Log> log_;
};

class LifecycleTest : public testsupport::UITest {
 protected:
  // Each call makes a new, unloaded Recorder, so a "load" entry marks the first time that screen's
  // view was needed.
  std::shared_ptr<Recorder> screen(const std::string& name) { return std::make_shared<Recorder>(name, log); }

  std::shared_ptr<Log> log = std::make_shared<Log>();
};

// Holds the four recorders and the stack a case installs; nav stays null until root() or a setUp
// assigns it.
struct Scene {
  std::shared_ptr<Recorder> a, b, c, d;
  std::shared_ptr<ui::NavigationController> nav;
};

struct LifecycleCase {
  std::string title;
  std::function<void(Scene&)> setUp;  // runs before the log is cleared
  std::function<void(Scene&)> act;
  Log expected;
};

TEST_F(LifecycleTest, CallbacksComeInThePlatformOrder) {
  // Makes a new stack from the given screens and installs it as the window root. Setting the root
  // loads only the stack's top, so a case built on {A, B} later logs "A:load" when A first shows.
  auto root = [](Scene& s, std::vector<std::shared_ptr<ui::ViewController>> stack) {
    s.nav = std::make_shared<ui::NavigationController>();
    s.nav->setViewControllers(std::move(stack));
    window()->setRootViewController(s.nav);
  };
  const std::vector<LifecycleCase> cases = {
      {"push",
       [&](Scene& s) { root(s, {s.a}); },
       [](Scene& s) { s.nav->pushViewController(s.b, true); },
       {"B:load", "A:willDisappear", "B:willAppear", "A:didDisappear", "B:didAppear"}},
      {"pop",
       [&](Scene& s) {
         // Only B, the top, is loaded here, so popping back to A loads A during the action and the
         // expected list starts with "A:load".
         root(s, {s.a, s.b});
       },
       [](Scene& s) { s.nav->popViewController(true); },
       {"A:load", "B:willDisappear", "A:willAppear", "B:didDisappear", "A:didAppear"}},
      {"pop to a screen: those in between hear nothing",
       [&](Scene& s) {
         // B sits between A and C and is never loaded or shown, so popping straight to A logs
         // nothing for it.
         root(s, {s.a, s.b, s.c});
       },
       [](Scene& s) { s.nav->popToViewController(s.a, true); },
       {"A:load", "C:willDisappear", "A:willAppear", "C:didDisappear", "A:didAppear"}},
      {"pop to root",
       [&](Scene& s) {
         root(s, {s.a, s.b});
         // C arrives by a plain push, so the pop to root removes both C and B; only C, the screen
         // on show, gets disappearance callbacks.
         s.nav->pushViewController(s.c, false);
       },
       [](Scene& s) { s.nav->popToRootViewController(false); },
       {"A:load", "C:willDisappear", "A:willAppear", "C:didDisappear", "A:didAppear"}},
      {"replace the stack",
       [&](Scene& s) {
         root(s, {s.a, s.b});
       },
       [](Scene& s) {
         // Of the new stack only its top, D, loads and appears; C stays unloaded, and B is the
         // screen that leaves.
         s.nav->setViewControllers({s.c, s.d});
       },
       {"D:load", "B:willDisappear", "D:willAppear", "B:didDisappear", "D:didAppear"}},
      {"set the window root",
       [&](Scene& s) { root(s, {s.a}); },
       [](Scene& s) { window()->setRootViewController(s.b); },
       {"B:load", "A:willDisappear", "B:willAppear", "A:didDisappear", "B:didAppear"}},
      {"set the window root to a stack: only its top loads",
       [](Scene&) {},
       [&](Scene& s) {
         // Here the root is set during the action, on an empty window, so its load and appearance
         // are what get compared; A, beneath B, stays unloaded.
         root(s, {s.a, s.b});
       },
       {"B:load", "B:willAppear", "B:didAppear"}},
      {"set the window root over a presented screen: the covered root already disappeared",
       [&](Scene& s) {
         root(s, {s.a});
         // B covers A, so A already received its disappearance when B was presented; replacing the
         // root later sends callbacks only to B.
         s.a->presentViewController(s.b, true);
       },
       [](Scene& s) { window()->setRootViewController(s.c); },
       {"C:load", "B:willDisappear", "C:willAppear", "B:didDisappear", "C:didAppear"}},
      {"present from a screen in a stack",
       [&](Scene& s) { root(s, {s.a}); },
       [](Scene& s) { s.a->presentViewController(s.b, true); },
       {"B:load", "A:willDisappear", "B:willAppear", "B:didAppear", "A:didDisappear"}},
      {"dismiss from the presenter",
       [&](Scene& s) {
         // Unlike a push, a presentation logs B:didAppear before A:didDisappear, and a dismissal
         // mirrors that: A:didAppear comes before B:didDisappear.
         root(s, {s.a});
         s.a->presentViewController(s.b, true);
       },
       [](Scene& s) { s.a->dismissViewController(true); },
       {"B:willDisappear", "A:willAppear", "A:didAppear", "B:didDisappear"}},
      {"dismiss from the presented screen",
       [&](Scene& s) {
         root(s, {s.a});
         // Calling dismiss on B itself gives the same log as calling it on A, its presenter.
         s.a->presentViewController(s.b, true);
       },
       [](Scene& s) { s.b->dismissViewController(true); },
       {"B:willDisappear", "A:willAppear", "A:didAppear", "B:didDisappear"}},
      {"dismiss a chain of two: the middle one hears nothing",
       [&](Scene& s) {
         root(s, {s.a});
         s.a->presentViewController(s.b, true);
         // Dismissing from A removes both B and C; only C, the screen on show, hears of it, and B
         // is skipped.
         s.b->presentViewController(s.c, true);
       },
       [](Scene& s) { s.a->dismissViewController(true); },
       {"C:willDisappear", "A:willAppear", "A:didAppear", "C:didDisappear"}},
      {"present a stack: its top appears",
       [&](Scene& s) { root(s, {s.a}); },
       [](Scene& s) { s.a->presentViewController(std::make_shared<ui::NavigationController>(s.b), true); },
       {"B:load", "A:willDisappear", "B:willAppear", "B:didAppear", "A:didDisappear"}},
      {"push under a presented screen: loads, no appearance",
       [&](Scene& s) {
         root(s, {s.a});
         // With B presented over the stack, a push into the stack still loads C but sends no
         // appearance callbacks, because C is covered.
         s.a->presentViewController(s.b, true);
       },
       [](Scene& s) { s.nav->pushViewController(s.c, true); },
       {"C:load"}},
      {"push on a stack outside the window: nothing",
       [](Scene& s) { s.nav = std::make_shared<ui::NavigationController>(s.a); },
       [](Scene& s) { s.nav->pushViewController(s.b, true); },
       {}},
      {"present from a screen outside the window: ignored",
       [](Scene&) {},
       [](Scene& s) { s.a->presentViewController(s.b, true); },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ui::resetForTesting();
    // nav starts null; the cases that never build a stack leave it that way, and their actions
    // don't touch it.
    Scene s{screen("A"), screen("B"), screen("C"), screen("D"), nullptr};
    c.setUp(s);
    // Clearing after setUp keeps setup callbacks out of the comparison; the "set the window root
    // to a stack" case has an empty setUp so that its whole build is compared.
    log->clear();
    c.act(s);
    EXPECT_EQ(*log, c.expected);
  }
}

// lastTransitionAnimated gives the flag of the last transition a screen took part in: B's animated
// push yields true, and A's return through a non-animated pop yields false.
TEST_F(LifecycleTest, TransitionsRecordTheAnimatedFlag) {
  auto a = screen("A"), b = screen("B");
  auto nav = std::make_shared<ui::NavigationController>(a);
  window()->setRootViewController(nav);
  nav->pushViewController(b, true);
  EXPECT_TRUE(b->lastTransitionAnimated());
  nav->popViewController(false);
  EXPECT_FALSE(a->lastTransitionAnimated());
}

TEST_F(LifecycleTest, NavigationStackAnswersAndRefusesDuplicates) {
  auto a = screen("A"), b = screen("B"), c = screen("C");
  auto nav = std::make_shared<ui::NavigationController>(a);
  window()->setRootViewController(nav);
  nav->pushViewController(b, false);
  EXPECT_EQ(b->navigationController(), nav);
  EXPECT_EQ(nav->topViewController(), b);
  // Pushes or stack replacements that would hold a screen twice throw std::invalid_argument and
  // leave the stack as it was, which the size check below confirms at two.
  EXPECT_THROW(nav->pushViewController(a, false), std::invalid_argument);
  EXPECT_THROW(nav->setViewControllers({a, a}), std::invalid_argument);
  EXPECT_EQ(nav->viewControllers().size(), 2u);

  EXPECT_TRUE(nav->popToViewController(c, false).empty());  // not on the stack
  // popViewController returns the screen it removed and clears that screen's navigationController
  // link.
  EXPECT_EQ(nav->popViewController(false), b);
  EXPECT_EQ(b->navigationController(), nullptr);
  EXPECT_EQ(nav->popViewController(false), nullptr);  // the root stays
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  a->presentViewController(c, false);
  EXPECT_EQ(nav->visibleViewController(), c);
  // C records the stack, not A, as its presenter, even though A made the call; A still reports C
  // as its presented screen.
  EXPECT_EQ(c->presentingViewController(), nav);
  EXPECT_EQ(a->presentedViewController(), c);
  EXPECT_EQ(window()->visibleViewController(), c);
}

TEST_F(LifecycleTest, SettingTheRootLoadsItAtOnceAndReleasesTheDroppedStack) {
  std::weak_ptr<ui::ViewController> oldRoot, pushed, presented, presentedOverPresented;
  {
    auto a = screen("A"), b = screen("B"), c = screen("C"), d = screen("D");
    auto nav = std::make_shared<ui::NavigationController>(a);
    window()->setRootViewController(nav);
    nav->pushViewController(b, false);
    b->presentViewController(c, false);
    c->presentViewController(d, false);
    oldRoot = nav;
    pushed = b;
    presented = c;
    presentedOverPresented = d;
  }
  log->clear();

  // Splash overrides only viewDidLoad, so its appearance callbacks add nothing to the log.
  class Splash : public ui::ViewController {
   public:
    explicit Splash(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void viewDidLoad() override { log_->push_back("splash:load"); }

   private:
    std::shared_ptr<Log> log_;
  };
  window()->setRootViewController(std::make_shared<Splash>(log));
  ASSERT_FALSE(log->empty());
  // The new root's load is logged first, ahead of any callback for the screens it replaces.
  EXPECT_EQ(log->front(), "splash:load");

  // Of the dropped hierarchy only D, the topmost presentation and the screen on show, gets
  // disappearance callbacks; A, B and C were already covered.
  EXPECT_EQ(*log, (Log{"splash:load", "D:willDisappear", "D:didDisappear"}));
  EXPECT_TRUE(oldRoot.expired());
  EXPECT_TRUE(pushed.expired());
  EXPECT_TRUE(presented.expired());
  EXPECT_TRUE(presentedOverPresented.expired());
  // The window keeps a single subview, the new root's view, with nothing left over from the
  // presentations.
  ASSERT_EQ(window()->subviews().size(), 1u);
  EXPECT_EQ(window()->subviews()[0], window()->rootViewController()->view());
}

TEST_F(LifecycleTest, AStackKeptElsewhereLosesItsPresentationsWhenDropped) {
  auto a = screen("A"), b = screen("B");
  auto nav = std::make_shared<ui::NavigationController>(a);  // kept, as the app keeps its last stack
  window()->setRootViewController(nav);
  bool released = false;
  // The dealloc hook shows that B is destroyed, not just detached.
  b->onDealloc([&] { released = true; });
  a->presentViewController(b, false);
  std::weak_ptr<ui::ViewController> weakB = b;
  // Dropping the test's own reference leaves the presentation as B's only owner, so the expiry
  // check below shows that the root change released it.
  b.reset();

  window()->setRootViewController(screen("C"));
  EXPECT_TRUE(weakB.expired());
  EXPECT_TRUE(released);
  // The stack itself survives through nav, yet A no longer points at a presented screen.
  EXPECT_EQ(a->presentedViewController(), nullptr);
}

TEST_F(LifecycleTest, DismissReleasesThePresentedScreenAndRestoresThePresenterView) {
  auto a = screen("A");
  window()->setRootViewController(a);
  auto b = screen("B");
  std::weak_ptr<ui::ViewController> weakB = b;
  bool completed = false;
  // With animated false, the completion runs before presentViewController returns, and B's view
  // replaces A's as the window's only subview.
  a->presentViewController(b, false, [&] { completed = true; });
  EXPECT_TRUE(completed);
  ASSERT_EQ(window()->subviews().size(), 1u);
  EXPECT_EQ(window()->subviews()[0], b->view());
  // After this the presentation is B's only owner, so dismissing must free it.
  b.reset();

  a->dismissViewController(false);
  EXPECT_TRUE(weakB.expired());
  ASSERT_EQ(window()->subviews().size(), 1u);
  EXPECT_EQ(window()->subviews()[0], a->view());
}

TEST_F(LifecycleTest, APresentedScreenThatDismissedItsOwnStillDismissesItself) {
  auto a = screen("A"), b = screen("B"), c = screen("C");
  window()->setRootViewController(a);
  a->presentViewController(b, false);
  b->presentViewController(c, false);
  // C dismisses itself, which removes only C; B remains presented by A and can then dismiss itself
  // in the same way.
  c->dismissViewController(false);
  EXPECT_EQ(b->presentingViewController(), a) << "B is still presented by A";
  EXPECT_EQ(b->presentedViewController(), nullptr);
  b->dismissViewController(false);
  EXPECT_EQ(a->presentedViewController(), nullptr);
  ASSERT_EQ(window()->subviews().size(), 1u);
  EXPECT_EQ(window()->subviews()[0], a->view());
}

// A callback made with weakly() runs while its screen lives, keeps the screen for the length of the
// call (the call may drop the last other owner), and does nothing once the screen has gone.
TEST_F(LifecycleTest, AWeakCallbackRunsOnlyWhileItsScreenLives) {
  std::shared_ptr<Recorder> owner = screen("A");
  std::weak_ptr<ui::ViewController> watch = owner;
  std::vector<int> heard;
  auto callback = owner->weakly([&](int n) {
    // owner is captured by reference, so resetting it drops the last outside owner while the call
    // is still running.
    owner.reset();
    EXPECT_FALSE(watch.expired()) << "the screen is held for the call " << n;
    heard.push_back(n);
  });
  callback(1);
  // Once the call returns the screen is gone, so the second call is skipped and heard stays {1}.
  EXPECT_TRUE(watch.expired());
  callback(2);
  EXPECT_EQ(heard, std::vector<int>{1});
}

TEST_F(LifecycleTest, PresentingTwiceFromTheSameScreenIsIgnored) {
  auto a = screen("A");
  window()->setRootViewController(a);
  auto b = screen("B"), c = screen("C");
  a->presentViewController(b, false);
  // A second presentation while B is shown is dropped, so C never loads.
  a->presentViewController(c, false);
  EXPECT_EQ(a->presentedViewController(), b);
  EXPECT_FALSE(c->isViewLoaded());
}

TEST_F(LifecycleTest, OverlaysStayInFrontOfScreensAndKeepTheirOrder) {
  auto a = screen("A");
  window()->setRootViewController(a);
  auto first = std::make_shared<ui::View>();
  first->setName("first");
  auto second = std::make_shared<ui::View>();
  second->setName("second");
  window()->addSubview(first);
  window()->addSubview(second);
  // The overlays now stand second, then first; replacing the root puts the new root's view at
  // index 0 and leaves that order in front of it.
  window()->bringSubviewToFront(first);
  window()->setRootViewController(screen("B"));
  const auto& views = window()->subviews();
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[0], window()->rootViewController()->view());
  EXPECT_EQ(views[1], second);
  EXPECT_EQ(views[2], first);
}

}  // namespace
