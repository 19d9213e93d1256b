/*
 * Tests RunLoop. Timers fire in due order, then scheduling order. Posted tasks run in order on a
 * later turn. End-of-turn work runs right after that turn's task or timer, and EndOfTurnWork
 * merges repeated requests. On virtual time, advanceSettled waits for outside work begun with
 * beginOutsideWork before moving the clock past the moment it began, and settle waits for such
 * work up to a limit. Stats count tasks, firings and wake-ups. Real-clock tests check that run()
 * sleeps until timers, wakes for posts from other threads, and does not lose a stop.
 */
#include "platform/foundation/run_loop.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/end_of_turn_work.h"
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
  // Each case gives timers as name, interval and repeat, how far to advance, and the expected
  // "name@seconds" firings. In "repeat interleaves", r and o are both due at 2; r was scheduled
  // first, so r@2 comes before o@2.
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
    // Each case gets a fresh clock at 1000, and logged times are relative to it.
    loop().setClock(clock = std::make_shared<foundation::VirtualClock>(1000));
    std::vector<std::string> fired;
    // keep holds each returned timer until the case ends.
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
  // target is captured by value, so the timer's callable keeps it alive after the local reset.
  auto timer = loop().schedule(1, true, [target, &count](Timer&) { ++count; });
  target.reset();
  advance(2);
  // Over two seconds the repeating timer fires at 1 and 2.
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(watch.expired()) << "a valid timer keeps its target";
  EXPECT_TRUE(timer->isValid());
  timer->invalidate();
  EXPECT_FALSE(timer->isValid());
  // Invalidating releases the callable and with it the captured target.
  EXPECT_TRUE(watch.expired());
  advance(5);
  EXPECT_EQ(count, 2);
}

TEST_F(RunLoopTest, OneShotIsInvalidAfterFiringAndTimerCanInvalidateItselfOrOthers) {
  std::shared_ptr<Timer> other;
  int otherFired = 0;
  // once and other share a due time and once was scheduled first, so it invalidates other before
  // other fires.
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
  // All three are invalid: once fired, other was invalidated, and the repeating timer invalidated
  // itself.
  EXPECT_EQ(loop().validTimerCount(), 0u);
}

TEST_F(RunLoopTest, PostedTasksRunOnALaterTurnInOrder) {
  std::vector<int> ran;
  loop().post([&] {
    ran.push_back(1);
    // A task posted from a task goes to the back of the queue, after 2, and the same drain still
    // runs it.
    loop().post([&] { ran.push_back(3); });
  });
  loop().post([&] { ran.push_back(2); });
  EXPECT_TRUE(ran.empty()) << "post never runs inline";
  loop().drain();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(RunLoopTest, WorkForTheEndOfATurnRunsRightAfterItsTaskOrTimer) {
  std::vector<std::string> ran;
  loop().post([&] {
    loop().atEndOfTurn([&] {
      ran.push_back("end of first");
      loop().atEndOfTurn([&] { ran.push_back("added at the end"); });
    });
    loop().atEndOfTurn([&] { ran.push_back("end of first, second"); });
    ran.push_back("first");
  });
  loop().post([&] { ran.push_back("second"); });
  loop().after(1, [&] {
    loop().atEndOfTurn([&] { ran.push_back("end of timer"); });
    loop().post([&] { ran.push_back("nested task"); });
    loop().drain();  // a turn inside this one leaves the end to this one
    ran.push_back("timer");
  });
  loop().atEndOfTurn([&] { ran.push_back("outside any turn"); });
  EXPECT_TRUE(ran.empty()) << "outside a turn it waits for the next";
  advance(1);
  // End work added while end work runs is done in the same end. The nested drain runs the posted
  // task inside the timer's turn, and the timer's end work waits until the timer returns.
  EXPECT_EQ(ran,
            (std::vector<std::string>{"first", "end of first", "end of first, second", "added at the end",
                                      "second", "outside any turn", "nested task", "timer", "end of timer"}));
}

TEST_F(RunLoopTest, WorkAskedForManyTimesInATurnIsDoneOnceAtItsEnd) {
  std::vector<std::string> ran;
  int again = 0;
  std::unique_ptr<foundation::EndOfTurnWork> work;
  // The callable reaches work by reference, so it can request itself while running.
  work = std::make_unique<foundation::EndOfTurnWork>([&] {
    ran.push_back("work");
    // Each unit of again buys one more request. With again = 1, the first run requests and sets
    // again to 0; the second does not.
    if (again > 0 && again--) work->request();  // asked for again while it runs: done again
  });
  loop().post([&] {
    for (int i = 0; i < 3; ++i) work->request();
    ran.push_back("task");
  });
  loop().post([&] {
    work->request();
    ran.push_back("next task");
  });
  loop().drain();
  // Three requests in the first task give one "work"; the second task's request gives another
  // after it.
  EXPECT_EQ(ran, (std::vector<std::string>{"task", "work", "next task", "work"}));

  ran.clear();
  work->request();
  work->request();
  EXPECT_TRUE(ran.empty()) << "outside a turn it waits for the next";
  loop().drain();
  EXPECT_EQ(ran, std::vector<std::string>{"work"});

  ran.clear();
  again = 1;
  loop().post([&] { work->request(); });
  loop().drain();
  EXPECT_EQ(ran, (std::vector<std::string>{"work", "work"}));

  ran.clear();
  work->request();
  // reset drops the pending request, so the next request is queued anew instead of being taken as
  // already pending.
  loop().reset();  // the request dropped: the next one is made again
  work->request();
  loop().drain();
  EXPECT_EQ(ran, std::vector<std::string>{"work"});

  ran.clear();
  work->request();
  // Destroying the EndOfTurnWork drops its pending request.
  work.reset();
  loop().drain();
  EXPECT_TRUE(ran.empty()) << "gone with its owner";
}

TEST_F(RunLoopTest, TimerScheduledFromTimerUsesTheFiringTime) {
  std::vector<double> at;
  loop().after(1, [&] {
    at.push_back(clock->now());
    // The inner timer counts from the outer one's firing time of 1, so it fires at 2.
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
  // runUntil drives the loop until the predicate holds; seen is atomic because it is read here
  // while written by the posted task.
  EXPECT_TRUE(loop().runUntil([&] { return seen == 1; }));
  worker.join();
  EXPECT_TRUE(onMain);
}

// Work on another thread that answers after a few real milliseconds, as a request does.
void answerLater(RunLoop& loop, std::function<void()> answer, int milliseconds = 20) {
  // Outside work is counted before the thread starts and ended only after the answer is posted.
  // The loop therefore never sees zero outside work while the answer is still on its way.
  loop.beginOutsideWork();
  std::thread([&loop, answer = std::move(answer), milliseconds] {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    loop.post(answer);
    loop.endOutsideWork();
  }).detach();
}

TEST_F(RunLoopTest, SettledAdvanceHandlesEachAnswerAtTheMomentItsWorkStarted) {
  // A timer starts work at 1 s whose answer starts more work; a timer at 2 s comes after both.
  std::vector<std::string> seen;
  const double start = clock->now();
  auto note = [&](const std::string& what) {
    seen.push_back(what + "@" + foundation::formatNumber(clock->now() - start));
  };
  loop().after(1, [&] {
    note("ask");
    answerLater(loop(), [&] {
      note("answer");
      answerLater(loop(), [&] { note("follow-up"); });
    });
  });
  loop().after(2, [&] { note("timer"); });
  loop().advanceSettled(3);
  // All three are handled at 1 s: the clock is held while outside work is pending, even when the
  // follow-up starts from within an answer.
  EXPECT_EQ(seen, (std::vector<std::string>{"ask@1", "answer@1", "follow-up@1", "timer@2"}));
  EXPECT_DOUBLE_EQ(clock->now() - start, 3);
  EXPECT_EQ(loop().outsideWork(), 0u);
}

TEST_F(RunLoopTest, ATimerDueWhenWorkStartsComesAfterItsAnswerHoweverFastTheAnswerIs) {
  // Two timers of the same moment: the first asks, the second must see the answer, whether it
  // is posted before the loop looks again or long after.
  for (int milliseconds : {0, 1, 30}) {
    std::vector<std::string> seen;
    loop().after(1, [&] {
      seen.push_back("ask");
      answerLater(
          loop(), [&] { seen.push_back("answer"); }, milliseconds);
    });
    loop().after(1, [&] { seen.push_back("tick"); });
    loop().advanceSettled(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"ask", "answer", "tick"})) << milliseconds << " ms";
  }
  // The answer posted, and the work ended, just as the loop looks whether any is pending.
  std::vector<std::string> seen;
  bool asked = false;
  loop().after(1, [&] {
    seen.push_back("ask");
    loop().beginOutsideWork();
    asked = true;
  });
  loop().after(1, [&] { seen.push_back("tick"); });
  // The check runs as the loop looks for pending work. It posts the answer and ends the work from
  // inside the check, and returns false to report nothing else on its way.
  loop().setOutsideWorkCheck([&] {
    if (std::exchange(asked, false)) {
      loop().post([&] { seen.push_back("answer"); });
      loop().endOutsideWork();
    }
    return false;
  });
  loop().advanceSettled(1);
  loop().setOutsideWorkCheck(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"ask", "answer", "tick"}));
}

TEST_F(RunLoopTest, SettleWaitsForWhatTheOutsideCheckReportsAndGivesUpAtItsLimit) {
  std::atomic<bool> onItsWay = true;
  // While the check returns true, settle treats outside work as still on its way and keeps
  // waiting.
  loop().setOutsideWorkCheck([&] { return onItsWay.load(); });
  std::thread arrives([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    onItsWay = false;
  });
  EXPECT_TRUE(loop().settle());
  arrives.join();

  onItsWay = true;
  EXPECT_FALSE(loop().settle(0.05)) << "work that never ends";
  loop().setOutsideWorkCheck(nullptr);
  // With no check installed, nothing is reported as pending.
  EXPECT_TRUE(loop().settle(0.05));
}

TEST_F(RunLoopTest, CountsTasksTimerFiringsAndTheirTimes) {
  loop().resetStats();
  auto repeating = loop().schedule(1, true, [](Timer&) {});
  loop().after(1.5, [] { std::this_thread::sleep_for(std::chrono::milliseconds(3)); });
  for (int i = 0; i < 4; ++i) loop().post([] {});
  advance(3);
  repeating->invalidate();
  const auto& stats = loop().stats();
  EXPECT_EQ(stats.tasks, 4u);
  EXPECT_EQ(stats.timerFirings, 4u);  // 1 s, 1.5 s, 2 s, 3 s
  EXPECT_GE(stats.longestTask, 0.003);
  uint64_t total = 0;
  for (uint64_t n : stats.histogram) total += n;
  // 4 tasks plus 4 timer firings give 8 entries in the histogram.
  EXPECT_EQ(total, 8u);
  // The 3 ms timer lands at 1 ms or above (above 10 ms when the machine is busy), the others below.
  EXPECT_GE(stats.histogram[2] + stats.histogram[3] + stats.histogram[4], 1u);
  EXPECT_EQ(stats.wakeUps, 0u) << "a virtual advance never waits";

  // Waiting for an answer from another thread is a wake-up.
  bool answered = false;
  answerLater(loop(), [&] { answered = true; });
  EXPECT_TRUE(loop().settle());
  EXPECT_TRUE(answered);
  EXPECT_GE(loop().stats().wakeUps, 1u);
  // The answer's task is the fifth counted since resetStats.
  EXPECT_EQ(loop().stats().tasks, 5u);
  loop().resetStats();
  EXPECT_EQ(loop().stats().tasks, 0u);

  // The longest is named by the type of its callable: with one task run, that task's.
  struct NamedTask {
    void operator()() const {}
  };
  loop().post(NamedTask{});
  loop().drain();
  ASSERT_NE(loop().stats().longestTaskType, nullptr);
  // The recorded type is the typeid of the posted callable.
  EXPECT_TRUE(*loop().stats().longestTaskType == typeid(NamedTask));
}

TEST(RunLoopRealClock, SleepsUntilTheNextTimerAndStops) {
  RunLoop loop;
  std::vector<double> firedAt;
  double start = loop.now();
  // The timer fires every 0.02 s; on its third firing it invalidates itself and stops the loop,
  // which ends run().
  auto t = loop.schedule(0.02, true, [&](Timer& timer) {
    firedAt.push_back(loop.now() - start);
    if (firedAt.size() == 3) {
      timer.invalidate();
      loop.stop();
    }
  });
  loop.run();
  ASSERT_EQ(firedAt.size(), 3u);
  // Each firing comes no earlier than its time (a busy machine may make any of them later).
  for (size_t i = 0; i < firedAt.size(); ++i) EXPECT_GE(firedAt[i], 0.02 * double(i + 1) - 1e-9) << i;
}

TEST(RunLoopRealClock, WakesForATaskPostedFromAnotherThread) {
  RunLoop loop;
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // With no timers, the loop stays waiting until this post wakes it.
    loop.post([&] { loop.stop(); });
  });
  loop.run();
  worker.join();
  SUCCEED();
}

// A stop is never lost: asked for before the run began (by a task the caller drained), or inside a
// runFor() a task of the run runs, it ends the run; the run takes it, so the next run goes on until
// the next stop.
TEST(RunLoopRealClock, AStopAskedForBeforeTheRunOrInsideARunForEndsTheRun) {
  struct Case {
    const char* name;
    std::function<void(RunLoop&)> beforeRun;
  };
  const std::vector<Case> cases = {
      {"stopped by a task drained before the run",
       [](RunLoop& loop) {
         // The stop runs in this drain, before run() begins, and run() must still honour it.
         loop.post([&loop] { loop.stop(); });
         loop.drain();
       }},
      {"stopped inside a runFor of a task of the run",
       [](RunLoop& loop) {
         loop.post([&loop] {
           // beforeRun only posts this task. run() starts it, and its runFor runs the inner stop,
           // which must also end the outer run.
           loop.post([&loop] { loop.stop(); });
           loop.runFor(3600);
         });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunLoop loop;
    c.beforeRun(loop);
    loop.run();  // a lost stop leaves this run waiting until the test's time limit
    bool ranAfter = false;
    // The second run can end only through this task's own stop, which shows the first stop was
    // used up.
    loop.post([&] {
      ranAfter = true;
      loop.stop();
    });
    loop.run();
    EXPECT_TRUE(ranAfter) << "the second run ended on the first run's stop";
  }
}

TEST(RunLoopRealClock, AdvanceNeedsAVirtualClock) {
  RunLoop loop;
  // advance on a loop with the real clock throws std::logic_error.
  EXPECT_THROW(loop.advance(1), std::logic_error);
}

}  // namespace
