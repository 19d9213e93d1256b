/*
 * Moves every free driver along a small circle of its own on each tick of a repeating
 * main-run-loop timer. step() reads the drivers from the store, aims each at loopPoint() for its
 * step count and writes it back, while homes_ and steps_ keep each driver's home and progress
 * between ticks.
 */
#include "sandbox/cruise.h"

#include <cmath>
#include <numbers>

namespace sandbox {

namespace {
constexpr double kKmPerDegreeLatitude = 111.195;
}

Cruise::Cruise(std::shared_ptr<Store> store, std::map<long long, Position> homes)
    : store_(std::move(store)), homes_(std::move(homes)) {}

Cruise::~Cruise() {
  stop();
}

void Cruise::start(double interval) {
  stop();
  // The negated test also turns away NaN; stop() has already dropped any earlier timer, so at most
  // one runs.
  if (!(interval > 0)) return;
  timer_ =
      foundation::RunLoop::main().schedule(interval, true, [weak = weak_from_this()](foundation::Timer&) {
        if (auto self = weak.lock()) self->step();
      });
}

void Cruise::stop() {
  if (timer_) timer_->invalidate();
  timer_ = nullptr;
}

Position Cruise::loopPoint(Position home, long long walkerId, long long n) {
  const double kmPerDegreeLongitude = kKmPerDegreeLatitude * std::cos(home.latitude * std::numbers::pi / 180);
  auto along = [&](Position from, double angle) {
    return Position{from.latitude + kLoopRadiusKm * std::cos(angle) / kKmPerDegreeLatitude,
                    from.longitude + kLoopRadiusKm * std::sin(angle) / kmPerDegreeLongitude};
  };
  // The circle's centre lies one radius from home, in a direction of the driver's own; step 0 is home.
  const double heading = static_cast<double>(walkerId % 8) * std::numbers::pi / 4;
  const Position centre = along(home, heading);
  // Each step turns 0.16 rad (0.04 / 0.25), so a lap takes about 39 steps; n = 0 lands back on
  // home.
  return along(centre, heading + std::numbers::pi + static_cast<double>(n) * kStepKm / kLoopRadiusKm);
}

void Cruise::step() {
  for (auto walker : store_->walkers()) {
    if (foundation::integerOf(walker["is_available"]) != 1) continue;
    const long long id = foundation::integerOf(walker["id"]);
    const Position here{foundation::numberOf(walker["latitude"]), foundation::numberOf(walker["longitude"])};
    // A driver first seen free without a seeded home takes its current spot as home.
    auto home = homes_.try_emplace(id, here).first->second;
    const long long n = ++steps_[id];
    const Position next = stepToward(here, loopPoint(home, id, n), kStepKm);
    walker["latitude"] = next.latitude;
    walker["longitude"] = next.longitude;
    store_->putWalker(std::move(walker));
  }
}

}  // namespace sandbox
