/*
 * Tests the shared reachability state: its status, the observers told of changes, the device's
 * network switch, and the text names of statuses. A status read changes at once, while observers
 * are called on a later loop turn, so each check of what they heard comes after draining the loop.
 * SetUp and TearDown both reset the shared instance, so each test starts with status unknown and
 * the device online.
 */
#include "platform/net/reachability.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/main_loop.h"

namespace {

using net::Reachability;
using Status = net::Reachability::Status;

class ReachabilityTest : public testsupport::VirtualTimeTest {
 protected:
  void SetUp() override {
    VirtualTimeTest::SetUp();
    Reachability::shared().reset();
  }
  void TearDown() override {
    Reachability::shared().reset();
    VirtualTimeTest::TearDown();
  }
  static Reachability& reachability() { return Reachability::shared(); }
};

TEST_F(ReachabilityTest, StartsUnknownWhichCountsAsReachable) {
  EXPECT_EQ(reachability().status(), Status::unknown);
  // An unknown status still answers reachable.
  EXPECT_TRUE(reachability().isReachable());
}

TEST_F(ReachabilityTest, ObserversHearChangesOnALaterTurn) {
  std::vector<Status> heard;
  reachability().addObserver([&](Status s) { heard.push_back(s); });

  reachability().setStatus(Status::notReachable);
  EXPECT_FALSE(reachability().isReachable());  // the status itself is current at once
  EXPECT_TRUE(heard.empty());                  // observers only on the next turn
  loop().drain();
  EXPECT_EQ(heard, std::vector<Status>{Status::notReachable});

  reachability().setStatus(Status::notReachable);  // no change, no news
  loop().drain();
  EXPECT_EQ(heard.size(), 1u);

  // A real change after the repeat is delivered, and heard keeps both changes in order.
  reachability().setStatus(Status::reachable);
  loop().drain();
  EXPECT_EQ(heard, (std::vector<Status>{Status::notReachable, Status::reachable}));
}

TEST_F(ReachabilityTest, ARemovedObserverHearsNothingMore) {
  int calls = 0;
  auto id = reachability().addObserver([&](Status) { ++calls; });
  reachability().setStatus(Status::notReachable);
  reachability().removeObserver(id);  // removed before the news is delivered
  loop().drain();
  // Removal also cancels news already queued, not only later changes.
  EXPECT_EQ(calls, 0);
}

TEST_F(ReachabilityTest, TheDevicesNetworkSwitchSetsTheStatusAndIsAlwaysHeard) {
  std::vector<Status> heard;
  reachability().addObserver([&](Status s) { heard.push_back(s); });
  EXPECT_TRUE(reachability().isDeviceOnline());

  // Switching the device off forces the status to notReachable and queues that news.
  reachability().setDeviceOnline(false);
  EXPECT_FALSE(reachability().isDeviceOnline());
  EXPECT_EQ(reachability().status(), Status::notReachable);
  // The status set by hand while the device is off, then the device back: its switch is news
  // although the status stays.
  reachability().setStatus(Status::reachable);
  reachability().setDeviceOnline(true);
  reachability().setDeviceOnline(true);  // no switch, no news
  loop().drain();
  // Trace: off gives notReachable, the hand-set reachable gives reachable, and the device coming
  // back gives reachable again although the status is unchanged. The repeated true adds nothing,
  // so there are three entries.
  EXPECT_EQ(heard, (std::vector<Status>{Status::notReachable, Status::reachable, Status::reachable}));
  EXPECT_EQ(reachability().status(), Status::reachable);

  reachability().setDeviceOnline(false);
  // reset turns the device switch back on as well as clearing the status.
  reachability().reset();
  EXPECT_TRUE(reachability().isDeviceOnline());
}

TEST_F(ReachabilityTest, ParsesTheShellsNames) {
  const std::vector<std::pair<std::string, Status>> names = {
      {"unknown", Status::unknown},      {"reachable", Status::reachable},
      {"online", Status::reachable},     {"not reachable", Status::notReachable},
      {"offline", Status::notReachable},
  };
  for (const auto& [text, expected] : names) {
    Status parsed = Status::unknown;
    // Two spellings map to each known status: "online" and "reachable" both parse to reachable.
    EXPECT_TRUE(Reachability::parse(text, parsed)) << text;
    EXPECT_EQ(parsed, expected) << text;
  }
  Status untouched = Status::reachable;
  // A failed parse returns false and leaves the out value as it was.
  EXPECT_FALSE(Reachability::parse("maybe", untouched));
  EXPECT_EQ(untouched, Status::reachable);
  // nameOf and parse round-trip for all three statuses.
  for (Status s : {Status::unknown, Status::notReachable, Status::reachable}) {
    Status back = Status::unknown;
    EXPECT_TRUE(Reachability::parse(Reachability::nameOf(s), back));
    EXPECT_EQ(back, s);
  }
}

}  // namespace
