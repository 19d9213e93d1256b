#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "platform/foundation/clock.h"
#include "platform/foundation/value.h"
#include "sandbox/sandbox_log.h"
#include "sandbox/store.h"

namespace sandbox {

class Form;

// Error codes of the reply envelope.
enum ErrorCode : int {
  kUnknownRequest = 4000,   // a path the sandbox does not serve
  kBadParameter = 4001,     // a required parameter is missing, or a value is of the wrong kind
  kPhoneRegistered = 4002,  // registration with a phone that has an account
  kLoginExpired = 4003,     // "owner_id"/"token" missing, unknown or not matching
  kTokenExpired = 4004,     // the token is past its expiry
  kUnknownPhone = 4005,     // no account with this phone
  kWrongPassword = 4007,
  kWrongVerifyCode = 4008,     // SMS code unknown, used, stale, or not the phone's
  kUnknownOrder = 4010,        // no such order of this customer
  kOrderStateConflict = 4011,  // the order's state does not allow the request
  kCouponNotUsable = 4012,
  kServerFault = 5000,  // the request failed inside the server (its storage); HTTP status 500
};

// The reply envelope: {"success": 1, "error_code": null, "data": data} (plus "pagination" when given).
foundation::Value successReply(foundation::Value data, foundation::Value pagination = nullptr);
// {"success": 0, "error_code": code, "data": {}, "message": what went wrong}.
foundation::Value errorReply(int code, const std::string& message = "");
// The JSON text of a reply. A text the client sent that is not UTF-8 (a path, a method, a form's value)
// comes back with U+FFFD in place of its faulty bytes rather than failing the reply.
std::string envelopeText(const foundation::Value& reply);
// One page holding every row: {"page": 1, "rows": n, "total": n, "totalPage": 1}.
foundation::Value onePage(size_t rows);

// The content type of every JSON reply. With its charset it is not one of the exact types the HTTP
// library compresses: on loopback compression only costs time (at its highest quality, most of the
// time of a large reply).
inline constexpr const char* kJsonContentType = "application/json; charset=utf-8";

// Told (on the main run loop) whenever a request changed an order: the simulated drivers react.
class OrderListener {
 public:
  virtual ~OrderListener() = default;
  virtual void orderChanged(long long orderId) = 0;
};

// The app server's requests, apart from HTTP. A path (leading slashes ignored, so "/owner/x" and
// "owner/x" are the same request) and its form parameters give a reply.
//
// Identity: the paths of a signed-in customer require "owner_id" and "token" of a valid login (else 4003,
// or 4004 when the token has expired); the paths a guest may ask ("owner/walker-types",
// "owner/nearby-walkers", "taxi/running-detail", "promotion/promotion-list") check them only when sent.
// "owner/message-verify" carries the device token as "token" and no identity.
class AppServer {
 public:
  using Params = std::map<std::string, std::string>;

  struct Request {
    std::string method = "POST";
    std::string path;
    Params params;
    std::string body;
  };
  struct Response {
    int status = 200;
    std::string contentType = kJsonContentType;
    std::string body;
  };

  AppServer(std::shared_ptr<Store> store, std::shared_ptr<foundation::Clock> clock,
            std::shared_ptr<SandboxLog> log = nullptr);

  // The JSON requests of the app.
  foundation::Value handle(const std::string& path, const Params& params) const;
  // Every request: the JSON requests, the web pages (coupon rules, promotions) and the payment
  // services' notifications ("payment/ali-notify-result", "payment/wx-notify-result").
  Response respond(const Request& request) const;

  // The base URL that web addresses in replies start with ("http://127.0.0.1:<port>/").
  void setBaseUrl(const std::string& baseUrl);
  std::string baseUrl() const;
  void setOrderListener(std::weak_ptr<OrderListener> listener);
  // The keys the payment services sign their notifications with: Alipay's partner key (sandbox/
  // wallet_services.h, alipayNotifySign) and WeChat Pay's merchant key (weChatPaySign). A notification
  // without a matching "sign" is refused; without keys every one is.
  void setNotificationKeys(std::string alipayKey, std::string weChatKey);

  Store& store() const { return *store_; }
  SandboxLog& log() const { return *log_; }
  // The server's time as "yyyy-MM-dd HH:mm:ss" in its own zone (serverTime).
  std::string timeText(double secondsFromNow = 0) const;
  double now() const { return clock_->now(); }

  // Marks an order paid (a payment service's notification or coupons covering the bill). False with the
  // reason when the order is unknown, not billed, paid already, or the amount is not what is due; a
  // repeated notification of a recorded trade is accepted again.
  bool recordPayment(long long orderId, const std::string& channel, const std::string& tradeNo, double amount,
                     std::string* reason = nullptr) const;
  // Alipay's notification that the amount due of the order was paid (the admin control): "" when
  // recorded, else why not.
  std::string payAmountDue(long long orderId) const;

 private:
  enum class Identity { kNone, kOptional, kRequired };
  using Handler = foundation::Value (AppServer::*)(Form& form, long long ownerId) const;
  // A handler that writes its reply's JSON text itself, for a reply too large to build as a value
  // first.
  using TextHandler = std::string (AppServer::*)(Form& form, long long ownerId) const;
  struct Route {
    const char* path;
    Identity identity;
    Handler handler;
    TextHandler textHandler = nullptr;
  };
  static const Route kRoutes[];

  // A reply as a value, or as the JSON text a text handler wrote.
  using Answer = std::variant<foundation::Value, std::string>;
  Answer answer(const std::string& path, const Params& params) const;

  // The customer id of a valid identity; 0 with *error set otherwise.
  long long identity(const Params& params, foundation::Value* error) const;
  void notifyOrderChanged(long long orderId) const;
  foundation::Value currentTime() const;
  foundation::Value withTime(foundation::Value order) const;
  // The customer's order named by "order_id": an error reply when the parameter is missing or malformed,
  // or the order is unknown or another customer's.
  std::optional<foundation::Value> ownOrder(Form& form, long long ownerId, foundation::Value* error) const;
  std::optional<foundation::Value> checkVerifyCode(Form& form, const std::string& phone) const;
  void releaseDriver(const foundation::Value& order) const;
  std::string absoluteUrl(const std::string& path) const;

  // Account (app_server_account.cpp).
  std::string login(Form& form, long long ownerId) const;
  foundation::Value registerOwner(Form& form, long long ownerId) const;
  foundation::Value updateProfile(Form& form, long long ownerId) const;
  foundation::Value messageVerify(Form& form, long long ownerId) const;
  foundation::Value resetPassword(Form& form, long long ownerId) const;
  // Car types and drivers (app_server.cpp).
  foundation::Value walkerTypes(Form& form, long long ownerId) const;
  foundation::Value nearbyWalkers(Form& form, long long ownerId) const;
  // Orders (app_server_orders.cpp).
  foundation::Value orderCreated(Form& form, long long ownerId) const;
  foundation::Value batchOrderCreated(Form& form, long long ownerId) const;
  foundation::Value orderCancelled(Form& form, long long ownerId) const;
  std::string orderInProgress(Form& form, long long ownerId) const;
  foundation::Value orderDetail(Form& form, long long ownerId) const;
  foundation::Value track(Form& form, long long ownerId) const;
  foundation::Value orderTerminated(Form& form, long long ownerId) const;
  foundation::Value ownerConfirmed(Form& form, long long ownerId) const;
  foundation::Value setWalkerRating(Form& form, long long ownerId) const;
  std::string history(Form& form, long long ownerId) const;
  foundation::Value taxiRunningDetail(Form& form, long long ownerId) const;
  foundation::Value createOrder(Form& form, long long ownerId, foundation::Value order) const;
  // Changes the customer's order named by "order_id" unless `refusal` answers an error reply for it; replies
  // with the changed order.
  foundation::Value changeOwnOrder(Form& form, long long ownerId,
                                   const std::function<foundation::Value(const foundation::Value&)>& refusal,
                                   const std::function<void(foundation::Value&)>& change) const;
  // Coupons, promotions, pages and payments (app_server_payment.cpp).
  foundation::Value couponList(Form& form, long long ownerId) const;
  foundation::Value couponUsed(Form& form, long long ownerId) const;
  bool sameCouponsUsed(const std::string& ids, long long kind, long long orderId, long long ownerId) const;
  foundation::Value promotionList(Form& form, long long ownerId) const;
  std::optional<Response> page(const std::string& path) const;
  // The notification keys under the lock.
  std::pair<std::string, std::string> notificationKeys() const;
  Response aliNotify(const Params& params) const;
  Response wxNotify(const std::string& body) const;

  std::shared_ptr<Store> store_;
  std::shared_ptr<foundation::Clock> clock_;
  std::shared_ptr<SandboxLog> log_;
  mutable std::mutex mutex_;  // guards baseUrl_, listener_ and the notification keys
  std::string baseUrl_ = "http://127.0.0.1/";
  std::string alipayKey_;
  std::string weChatKey_;
  std::weak_ptr<OrderListener> listener_;
};

}  // namespace sandbox
