/*
 * Builds, signs and sends a WeChat Pay unified order, then signs the parameters the client app
 * pays with. Fields travel as a WXFields map sorted by NumericKeyLess, so createMd5Sign joins them
 * in that order and genPackage writes them out as XML. sendPrepay posts that XML through the
 * transport, reads the reply with XMLHelper, and checks the reply's return code, its signature and
 * its result code. init installs the HTTP transport unless one was already set, and setKey and
 * setPayUrl must come before any signing or sending. Each step appends to debugInfo_ until
 * getDebugifo takes it and empties it; the wechat_pay functions turn amounts, nonces and WeChat
 * callbacks into texts.
 */
#include "payment/wechat_pay.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <cstdio>

#include "platform/net/http_client.h"

namespace tlvo {

namespace {

// Writes two digits per byte, high half first: byte 0x3A gives "3A" in upper case or "3a" in lower
// case.
std::string hex(const unsigned char* bytes, size_t n, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0xF];
  }
  return out;
}

std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The cast stops bytes above 127, as in UTF-8 text, from reaching isdigit as negative values,
// which it does not accept.
bool digit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The run of digits at i as its value's digits (leading zeros dropped), and where it ends.
std::string digitRun(const std::string& s, size_t& i) {
  // Moves i past the digits, then skips leading zeros while more than one digit remains: "007"
  // gives "7" and "000" gives "0".
  size_t start = i;
  while (i < s.size() && digit(s[i])) ++i;
  while (start + 1 < i && s[start] == '0') ++start;
  return s.substr(start, i - start);
}

}  // namespace

// For MD5, EVP_Digest sets length to 16, so the text has 32 digits.
std::string WXUtil::md5(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  return hex(digest, length, true);
}

// Digit runs of different lengths put the shorter first, and equal-length runs compare as texts,
// which orders them by value: "k9" comes before "k10". Other bytes compare as unsigned values.
bool NumericKeyLess::operator()(const std::string& a, const std::string& b) const {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      const std::string x = digitRun(a, i), y = digitRun(b, j);
      if (x.size() != y.size()) return x.size() < y.size();
      if (x != y) return x < y;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i, ++j;
  }
  // One side is used up here, so the one with nothing left comes first: "ab" comes before "abc".
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  return a < b;  // equal by value ("a01", "a1"): still two keys
}

// The returned function blocks its caller for up to the 5 s timeout.
payRequsestHandler::Transport payRequsestHandler::httpTransport() {
  return [](const std::string& url, const std::string& body) -> std::optional<std::string> {
    net::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = body;
    request.contentType = "text/xml";
    request.headers = {{"charset", "UTF-8"}};
    request.timeoutSeconds = 5.0;
    net::HttpResponse response = net::HttpClient::shared().sendSynchronously(request);
    if (!response.hasReply()) return std::nullopt;
    return response.body;
  };
}

bool payRequsestHandler::init(const std::string& appid, const std::string& mchid) {
  debugInfo_.clear();
  appid_ = appid;
  mchid_ = mchid;
  // A transport given earlier through setTransport is kept; init always returns true.
  if (!transport_) transport_ = httpTransport();
  return true;
}

// For {appid=a, body=, mch_id=m, sign=x} and key K, the signed text is "appid=a&mch_id=m&key=K".
std::string payRequsestHandler::createMd5Sign(const WXFields& fields) {
  std::string text;
  for (const auto& [key, value] : fields) {
    if (value.empty() || key == "sign" || key == "key") continue;
    text += key + "=" + value + "&";
  }
  text += "key=" + spkey_;
  return WXUtil::md5(text);
}

std::string payRequsestHandler::genPackage(const WXFields& fields) const {
  std::string out = "<xml>\n";
  for (const auto& [key, value] : fields) {
    if (key == "sign") continue;
    // Values are escaped but keys are written as they stand; sign is held back for the end,
    // whatever its place in the order.
    out += "<" + key + ">" + xmlEscaped(value) + "</" + key + ">\n";
  }
  auto sign = fields.find("sign");
  return out + "<sign>" + (sign == fields.end() ? "" : xmlEscaped(sign->second)) + "</sign>\n</xml>";
}

std::optional<std::string> payRequsestHandler::sendPrepay(const WXFields& fields) {
  const std::string body = genPackage(fields);
  debugInfo_ += "API链接:" + payUrl_ + "\n";
  debugInfo_ += "发送的xml:" + body + "\n";
  // Without a transport or a reply, the empty text parses to no fields, so the return_code check
  // fails with code 2.
  const auto reply = transport_ ? transport_(payUrl_, body) : std::nullopt;
  debugInfo_ += "服务器返回：\n" + reply.value_or("") + "\n\n";
  XMLHelper parser;
  parser.startParse(reply.value_or(""));
  // Copying into WXFields lets createMd5Sign rebuild the reply's signature over its fields in
  // signing order, with sign itself skipped.
  WXFields dict(parser.getDict().begin(), parser.getDict().end());
  auto field = [&](const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? std::string() : it->second;
  };
  if (field("return_code") != "SUCCESS") {
    last_errcode_ = 2;
    debugInfo_ += "接口返回错误！！！\n";
    return std::nullopt;
  }
  const std::string computed = createMd5Sign(dict);
  if (computed != field("sign")) {
    last_errcode_ = 1;
    debugInfo_ += "gen_sign=" + computed + "\n   _sign=" + field("sign") + "\n";
    debugInfo_ += "服务器返回签名验证错误！！！\n";
    return std::nullopt;
  }
  last_errcode_ = 0;
  // A failed result_code keeps code 0, since the reply passed its return-code and signature
  // checks.
  if (field("result_code") != "SUCCESS") return std::nullopt;
  debugInfo_ += "获取预支付交易标示成功！\n";
  return field("prepay_id");
}

// With now 1000 and order id "42", out_trade_no is "1000-42"; each call draws a new nonce.
WXFields payRequsestHandler::prepayFields(const Context& c) const {
  return {{"appid", appid_},
          {"mch_id", mchid_},
          {"device_info", "APP-001"},
          {"nonce_str", wechat_pay::nonce()},
          {"trade_type", "APP"},
          {"body", kBody},
          {"notify_url", c.notifyUrl},
          {"out_trade_no", std::to_string(c.now) + "-" + c.orderId},
          {"spbill_create_ip", c.clientIp},
          {"total_fee", wechat_pay::fen(c.payMoney)}};
}

std::optional<WXFields> payRequsestHandler::sendPay_demo(const Context& c) {
  WXFields prepay = prepayFields(c);
  prepay["sign"] = createMd5Sign(prepay);
  auto prepayId = sendPrepay(prepay);
  if (!prepayId) {
    debugInfo_ += std::string(wechat_pay::kPrepayFailedMessage) + "\n";
    return std::nullopt;
  }
  const std::string timestamp = std::to_string(c.now);
  // The client parameters use their own key names and a nonce made from the timestamp, and they
  // are signed with the same key as the order.
  WXFields pay = {{"appid", appid_},         {"noncestr", WXUtil::md5(timestamp)},
                  {"package", "Sign=WXPay"}, {"partnerid", mchid_},
                  {"timestamp", timestamp},  {"prepayid", *prepayId}};
  pay["sign"] = createMd5Sign(pay);
  debugInfo_ += "第二步签名成功，sign＝" + pay["sign"] + "\n";
  return pay;
}

std::string payRequsestHandler::getDebugifo() {
  std::string copy = debugInfo_;
  debugInfo_.clear();
  return copy;
}

namespace wechat_pay {

// The product is formed in float and "%.0f" rounds it: 12.5 gives "1250".
std::string fen(float yuan) {
  const float product = yuan * 100.0f;
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", product);
  return text;
}

std::string nonce() {
  unsigned char bytes[16];
  // Gives empty text when the random source fails; otherwise 32 lower-case digits.
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  return hex(bytes, sizeof bytes, false);
}

std::optional<Alert> requestAlert(RequestKind kind, const ShowMessageContent& content) {
  // Only GetMessage carries tag 1000, and Other gives no alert.
  switch (kind) {
    case RequestKind::GetMessage:
      return Alert{"微信请求App提供内容",
                   "微信请求App提供内容，App要调用sendResp:GetMessageFromWXResp返回给微信", 1000};
    case RequestKind::ShowMessage: {
      char thumb[64];
      std::snprintf(thumb, sizeof thumb, "%lu", static_cast<unsigned long>(content.thumbBytes));
      return Alert{"微信请求App显示内容",
                   "标题：" + content.title + " \n内容：" + content.description + " \n附带信息：" +
                       content.extInfo + " \n缩略图:" + thumb + " bytes\n\n",
                   0};
    }
    case RequestKind::LaunchFromWX:
      return Alert{"从微信启动", "这是从微信启动的消息", 0};
    case RequestKind::Other:
      break;
  }
  return std::nullopt;
}

ResponseEffect responseEffect(ResponseKind kind, int errCode, const std::string& errStr) {
  ResponseEffect e;
  // The error-code text stays as the message for every kind but Pay; only SendMessage and Pay get
  // a title.
  e.message = "errcode:" + std::to_string(errCode);
  if (kind == ResponseKind::SendMessage) e.title = "发送媒体消息结果";
  if (kind == ResponseKind::Pay) {
    e.title = "支付结果";
    // 0 means success and -2 means cancelled; any other code is shown together with its text.
    if (errCode == 0)
      e.message = "支付结果：成功！";
    else if (errCode == -2)
      e.message = "支付结果：支付取消！";
    else
      e.message = "支付结果：失败！retcode = " + std::to_string(errCode) + ", retstr = " + errStr;
    e.rates = errCode == 0;
  }
  return e;
}

}  // namespace wechat_pay
}  // namespace tlvo
