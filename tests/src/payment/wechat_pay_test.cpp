/*
 * Tests the payment request handler against fixed vectors. It covers signing over sorted fields,
 * yuan-to-fen conversion, nonce generation, parsing and building the XML bodies, and the prepay
 * exchange. The prepay tests inject a transport lambda that records the sent body and returns a
 * canned reply. That reply is signed with the sandbox signer, so the handler's verification is
 * checked against a separate implementation. Each prepay case also asserts that debug text never
 * reveals the signing key and is emptied once read.
 */
#include "payment/wechat_pay.h"

#include <string>

#include <gtest/gtest.h>

#include "sandbox/wechat_pay.h"

namespace {

using tlvo::payRequsestHandler;
using tlvo::WXFields;
namespace wechat_pay = tlvo::wechat_pay;

// Shared by the handler, the sandbox signer and the leak checks; the checks search debug text for
// this exact value, so it must not occur inside any expected message.
constexpr const char* kKey = "k3y";

// Builds a fresh handler per test with app id wx1 and merchant id 42, the values the signing
// vector below expects; the transport is set before init, and the pay URL is a loopback address on
// port 1.
payRequsestHandler handler(payRequsestHandler::Transport transport = nullptr) {
  payRequsestHandler h;
  h.setTransport(std::move(transport));
  h.init("wx1", "42");
  h.setKey(kKey);
  h.setPayUrl("http://127.0.0.1:1/pay/unifiedorder");
  return h;
}

TEST(WeChatSign, TheSignatureMatchesAVectorMadeOutsideTheCode) {
  // printf 'a2=x&a10=y&appid=wx1&body=车费&mch_id=42&key=k3y' | md5sum
  auto h = handler();
  WXFields fields = {{"mch_id", "42"}, {"a10", "y"},  {"appid", "wx1"}, {"body", "车费"},
                     {"a2", "x"},      {"empty", ""}, {"sign", "S"},    {"key", "K"}};
  // As the vector's plain text shows, the empty value and the sign and key fields are left out, a2
  // runs before a10, the key is appended last, and the digest is compared in uppercase hex.
  EXPECT_EQ(h.createMd5Sign(fields), "2A4A1E7761FA9DEC7F8629C9FEF82465");
  // Checks the plain MD5 helper on its own, also in uppercase hex, so a failure above can be
  // traced either to field handling or to hashing.
  EXPECT_EQ(tlvo::WXUtil::md5("20261212"), "5B9C3FC97F1A61776D14C896033B090E");
}

TEST(WeChatSign, KeysSortWithDigitRunsByValue) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  } cases[] = {{"a2", "a10", true},     {"a10", "a2", false},
               {"appid", "body", true}, {"nonce_str", "notify_url", true},
               {"a02", "a2", true},     {"a", "a1", true}};
  // Digit runs compare as numbers, so a2 sorts before a10; a02 still sorts before a2 although both
  // runs have the same value, and a key sorts before its own extension.
  for (const auto& c : cases) EXPECT_EQ(tlvo::NumericKeyLess()(c.a, c.b), c.less) << c.a << " " << c.b;
  // The two requests' fields in signing order.
  auto h = handler();
  std::string order;
  // The second and third arguments form out_trade_no as third-dash-second, as the prepay test
  // below shows with 7 and 103 giving 7-103.
  for (const auto& [key, value] :
       h.prepayFields({12.34f, "103", 1700000000, "http://h/payment/wx-notify-result", "127.0.0.1"}))
    order += key + ",";
  // None of the ten keys holds a digit, so this order is plain alphabetical; sign is absent
  // because it is computed over these fields.
  EXPECT_EQ(order,
            "appid,body,device_info,mch_id,nonce_str,notify_url,out_trade_no,spbill_create_ip,total_fee,"
            "trade_type,");
}

TEST(WeChatSign, FenIsTheSinglePrecisionProductRounded) {
  struct Case {
    float yuan;
    const char* fen;
  } cases[] = {{12.34f, "1234"},
               {0.29f, "29"},
               {19.99f, "1999"},
               {0.5f, "50"},
               {0, "0"},
               // 1234.5 in single precision rounds to even; the double product, 1234.50003, rounds up.
               {12.345f, "1234"}};
  // Each case is the float product of yuan and 100 rounded to a whole number and printed without a
  // decimal point; zero yields 0.
  for (const auto& c : cases) EXPECT_EQ(wechat_pay::fen(c.yuan), c.fen) << c.yuan;
  // The nonce is 32 characters and two calls differ, so it is not derived from a fixed input.
  EXPECT_EQ(wechat_pay::nonce().size(), 32u);
  EXPECT_NE(wechat_pay::nonce(), wechat_pay::nonce());
}

TEST(WeChatXml, TheReplyKeepsWholeTextsAndSkipsRootAndBareLineFeeds) {
  tlvo::XMLHelper parser;
  parser.startParse(
      "<xml>\n<return_code><![CDATA[SUCCESS]]></return_code>\n<body>a &amp; b</body>\n<root>r</root>\n"
      "<blank>\n</blank>\n<prepay_id>wx1</prepay_id>\n</xml>");
  // CDATA is unwrapped and &amp; decoded; the element named root and the element whose text is a
  // single line feed are dropped, leaving three entries.
  EXPECT_EQ(parser.getDict(), (std::map<std::string, std::string>{
                                  {"return_code", "SUCCESS"}, {"body", "a & b"}, {"prepay_id", "wx1"}}));
  parser.startParse("<xml><a>1</a><b>2</b></xml>");
  // Only the second document's two entries remain, so each startParse discards the previous
  // result.
  EXPECT_EQ(parser.getDict().size(), 2u);
  parser.startParse("not xml");
  // Input that is not XML yields an empty map rather than an error.
  EXPECT_TRUE(parser.getDict().empty());
}

TEST(WeChatXml, ThePackageEscapesValuesAndEndsWithTheSign) {
  auto h = handler();
  // Elements come out one per line with < and & escaped, and sign is written last.
  EXPECT_EQ(h.genPackage({{"body", "a<b&c"}, {"sign", "S"}, {"appid", "wx1"}}),
            "<xml>\n<appid>wx1</appid>\n<body>a&lt;b&amp;c</body>\n<sign>S</sign>\n</xml>");
}

// A reply as the merchant interface signs it.
std::string reply(std::map<std::string, std::string> fields, bool sign = true) {
  // The signature covers the fields as given, before sign is inserted; with sign false, a caller's
  // own sign field stays as passed. std::map iterates keys in order, so elements appear sorted,
  // and values are written unescaped.
  if (sign) fields["sign"] = sandbox::weChatPaySign(fields, kKey);
  std::string xml = "<xml>\n";
  for (const auto& [k, v] : fields) xml += "<" + k + ">" + v + "</" + k + ">\n";
  return xml + "</xml>";
}

TEST(WeChatPrepay, EachReplyLeadsToItsOutcomeAndNoDebugTextHoldsTheKey) {
  struct Case {
    const char* what;
    std::optional<std::string> reply;
    bool paid;
    int errcode;
    const char* debugHas;
  } cases[] = {
      {"no reply", std::nullopt, false, 2, "接口返回错误！！！\n获取prepayid失败！\n"},
      {"return_code FAIL", reply({{"return_code", "FAIL"}, {"return_msg", "签名错误"}}, false), false, 2,
       "接口返回错误！！！"},
      {"a bad signature",
       reply({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"prepay_id", "wx9"}, {"sign", "BAD"}},
             false),
       false, 1, "服务器返回签名验证错误！！！"},
      {"result_code FAIL",
       reply({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "PARAM_ERROR"}}), false, 0,
       "获取prepayid失败！"},
      {"success", reply({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"prepay_id", "wx9"}}), true,
       0, "第二步签名成功"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string sentBody;
    // The transport records the request body and returns the case's canned reply, with nullopt
    // standing for no answer at all.
    auto h = handler([&](const std::string&, const std::string& body) {
      sentBody = body;
      return c.reply;
    });
    auto pay = h.sendPay_demo({0.5f, "103", 7, "http://h/payment/wx-notify-result", "127.0.0.1"});
    EXPECT_EQ(pay.has_value(), c.paid);
    // The cases set 2 for no reply or return_code FAIL, 1 for a bad signature, and 0 once the
    // signature verifies, even when result_code is FAIL.
    EXPECT_EQ(h.lastErrcode(), c.errcode);
    const std::string debug = h.getDebugifo();
    EXPECT_NE(debug.find(c.debugHas), std::string::npos) << debug;
    // The signing string ends in key=, so neither that pair nor the bare key may appear in debug
    // output.
    EXPECT_EQ(debug.find("key=k3y"), std::string::npos);
    EXPECT_EQ(debug.find(kKey), std::string::npos);
    // A second read returns empty, so reading the debug text consumes it.
    EXPECT_TRUE(h.getDebugifo().empty());
    // 0.5 yuan becomes total_fee 50, and out_trade_no joins 7 and 103 with a dash.
    EXPECT_NE(sentBody.find("<total_fee>50</total_fee>"), std::string::npos);
    EXPECT_NE(sentBody.find("<out_trade_no>7-103</out_trade_no>"), std::string::npos);
    if (!pay) continue;
    // printf 'noncestr=...' is the MD5 of the time stamp; the pay request is signed over its six fields.
    EXPECT_EQ((*pay)["noncestr"], tlvo::WXUtil::md5("7"));
    EXPECT_EQ((*pay)["prepayid"], "wx9");
    EXPECT_EQ((*pay)["package"], "Sign=WXPay");
    // The pay map is copied into a std::map, the type the sandbox signer takes, to recheck the
    // client-side pay signature.
    std::map<std::string, std::string> plain(pay->begin(), pay->end());
    EXPECT_EQ((*pay)["sign"], sandbox::weChatPaySign(plain, kKey));
  }
}

TEST(WeChatCallbacks, OnlyAPaySuccessRates) {
  using K = wechat_pay::ResponseKind;
  struct Case {
    K kind;
    int code;
    std::optional<std::string> title;
    std::string message;
    bool rates;
  } cases[] = {
      {K::Pay, 0, "支付结果", "支付结果：成功！", true},
      {K::Pay, -2, "支付结果", "支付结果：支付取消！", false},
      {K::Pay, -1, "支付结果", "支付结果：失败！retcode = -1, retstr = 错误", false},
      {K::SendMessage, 0, "发送媒体消息结果", "errcode:0", false},
      {K::Other, 0, std::nullopt, "errcode:0", false},
  };
  for (const auto& c : cases) {
    // Only a Pay kind with code 0 rates; -2 reads as cancelled, and other codes quote the code and
    // the string passed in; kind Other has no title.
    const auto e = wechat_pay::responseEffect(c.kind, c.code, "错误");
    EXPECT_EQ(e.title, c.title);
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(e.rates, c.rates);
  }
  using R = wechat_pay::RequestKind;
  EXPECT_EQ(wechat_pay::requestAlert(R::GetMessage)->tag, 1000);
  // ShowMessage formats the title, description, extra text and thumbnail size in bytes from the
  // supplied fields; Other yields no alert.
  EXPECT_EQ(wechat_pay::requestAlert(R::ShowMessage, {"t", "d", "e", 12})->message,
            "标题：t \n内容：d \n附带信息：e \n缩略图:12 bytes\n\n");
  EXPECT_EQ(wechat_pay::requestAlert(R::LaunchFromWX)->title, "从微信启动");
  EXPECT_FALSE(wechat_pay::requestAlert(R::Other));
}

}  // namespace
