/*
 * Registers the built-in value of each ServiceSettings key with the shared foundation::Settings,
 * passing along whether that key is secret. Then it has the wallet service register its own
 * defaults.
 */
#include "server/service_settings.h"

#include "platform/foundation/settings.h"
#include "platform/services/wallet.h"

namespace tlvo {

void ServiceSettings::registerDefaults() {
  struct Default {
    const char* key;
    const char* value;
    bool secret;
  };
  // Each row is one key, its built-in value and its secret flag. The table is static constexpr, so
  // it is built once at compile time and reused by every call.
  static constexpr Default kDefaults[] = {
      {kAnalyticsAppKey, "placeholder-analytics-app-key", true},
      {kCardPaymentPublishableKey, "placeholder-card-payment-key", true},
      {kBackendApplicationId, "placeholder-backend-application-id", false},
      {kBackendClientKey, "placeholder-backend-client-key", true},
      {kWeChatAppId, "placeholder-wechat-app-id", false},
      {kShareAppKey, "placeholder-share-app-key", true},
      {kShareQQAppId, "placeholder-qq-app-id", false},
      {kShareQQAppKey, "placeholder-qq-app-key", true},
      {kShareWeChatAppId, "placeholder-wechat-share-app-id", false},
      {kShareWeChatAppSecret, "placeholder-wechat-app-secret", true},
      {kAlipayPartner, "2088000000000000", false},
      {kAlipaySeller, "merchant@sandbox.invalid", false},
      {kAlipayPrivateKey, "", true},
      {kAlipayShowUrl, "m.alipay.com", false},
      {kWeChatPayMchId, "1000000000", false},
      {kWeChatPayKey, "placeholdermerchantkey0000000000", true},
      {kWeChatPayUnifiedOrderUrl, "http://127.0.0.1/pay/unifiedorder", false},
      {kWeChatPayClientIp, "127.0.0.1", false},
  };
  auto& settings = foundation::Settings::shared();
  // Rows are registered in table order, and each secret flag reaches Settings unchanged.
  for (const auto& d : kDefaults) settings.registerDefault(d.key, d.value, d.secret);
  // The wallet's defaults are registered after the app's own, on every call.
  services::registerWalletDefaults();
}

}  // namespace tlvo
