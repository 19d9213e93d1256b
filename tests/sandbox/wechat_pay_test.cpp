/*
 * Tests the sandbox WeChatPay unified-order endpoint and weChatPaySign, the signature over a field
 * map with the merchant key. Requests are written by orderXml and replies read back by
 * replyFields; the fixture's send signs a field map, posts it and checks that the reply is XML.
 * Requests with a bad signature, bad XML or a missing field get return_code FAIL and leave nothing
 * stored. Correctly signed orders that are declined still get a signed reply with result_code
 * FAIL. A good order yields a prepay in the shared Store, which a signed payment notification
 * through an AppServer then settles.
 */
#include "sandbox/wechat_pay.h"

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/clock.h"

namespace {

using foundation::Value;
using sandbox::AppServer;
using sandbox::Store;
using sandbox::WeChatPay;
using sandbox::weChatPaySign;
using Fields = std::map<std::string, std::string>;

TEST(WeChatPaySignTest, SignsTheSortedNonEmptyFieldsWithTheKey) {
  struct Case {
    const char* title;
    Fields fields;
    const char* expected;
  };
  // Expected signatures are upper-case hex. Fields named sign or key and fields with empty values
  // are expected to be left out, and with no fields only the key is signed.
  const Case cases[] = {
      {"sorted by name; sign, key and empty values left out",
       {{"b", "2"}, {"a", "1"}, {"sign", "X"}, {"key", "k"}, {"empty", ""}},
       "B41AB19144A0A94A02D36EFEF0782AA5"},  // MD5 of "a=1&b=2&key=K"
      {"runs of digits by their value", {{"a10", "x"}, {"a2", "y"}}, "6BDA05EC3F84408D4FC534179DFF20BB"},
      {"values as their UTF-8 bytes",
       {{"total_fee", "1234"}, {"body", "支付塔卢沃车费"}},
       "0EDD88CFC99497249D865A7D7C34AA6E"},
      {"nothing but the key", {}, "2C1129B9DEF095B8B55576BFFC9580BD"},
  };
  // Each case is signed with the same key, so only the field rules tell the expected values apart.
  for (const auto& c : cases) EXPECT_EQ(weChatPaySign(c.fields, "K"), c.expected) << c.title;
}

// The app's unified order: one element a line, then "sign".
std::string orderXml(const Fields& fields, const std::string& sign) {
  // Values are written without escaping and in the map's name order, with sign always last, even
  // when empty.
  std::string xml = "<xml>\n";
  for (const auto& [name, value] : fields) xml += "<" + name + ">" + value + "</" + name + ">\n";
  return xml + "<sign>" + sign + "</sign>\n</xml>";
}

// The reply's elements under "xml".
Fields replyFields(const std::string& body) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(body.c_str())) << body;
  Fields fields;
  // Only direct children of the xml element are read; for a repeated name, emplace keeps the
  // first.
  for (pugi::xml_node node : doc.child("xml").children())
    fields.emplace(node.name(), node.text().as_string());
  return fields;
}

class WeChatPayTest : public ::testing::Test {
 protected:
  // The three values fill appId, merchantId and merchantKey, in that order.
  WeChatPay::Settings settings{"wx1234567890abcdef", "1900000109", "0123456789abcdefghijklmnopqrstuv"};
  std::shared_ptr<foundation::VirtualClock> clock = std::make_shared<foundation::VirtualClock>();
  std::shared_ptr<Store> store = std::make_shared<Store>();
  std::shared_ptr<sandbox::SandboxLog> log = std::make_shared<sandbox::SandboxLog>();
  // pay is declared after the members it takes, so those are built first.
  WeChatPay pay{store, clock, log, settings};

  // A complete order. The part of the trade number after the dash is the order id the prepay
  // records, 150 by default, and the fee is 1234 cents.
  Fields order(const std::string& tradeNo = "1767225600-150", const std::string& fee = "1234") const {
    return {{"appid", settings.appId},
            {"mch_id", settings.merchantId},
            {"device_info", "APP-001"},
            {"nonce_str", "1804289383"},
            {"trade_type", "APP"},
            {"body", "支付塔卢沃车费"},
            {"notify_url", "http://127.0.0.1/payment/wx-notify-result"},
            {"out_trade_no", tradeNo},
            {"spbill_create_ip", "196.168.1.1"},
            {"total_fee", fee}};
  }
  Fields send(const Fields& fields, const std::string& key) {
    AppServer::Response reply = pay.unifiedOrder(orderXml(fields, weChatPaySign(fields, key)));
    EXPECT_EQ(reply.contentType, "application/xml");
    return replyFields(reply.body);
  }
  Fields send(const Fields& fields) { return send(fields, settings.merchantKey); }
  // A reply of return_code SUCCESS carries a signature over its other elements.
  void expectSigned(const Fields& reply) {
    // ASSERT_EQ returns from this helper only. The reply's own sign is among the fields passed in,
    // and the signing rule leaves it out.
    ASSERT_EQ(reply.at("return_code"), "SUCCESS");
    EXPECT_EQ(reply.at("sign"), weChatPaySign(reply, settings.merchantKey));
  }
};

TEST_F(WeChatPayTest, ASignedOrderGetsASignedPrepayThatTheNotificationPaysOff) {
  AppServer::Response raw = pay.unifiedOrder(orderXml(order(), weChatPaySign(order(), settings.merchantKey)));
  // The body's last seven characters must be exactly a line feed and the closing tag.
  EXPECT_EQ(raw.body.substr(raw.body.size() - 7), "\n</xml>")
      << "only a line feed before the end, so that a reader keeping the last text stores nothing for xml";
  Fields reply = replyFields(raw.body);
  expectSigned(reply);
  EXPECT_EQ(reply.at("result_code"), "SUCCESS");
  EXPECT_EQ(reply.at("appid"), settings.appId);
  EXPECT_EQ(reply.at("mch_id"), settings.merchantId);
  EXPECT_EQ(reply.at("device_info"), "APP-001");
  EXPECT_EQ(reply.at("trade_type"), "APP");
  EXPECT_FALSE(reply.at("nonce_str").empty());
  std::string prepayId = reply.at("prepay_id");
  // The prepay id must start with wx followed by the virtual clock's time as digits.
  EXPECT_EQ(prepayId.rfind("wx20260101080000", 0), 0u) << prepayId;

  auto prepay = store->prepayByTrade("1767225600-150");
  ASSERT_TRUE(prepay);
  EXPECT_EQ((*prepay)["prepay_id"], prepayId);
  EXPECT_EQ((*prepay)["order_id"], 150);
  EXPECT_EQ((*prepay)["total_fee"], 1234);
  // The same trade number asked again with the same fee returns the stored prepay; with another
  // fee it gets a signed OUT_TRADE_NO_USED.
  EXPECT_EQ(send(order()).at("prepay_id"), prepayId) << "the same order asked again";
  Fields otherFee = send(order("1767225600-150", "999"));
  expectSigned(otherFee);
  EXPECT_EQ(otherFee.at("err_code"), "OUT_TRADE_NO_USED");

  // The payment notification names the trade; the prepay names the order and the fee.
  Value billed = *store->orderRecord(101);
  billed["id"] = 150;
  billed["payment_status"] = 0;
  billed["status"] = 7;
  store->putOrder(billed);
  store->setAmountDue(150, 12.34);
  // A separate AppServer on the same store and log receives the notification and checks it with
  // the merchant key.
  AppServer server{store, clock, log};
  server.setNotificationKeys("", settings.merchantKey);
  AppServer::Response notified =
      server.respond({"POST",
                      "payment/wx-notify-result",
                      {},
                      sandbox::signedWeChatPayXml({{"return_code", "SUCCESS"},
                                                   {"result_code", "SUCCESS"},
                                                   {"out_trade_no", "1767225600-150"},
                                                   {"transaction_id", "4200001"},
                                                   {"total_fee", "1234"}},
                                                  settings.merchantKey)});
  EXPECT_NE(notified.body.find("SUCCESS"), std::string::npos) << notified.body;
  EXPECT_EQ((*store->order(150))["payment_status"], 1);

  // The log is shared by pay and server, so lines from both sides are checked.
  for (const auto& line : log->lines()) {
    EXPECT_EQ(line.find(settings.merchantKey), std::string::npos) << "the merchant key is never logged";
  }
}

TEST_F(WeChatPayTest, RefusesABadSignatureOrAMissingField) {
  struct Case {
    std::string title;
    std::string body;
    std::string returnMessage;
  };
  Fields changed = order();
  // goodSign is taken before total_fee changes, so it no longer matches the changed fields.
  std::string goodSign = weChatPaySign(changed, settings.merchantKey);
  changed["total_fee"] = "1";
  std::vector<Case> cases = {
      {"signed with another key", orderXml(order(), weChatPaySign(order(), "another-key")), "签名错误"},
      {"changed after signing", orderXml(changed, goodSign), "签名错误"},
      {"signature in lower case",
       orderXml(order(),
                [&] {
                  std::string sign = goodSign;
                  // Lower-casing leaves the signature different only in case, and it is still
                  // refused.
                  for (char& c : sign) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                  return sign;
                }()),
       "签名错误"},
      {"not XML", "appid=wx", "XML格式错误"},
      {"no xml element", "<root><appid>wx</appid></root>", "XML格式错误"},
  };
  // Each required field, whether left out or sent empty, is refused with a message naming it, even
  // though both variants carry a correct signature.
  for (const char* name : {"appid", "mch_id", "nonce_str", "body", "out_trade_no", "spbill_create_ip",
                           "total_fee", "notify_url", "trade_type"}) {
    Fields without = order();
    without.erase(name);
    cases.push_back({std::string("without ") + name,
                     orderXml(without, weChatPaySign(without, settings.merchantKey)),
                     std::string("缺少参数") + name});
    without[name] = "";
    cases.push_back({std::string("empty ") + name,
                     orderXml(without, weChatPaySign(without, settings.merchantKey)),
                     std::string("缺少参数") + name});
  }
  Fields unsigned_ = order();
  cases.push_back({"without sign",
                   [&] {
                     std::string xml = orderXml(unsigned_, "");
                     // orderXml always writes a sign element, so the empty one, 14 characters with
                     // its line feed, is cut out.
                     return xml.replace(xml.find("<sign></sign>\n"), 14, "");
                   }(),
                   "缺少参数sign"});

  for (const auto& c : cases) {
    Fields reply = replyFields(pay.unifiedOrder(c.body).body);
    EXPECT_EQ(reply["return_code"], "FAIL") << c.title;
    EXPECT_EQ(reply["return_msg"], c.returnMessage) << c.title;
    EXPECT_EQ(reply.count("prepay_id"), 0u) << c.title;
  }
  // None of the refused bodies may have stored a prepay under the default trade number.
  EXPECT_FALSE(store->prepayByTrade("1767225600-150")) << "nothing recorded";
}

TEST_F(WeChatPayTest, ASoundlySignedOrderOfTheWrongKindFailsWithASignedReply) {
  struct Case {
    const char* field;
    const char* value;
    const char* errCode;
  };
  // The fee must be whole positive cents: a decimal, zero or negative amount is refused.
  const Case cases[] = {
      {"appid", "wx0000000000000000", "APPID_MCHID_NOT_MATCH"},
      {"mch_id", "1000000000", "APPID_MCHID_NOT_MATCH"},
      {"trade_type", "JSAPI", "PARAM_ERROR"},
      {"total_fee", "12.34", "PARAM_ERROR"},
      {"total_fee", "0", "PARAM_ERROR"},
      {"total_fee", "-5", "PARAM_ERROR"},
  };
  for (const auto& c : cases) {
    Fields fields = order();
    // Each case changes one field and send signs the result, so the signature is sound and only
    // the content is at fault.
    fields[c.field] = c.value;
    Fields reply = send(fields);
    // The reply still carries return_code SUCCESS and its own signature; the refusal shows in
    // result_code and err_code.
    expectSigned(reply);
    EXPECT_EQ(reply["result_code"], "FAIL") << c.field << "=" << c.value;
    EXPECT_EQ(reply["err_code"], c.errCode) << c.field << "=" << c.value;
    EXPECT_EQ(reply.count("prepay_id"), 0u);
  }
  EXPECT_FALSE(store->prepayByTrade("1767225600-150"));
}

}  // namespace
