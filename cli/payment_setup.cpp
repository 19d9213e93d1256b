// The app's payment settings for a run against the sandbox.

#include "cli/commands.h"
#include "platform/foundation/settings.h"
#include "platform/services/wallet.h"
#include "sandbox/merchant_keys.h"
#include "sandbox/server.h"
#include "server/service_settings.h"

namespace cli {

void pointPaymentsAt(const sandbox::Server& server) {
  using tlvo::ServiceSettings;
  auto& settings = foundation::Settings::shared();
  // A new 1024-bit pair is made on each call, so the app's private key matches the sandbox's
  // public key only within this run.
  const auto keys = sandbox::makeRsaKeyPair(1024);
  const auto alipay = sandbox::WalletServices::AlipayMerchant::fromSettings();
  settings.set("sandbox.alipay.public_key", keys.publicKey);
  settings.set(ServiceSettings::kAlipayPartner, alipay.partner);
  settings.set(ServiceSettings::kAlipaySeller, alipay.seller);
  settings.registerDefault(ServiceSettings::kAlipayPrivateKey, "", true);
  settings.set(ServiceSettings::kAlipayPrivateKey, keys.privateKey);
  // The WeChat values are read from the running sandbox's pay service, so the app's app id,
  // merchant id and key are the ones that service holds.
  const auto& wechat = server.wechatPay().settings();
  settings.set(ServiceSettings::kWeChatAppId, wechat.appId);
  settings.set(ServiceSettings::kWeChatPayMchId, wechat.merchantId);
  settings.registerDefault(ServiceSettings::kWeChatPayKey, "", true);
  settings.set(ServiceSettings::kWeChatPayKey, wechat.merchantKey);
  // The unified order and both wallet services are paths under the same sandbox base URL.
  const std::string base = server.baseUrl();
  settings.set(ServiceSettings::kWeChatPayUnifiedOrderUrl, base + sandbox::WeChatPay::kPath);
  settings.set(services::kAlipayServiceUrlSetting, base + sandbox::WalletServices::kAlipayPath);
  settings.set(services::kWeChatPayServiceUrlSetting, base + sandbox::WalletServices::kWeChatPath);
}

}  // namespace cli
