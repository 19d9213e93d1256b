#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tlvo {

struct Order;

// Digests of the WeChat Pay road.
struct WXUtil {
  // MD5 of the UTF-8 bytes, 32 upper-case hexadecimal digits.
  static std::string md5(const std::string& text);
};

// Reads WeChat Pay's XML reply: each child element of the document element with its whole text
// (entities and CDATA included), except one named "root" and one whose text is exactly "\n".
class XMLHelper {
 public:
  void startParse(const std::string& bytes);
  const std::map<std::string, std::string>& getDict() const { return dictionary_; }

 private:
  std::map<std::string, std::string> dictionary_;
};

// Key order of the signatures: ascending as texts, runs of digits compared by their value.
struct NumericKeyLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using WXFields = std::map<std::string, std::string, NumericKeyLess>;

// The unified-order client of one payment.
class payRequsestHandler {
 public:
  // Sends the XML body to the URL (POST) and gives the reply's bytes, or nullopt without a reply.
  using Transport =
      std::function<std::optional<std::string>(const std::string& url, const std::string& body)>;
  // The app's own: synchronous on the calling thread, 5.0 s, "Content-Type: text/xml", "charset: UTF-8".
  static Transport httpTransport();

  static constexpr const char* kBody = "支付塔卢沃车费";
  static constexpr const char* kNotifyPath = "/payment/wx-notify-result";

  bool init(const std::string& appid, const std::string& mchid);
  void setKey(const std::string& key) { spkey_ = key; }
  void setPayUrl(const std::string& url) { payUrl_ = url; }
  void setTransport(Transport transport) { transport_ = std::move(transport); }

  // The MD5 signature of the fields: sorted keys, empty values, "sign" and "key" skipped,
  // "k=v&" each, then "key=<API key>".
  std::string createMd5Sign(const WXFields& fields);
  // "<xml>\n", "<k>v</k>\n" for each field but "sign" (values escaped), "<sign>..</sign>\n</xml>".
  std::string genPackage(const WXFields& fields) const;
  // The prepay id of a sound reply; nullopt with no reply, a return_code other than SUCCESS, a
  // reply signature that differs, or a result_code other than SUCCESS.
  std::optional<std::string> sendPrepay(const WXFields& fields);

  // The unified order for the amount and order (out_trade_no "<now>-<order id>", total_fee in fen),
  // then the signed client pay parameters; nullopt when no prepay id came.
  struct Context {
    float payMoney = 0;
    std::string orderId;  // requestOrderID's text, order_id first
    long long now = 0;    // seconds since 1970
    std::string notifyUrl, clientIp;
  };
  WXFields prepayFields(const Context& context) const;
  std::optional<WXFields> sendPay_demo(const Context& context);

  // The step messages so far; emptied by the call. Never holds the key or a signed text.
  std::string getDebugifo();
  int lastErrcode() const { return last_errcode_; }

 private:
  std::string payUrl_, appid_, mchid_, spkey_, debugInfo_;
  int last_errcode_ = 0;
  Transport transport_;
};

namespace wechat_pay {

inline constexpr const char* kPrepayFailedTitle = "提示信息";
inline constexpr const char* kPrepayFailedMessage = "获取prepayid失败！";

// "%.0f" of the amount times 100 taken in single precision.
std::string fen(float yuan);
// 16 random bytes as hexadecimal.
std::string nonce();

// The alerts of the WeChat client's callbacks.
enum class RequestKind { GetMessage, ShowMessage, LaunchFromWX, Other };
enum class ResponseKind { Pay, SendMessage, Other };
struct Alert {
  std::string title, message;
  int tag = 0;
};
struct ShowMessageContent {
  std::string title, description, extInfo;
  size_t thumbBytes = 0;
};
std::optional<Alert> requestAlert(RequestKind kind, const ShowMessageContent& content = {});
struct ResponseEffect {
  bool rates = false;  // opens the rating screen (a pay response with error code 0 only)
  std::optional<std::string> title;
  std::string message;
};
ResponseEffect responseEffect(ResponseKind kind, int errCode, const std::string& errStr);

// The screen a WeChat payment was started from, while it is there, settles a pay response other than
// success itself: the payment may have been taken all the same, so it asks the app server first and
// shows the response's alert only for an order still unpaid.
class PayResponseWaiter {
 public:
  virtual ~PayResponseWaiter() = default;
  virtual void payResponseWithoutSuccess(const ResponseEffect& effect) = 0;
};

}  // namespace wechat_pay
}  // namespace tlvo
