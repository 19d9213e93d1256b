#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"

namespace testsupport {

// Puts the main run loop on a fresh virtual clock for the test, and empties it afterwards.
class VirtualTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<foundation::VirtualClock>();
    loop().adoptCurrentThread();
    loop().setClock(clock);
  }
  void TearDown() override { loop().setClock(nullptr); }

  static foundation::RunLoop& loop() { return foundation::RunLoop::main(); }
  void advance(double seconds) { loop().advance(seconds); }

  std::shared_ptr<foundation::VirtualClock> clock;
};

}  // namespace testsupport
