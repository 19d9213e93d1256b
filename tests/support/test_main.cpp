#include <gtest/gtest.h>

#include "platform/foundation/settings.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The sandbox's password hash at a low cost: every sandbox the tests start hashes the seeded
  // passwords, and every login hashes one.
  foundation::Settings::shared().registerDefault("sandbox.password_iterations", 1000);
  return RUN_ALL_TESTS();
}
