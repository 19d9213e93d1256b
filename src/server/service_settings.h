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
  // The merchant's Alipay account and key (PKCS#8, Base64 on one line; empty until deployed).
  static constexpr const char* kAlipayPartner = "alipay.partner";
  static constexpr const char* kAlipaySeller = "alipay.seller";
  static constexpr const char* kAlipayPrivateKey = "alipay.private_key";  // secret
  static constexpr const char* kAlipayShowUrl = "alipay.show_url";
  // The WeChat Pay merchant: id, API key, the unified-order address and the client address it is told.
  static constexpr const char* kWeChatPayMchId = "wechat_pay.mch_id";
  static constexpr const char* kWeChatPayKey = "wechat_pay.key";  // secret
  static constexpr const char* kWeChatPayUnifiedOrderUrl = "wechat_pay.unified_order_url";
  static constexpr const char* kWeChatPayClientIp = "wechat_pay.client_ip";

  // Registers the built-in values with foundation::Settings (again after a Settings reset).
  static void registerDefaults();
};

}  // namespace tlvo
