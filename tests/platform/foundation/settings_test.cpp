/*
 * Checks how Settings layers a JSON file over defaults registered in code: values loaded from the
 * file win, removing a key brings its default back, and a file that cannot be used leaves every
 * value as it was. Each test gets a fresh fixture, with its own temporary home directory that the
 * files are written into. Keys registered as secret are masked by describe, while text still
 * returns their real value.
 */
#include "platform/foundation/settings.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/paths.h"
#include "support/temp_home.h"

namespace {

using foundation::Settings;
using foundation::Value;

class SettingsTest : public ::testing::Test {
 protected:
  // These three defaults are what every test compares against after a load or a removal; the third
  // argument on the private key registers it as secret.
  void SetUp() override {
    settings.registerDefault("server.base_url", "http://127.0.0.1:8080/");
    settings.registerDefault("alipay.private_key", "-----BEGIN default key-----", true);
    settings.registerDefault("poll.seconds", 10);
  }
  // A failed write is only an EXPECT failure, so the test goes on and the loadFile that follows
  // fails on its own.
  std::string write(const std::string& name, const std::string& text) {
    std::string path = home.dir() + "/" + name;
    EXPECT_TRUE(foundation::writeFileAtomically(path, text, 0600));
    return path;
  }

  testsupport::TempHome home;
  Settings settings;
};

TEST_F(SettingsTest, FileOverridesDefaultsAndRemoveRestoresThem) {
  std::string error;
  // The file holds every scalar as text, yet number reads "2.5" as 2.5 and flag reads "yes" as
  // true; a list such as [1] is kept whole as a Value.
  ASSERT_TRUE(settings.loadFile(write("settings.json", R"({"server.base_url": "https://app.example.test/",
      "poll.seconds": "2.5", "feature.on": "yes", "extra": [1]})"),
                                &error))
      << error;
  EXPECT_EQ(settings.text("server.base_url"), "https://app.example.test/");
  EXPECT_DOUBLE_EQ(settings.number("poll.seconds"), 2.5);
  EXPECT_TRUE(settings.flag("feature.on"));
  EXPECT_EQ(settings.text("missing", "fallback"), "fallback");
  EXPECT_EQ(settings.value("extra"), Value::parse("[1]"));
  // Removing the key drops the file's override, and the registered default shows again.
  settings.remove("server.base_url");
  EXPECT_EQ(settings.text("server.base_url"), "http://127.0.0.1:8080/");
}

TEST_F(SettingsTest, UnusableFilesChangeNothing) {
  const std::pair<std::string, std::string> cases[] = {
      {"missing.json", ""},
      {"list.json", "[1, 2]"},
      {"broken.json", R"({"server.base_url": "https://half)"},
      {"empty.json", ""},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    // missing.json is never written, so loadFile finds no file; the other three exist but hold an
    // empty text, a list instead of a dictionary, or JSON cut off in a string.
    std::string path = name == "missing.json" ? home.dir() + "/missing.json" : write(name, text);
    std::string error;
    EXPECT_FALSE(settings.loadFile(path, &error));
    // Each failure names the file's path in the error text, and no default is touched.
    EXPECT_NE(error.find(path), std::string::npos);
    EXPECT_EQ(settings.text("server.base_url"), "http://127.0.0.1:8080/");
  }
}

TEST_F(SettingsTest, DescribeMasksEverySecret) {
  ASSERT_TRUE(
      settings.loadFile(write("s.json", R"({"alipay.private_key": "-----BEGIN overriding key-----"})")));
  // Setting the value before registerDefault marks the key secret still leaves it masked, so the
  // order of the two calls does not matter.
  settings.set("wechat.app_secret", "plain-override");
  settings.registerDefault("wechat.app_secret", "wx-default-secret",
                           true);  // declared secret after being set
  std::string text = settings.describe();
  // Each key is listed once, sorted, as "key = value", with any secret key shown as <secret>.
  EXPECT_EQ(text,
            "alipay.private_key = <secret>\n"
            "poll.seconds = 10\n"
            "server.base_url = http://127.0.0.1:8080/\n"
            "wechat.app_secret = <secret>\n");
  for (const char* secret : {"BEGIN", "plain-override", "wx-default-secret"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  }
  EXPECT_TRUE(settings.isSecret("alipay.private_key"));
  EXPECT_EQ(settings.text("alipay.private_key"), "-----BEGIN overriding key-----")
      << "readers still get the value";
}

}  // namespace
