/*
 * Checks that ServiceSettings::registerDefaults gives every service key a non-empty default and
 * marks exactly the listed ones as secret. Settings::describe must print each secret key as
 * "<secret>" and never show its value. The shared Settings is reset before and after, so the test
 * neither sees nor leaves other values.
 */
#include "server/service_settings.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/settings.h"

namespace {

using tlvo::ServiceSettings;

TEST(ServiceSettings, EveryKeyHasAPlaceholderAndSecretsStayOutOfDescribe) {
  auto& settings = foundation::Settings::shared();
  settings.reset();
  ServiceSettings::registerDefaults();
  // Each pair is a key and whether it must be secret.
  const std::vector<std::pair<const char*, bool>> cases = {
      {ServiceSettings::kAnalyticsAppKey, true},       {ServiceSettings::kCardPaymentPublishableKey, true},
      {ServiceSettings::kBackendApplicationId, false}, {ServiceSettings::kBackendClientKey, true},
      {ServiceSettings::kWeChatAppId, false},          {ServiceSettings::kShareAppKey, true},
      {ServiceSettings::kShareQQAppId, false},         {ServiceSettings::kShareQQAppKey, true},
      {ServiceSettings::kShareWeChatAppId, false},     {ServiceSettings::kShareWeChatAppSecret, true},
  };
  // A deployment's own secret must not leak either.
  settings.set(ServiceSettings::kShareWeChatAppSecret, "deployment-secret-value");
  const std::string described = settings.describe();
  for (const auto& [key, secret] : cases) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(settings.text(key).empty());
    EXPECT_EQ(settings.isSecret(key), secret);
    // A non-secret key must not show the "<secret>" marker either.
    EXPECT_EQ(described.find(std::string(key) + " = <secret>") != std::string::npos, secret);
    if (secret) {
      // This includes the value set above, so secrecy follows the key and not the registered
      // default.
      EXPECT_EQ(described.find(settings.text(key)), std::string::npos);
    }
  }
  settings.reset();
}

}  // namespace
