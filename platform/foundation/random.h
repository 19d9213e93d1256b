#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <random>

namespace foundation {

// The source of random numbers of the app (counts, nonces, trade numbers). One shared
// instance, seeded from the system; tests seed it or put a scripted one in its place.
class Random {
 public:
  static std::shared_ptr<Random> shared();
  // Puts a source in place of the shared one; null brings back a fresh system-seeded one.
  static void setShared(std::shared_ptr<Random> random);

  Random();  // seeded from the system
  explicit Random(uint64_t seed);
  virtual ~Random() = default;

  void seed(uint64_t seed);
  // A uniformly drawn 32-bit number.
  virtual uint32_t nextUInt32();
  // Uniform in [0, n), without modulo bias; 0 when n <= 0.
  virtual int uniform(int n);
  // Uniform in [0, 1), 53 bits.
  virtual double unit();

 private:
  std::mutex mutex_;
  std::mt19937_64 engine_;
};

}  // namespace foundation
