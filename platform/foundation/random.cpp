/*
 * The shared source is created lazily under gSharedMutex and can be replaced. Each instance wraps
 * a 64-bit Mersenne Twister guarded by mutex_. uniform and unit draw only through nextUInt32, so a
 * subclass that overrides it scripts them too.
 */
#include "platform/foundation/random.h"

namespace foundation {

namespace {
std::mutex gSharedMutex;
std::shared_ptr<Random> gShared;
}  // namespace

std::shared_ptr<Random> Random::shared() {
  std::lock_guard lock(gSharedMutex);
  if (!gShared) gShared = std::make_shared<Random>();
  return gShared;
}

void Random::setShared(std::shared_ptr<Random> random) {
  std::lock_guard lock(gSharedMutex);
  gShared = std::move(random);
}

Random::Random() {
  std::random_device device;
  // Two 32-bit draws are joined into one 64-bit seed.
  engine_.seed((uint64_t(device()) << 32) | device());
}

Random::Random(uint64_t seed) : engine_(seed) {}

void Random::seed(uint64_t seed) {
  std::lock_guard lock(mutex_);
  engine_.seed(seed);
}

uint32_t Random::nextUInt32() {
  std::lock_guard lock(mutex_);
  return static_cast<uint32_t>(engine_() >> 32);
}

int Random::uniform(int n) {
  if (n <= 0) return 0;
  const uint64_t range = uint64_t(1) << 32;
  // For n = 3: 2^32 % 3 = 1, so limit is 4294967295 and only that one draw is redrawn.
  const uint64_t limit = range - range % static_cast<uint64_t>(n);  // draws at or above it are redrawn
  for (;;) {
    uint64_t draw = nextUInt32();
    if (draw < limit) return static_cast<int>(draw % static_cast<uint64_t>(n));
  }
}

double Random::unit() {
  uint64_t high = nextUInt32() >> 5;  // 27 bits
  uint64_t low = nextUInt32() >> 6;   // 26 bits
  // A 27-bit and a 26-bit part make 53 bits; dividing by 2^53 keeps the result below 1.
  return static_cast<double>((high << 26) | low) / 9007199254740992.0;
}

}  // namespace foundation
