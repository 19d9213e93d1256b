/*
 * Tests NotificationCenter. Observers register with an owner, a name and an optional sender, and
 * post delivers to each match in registration order. An observer with a null sender receives posts
 * from any sender, while a post with a null sender reaches only such observers. Observers can be
 * removed by owner, by owner and name, by owner, name and sender, or by the token addObserver
 * returns. Delivery copes with observers that add, remove or release others during a post. Object
 * observers are held weakly. The fixture gives each string tag a stable address to use as an
 * owner.
 */
#include "platform/foundation/notification_center.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using foundation::Notification;
using foundation::NotificationCenter;
using foundation::Value;

struct Base {
  virtual ~Base() = default;
};
struct Other {
  virtual ~Other() = default;
  int filler = 0;
};
// Other comes first and holds data, so a pointer to the Base part of a Sender need not equal the
// Sender's own address; the last case at 150 expects ObjectId to treat both as one object.
struct Sender : Other, Base {};

// A screen-like observer: registers itself weakly and records what it gets.
struct Screen {
  std::string name;
  std::vector<std::string>* log;
  // Logs entries such as "first:DriverCancelOrder:x", with the userInfo turned into text by
  // textOf.
  void changed(const Notification& n) {
    log->push_back(name + ":" + n.name + ":" + foundation::textOf(n.userInfo));
  }
};

class NotificationCenterTest : public ::testing::Test {
 protected:
  // An observer that logs its tag, registered under that tag's address as owner.
  foundation::ObserverToken observe(const std::string& tag, const std::string& name,
                                    foundation::ObjectId sender) {
    return center.addObserver(owner(tag), name, sender,
                              [this, tag](const Notification&) { log.push_back(tag); });
  }
  // Returns the same pointer for the same tag on every call by searching the owned strings. The
  // unique_ptr keeps each string at a fixed address as the vector grows, which
  // removeObserver(owner(tag)) depends on.
  const void* owner(const std::string& tag) {
    for (const auto& t : tags) {
      if (*t == tag) return t.get();
    }
    tags.push_back(std::make_unique<std::string>(tag));
    return tags.back().get();
  }

  NotificationCenter center;
  std::vector<std::string> log;
  std::vector<std::unique_ptr<std::string>> tags;
};

TEST_F(NotificationCenterTest, DeliversByNameAndSenderInRegistrationOrder) {
  auto appDelegate = std::make_shared<Sender>();
  auto screen = std::make_shared<Sender>();
  observe("any-1", "OrderStatusChange", nullptr);
  observe("app", "OrderStatusChange", appDelegate);
  observe("screen", "OrderStatusChange", screen);
  observe("other-name", "walkerCoordChange", nullptr);
  observe("any-2", "OrderStatusChange", nullptr);

  // Each case gives the sender posted and the tags expected in order. The any-sender observers
  // any-1 and any-2 always receive, around the one registered for that sender, if any.
  const std::vector<std::pair<foundation::ObjectId, std::vector<std::string>>> cases = {
      {appDelegate, {"any-1", "app", "any-2"}},
      {screen, {"any-1", "screen", "any-2"}},
      {nullptr, {"any-1", "any-2"}},
      // the same object named through another of its bases
      {static_cast<Base*>(appDelegate.get()), {"any-1", "app", "any-2"}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    log.clear();
    center.post("OrderStatusChange", cases[i].first);
    EXPECT_EQ(log, cases[i].second);
  }
}

TEST_F(NotificationCenterTest, CarriesNameSenderAndUserInfo) {
  Sender app;
  Notification got;
  center.addObserver(this, "OrderAcceptedOrNot", nullptr, [&](const Notification& n) { got = n; });
  center.post("OrderAcceptedOrNot", &app, Value{{"orderState", 2}});
  EXPECT_EQ(got.name, "OrderAcceptedOrNot");
  EXPECT_TRUE(got.sender == foundation::ObjectId(&app));
  EXPECT_EQ(got.userInfo, (Value{{"orderState", 2}}));
}

TEST_F(NotificationCenterTest, RemovesByOwnerNameSenderOrToken) {
  Sender a, b;
  // setUp clears everything and registers x three times and y once. postAll posts "one" from a,
  // "one" from b, and "two" with no sender.
  auto setUp = [&] {
    center.removeAllObservers();
    observe("x", "one", nullptr);
    observe("x", "one", &a);
    observe("x", "two", nullptr);
    observe("y", "one", nullptr);
  };
  auto postAll = [&] {
    log.clear();
    center.post("one", &a);
    center.post("one", &b);
    center.post("two");
    return log;
  };
  setUp();
  // Trace: "one" from a reaches x (any), x (a) and y; "one" from b reaches x (any) and y; "two"
  // reaches x.
  EXPECT_EQ(postAll(), (std::vector<std::string>{"x", "x", "y", "x", "y", "x"}));

  setUp();
  center.removeObserver(owner("x"));
  EXPECT_EQ(postAll(), (std::vector<std::string>{"y", "y"}));

  setUp();
  // Owner and name drop both of x's "one" registrations, including the one bound to a, leaving y
  // twice for "one" and x for "two".
  center.removeObserver(owner("x"), "one");
  EXPECT_EQ(postAll(), (std::vector<std::string>{"y", "y", "x"}));

  setUp();
  // Only x's registration bound to a goes, so the first post loses one x: x,y, then x,y, then x.
  center.removeObserver(owner("x"), "one", &a);
  EXPECT_EQ(postAll(), (std::vector<std::string>{"x", "y", "x", "y", "x"}));

  center.removeAllObservers();
  auto token = observe("z", "one", nullptr);
  observe("z", "one", nullptr);
  // The two registrations share owner and name. The token removes only the first, so the other
  // still logs once for each of the two "one" posts.
  center.removeObserver(token);
  EXPECT_EQ(postAll(), (std::vector<std::string>{"z", "z"}));
}

TEST_F(NotificationCenterTest, ChangesDuringDeliveryAreSafe) {
  // The first observer removes the third, then itself; the second adds a new observer.
  foundation::ObserverToken first;
  bool added = false;
  // first is captured by reference, so the lambda reads the token assigned here at delivery time,
  // not the empty value at capture.
  first = center.addObserver(owner("1"), "n", nullptr, [&](const Notification&) {
    log.push_back("1");
    // Observer 3 is removed before its turn, so the post already in progress skips it.
    center.removeObserver(owner("3"));
    center.removeObserver(first);
  });
  center.addObserver(owner("2"), "n", nullptr, [&](const Notification&) {
    log.push_back("2");
    // added keeps a second "added" observer from being registered on the next post.
    if (!added) observe("added", "n", nullptr);
    added = true;
  });
  observe("3", "n", nullptr);
  center.post("n");
  EXPECT_EQ(log, (std::vector<std::string>{"1", "2"})) << "removed: not called; added: not yet";
  log.clear();
  center.post("n");
  // Observer 1 removed itself, and the observer added during the first post runs only from the
  // second.
  EXPECT_EQ(log, (std::vector<std::string>{"2", "added"}));

  // An observer that removes itself keeps what it captured until it returns.
  center.removeAllObservers();
  auto text = std::make_shared<std::string>("still here");
  std::string seen;
  // After text.reset() below, the lambda's copy is the only owner. Reading it after removeObserver
  // shows the callable is kept alive until it returns.
  center.addObserver(owner("self"), "m", nullptr, [&, text](const Notification&) {
    center.removeObserver(owner("self"));
    seen = *text;
  });
  text.reset();
  center.post("m");
  EXPECT_EQ(seen, "still here");
  EXPECT_EQ(center.observerCount(), 0u);

  // Posting from inside a delivery runs the inner post to the end first.
  log.clear();
  // The inner post runs synchronously inside outer's delivery, before outer logs its end.
  center.addObserver(owner("outer"), "outer", nullptr, [&](const Notification&) {
    log.push_back("outer");
    center.post("inner");
    log.push_back("outer-end");
  });
  observe("inner", "inner", nullptr);
  center.post("outer");
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner", "outer-end"}));
}

TEST_F(NotificationCenterTest, HoldsObjectObserversWeakly) {
  auto first = std::make_shared<Screen>(Screen{"first", &log});
  auto second = std::make_shared<Screen>(Screen{"second", &log});
  std::weak_ptr<Screen> watchFirst = first;
  // One form takes a shared_ptr and a member function; the other takes a weak_ptr and a lambda
  // given the object.
  center.addObserver(first, "DriverCancelOrder", nullptr, &Screen::changed);
  center.addObserver(std::weak_ptr<Screen>(second), "DriverCancelOrder", nullptr,
                     [](Screen& s, const Notification& n) { s.changed(n); });
  center.post("DriverCancelOrder", nullptr, "x");
  EXPECT_EQ(log, (std::vector<std::string>{"first:DriverCancelOrder:x", "second:DriverCancelOrder:x"}));

  first.reset();
  EXPECT_TRUE(watchFirst.expired()) << "the center does not keep its observers";
  // The expired observer no longer counts, though removeObserver was never called for it.
  EXPECT_EQ(center.observerCount(), 1u);
  log.clear();
  center.post("DriverCancelOrder", nullptr, "y");
  EXPECT_EQ(log, (std::vector<std::string>{"second:DriverCancelOrder:y"}));

  // An observer released by an earlier observer of the same post is not called.
  auto victim = std::make_shared<Screen>(Screen{"victim", &log});
  center.addObserver(this, "close", nullptr, [&](const Notification&) { victim.reset(); });
  // victim is registered after the observer that releases it, so by its turn the object is gone
  // and delivery skips it.
  center.addObserver(victim, "close", nullptr, &Screen::changed);
  log.clear();
  center.post("close");
  EXPECT_TRUE(log.empty());

  // The object's registrations go with removeObserver(object).
  center.removeObserver(second);
  EXPECT_EQ(center.observerCount(), 1u);  // this test's own "close" observer
  // An empty weak_ptr registers nothing, and the returned token tests false.
  EXPECT_FALSE(center.addObserver(std::weak_ptr<Screen>(), "x", nullptr, &Screen::changed));
}

TEST(NotificationCenterDefault, IsOneCenter) {
  // Both calls must return the same instance.
  EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

}  // namespace
