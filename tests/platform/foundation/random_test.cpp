/*
 * Tests Random. Two sources with the same seed give the same sequence, uniform(n) stays in [0, n)
 * and returns 0 for n of 1, 0 or negative, and unit() stays in [0, 1). The shared source can be
 * replaced by a subclass that overrides nextUInt32, and setting it to null brings back a fresh
 * default source.
 */
#include "platform/foundation/random.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using foundation::Random;

TEST(Random, SeededSourcesRepeatAndStayInRange) {
  Random a(42), b(42);
  std::vector<int> seen(19, 0);
  for (int i = 0; i < 2000; ++i) {
    int x = a.uniform(19);
    ASSERT_EQ(x, b.uniform(19));
    ASSERT_GE(x, 0);
    ASSERT_LT(x, 19);
    ++seen[static_cast<size_t>(x)];
    double u = a.unit();
    ASSERT_EQ(u, b.unit());
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
  // 2000 draws over 19 values average about 105 each, so a floor of 50 catches values that rarely
  // or never come up.
  for (int count : seen) EXPECT_GT(count, 50) << "every value comes up";
  a.seed(7);
  b.seed(7);
  EXPECT_EQ(a.nextUInt32(), b.nextUInt32());
  EXPECT_EQ(a.uniform(0), 0);
  EXPECT_EQ(a.uniform(-3), 0);
  EXPECT_EQ(a.uniform(1), 0);
}

// A source that hands out given numbers, for tests of code that draws.
class Scripted : public Random {
 public:
  explicit Scripted(std::vector<uint32_t> draws) : Random(0), draws_(std::move(draws)) {}
  // The modulo wraps next_, so the script repeats from the start.
  uint32_t nextUInt32() override { return draws_.at(next_++ % draws_.size()); }

 private:
  std::vector<uint32_t> draws_;
  size_t next_ = 0;
};

TEST(Random, SharedSourceCanBeReplaced) {
  auto original = Random::shared();
  EXPECT_EQ(Random::shared(), original);
  Random::setShared(std::make_shared<Scripted>(std::vector<uint32_t>{4, 0xFFFFFFFFu, 25}));
  // The first scripted draw, 4, gives 4 % 3 = 1.
  EXPECT_EQ(Random::shared()->uniform(3), 1);
  // 0xFFFFFFFF lies in the biased tail for n = 10 and is drawn again: 25 % 10.
  EXPECT_EQ(Random::shared()->uniform(10), 5);
  Random::setShared(nullptr);
  EXPECT_NE(Random::shared(), nullptr);
  EXPECT_EQ(dynamic_cast<Scripted*>(Random::shared().get()), nullptr) << "a fresh system-seeded source";
}

}  // namespace
