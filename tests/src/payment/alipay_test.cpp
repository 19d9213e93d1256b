#include "payment/alipay.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "model/order.h"
#include "sandbox/merchant_keys.h"
#include "support/temp_home.h"

namespace {

using foundation::Value;
using tlvo::OrderZFB;
using tlvo::RSADataSigner;
using tlvo::RSADataVerifier;
namespace alipay = tlvo::alipay;

// One key pair for the whole file: making one takes a while.
const sandbox::RsaKeyPair& keys() {
  static const sandbox::RsaKeyPair pair = sandbox::makeRsaKeyPair(1024);
  return pair;
}

alipay::Merchant merchant() {
  return {"2088000000000001", "shop@example.invalid", keys().privateKey,
          "http://10.0.0.1:80/payment/ali-notify-result", "m.alipay.com"};
}

TEST(AlipayOrder, TheOrderStringQuotesEachSetFieldInOrder) {
  auto order = tlvo::Order::initWithAttribute({{"order_id", 0}, {"id", 103}});
  auto zfb = alipay::orderFor(*order, 12.5f, merchant());
  ASSERT_TRUE(zfb);
  EXPECT_EQ(zfb->description(),
            "partner=\"2088000000000001\"&seller_id=\"shop@example.invalid\"&out_trade_no=\"103\""
            "&subject=\"塔卢沃快跑\"&body=\"支付塔卢沃车费\"&total_fee=\"12.50\""
            "&notify_url=\"http://10.0.0.1:80/payment/ali-notify-result\"&service=\"mobile.securitypay.pay\""
            "&payment_type=\"1\"&_input_charset=\"utf-8\"&it_b_pay=\"30m\"&show_url=\"m.alipay.com\"");
  OrderZFB bare;
  bare.tradeNO = "7";
  bare.extraParams = {{"x", "a&b"}};
  EXPECT_EQ(bare.description(), "&out_trade_no=\"7\"&x=\"a&b\"");
}

TEST(AlipayOrder, TheTradeNumberIsTheOrderIdElseTheIdAndAlwaysWhole) {
  struct Case {
    Value order;
    std::optional<std::string> trade;
  } cases[] = {
      {{{"order_id", 5001}, {"id", 103}}, "5001"},
      {{{"order_id", 0}, {"id", 103}}, "103"},
      {{{"id", 103}}, "103"},
      {{{"id", 10.5}}, std::nullopt},
      {Value::object(), std::nullopt},
  };
  for (const auto& c : cases) {
    auto order = tlvo::Order::initWithAttribute(c.order);
    EXPECT_EQ(alipay::tradeNumber(*order), c.trade) << c.order.dump();
  }
  // A screen may keep a text in the field: it never enters the signed string.
  auto order = tlvo::Order::initWithAttribute({{"id", 103}});
  order->order_id = "12\"&total_fee=\"0.01";
  EXPECT_FALSE(alipay::tradeNumber(*order));
  EXPECT_FALSE(alipay::orderFor(*order, 1, merchant()));
}

TEST(AlipaySigner, TheSignatureVerifiesWithThePublicKeyAndIsEscaped) {
  testsupport::TempHome home;
  const std::string text = "partner=\"2088\"&subject=\"塔卢沃快跑\"&total_fee=\"0.50\"";
  auto sign = RSADataSigner(keys().privateKey).signString(text);
  ASSERT_TRUE(sign);
  EXPECT_EQ(sign->find_first_of("+/="), std::string::npos);
  // Undo the escape, then check with the verifier.
  std::string base64;
  for (size_t i = 0; i < sign->size(); ++i) {
    if ((*sign)[i] == '%') {
      base64 += static_cast<char>(std::stoi(sign->substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      base64 += (*sign)[i];
    }
  }
  RSADataVerifier verifier(keys().publicKey);
  EXPECT_TRUE(verifier.verifyStringWithSign(text, base64));
  EXPECT_FALSE(verifier.verifyStringWithSign(text + " ", base64));
  EXPECT_FALSE(verifier.verifyStringWithSign(text, "not base64"));
  // The key never lands in a file of the home.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.dir()))
    EXPECT_EQ(entry.path().filename().string().find("AlixPay"), std::string::npos) << entry.path();
}

TEST(AlipaySigner, AKeyThatDoesNotReadGivesNoSignature) {
  EXPECT_FALSE(RSADataSigner("").signString("x"));
  EXPECT_FALSE(RSADataSigner("MIIBbroken").signString("x"));
  EXPECT_FALSE(RSADataSigner(keys().publicKey).signString("x"));
}

TEST(AlipaySigner, ThePemKeepsLinesOf79AndNoEmptyLine) {
  const std::string key844(844, 'A');
  const std::string pem = RSADataSigner::formatPrivateKey(key844);
  EXPECT_EQ(pem.rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0u);
  const std::string body = pem.substr(28, pem.size() - 28 - 25);
  size_t lines = 0, last = 0;
  for (size_t start = 0; start < body.size();) {
    const size_t end = body.find('\n', start);
    last = end - start;
    if (++lines <= 10) {
      EXPECT_EQ(last, 79u);
    }
    start = end + 1;
  }
  EXPECT_EQ(lines, 11u);
  EXPECT_EQ(last, 54u);
  EXPECT_EQ(pem.substr(pem.size() - 25), "-----END PRIVATE KEY-----");

  const std::string exact = RSADataSigner::formatPrivateKey(std::string(158, 'B') + "\r\n");
  EXPECT_EQ(exact, "-----BEGIN PRIVATE KEY-----\n" + std::string(79, 'B') + "\n" + std::string(79, 'B') +
                       "\n-----END PRIVATE KEY-----");
}

TEST(AlipaySigner, UrlEncodingEscapesEverythingButUnreservedCharacters) {
  EXPECT_EQ(RSADataSigner::urlEncodedString("aZ09-._~!*'();:@&=+$,/?%#[] 车"),
            "aZ09-._~%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%20%E8%BD%A6");
  EXPECT_EQ(tlvo::encodeSignatureBase64(std::string("\xfb\xff", 2)), "+/8=");
  EXPECT_EQ(tlvo::decodeSignatureBase64("+/8="), std::string("\xfb\xff", 2));
}

TEST(AlipayResult, EachStatusLeadsToItsAlert) {
  struct Case {
    const char* status;
    bool rates;
    std::optional<std::string> message;
  } cases[] = {
      {"9000", true, "订单支付成功"}, {"8000", false, "订单正在处理中"}, {"4000", false, "订单支付失败"},
      {"6001", false, std::nullopt},  {"", false, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto e = alipay::resultEffect(c.status);
    EXPECT_EQ(e.rates, c.rates) << c.status;
    EXPECT_EQ(e.message, c.message) << c.status;
  }
  EXPECT_EQ(alipay::resultEffect("9000").tag, 100001);
  for (const char* status : {"9000", "8000", "4000", "6001", ""})
    EXPECT_EQ(alipay::resultEffect(status).processing, std::string(status) == "8000") << status;
}

}  // namespace
