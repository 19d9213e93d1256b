/*
 * Tests LanguageManager::getString, which answers only from the Chinese table. Keys match exactly
 * and by case; unknown and empty keys give nullopt. The English table is built with 25 entries
 * against the Chinese 28, but lookups never use it.
 */
#include "navigation/language_manager.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using tlvo::LanguageManager;

TEST(LanguageManager, LooksUpTheChineseTable) {
  // The near-miss keys show that lookups neither strip spaces nor ignore case.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"Second", "秒"},
      {"SMS CAPTCHA", "短信验证码"},  // the one key with a space
      {"Login", "登 录"},
      {"L_userProtocol2", "<塔卢沃快跑用户协议>"},
      {"HelpMeBuy", "帮我买"},  // missing from the English table
      {"SMSCAPTCHA", std::nullopt},
      {"second", std::nullopt},
      {"Unknown", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [key, text] : cases) EXPECT_EQ(LanguageManager::getString(key), text) << key;
}

TEST(LanguageManager, EnglishTableIsBuiltButNotConsulted) {
  const tlvo::ChineseSimplifiedContent chinese;
  const tlvo::EnglishContent english;
  EXPECT_EQ(chinese.count(), 28u);
  EXPECT_EQ(english.count(), 25u);
  // The English table answers for itself when asked directly, and lacks the key "HelpMeBuy".
  EXPECT_EQ(english.getString("Second"), "S");
  EXPECT_EQ(english.getString("HelpMeBuy"), std::nullopt);
  EXPECT_EQ(LanguageManager::getString("Second"), chinese.getString("Second"));
}

}  // namespace
