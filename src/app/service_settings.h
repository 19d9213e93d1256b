#pragma once

namespace tlvo {

// The keys and ids the app hands to its service clients at launch. Each is a setting; the
// built-in values are placeholders, the deployment's own come from the settings file. Keys,
// secrets and the client key are registered secret and never shown or logged.
struct ServiceSettings {
  static constexpr const char* kAnalyticsAppKey = "analytics.app_key";                       // secret
  static constexpr const char* kCardPaymentPublishableKey = "card_payment.publishable_key";  // secret
  static constexpr const char* kBackendApplicationId = "backend.application_id";
  static constexpr const char* kBackendClientKey = "backend.client_key";  // secret
  static constexpr const char* kWeChatAppId = "wechat.app_id";
  static constexpr const char* kShareAppKey = "share.app_key";  // secret
  static constexpr const char* kShareQQAppId = "share.qq.app_id";
  static constexpr const char* kShareQQAppKey = "share.qq.app_key";  // secret
  static constexpr const char* kShareWeChatAppId = "share.wechat.app_id";
  static constexpr const char* kShareWeChatAppSecret = "share.wechat.app_secret";  // secret

  // Registers the built-in values with foundation::Settings (again after a Settings reset).
  static void registerDefaults();
};

}  // namespace tlvo
