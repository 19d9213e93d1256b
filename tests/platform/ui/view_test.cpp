/*
 * Exercises the ui::View hierarchy through gtest cases built on testsupport::UITest, which
 * supplies the window a tree can be attached to. Two helpers build named, tagged views and list a
 * parent's subview names, so each case can compare z-order as a vector of strings. The cases cover
 * reordering and reparenting, lookup by tag, name and type, cycle guards, window and visibility
 * inherited from ancestors, superview links once a parent is gone, and the arithmetic that ties
 * frame, bounds and centre together.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/views.h"
#include "platform/ui/window.h"
#include "support/ui_test.h"

namespace {

using ui::View;

std::shared_ptr<View> named(const std::string& name, int tag = 0) {
  auto v = std::make_shared<View>();
  v->setName(name);
  v->setTag(tag);
  return v;
}

// Names come in subviews() order, index 0 first; the expectations read that order as back to
// front.
std::vector<std::string> names(const View& parent) {
  std::vector<std::string> out;
  for (const auto& v : parent.subviews()) out.push_back(v->name());
  return out;
}

// A view that builds its subviews in its constructor, as custom views do.
class Card : public View {
 public:
  // The photo is attached while the card is still being built, and the constructor test checks
  // that its superview still resolves to the finished card.
  Card() : photo(std::make_shared<ui::ImageView>()) {
    photo->setName("imgPhoto");
    addSubview(photo);
  }
  std::shared_ptr<ui::ImageView> photo;
};

class ViewTest : public testsupport::UITest {};

TEST_F(ViewTest, SubviewsKeepZOrderAndMoveBetweenParents) {
  auto a = named("a"), b = named("b");
  auto x = named("x"), y = named("y"), z = named("z");
  a->addSubview(x);
  a->addSubview(y);
  a->insertSubview(z, 0);
  EXPECT_EQ(names(*a), (std::vector<std::string>{"z", "x", "y"}));
  // Tracing the order: z,x,y becomes x,y,z once z goes to the front, then y,x,z once y goes to the
  // back, and w lands directly above y, giving y,w,x,z.
  a->bringSubviewToFront(z);
  a->sendSubviewToBack(y);
  a->insertSubviewAbove(named("w"), y);
  EXPECT_EQ(names(*a), (std::vector<std::string>{"y", "w", "x", "z"}));
  // Adding x to b takes it out of a first, so a view has at most one superview.
  b->addSubview(x);
  EXPECT_EQ(names(*a), (std::vector<std::string>{"y", "w", "z"}));
  EXPECT_EQ(x->superview(), b);
  x->removeFromSuperview();
  EXPECT_EQ(x->superview(), nullptr);
  EXPECT_TRUE(b->subviews().empty());
}

TEST_F(ViewTest, LookupsAndGuards) {
  auto root = named("root");
  auto inner = named("inner", 7);
  auto leaf = named("leaf", 7);
  root->addSubview(inner);
  inner->addSubview(leaf);
  EXPECT_EQ(root->viewWithTag(7), inner);  // depth first, the first found
  EXPECT_EQ(root->viewNamed("leaf"), leaf);
  // The name matches, but the typed lookup returns null because leaf is a plain View rather than a
  // Label.
  EXPECT_EQ(root->viewNamed<ui::Label>("leaf"), nullptr);
  EXPECT_TRUE(leaf->isDescendantOfView(*root));
  // Adding an ancestor, or the view itself, would form a cycle, so both calls throw.
  EXPECT_THROW(leaf->addSubview(root), std::invalid_argument);
  EXPECT_THROW(root->addSubview(root), std::invalid_argument);
  // window() stays null until the tree's root is attached to the test window; after that, every
  // descendant reports it.
  EXPECT_EQ(leaf->window(), nullptr);
  window()->addSubview(root);
  EXPECT_EQ(leaf->window(), window());
  EXPECT_TRUE(leaf->isVisibleOnScreen());
  // Zero alpha on an ancestor hides the leaf even though the leaf's own alpha is unchanged.
  inner->setAlpha(0);
  EXPECT_FALSE(leaf->isVisibleOnScreen());
}

TEST_F(ViewTest, SubviewsMadeInAConstructorKnowTheirSuperviewAndOutliveIt) {
  std::shared_ptr<ui::ImageView> photo;
  {
    auto card = std::make_shared<Card>();
    EXPECT_EQ(card->photo->superview(), card);
    photo = card->photo;
  }
  // Once the card is destroyed, the photo, which this pointer keeps alive, reports no superview.
  EXPECT_EQ(photo->superview(), nullptr);
}

TEST_F(ViewTest, FrameBoundsAndCentreAgree) {
  View v(ui::Rect(10, 20, 100, 50));
  EXPECT_EQ(v.bounds(), ui::Rect(0, 0, 100, 50));
  // The centre is the origin plus half the size: (10 + 50, 20 + 25) gives (60, 45).
  EXPECT_EQ(v.center(), (ui::Point{60, 45}));
  v.setCenter({100, 100});
  // Moving the centre keeps the size: the origin becomes (100 - 50, 100 - 25).
  EXPECT_EQ(v.frame(), ui::Rect(50, 75, 100, 50));
  v.setBounds(ui::Rect(0, 0, 40, 10));
  // Resizing through bounds keeps the centre at (100, 100), so the origin becomes (100 - 20, 100 -
  // 5).
  EXPECT_EQ(v.frame(), ui::Rect(80, 95, 40, 10));
  EXPECT_EQ(ui::rectFromValue(ui::rectValue(v.frame())), v.frame());
}

}  // namespace
