/*
 * Tests the sandbox WalletServices payment endpoints. Alipay orders are signed here with RSA/SHA-1
 * by a single key pair, whose public half the fixture puts into the shared settings for each test
 * and takes out afterwards. WeChat Pay requests are signed with the merchant key of a default
 * WeChatPay::Settings. Both routes go through an AppServer over a seeded Store and a virtual
 * clock, and paid reads back the order's payment status.
 */
#include "sandbox/wallet_services.h"

#include <openssl/evp.h>

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/clock.h"
#include "platform/foundation/settings.h"
#include "sandbox/merchant_keys.h"

namespace {

using foundation::Value;
using sandbox::AppServer;
using sandbox::Store;
using sandbox::WalletServices;

const sandbox::RsaKeyPair& keys() {
  // Made once and kept, so the public key in the settings and the private key used for signing
  // belong to the same pair.
  static const sandbox::RsaKeyPair pair = sandbox::makeRsaKeyPair(1024);
  return pair;
}

// The Base64 RSA/SHA-1 signature of the text, as a merchant makes it.
std::string sign(const std::string& text, const std::string& privateKey) {
  // The key is Base64 DER. A buffer the size of the Base64 text is more than the decoded bytes
  // need, and d2i_AutoPrivateKey works out the key type.
  std::string der(privateKey.size(), '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                          reinterpret_cast<const unsigned char*>(privateKey.data()),
                          static_cast<int>(privateKey.size()));
  der.resize(static_cast<size_t>(n));
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(d2i_AutoPrivateKey(nullptr, &p, n), EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestSignInit(md.get(), nullptr, EVP_sha1(), nullptr, key.get());
  // Room for a signature of up to 2048 bits; the 1024-bit keys here give 128 bytes.
  unsigned char signature[256];
  size_t length = sizeof signature;
  EVP_DigestSign(md.get(), signature, &length, reinterpret_cast<const unsigned char*>(text.data()),
                 text.size());
  // Base64 takes 4 characters for every 3 bytes, plus the terminating NUL that EVP_EncodeBlock
  // writes. For 128 bytes that is 173, cut back to the 172 it returns.
  std::string out(4 * ((length + 2) / 3) + 1, '\0');
  out.resize(static_cast<size_t>(
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), signature, static_cast<int>(length))));
  return out;
}

std::string escaped(const std::string& base64) {
  std::string out;
  // Only the three Base64 characters that carry meaning in form-encoded text are escaped.
  for (char c : base64) out += c == '+' ? "%2B" : c == '/' ? "%2F" : c == '=' ? "%3D" : std::string(1, c);
  return out;
}

class WalletServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { foundation::Settings::shared().set("sandbox.alipay.public_key", keys().publicKey); }
  void TearDown() override { foundation::Settings::shared().remove("sandbox.alipay.public_key"); }

  // Members are built in declaration order, so clock and store exist before app, and app before
  // wallet.
  std::shared_ptr<foundation::VirtualClock> clock = std::make_shared<foundation::VirtualClock>();
  std::shared_ptr<Store> store = std::make_shared<Store>();
  AppServer app{store, clock};
  sandbox::WeChatPay::Settings wechat;
  WalletServices wallet{app, wechat};

  static std::string order(const std::string& trade, const std::string& fee,
                           const std::string& partner = "2088000000000000") {
    return "partner=\"" + partner + "\"&seller_id=\"merchant@sandbox.invalid\"&out_trade_no=\"" + trade +
           "\"&subject=\"塔卢沃快跑\"&total_fee=\"" + fee +
           "\"&notify_url=\"http://h:80/payment/ali-notify-result\"";
  }
  Value alipay(const std::string& orderString, const std::string& key) {
    // The signature covers only the order part; sign and sign_type are appended after it.
    const std::string signedString =
        orderString + "&sign=\"" + escaped(sign(orderString, key)) + "\"&sign_type=\"RSA\"";
    return Value::parse(wallet.alipayPay({{"order", signedString}}).body);
  }
  bool paid(long long id) { return foundation::integerOf((*store->order(id))["payment_status"]) == 1; }
};

TEST_F(WalletServicesTest, AlipayTakesOnlyTheMerchantsSignedOrderForTheAmountDue) {
  struct Case {
    const char* what;
    std::string order;
    std::string key;
  } refused[] = {
      {"another key", order("103", "55.40"), sandbox::makeRsaKeyPair(1024).privateKey},
      {"another partner", order("103", "55.40", "2088999999999999"), keys().privateKey},
      {"not the amount due", order("103", "0.01"), keys().privateKey},
      {"an unknown order", order("999", "55.40"), keys().privateKey},
  };
  // Every refused case is tried before the good one, and order 103 must stay unpaid after each.
  for (const auto& c : refused) {
    EXPECT_EQ(alipay(c.order, c.key)["success"], 0) << c.what;
    EXPECT_FALSE(paid(103)) << c.what;
  }
  EXPECT_EQ(Value::parse(wallet.alipayPay({{"order", order("103", "55.40")}}).body)["success"], 0)
      << "unsigned";
  // A signed part changed after signing.
  std::string tampered = order("103", "55.40") + "&sign=\"" +
                         escaped(sign(order("103", "0.01"), keys().privateKey)) + "\"&sign_type=\"RSA\"";
  EXPECT_EQ(Value::parse(wallet.alipayPay({{"order", tampered}}).body)["success"], 0);

  // 55.40 is order 103's amount due. Paying it a second time still answers success but records no
  // second payment.
  EXPECT_EQ(alipay(order("103", "55.40"), keys().privateKey)["success"], 1);
  EXPECT_TRUE(paid(103));
  EXPECT_EQ(alipay(order("103", "55.40"), keys().privateKey)["success"], 1) << "the same payment again";
  EXPECT_EQ(store->payments(103).size(), 1u);
}

TEST_F(WalletServicesTest, WeChatTakesASignedPayRequestForAKnownPrepay) {
  // The prepay's total_fee is in cents: 5540 becomes the amount of 55.4 checked below.
  store->addPrepay(
      {{"prepay_id", "wx1"}, {"out_trade_no", "1767225600-103"}, {"order_id", 103}, {"total_fee", 5540}});
  std::map<std::string, std::string> request = {{"appid", wechat.appId},     {"partnerid", wechat.merchantId},
                                                {"prepayid", "wx1"},         {"noncestr", "n"},
                                                {"timestamp", "1767225600"}, {"package", "Sign=WXPay"}};
  auto send = [&](std::map<std::string, std::string> fields, bool signIt = true) {
    // The signature is made over the fields as they stand, so each changed copy is signed afresh
    // unless signIt is false.
    if (signIt) fields["sign"] = sandbox::weChatPaySign(fields, wechat.merchantKey);
    return Value::parse(wallet.wechatPay(AppServer::Params(fields.begin(), fields.end())).body)["success"];
  };
  auto unknown = request;
  unknown["prepayid"] = "wx2";
  auto otherApp = request;
  otherApp["appid"] = "wx9";
  auto unsignedRequest = request;
  unsignedRequest["sign"] = "BAD";
  EXPECT_EQ(send(unknown), 0);
  EXPECT_EQ(send(otherApp), 0);
  // Sent as it is, so its sign of "BAD" matches nothing.
  EXPECT_EQ(send(unsignedRequest, false), 0);
  EXPECT_FALSE(paid(103));
  EXPECT_EQ(send(request), 1);
  EXPECT_TRUE(paid(103));
  EXPECT_EQ(store->payments(103).at(0)["amount"], 55.4);
}

}  // namespace
