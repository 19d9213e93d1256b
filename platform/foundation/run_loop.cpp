#include "platform/foundation/run_loop.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>

namespace foundation {

namespace {
constexpr double kNever = std::numeric_limits<double>::infinity();
}

template <class Work>
void RunLoop::timed(Work&& work, const std::type_info& what) {
  auto start = std::chrono::steady_clock::now();
  // A turn run inside another (a task that drains the loop) leaves the end of turn to the outer one.
  struct Turn {
    bool& inTurn;
    const bool outer = !inTurn;
    explicit Turn(bool& flag) : inTurn(flag) { inTurn = true; }
    ~Turn() {
      if (outer) inTurn = false;
    }
  } turn(inTurn_);
  work();
  while (turn.outer && !endOfTurn_.empty()) {
    auto due = std::move(endOfTurn_);
    endOfTurn_.clear();
    for (auto& item : due) item();  // what they add runs too
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (seconds >= stats_.longestTask) {
    stats_.longestTask = seconds;
    stats_.longestTaskType = &what;
  }
  size_t bucket = 0;
  while (bucket < Stats::kBucketLimits.size() && seconds >= Stats::kBucketLimits[bucket]) ++bucket;
  ++stats_.histogram[bucket];
}

void RunLoop::sleep(std::unique_lock<std::mutex>& lock, std::chrono::duration<double> limit) {
  wake_.wait_for(lock, limit);
  ++stats_.wakeUps;
}

bool RunLoop::waitForWork(std::unique_lock<std::mutex>& lock, Deadline deadline,
                          std::chrono::steady_clock::duration most) {
  auto left = deadline - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return false;
  if (left > most) left = most;
  if (!clock_->isVirtual()) {
    double due = nextDue();
    if (due != kNever) {
      auto untilTimer = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(std::max(0.0, due - now())));
      if (untilTimer < left) left = untilTimer;
    }
  }
  sleep(lock, left);
  return true;
}

void Timer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  Action dropped = std::move(action_);  // releases what the action holds, after this frame
  action_ = nullptr;
  if (loop_) loop_->forget(this);
}

void Timer::fire() {
  if (!valid_) return;
  Action action = action_;  // the copy keeps the action alive if it invalidates us
  if (!repeats_) invalidate();
  if (action) action(*this);
}

RunLoop& RunLoop::main() {
  static RunLoop loop;
  return loop;
}

RunLoop::RunLoop() : clock_(std::make_shared<RealClock>()), mainThread_(std::this_thread::get_id()) {}

RunLoop::~RunLoop() {
  reset();
}

void RunLoop::setClock(std::shared_ptr<Clock> clock) {
  reset();
  clock_ = clock ? std::move(clock) : std::make_shared<RealClock>();
}

std::shared_ptr<VirtualClock> RunLoop::virtualClock() const {
  return std::dynamic_pointer_cast<VirtualClock>(clock_);
}

// A thread that hands the loop something wakes it while holding the lock: once the main thread sees
// the change, the other thread is done with the loop, which may then end (at the end of the process)
// without a wake-up still on its way to it.
void RunLoop::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  posted_.push_back(std::move(task));
  wake_.notify_all();
}

void RunLoop::atEndOfTurn(std::function<void()> work) {
  if (inTurn_) {
    endOfTurn_.push_back(std::move(work));
  } else {
    post(std::move(work));
  }
}

std::shared_ptr<Timer> RunLoop::schedule(double interval, bool repeats, Timer::Action action) {
  if (repeats && interval <= 0) interval = 0.0001;  // as the platform does: never a zero-period repeat
  std::shared_ptr<Timer> timer(new Timer(std::max(0.0, interval), repeats, std::move(action)));
  timer->loop_ = this;
  timer->due_ = now() + timer->interval_;
  timer->seq_ = nextSeq_++;
  live_.push_back(timer);
  enqueue(timer);
  wake_.notify_all();
  return timer;
}

std::shared_ptr<Timer> RunLoop::after(double seconds, std::function<void()> action) {
  return schedule(seconds, false, [action = std::move(action)](Timer&) { action(); });
}

void RunLoop::enqueue(const std::shared_ptr<Timer>& timer) {
  timers_.push(Entry{timer->due_, timer->seq_, timer});
}

void RunLoop::forget(Timer* timer) {
  auto it = std::find_if(live_.begin(), live_.end(), [timer](const auto& t) { return t.get() == timer; });
  if (it != live_.end()) live_.erase(it);
}

double RunLoop::nextDue() {
  while (!timers_.empty()) {
    const Entry& top = timers_.top();
    if (top.timer->valid_ && top.due == top.timer->due_) return top.due;
    timers_.pop();
  }
  return kNever;
}

bool RunLoop::fireNextDue(double limit) {
  double due = nextDue();
  if (due == kNever || due > limit) return false;
  std::shared_ptr<Timer> timer = timers_.top().timer;
  timers_.pop();
  if (auto clock = virtualClock(); clock && clock->now() < due) clock->set(due);
  if (timer->repeats_) {
    double next = due + timer->interval_;
    if (!clock_->isVirtual() && next <= now()) next = now() + timer->interval_;  // missed fires are skipped
    timer->due_ = next;
    enqueue(timer);
  }
  ++stats_.timerFirings;
  timed([&] { timer->fire(); }, timer->action_.target_type());
  return true;
}

size_t RunLoop::runPosted() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(posted_);
  }
  for (auto& task : batch) {
    ++stats_.tasks;
    timed(task, task.target_type());
  }
  return batch.size();
}

size_t RunLoop::drain() {
  size_t ran = 0;
  for (;;) {
    size_t n = runPosted();
    if (fireNextDue(now())) ++n;
    if (n == 0) return ran;
    ran += n;
  }
}

void RunLoop::advance(double seconds) {
  auto clock = virtualClock();
  if (!clock) throw std::logic_error("RunLoop::advance needs a virtual clock");
  double target = clock->now() + std::max(0.0, seconds);
  for (;;) {
    runPosted();
    if (!fireNextDue(target)) break;
  }
  if (clock->now() < target) clock->set(target);
  while (runPosted() > 0 || fireNextDue(target)) {
  }
}

void RunLoop::run() {
  runFor(kNever);
  std::lock_guard lock(mutex_);
  stopped_ = false;  // taken by this run
}

void RunLoop::stop() {
  std::lock_guard lock(mutex_);  // woken under the lock, as post() says
  stopped_ = true;
  wake_.notify_all();
}

void RunLoop::runFor(double seconds) {
  if (clock_->isVirtual() && seconds != kNever) {
    advance(seconds);
    return;
  }
  double deadline = now() + seconds;
  while (!stopped_) {
    drain();
    if (stopped_) break;
    std::unique_lock lock(mutex_);
    if (!posted_.empty() || stopped_) continue;
    double wakeAt = clock_->isVirtual() ? deadline : std::min(deadline, nextDue());
    if (wakeAt <= now()) {
      if (now() >= deadline) break;
      continue;
    }
    if (wakeAt == kNever) {
      sleep(lock, std::chrono::hours(1));
    } else {
      sleep(lock, std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(wakeAt - now())));
    }
  }
}

bool RunLoop::runUntil(const std::function<bool()>& done, double realTimeoutSeconds) {
  Deadline deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeoutSeconds);
  while (!done()) {
    if (drain() > 0) continue;
    std::unique_lock lock(mutex_);
    if (!posted_.empty()) continue;
    if (!waitForWork(lock, deadline)) break;
  }
  return done();
}

void RunLoop::beginOutsideWork() {
  ++outside_;
}

void RunLoop::endOutsideWork() {
  std::lock_guard lock(mutex_);  // woken under the lock, as post() says
  --outside_;
  wake_.notify_all();
}

void RunLoop::setOutsideWorkCheck(std::function<bool()> pending) {
  outsideCheck_ = std::move(pending);
}

bool RunLoop::settle(double realTimeoutSeconds) {
  // What the check watches changes without waking the loop: look again after this long.
  constexpr auto kCheckAgain = std::chrono::microseconds(200);
  Deadline deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeoutSeconds);
  for (;;) {
    runPosted();
    const bool checked = outsideCheck_ && outsideCheck_();
    const bool pending = outside_ > 0 || checked;
    // Work posts its answer before it ends: an answer that came since the tasks above ran is seen
    // here, and runs before any timer.
    if (std::lock_guard lock(mutex_); !posted_.empty()) continue;
    // On a virtual clock the network takes no time: the answer of work started at this moment,
    // and what it starts, come before a timer due at the same moment.
    if (!(pending && clock_->isVirtual()) && fireNextDue(now())) continue;
    std::unique_lock lock(mutex_);
    if (!posted_.empty()) continue;
    if (!pending) return true;
    if (outside_ == 0 && !checked) continue;  // it ended meanwhile: what is due now may run
    if (!waitForWork(lock, deadline, checked ? kCheckAgain : kUntilDeadline)) return false;
  }
}

void RunLoop::advanceSettled(double seconds, double realTimeoutSeconds) {
  auto clock = virtualClock();
  if (!clock) throw std::logic_error("RunLoop::advanceSettled needs a virtual clock");
  double target = clock->now() + std::max(0.0, seconds);
  do {
    settle(realTimeoutSeconds);
  } while (fireNextDue(target));
  if (clock->now() < target) clock->set(target);
  settle(realTimeoutSeconds);
}

void RunLoop::reset() {
  endOfTurn_.clear();
  auto timers = std::move(live_);
  live_.clear();
  for (auto& t : timers) {
    t->valid_ = false;
    t->loop_ = nullptr;
    t->action_ = nullptr;
  }
  timers_ = {};
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(posted_);
    stopped_ = false;
  }
}

size_t RunLoop::validTimerCount() const {
  return live_.size();
}

}  // namespace foundation
