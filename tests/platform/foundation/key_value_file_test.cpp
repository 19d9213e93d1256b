/*
 * Tests how a KeyValueFile reports write failures. A save handed to the background writer returns
 * true, but a later Durability::now save waits for that write and returns false if it failed.
 * After a failed write, the next save writes again even with no new changes. Writes are made to
 * fail by putting a plain file where the target's folder should be, and a blocking write holds the
 * background writer so the order of hand-over and waiting is fixed. A second test checks that a
 * failure recorded under one home forces no write into another.
 */
#include "platform/foundation/key_value_file.h"

#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/paths.h"
#include "support/temp_home.h"

namespace {

using foundation::Durability;
using foundation::KeyValueFile;
using foundation::Value;

// Waits for pending background writes to the path before reading, so the bytes seen are those last
// handed to the writer.
std::string contentsOf(const std::string& path) {
  foundation::waitForWritesTo(path);
  std::string data;
  foundation::readFile(path, data);
  return data;
}

// A plain file where the file's folder goes: every write of the file fails until it is removed.
void blockFolderOf(const std::string& path) {
  const auto folder = std::filesystem::path(path).parent_path();
  // The grandparent folder is made first so the plain file can be written at the folder's own
  // path.
  ASSERT_TRUE(foundation::Paths::ensureDirectory(folder.parent_path().string()));
  ASSERT_TRUE(foundation::writeFileAtomically(folder.string(), "a file where the folder goes", 0600));
}

TEST(KeyValueFileTest, ASaveForNowWaitsForTheWriteOnItsWayAndTellsItFailed) {
  testsupport::TempHome home;
  const std::string path = home.dir() + "/Library/Keychain/credentials.json";
  blockFolderOf(path);
  auto file = KeyValueFile::atPath(path);
  file->set("k", Value("v"));

  // The background writer is held while the change is handed over, and while the save for now begins.
  std::promise<void> release;
  // This write's callback blocks on the shared future, so the writer stays stuck until release is
  // set and the soon-save below queues behind it.
  foundation::writeFileInBackground(home.dir() + "/held.json", "{}", 0600,
                                    [held = release.get_future().share()](bool) { held.wait(); });
  EXPECT_TRUE(file->save(Durability::soon)) << "handed over; it fails on the writer";
  std::promise<void> saving;
  bool saved = true;
  // The signal is sent just before the call, so the main thread releases the writer no earlier
  // than the moment the now-save starts.
  std::thread end([&] {
    saving.set_value();
    saved = file->save(Durability::now);  // as at the end of the process
  });
  saving.get_future().wait();
  release.set_value();
  end.join();
  EXPECT_FALSE(saved) << "the change is on no disk";

  // Removing the plain file lets the folder be created, so the next write can succeed.
  std::filesystem::remove(std::filesystem::path(path).parent_path());
  EXPECT_TRUE(file->save(Durability::now)) << "nothing changed since, but the last write failed";
  // A fresh instance reads from disk, so this shows the value really reached the file.
  EXPECT_EQ(KeyValueFile::atPath(path)->get("k"), Value("v"));
}

TEST(KeyValueFileTest, AFailedWriteCountsOnlyForTheHomeItWasMadeIn) {
  const std::string relative = "Preferences/preferences.json";
  // The file is made before any TempHome exists, yet the test expects its path to follow whichever
  // home is current when it is used: first for the failed write, second for the reads.
  auto file = KeyValueFile::inLibrary(relative);
  testsupport::TempHome first;
  blockFolderOf(file->path());
  file->set("name", Value("first"));
  EXPECT_TRUE(file->save(Durability::soon));
  foundation::waitForFileFlushes();  // the write has failed

  testsupport::TempHome second;
  const std::string secondPath = second.dir() + "/Library/" + relative;
  ASSERT_TRUE(foundation::Paths::ensureDirectory(std::filesystem::path(secondPath).parent_path().string()));
  ASSERT_TRUE(foundation::writeFileAtomically(secondPath, R"({"name":"second"})", 0600));
  // The unsaved "first" change made under the other home is not seen; the value comes from
  // second's file.
  EXPECT_EQ(file->get("name"), Value("second"));
  EXPECT_TRUE(file->save(Durability::now));
  // Comparing exact bytes shows the file was left as written by writeFileAtomically above.
  EXPECT_EQ(contentsOf(secondPath), R"({"name":"second"})")
      << "nothing changed here: the file is not written";
}

}  // namespace
