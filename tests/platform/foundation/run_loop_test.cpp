#include "platform/foundation/run_loop.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/value.h"
#include "support/main_loop.h"

namespace {

using foundation::RunLoop;
using foundation::Timer;

class RunLoopTest : public testsupport::VirtualTimeTest {};

struct TimerSpec {
  std::string name;
  double interval;
  bool repeats;
};

struct OrderCase {
  std::string title;
  std::vector<TimerSpec> timers;
  double advanceBy;
  std::vector<std::string> expected;
};

TEST_F(RunLoopTest, TimersFireInDueOrderThenSchedulingOrder) {
  const std::vector<OrderCase> cases = {
      {"one-shot fires one period after scheduling", {{"a", 2, false}}, 2, {"a@2"}},
      {"not before its time", {{"a", 2, false}}, 1.999, {}},
      {"earlier due first", {{"late", 3, false}, {"early", 1, false}}, 5, {"early@1", "late@3"}},
      {"same due: scheduling order",
       {{"x", 1, false}, {"y", 1, false}, {"z", 1, false}},
       1,
       {"x@1", "y@1", "z@1"}},
      {"repeating fires each period", {{"r", 1, true}}, 3.5, {"r@1", "r@2", "r@3"}},
      {"repeat interleaves with one-shot", {{"r", 1, true}, {"o", 2, false}}, 2, {"r@1", "r@2", "o@2"}},
      {"zero delay fires on the next drain", {{"now", 0, false}}, 0, {"now@0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    loop().setClock(clock = std::make_shared<foundation::VirtualClock>(1000));
    std::vector<std::string> fired;
    std::vector<std::shared_ptr<Timer>> keep;
    for (const auto& timerCase : c.timers) {
      keep.push_back(loop().schedule(
          timerCase.interval, timerCase.repeats, [&fired, name = timerCase.name, this](Timer&) {
            fired.push_back(name + "@" + foundation::formatNumber(clock->now() - 1000));
          }));
    }
    advance(c.advanceBy);
    EXPECT_EQ(fired, c.expected);
  }
}

TEST_F(RunLoopTest, InvalidateStopsTimerAndReleasesItsTarget) {
  auto target = std::make_shared<int>(7);
  std::weak_ptr<int> watch = target;
  int count = 0;
  auto timer = loop().schedule(1, true, [target, &count](Timer&) { ++count; });
  target.reset();
  advance(2);
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(watch.expired()) << "a valid timer keeps its target";
  EXPECT_TRUE(timer->isValid());
  timer->invalidate();
  EXPECT_FALSE(timer->isValid());
  EXPECT_TRUE(watch.expired());
  advance(5);
  EXPECT_EQ(count, 2);
}

TEST_F(RunLoopTest, OneShotIsInvalidAfterFiringAndTimerCanInvalidateItselfOrOthers) {
  std::shared_ptr<Timer> other;
  int otherFired = 0;
  auto once = loop().schedule(1, false, [&](Timer&) { other->invalidate(); });
  other = loop().schedule(1, false, [&](Timer&) { ++otherFired; });
  int selfCount = 0;
  auto self = loop().schedule(1, true, [&](Timer& t) {
    if (++selfCount == 2) t.invalidate();
  });
  advance(10);
  EXPECT_FALSE(once->isValid());
  EXPECT_EQ(otherFired, 0);
  EXPECT_EQ(selfCount, 2);
  EXPECT_EQ(loop().validTimerCount(), 0u);
}

TEST_F(RunLoopTest, PostedTasksRunOnALaterTurnInOrder) {
  std::vector<int> ran;
  loop().post([&] {
    ran.push_back(1);
    loop().post([&] { ran.push_back(3); });
  });
  loop().post([&] { ran.push_back(2); });
  EXPECT_TRUE(ran.empty()) << "post never runs inline";
  loop().drain();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(RunLoopTest, TimerScheduledFromTimerUsesTheFiringTime) {
  std::vector<double> at;
  loop().after(1, [&] {
    at.push_back(clock->now());
    loop().after(1, [&] { at.push_back(clock->now()); });
  });
  double start = clock->now();
  advance(2);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_DOUBLE_EQ(at[0] - start, 1);
  EXPECT_DOUBLE_EQ(at[1] - start, 2);
}

TEST_F(RunLoopTest, TasksPostedFromOtherThreadsArriveOnTheMainThread) {
  std::atomic<bool> onMain = false;
  std::atomic<int> seen = 0;
  std::thread worker([&] {
    loop().post([&] {
      onMain = loop().isMainThread();
      ++seen;
    });
  });
  EXPECT_TRUE(loop().runUntil([&] { return seen == 1; }, 5));
  worker.join();
  EXPECT_TRUE(onMain);
}

TEST(RunLoopRealClock, SleepsUntilTheNextTimerAndStops) {
  RunLoop loop;
  int fired = 0;
  auto t = loop.schedule(0.02, true, [&](Timer& timer) {
    if (++fired == 3) {
      timer.invalidate();
      loop.stop();
    }
  });
  auto start = std::chrono::steady_clock::now();
  loop.run();
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(fired, 3);
  EXPECT_GE(took, 0.05);
  EXPECT_LT(took, 2.0);
}

TEST(RunLoopRealClock, WakesForATaskPostedFromAnotherThread) {
  RunLoop loop;
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    loop.post([&] { loop.stop(); });
  });
  loop.run();
  worker.join();
  SUCCEED();
}

TEST(RunLoopRealClock, AdvanceNeedsAVirtualClock) {
  RunLoop loop;
  EXPECT_THROW(loop.advance(1), std::logic_error);
}

}  // namespace
