/*
 * Tests view controller containment: how a parent passes appearance callbacks to the child inside
 * its view, how children are added and removed with their move callbacks, which links are refused,
 * and how a navigation stack maps onto children. Recorder writes appearance callbacks to one
 * shared log and move callbacks to another, so each order can be checked on its own. Holder embeds
 * its child in viewDidLoad and has switches for embedding the child's view and for forwarding. The
 * forwarding cases build a fresh Scene after ui::resetForTesting, run setUp, clear the log, then
 * run act and compare the log.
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

// It is declared here because Recorder's move callbacks call it, while its body needs Recorder's
// full type for the cast.
std::string nameOf(const std::shared_ptr<ui::ViewController>& vc);

// A screen that logs its appearance callbacks, and its moves between containers apart.
class Recorder : public ui::ViewController {
 public:
  Recorder(std::string name, std::shared_ptr<Log> log, std::shared_ptr<Log> moves)
      : name(std::move(name)), log_(std::move(log)), moves_(std::move(moves)) {}
  void viewDidLoad() override { log_->push_back(name + ":load"); }
  void viewWillAppear(bool) override { log_->push_back(name + ":willAppear"); }
  void viewDidAppear(bool) override { log_->push_back(name + ":didAppear"); }
  void viewWillDisappear(bool) override {
    log_->push_back(name + ":willDisappear");
    // This is captured during will-disappear, so a test can see whether a popped screen still
    // reaches its stack while it leaves. As a weak_ptr it keeps nothing alive.
    containerWhileLeaving = navigationController();
  }
  void viewDidDisappear(bool) override { log_->push_back(name + ":didDisappear"); }
  void willMoveToParentViewController(const std::shared_ptr<ui::ViewController>& parent) override {
    moves_->push_back(name + ":willMove(" + nameOf(parent) + ")");
  }
  void didMoveToParentViewController(const std::shared_ptr<ui::ViewController>& parent) override {
    moves_->push_back(name + ":didMove(" + nameOf(parent) + ")");
  }

  std::string name;
  std::weak_ptr<ui::NavigationController> containerWhileLeaving;

 private:
  std::shared_ptr<Log> log_;
  std::shared_ptr<Log> moves_;
};

// Names a parent for the move log: "null" for no parent, a Recorder's own name, "nav" for a
// navigation controller, and "?" for anything else.
std::string nameOf(const std::shared_ptr<ui::ViewController>& vc) {
  if (!vc) return "null";
  if (auto r = std::dynamic_pointer_cast<Recorder>(vc)) return r->name;
  return std::dynamic_pointer_cast<ui::NavigationController>(vc) ? "nav" : "?";
}

// Embeds its child at load, as a screen that holds another does.
class Holder : public Recorder {
 public:
  using Recorder::Recorder;
  // The add sends only willMove, as the move log shows, so didMove is sent here by hand once the
  // view is in place. C loads only when its view is asked for while embedding.
  void viewDidLoad() override {
    Recorder::viewDidLoad();
    addChildViewController(child);
    // With embedView false, C is still a child but its view stays outside P's view. The forwarding
    // cases show that it then gets no appearance callbacks.
    if (embedView) view()->addSubview(child->view());
    child->didMoveToParentViewController(shared_from_this());
  }
  // Returning false stops P from passing its appearance on, although C still loads when its view
  // is embedded.
  bool shouldAutomaticallyForwardAppearanceMethods() const override { return forwards; }

  std::shared_ptr<Recorder> child;
  bool embedView = true;
  bool forwards = true;
};

class ContainerTest : public testsupport::UITest {
 protected:
  std::shared_ptr<Recorder> screen(const std::string& name) {
    return std::make_shared<Recorder>(name, log, moves);
  }
  std::shared_ptr<Holder> holder(const std::string& name, const std::string& childName) {
    auto h = std::make_shared<Holder>(name, log, moves);
    h->child = screen(childName);
    return h;
  }

  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::shared_ptr<Log> moves = std::make_shared<Log>();
};

struct Scene {
  std::shared_ptr<Holder> p;  // holds C
  std::shared_ptr<Recorder> o;
  std::shared_ptr<ui::NavigationController> nav;
};

struct ForwardingCase {
  std::string title;
  std::function<void(Scene&)> setUp;  // runs before the log is cleared
  std::function<void(Scene&)> act;
  Log expected;
};

TEST_F(ContainerTest, AParentPassesItsAppearanceToTheChildInsideItsView) {
  // Each callback is logged for the parent, then its child. On a replacement or a push, the new
  // screen's willAppear comes between the old pair's will- and did-disappear. A presented screen's
  // didAppear comes before the covered pair's didDisappear.
  const std::vector<ForwardingCase> cases = {
      {"shown as the window root",
       [](Scene&) {},
       [](Scene& s) { window()->setRootViewController(s.p); },
       {"P:load", "C:load", "P:willAppear", "C:willAppear", "P:didAppear", "C:didAppear"}},
      {"replaced as the window root",
       [](Scene& s) { window()->setRootViewController(s.p); },
       [](Scene& s) { window()->setRootViewController(s.o); },
       {"O:load", "P:willDisappear", "C:willDisappear", "O:willAppear", "P:didDisappear", "C:didDisappear",
        "O:didAppear"}},
      {"covered by a push",
       [](Scene& s) {
         s.nav = std::make_shared<ui::NavigationController>(s.p);
         window()->setRootViewController(s.nav);
       },
       [](Scene& s) { s.nav->pushViewController(s.o, true); },
       {"O:load", "P:willDisappear", "C:willDisappear", "O:willAppear", "P:didDisappear", "C:didDisappear",
        "O:didAppear"}},
      {"uncovered by a pop, loading late",
       [](Scene& s) {
         // Both screens are stacked before the stack is shown, so P, lying under O, has not
         // loaded. The pop loads it late, and that load is logged before any disappearance.
         s.nav = std::make_shared<ui::NavigationController>();
         s.nav->setViewControllers({s.p, s.o});
         window()->setRootViewController(s.nav);
       },
       [](Scene& s) { s.nav->popViewController(true); },
       {"P:load", "C:load", "O:willDisappear", "P:willAppear", "C:willAppear", "O:didDisappear",
        "P:didAppear", "C:didAppear"}},
      {"covered by a presented screen",
       [](Scene& s) { window()->setRootViewController(s.p); },
       [](Scene& s) { s.p->presentViewController(s.o, true); },
       {"O:load", "P:willDisappear", "C:willDisappear", "O:willAppear", "O:didAppear", "P:didDisappear",
        "C:didDisappear"}},
      {"a child whose view is not inside hears nothing",
       [](Scene& s) { s.p->embedView = false; },
       [](Scene& s) { window()->setRootViewController(s.p); },
       {"P:load", "P:willAppear", "P:didAppear"}},
      {"a parent that forwards nothing",
       [](Scene& s) { s.p->forwards = false; },
       [](Scene& s) { window()->setRootViewController(s.p); },
       {"P:load", "C:load", "P:willAppear", "P:didAppear"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Each case starts from reset platform state and a fresh Scene, so windows and screens from an
    // earlier case stay out of its log.
    ui::resetForTesting();
    Scene s{holder("P", "C"), screen("O"), nullptr};
    c.setUp(s);
    // Callbacks caused by setUp are cleared, so only those from act are compared.
    log->clear();
    c.act(s);
    EXPECT_EQ(*log, c.expected);
  }
}

TEST_F(ContainerTest, ChildrenComeAndGoWithTheirMoveCallbacks) {
  auto p = holder("P", "C");
  auto c = p->child;
  // Asking for P's view runs viewDidLoad, which embeds C. Until then C has no parent.
  p->view();
  EXPECT_EQ(*moves, (Log{"C:willMove(P)", "C:didMove(P)"}));
  EXPECT_EQ(c->parentViewController(), p);
  EXPECT_EQ(p->childViewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{c}));
  // The render shows C's screen indented under P's.
  EXPECT_EQ(ui::renderView(p->view()), "Screen Holder\n  Screen Recorder\n");

  // Taken out the platform's way.
  moves->clear();
  // Removal goes willMove(nullptr), then the view out, then removeFromParentViewController. The
  // log shows that removeFromParentViewController sends didMove(null) itself.
  c->willMoveToParentViewController(nullptr);
  c->view()->removeFromSuperview();
  c->removeFromParentViewController();
  EXPECT_EQ(*moves, (Log{"C:willMove(null)", "C:didMove(null)"}));
  EXPECT_EQ(c->parentViewController(), nullptr);
  EXPECT_TRUE(p->childViewControllers().empty());

  // Adding a child of another parent moves it.
  auto q = screen("Q");
  // C is put back under P first, so the next add takes it from an existing parent.
  p->addChildViewController(c);
  moves->clear();
  q->addChildViewController(c);
  // Moving logs didMove(null) for leaving P, then willMove(Q). There is no didMove(Q), since
  // adding never sends it.
  EXPECT_EQ(*moves, (Log{"C:didMove(null)", "C:willMove(Q)"}));
  EXPECT_TRUE(p->childViewControllers().empty());
  EXPECT_EQ(c->parentViewController(), q);

  // A child outlives a parent that goes, and no longer names it.
  q.reset();
  EXPECT_EQ(c->parentViewController(), nullptr);
}

TEST_F(ContainerTest, AScreenCannotHoldItselfAnAncestorOrAPresentedScreen) {
  auto p = screen("P"), c = screen("C"), shown = screen("S");
  p->addChildViewController(c);
  // A screen may not hold itself. Because P is C's parent, C holding P would form a loop.
  EXPECT_THROW(p->addChildViewController(p), std::invalid_argument);
  EXPECT_THROW(c->addChildViewController(p), std::invalid_argument);
  window()->setRootViewController(p);
  p->presentViewController(shown, false);
  // A screen being presented cannot become a child either. Each refusal throws and leaves the
  // parent links as they were.
  EXPECT_THROW(c->addChildViewController(shown), std::invalid_argument);
  EXPECT_EQ(p->parentViewController(), nullptr);
  EXPECT_EQ(shown->parentViewController(), nullptr);
}

TEST_F(ContainerTest, TheNavigationStackIsItsChildren) {
  auto a = screen("A"), b = screen("B");
  auto nav = std::make_shared<ui::NavigationController>(a);
  window()->setRootViewController(nav);
  EXPECT_EQ(a->parentViewController(), nav);

  moves->clear();
  nav->pushViewController(b, true);
  // After a push, the child list and the stack are the same ordered list.
  EXPECT_EQ(nav->childViewControllers(), nav->viewControllers());
  EXPECT_EQ(b->navigationController(), nav);
  // A push sends both move callbacks, with the parent named "nav" by nameOf.
  EXPECT_EQ(*moves, (Log{"B:willMove(nav)", "B:didMove(nav)"}));

  // A child embedded in a pushed screen finds the stack through its parent.
  auto c = screen("C");
  b->addChildViewController(c);
  EXPECT_EQ(c->navigationController(), nav);

  // The popped screen still knows its stack while it disappears, and not after.
  moves->clear();
  // popViewController returns the screen it popped.
  EXPECT_EQ(nav->popViewController(true), b);
  // This was captured in B's viewWillDisappear, where it still named nav.
  EXPECT_EQ(b->containerWhileLeaving.lock(), nav);
  EXPECT_EQ(b->parentViewController(), nullptr);
  EXPECT_EQ(*moves, (Log{"B:willMove(null)", "B:didMove(null)"}));
}

}  // namespace
