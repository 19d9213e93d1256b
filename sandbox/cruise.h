#pragma once

#include <map>
#include <memory>

#include "platform/foundation/run_loop.h"
#include "sandbox/geo.h"
#include "sandbox/store.h"

namespace sandbox {

// The free drivers' idle driving: every interval each free driver steps a few tens of metres along a
// loop of its own that passes through its seeded spot and stays well within 1 km of it, so the pins
// near the demo city move. A driver that comes back free from an order far away walks back to its
// loop at the same pace. Busy drivers are the autopilot's. Time is the run loop's. Main thread only.
class Cruise : public std::enable_shared_from_this<Cruise> {
 public:
  // The loop: a circle of this radius through the seeded spot, walked in steps of this length.
  static constexpr double kLoopRadiusKm = 0.25;
  static constexpr double kStepKm = 0.04;

  Cruise(std::shared_ptr<Store> store, std::map<long long, Position> homes);
  ~Cruise();
  Cruise(const Cruise&) = delete;
  Cruise& operator=(const Cruise&) = delete;

  // Steps every interval seconds from now on (nothing for an interval of 0 or less).
  void start(double interval);
  void stop();
  // One step of every free driver.
  void step();

  // The point of the driver's loop after n steps.
  static Position loopPoint(Position home, long long walkerId, long long n);

 private:
  std::shared_ptr<Store> store_;
  std::map<long long, Position> homes_;
  std::map<long long, long long> steps_;
  std::shared_ptr<foundation::Timer> timer_;
};

}  // namespace sandbox
