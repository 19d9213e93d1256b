/*
 * Tests that Paths::setHome leaves the home folder owner-only. A home it creates, or an existing
 * one open to group or others, ends at mode 0700; a shared sticky folder keeps 01777. The
 * documents folder under the home is always 0700. The fixture saves the previous home and restores
 * it afterwards, and removes its temporary directory.
 */
#include "platform/foundation/paths.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

unsigned modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // The mask keeps the permission bits plus setuid, setgid and sticky, so 01777 compares exactly.
  return st.st_mode & 07777;
}

class PathsTest : public ::testing::Test {
 protected:
  // Without this restore, the home set by a test would remain for later ones.
  void SetUp() override { previous = foundation::Paths::home(); }
  void TearDown() override {
    foundation::Paths::setHome(previous);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string previous;
  std::string dir = foundation::Paths::makeTemporaryDirectory("paths-test");
};

// The order cache and the preferences hold addresses and phone numbers: no other user of the
// machine may read the home.
TEST_F(PathsTest, TheHomeIsOwnerOnly) {
  struct Case {
    const char* what;
    unsigned before;  // 0: the home does not exist yet
    unsigned after;
  };
  const Case cases[] = {
      {"created by the app", 0, 0700},
      {"an existing home others can read", 0755, 0700},
      {"an existing home open to all", 0777, 0700},
      {"a shared folder such as /tmp", 01777, 01777},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A separate folder per case, so the mode from one case cannot carry into the next.
    const std::string home = dir + "/home" + std::to_string(n++);
    if (c.before != 0) {
      ASSERT_TRUE(std::filesystem::create_directory(home));
      // chmod sets the exact mode, which the umask does not affect.
      ASSERT_EQ(::chmod(home.c_str(), c.before), 0);
    }
    foundation::Paths::setHome(home);
    EXPECT_EQ(foundation::Paths::home(), home);
    EXPECT_EQ(modeOf(home), c.after);
    EXPECT_EQ(modeOf(foundation::Paths::documents()), 0700u);
  }
}

}  // namespace
