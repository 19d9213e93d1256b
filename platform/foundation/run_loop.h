#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <typeinfo>
#include <vector>

#include "platform/foundation/clock.h"

namespace foundation {

class RunLoop;

// A timer on the main run loop. The loop keeps the timer, and so whatever its action
// captures, until it is invalidated (a one-shot timer invalidates itself after firing).
class Timer {
 public:
  using Action = std::function<void(Timer&)>;

  void invalidate();
  bool isValid() const { return valid_; }
  double interval() const { return interval_; }
  bool repeats() const { return repeats_; }
  double fireDate() const { return due_; }
  // Runs the action now, as if due; a one-shot timer is invalidated by it.
  void fire();

 private:
  friend class RunLoop;
  Timer(double interval, bool repeats, Action action)
      : interval_(interval), repeats_(repeats), action_(std::move(action)) {}

  double interval_;
  bool repeats_;
  Action action_;
  double due_ = 0;
  uint64_t seq_ = 0;
  bool valid_ = true;
  RunLoop* loop_ = nullptr;
};

// The one main run loop. Everything the app does runs here; other threads hand work over
// with post(). Timers fire in due-time order, ties in the order they were scheduled.
class RunLoop {
 public:
  // What the loop has done since it was made or its figures were reset. Times are real time,
  // whichever clock the loop runs on.
  struct Stats {
    // Upper limits (seconds) of the histogram's buckets; the last bucket takes the rest.
    static constexpr std::array<double, 4> kBucketLimits = {1e-4, 1e-3, 1e-2, 1e-1};

    uint64_t tasks = 0;         // posted tasks run
    uint64_t timerFirings = 0;  // timer actions run
    uint64_t wakeUps = 0;       // times the loop woke after waiting for work
    double longestTask = 0;     // the longest task or timer action
    // What the longest one was: the type of the task's or the timer action's callable (a lambda's
    // type names the function it was written in). Null when nothing ran.
    const std::type_info* longestTaskType = nullptr;
    // Tasks and timer actions by their time: under 0.1 ms, 1 ms, 10 ms, 100 ms, and longer.
    std::array<uint64_t, kBucketLimits.size() + 1> histogram{};
  };

  static RunLoop& main();

  RunLoop();
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // The clock; a real clock by default. Setting a clock drops every timer and task.
  void setClock(std::shared_ptr<Clock> clock);
  const std::shared_ptr<Clock>& clock() const { return clock_; }
  std::shared_ptr<VirtualClock> virtualClock() const;
  double now() const { return clock_->now(); }

  // Queues a task for a later turn of the loop. Safe from any thread; never runs the task inline.
  void post(std::function<void()> task);
  // Main thread only: runs `work` when the task or timer action running now has ended, before the
  // loop turns to anything else (several in the order they came). Called outside any task, it runs
  // as a task of its own at the next turn.
  void atEndOfTurn(std::function<void()> work);

  // Schedules a timer whose first fire is one interval from now.
  std::shared_ptr<Timer> schedule(double interval, bool repeats, Timer::Action action);
  std::shared_ptr<Timer> after(double seconds, std::function<void()> action);

  // Runs until stop(); sleeps until the next due timer or posted task. A stop asked for before
  // the run began (while its caller drained the loop, say) ends it at once: a stop is never lost.
  // The run that ends on a stop takes it; the next one runs until the next stop.
  void run();
  // Asks run() to end: the one running now, also from inside a runFor() it runs, else the next
  // one. Safe from any thread.
  void stop();
  // Runs the loop for the given seconds: on a virtual clock this is advance(). On a real clock a
  // stop ends it early and is left for the run() it runs in.
  void runFor(double seconds);
  // Runs posted tasks and due timers until done() holds, waiting in real time for work
  // that other threads post (the clock does not move on a virtual clock). False on time-out.
  bool runUntil(const std::function<bool()>& done, double realTimeoutSeconds = kSettleTimeoutSeconds);

  // Work running on other threads that will post its result here (a request in flight). Safe
  // from any thread; each begin is matched by one end, after the result has been posted.
  void beginOutsideWork();
  void endOutsideWork();
  size_t outsideWork() const { return outside_.load(); }
  // Outside work the loop cannot count itself (a push on its way through a server); checked
  // from the main thread while settling. Null: none.
  void setOutsideWorkCheck(std::function<bool()> pending);
  // Runs posted tasks and the timers due now, waiting in real time while outside work is
  // pending, until nothing is left to run or wait for: every request in flight, its reply and
  // what the reply starts have finished. The clock does not move on a virtual clock, and there a
  // timer due now waits until no outside work is pending, so that the order of a reply and a
  // timer of the same moment never depends on how fast the reply came. False when the
  // real-time limit ran out first.
  bool settle(double realTimeoutSeconds = kSettleTimeoutSeconds);
  // Virtual clock only: advance() that settles before each timer fires and at the end, so that
  // outside work started at one moment finishes at that moment of virtual time.
  void advanceSettled(double seconds, double realTimeoutSeconds = kSettleTimeoutSeconds);
  static constexpr double kSettleTimeoutSeconds = 60;

  // Virtual clock only: moves time forward, firing due timers in order and draining posted
  // tasks before and after each.
  void advance(double seconds);
  // Runs the tasks posted so far and the timers due now; returns how many things ran.
  size_t drain();

  bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }
  // Makes the calling thread the main thread (tests and the process entry).
  void adoptCurrentThread() { mainThread_ = std::this_thread::get_id(); }
  // Drops every timer and task (between tests).
  void reset();
  size_t validTimerCount() const;

  // Main thread only.
  const Stats& stats() const { return stats_; }
  void resetStats() { stats_ = {}; }

 private:
  friend class Timer;
  struct Entry {
    double due;
    uint64_t seq;
    std::shared_ptr<Timer> timer;
  };
  struct Later {
    bool operator()(const Entry& a, const Entry& b) const {
      return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
  };

  void enqueue(const std::shared_ptr<Timer>& timer);
  void forget(Timer* timer);
  size_t runPosted();
  // Runs one task or timer action, timed into the figures.
  template <class Work>
  void timed(Work&& work, const std::type_info& what);
  // Waits on the wake-up condition for at most `limit`; counts the wake-up.
  void sleep(std::unique_lock<std::mutex>& lock, std::chrono::duration<double> limit);
  using Deadline =
      std::chrono::time_point<std::chrono::steady_clock, std::chrono::duration<double, std::nano>>;
  static constexpr auto kUntilDeadline = std::chrono::steady_clock::duration::max();
  // The wait of runUntil() and settle() for work other threads post: sleeps until the real-time
  // deadline, no longer than `most`, and on a real clock no longer than until the next timer is
  // due. False, without sleeping, when the deadline has passed.
  bool waitForWork(std::unique_lock<std::mutex>& lock, Deadline deadline,
                   std::chrono::steady_clock::duration most = kUntilDeadline);
  bool fireNextDue(double limit);
  double nextDue();

  std::shared_ptr<Clock> clock_;
  std::priority_queue<Entry, std::vector<Entry>, Later> timers_;
  std::vector<std::shared_ptr<Timer>> live_;
  uint64_t nextSeq_ = 0;
  std::atomic<bool> stopped_ = false;
  std::thread::id mainThread_;
  std::atomic<size_t> outside_ = 0;
  std::function<bool()> outsideCheck_;
  Stats stats_;
  bool inTurn_ = false;
  std::vector<std::function<void()>> endOfTurn_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace foundation
