/*
 * Tests the standard Preferences store. It covers typed setters and getters, an owner-only JSON
 * file under the home's Library folder, and saving at the end of the current run-loop turn. It
 * also covers text and number conversions, keys kept in the CredentialStore, per-key observers,
 * following a change of home, retrying failed writes, and starting empty from an unreadable file.
 * advance(0) runs the loop's due work without moving the virtual clock, which is where end-of-turn
 * saves happen. A separate Preferences or CredentialStore on the same path stands for a restarted
 * process reading the disk.
 */
#include "platform/foundation/preferences.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/credential_store.h"
#include "platform/foundation/paths.h"
#include "support/main_loop.h"
#include "support/temp_home.h"

namespace {

using foundation::CredentialStore;
using foundation::Preferences;
using foundation::Value;

// Waits for pending writes so the file exists, then keeps only the permission bits so 0600
// compares directly.
unsigned modeOf(const std::string& path) {
  foundation::waitForWritesTo(path);
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

std::string contentsOf(const std::string& path) {
  foundation::waitForWritesTo(path);
  std::string data;
  foundation::readFile(path, data);
  return data;
}

class PreferencesTest : public testsupport::VirtualTimeTest {
 protected:
  void SetUp() override {
    VirtualTimeTest::SetUp();
    // The home is made after the base setup and dropped before the base teardown, so each test's
    // files exist only within its own virtual-time span.
    home = std::make_unique<testsupport::TempHome>();
  }
  void TearDown() override {
    home.reset();
    VirtualTimeTest::TearDown();
  }
  // The test expects standard() to follow the current home, so each test's writes land in its own
  // TempHome.
  static Preferences& prefs() { return Preferences::standard(); }

  std::unique_ptr<testsupport::TempHome> home;
};

TEST_F(PreferencesTest, ValuesSurviveARestartInAnOwnerOnlyFile) {
  prefs().setObjectForKey("abc123", "usertoken-like");
  prefs().setObjectForKey(Value(42), "userid");
  prefs().setBoolForKey(true, "islogin");
  prefs().setDoubleForKey(22.543096, "latitude_now");
  prefs().setFloatForKey(114.5f, "longitude_now");
  // 987654321012 does not fit in 32 bits, so this checks that integers survive at 64 bits.
  prefs().setIntegerForKey(987654321012LL, "verify_id");
  prefs().setObjectForKey(Value::parse(R"({"a":[1,"b"]})"), "nested");
  prefs().setObjectForKey("gone", "removed");
  prefs().removeObjectForKey("removed");
  ASSERT_TRUE(prefs().synchronize());

  const std::string path = home->dir() + "/Library/Preferences/preferences.json";
  EXPECT_EQ(prefs().path(), path);
  EXPECT_EQ(modeOf(path), 0600u);

  // A restart: this process's store read again, and a separate reader of the same file.
  prefs().reload();
  Preferences other(path);
  for (Preferences* p : {&prefs(), &other}) {
    EXPECT_EQ(p->stringForKey("usertoken-like"), "abc123");
    EXPECT_EQ(p->objectForKey("userid"), Value(42));
    // Types must survive too: the integer stays an integer and the bool stays a bool rather than a
    // number.
    EXPECT_TRUE(p->objectForKey("userid").is_number_integer());
    EXPECT_TRUE(p->boolForKey("islogin"));
    EXPECT_TRUE(p->objectForKey("islogin").is_boolean());
    EXPECT_DOUBLE_EQ(p->doubleForKey("latitude_now"), 22.543096);
    EXPECT_FLOAT_EQ(p->floatForKey("longitude_now"), 114.5f);
    EXPECT_EQ(p->integerForKey("verify_id"), 987654321012LL);
    EXPECT_EQ(p->objectForKey("nested"), Value::parse(R"({"a":[1,"b"]})"));
    EXPECT_TRUE(p->objectForKey("removed").is_null());
  }
}

TEST_F(PreferencesTest, ChangesAreWrittenAtTheNextTurnWithoutSynchronize) {
  prefs().setObjectForKey("深圳市", "cityNow");
  Preferences reader(prefs().path());
  EXPECT_TRUE(reader.objectForKey("cityNow").is_null()) << "not written inside the call";
  // The save the change requested happens here, at the end of the turn.
  advance(0);
  reader.reload();
  EXPECT_EQ(reader.stringForKey("cityNow"), "深圳市");

  prefs().setObjectForKey("广州市", "cityNow");
  prefs().reload();  // a restart before the write loses only the last change
  EXPECT_EQ(prefs().stringForKey("cityNow"), "深圳市");
}

TEST_F(PreferencesTest, ReadingsConvertBetweenTextAndNumbers) {
  struct Case {
    Value stored;
    std::optional<std::string> text;
    double number;
    long long integer;
    bool flag;
  };
  // Each row lists the stored value, then the expected text (none for arrays and null), double,
  // integer and bool. " 7 apples" reads its leading 7. "YES" and "true" are true only as words,
  // with number 0. 0.25 truncates to integer 0 but is true. "-007" reads as -7.
  const std::vector<Case> cases = {
      {Value("12.5"), "12.5", 12.5, 12, true},
      {Value(" 7 apples"), " 7 apples", 7, 7, true},
      {Value("abc"), "abc", 0, 0, false},
      {Value("YES"), "YES", 0, 0, true},
      {Value("true"), "true", 0, 0, true},
      {Value("no"), "no", 0, 0, false},
      {Value("-007"), "-007", -7, -7, true},
      {Value("0"), "0", 0, 0, false},
      {Value(""), "", 0, 0, false},
      {Value(3), "3", 3, 3, true},
      {Value(0.25), "0.25", 0.25, 0, true},
      {Value(0), "0", 0, 0, false},
      {Value(true), "1", 1, 1, true},
      {Value(false), "0", 0, 0, false},
      {Value::parse("[1,2]"), std::nullopt, 0, 0, false},
      {Value(), std::nullopt, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.dump());
    prefs().setObjectForKey(c.stored, "k");
    EXPECT_EQ(prefs().stringForKey("k"), c.text);
    EXPECT_DOUBLE_EQ(prefs().doubleForKey("k"), c.number);
    EXPECT_EQ(prefs().integerForKey("k"), c.integer);
    EXPECT_EQ(prefs().boolForKey("k"), c.flag);
  }
}

TEST_F(PreferencesTest, SecretsLiveOnlyInTheCredentialStore) {
  // A password written by an older run into the preferences moves out when its key is declared.
  prefs().setObjectForKey("old-secret", "password");
  ASSERT_TRUE(prefs().synchronize());
  prefs().keepInCredentialStore("password");
  prefs().keepInCredentialStore("usertoken");
  // Declared keys are read through the credential store, where the old value was moved.
  EXPECT_EQ(prefs().stringForKey("password"), "old-secret");

  prefs().setObjectForKey("s3cr3t-Pass", "password");
  prefs().setObjectForKey("tok-9f8e7d", "usertoken");
  prefs().setObjectForKey("13800138000", "phoneNumber");
  ASSERT_TRUE(prefs().synchronize());
  advance(0);

  const std::string prefsText = contentsOf(prefs().path());
  const std::string credentialPath = CredentialStore::shared().path();
  EXPECT_EQ(credentialPath, home->dir() + "/Library/Keychain/credentials.json");
  const std::string credentialText = contentsOf(credentialPath);
  EXPECT_NE(prefsText.find("13800138000"), std::string::npos);
  // Even the key names must not appear in the preferences file, so declared keys leave no entry
  // there at all.
  for (const char* secret : {"s3cr3t-Pass", "tok-9f8e7d", "old-secret", "password", "usertoken"}) {
    EXPECT_EQ(prefsText.find(secret), std::string::npos) << secret;
  }
  EXPECT_NE(credentialText.find("s3cr3t-Pass"), std::string::npos);
  EXPECT_EQ(modeOf(credentialPath), 0600u);
  EXPECT_EQ(modeOf(prefs().path()), 0600u);

  prefs().reload();  // also reads the credential store again
  EXPECT_EQ(prefs().stringForKey("password"), "s3cr3t-Pass");
  // A separate instance reads the credential file directly, without the shared store's memory.
  CredentialStore separate(credentialPath);
  EXPECT_EQ(separate.stringForKey("usertoken"), "tok-9f8e7d");

  prefs().removeObjectForKey("password");
  EXPECT_TRUE(prefs().objectForKey("password").is_null());
  advance(0);
  EXPECT_EQ(contentsOf(credentialPath).find("s3cr3t-Pass"), std::string::npos)
      << "removal is written at the turn's end";
}

// Counts the files moved into a folder: every atomic write of a file there is one.
class WritesInto {
 public:
  // Non-blocking so that read returns when no events are left, which ends the loop in of().
  // IN_MOVED_TO counts renames into the folder, the last step of an atomic write.
  explicit WritesInto(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO), 0) << folder;
  }
  ~WritesInto() { ::close(fd_); }
  // The writes of the file named `name` since the last call.
  int of(const std::string& name) {
    // Waits for background writes first so that their renames are already queued as events.
    foundation::waitForFileFlushes();
    alignas(inotify_event) char buffer[4096];
    // Reads until no events remain; one read can hold several records.
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        auto* event = reinterpret_cast<inotify_event*>(p);
        // Events about the watched folder itself carry no name (len 0) and are not counted.
        if (event->len > 0) ++seen_[event->name];
        // Each record is the fixed header followed by len bytes of name.
        p += sizeof(inotify_event) + event->len;
      }
    }
    // Returns the count for name and resets it, so the next call counts only new writes; counts
    // for other names are kept.
    return std::exchange(seen_[name], 0);
  }

 private:
  int fd_;
  std::map<std::string, int> seen_;
};

TEST_F(PreferencesTest, TheChangesOfOneTurnAreWrittenTogetherWhenItEnds) {
  prefs().keepInCredentialStore("password");
  prefs().keepInCredentialStore("usertoken");
  prefs().setObjectForKey("first", "name");
  prefs().setObjectForKey("tok-0", "usertoken");
  ASSERT_TRUE(prefs().synchronize());
  foundation::waitForFileFlushes();  // the folders are made by the first writes
  const std::string prefsFolder = home->dir() + "/Library/Preferences";
  const std::string keychainFolder = home->dir() + "/Library/Keychain";
  // The watches start after the setup writes, so those writes are not counted.
  WritesInto prefsWrites(prefsFolder), secretWrites(keychainFolder);

  // Four changes in one task: two go to the preferences and two to the credential store.
  loop().post([&] {
    prefs().setObjectForKey("13800000000", "phoneNumber");
    prefs().setBoolForKey(true, "islogin");
    prefs().setObjectForKey("123456", "password");
    prefs().setObjectForKey("tok-1", "usertoken");
    EXPECT_EQ(prefsWrites.of("preferences.json") + secretWrites.of("credentials.json"), 0)
        << "nothing is written inside the turn";
  });
  advance(0);
  // All four changes together produce exactly one write of each file.
  EXPECT_EQ(prefsWrites.of("preferences.json"), 1);
  EXPECT_EQ(secretWrites.of("credentials.json"), 1);

  // A crash right after the turn: a process starting now reads both files as they are.
  Preferences reopened(prefs().path());
  CredentialStore reopenedSecrets(CredentialStore::shared().path());
  EXPECT_EQ(reopened.stringForKey("phoneNumber"), "13800000000");
  EXPECT_TRUE(reopened.boolForKey("islogin"));
  EXPECT_EQ(reopenedSecrets.stringForKey("password"), "123456");
  EXPECT_EQ(reopenedSecrets.stringForKey("usertoken"), "tok-1");

  // synchronize() writes at once, and leaves the turn's end nothing to write.
  loop().post([&] {
    prefs().setObjectForKey("second", "name");
    prefs().setObjectForKey("tok-2", "usertoken");
    ASSERT_TRUE(prefs().synchronize());
    EXPECT_EQ(Preferences(prefs().path()).stringForKey("name"), "second");
    EXPECT_EQ(CredentialStore(CredentialStore::shared().path()).stringForKey("usertoken"), "tok-2");
  });
  advance(0);
  // synchronize inside the turn wrote each file once, and the turn's end added nothing, so each
  // count is 1.
  EXPECT_EQ(prefsWrites.of("preferences.json"), 1);
  EXPECT_EQ(secretWrites.of("credentials.json"), 1);

  // A turn that changes nothing writes nothing.
  loop().post([&] { prefs().setObjectForKey("second", "name"); });
  advance(0);
  EXPECT_EQ(prefsWrites.of("preferences.json"), 0);
}

template <class T, class = void>
struct Streamable : std::false_type {};
template <class T>
struct Streamable<T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type {};
// Streamable uses SFINAE to test whether `os << value` compiles for T, so this fails the build if
// CredentialStore ever gains an operator<<.
static_assert(!Streamable<CredentialStore>::value, "credentials are never printed");

TEST_F(PreferencesTest, KeyObserversSeeChangesThroughTheApi) {
  struct City {
    std::vector<Value> seen;
    void changed(const foundation::Notification& n) { seen.push_back(n.userInfo); }
  };
  auto map = std::make_shared<City>();
  // Notification names here are keys, and the City object is held weakly.
  prefs().keyObservers().addObserver(map, "cityNow", nullptr, &City::changed);
  prefs().setObjectForKey("深圳市", "cityNow");
  prefs().setObjectForKey("深圳市", "cityNow");  // unchanged: no call
  prefs().setObjectForKey("x", "otherKey");
  prefs().removeObjectForKey("cityNow");
  // Removing a key that is already absent is also no change and makes no call.
  prefs().removeObjectForKey("cityNow");
  // userInfo carries the new value: the string, then null for the removal.
  EXPECT_EQ(map->seen, (std::vector<Value>{Value("深圳市"), Value()}));

  std::weak_ptr<City> watch = map;
  map.reset();
  EXPECT_TRUE(watch.expired());
  prefs().setObjectForKey("北京市", "cityNow");  // no observer left, no crash
}

TEST_F(PreferencesTest, StandardPreferencesFollowTheHome) {
  prefs().setObjectForKey("first", "name");
  ASSERT_TRUE(prefs().synchronize());
  const std::string firstHome = home->dir();
  {
    // Making a TempHome switches the home, and the standard store then sees that home's empty
    // file.
    testsupport::TempHome second;
    EXPECT_TRUE(prefs().objectForKey("name").is_null());
    prefs().setObjectForKey("second", "name");
    // Switching back shows the first home's saved value, not the unsaved "second".
    foundation::Paths::setHome(firstHome);
    EXPECT_EQ(prefs().stringForKey("name"), "first");
  }
  advance(0);  // the unsaved change made under the other home is dropped, not written here
  prefs().reload();
  EXPECT_EQ(prefs().stringForKey("name"), "first");
}

TEST_F(PreferencesTest, AWriteThatFailsOffTheMainThreadIsMadeAgainByTheNextSave) {
  const std::string path = prefs().path();
  const std::string folder = std::filesystem::path(path).parent_path().string();
  ASSERT_TRUE(foundation::Paths::ensureDirectory(std::filesystem::path(folder).parent_path().string()));
  // Same as blockFolderOf: a plain file sits where the folder should be.
  ASSERT_TRUE(foundation::writeFileAtomically(folder, "a file where the folder goes", 0600));
  prefs().setObjectForKey("v", "k");
  EXPECT_TRUE(prefs().synchronize()) << "handed over; the write fails on the writer";
  foundation::waitForFileFlushes();
  // The failed write left no file.
  EXPECT_FALSE(std::filesystem::exists(path));

  std::filesystem::remove(folder);
  EXPECT_TRUE(prefs().synchronize()) << "nothing changed since, but the last write failed";
  EXPECT_EQ(Preferences(path).stringForKey("k"), "v");
}

TEST_F(PreferencesTest, AnUnreadableFileStartsEmpty) {
  const std::string path = prefs().path();
  // Text that does not parse as JSON.
  ASSERT_TRUE(foundation::writeFileAtomically(path, "{not json", 0600));
  prefs().reload();
  // A parse failure leaves the store empty instead of failing.
  EXPECT_TRUE(prefs().objectForKey("anything").is_null());
  prefs().setObjectForKey("v", "k");
  EXPECT_TRUE(prefs().synchronize());
  // The next save replaces the unreadable file with valid contents.
  EXPECT_EQ(Preferences(path).stringForKey("k"), "v");
}

}  // namespace
