#pragma once

#include <atomic>
#include <memory>

namespace foundation {

// Wall time in seconds since the Unix epoch. The run loop, the date helpers and every
// age check read the clock through this interface so tests can run on virtual time.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
  virtual bool isVirtual() const { return false; }
};

class RealClock final : public Clock {
 public:
  double now() const override;
};

// Time that moves only when told to. RunLoop::advance() moves it timer by timer.
class VirtualClock final : public Clock {
 public:
  // 2026-01-01 00:00:00 UTC unless told otherwise.
  explicit VirtualClock(double start = 1767225600.0) : now_(start) {}
  double now() const override { return now_.load(); }
  bool isVirtual() const override { return true; }
  void set(double t) { now_.store(t); }

 private:
  std::atomic<double> now_;
};

}  // namespace foundation
