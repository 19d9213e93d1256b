#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "server/response_model.h"

namespace tlvo {

// The "running_type" of the coupon list: cargo coupons ("train") or ride coupons ("taxi").
enum class TLRunningType { Train, Taxi };
// "train" or "taxi".
const char* runningTypeText(TLRunningType type);

// The app-server requests about orders, coupons and promotions that several screens share. Each
// operation sends one request through AFNHelper and hands the reply to ResponseModel, which calls the
// success or the failure callback on the main run loop, never inside the call. Either callback may be
// empty.
//
// Identity: the operations that send "owner_id" and "token" read them from the preferences of the
// signed-in customer; a value that is absent (a guest) leaves its parameter out.
//
// Replies: a "plain" operation's success gets the whole decoded reply; a "node" operation's success gets
// a list with one entry, the named node under "data" mapped to its record class (one record, or a list
// of records when the node is a list). Failures get the error text of ResponseModel ("4003" when the
// login has expired, "暂无数据" when the reply named no code).
//
// Transport failures (no reply: the failure overlay "数据请求失败" shows already): the operations that
// read a missing reply as "暂无数据" give their failure that text; every other operation calls its
// failure callback with no text (nullopt), so that a caller can always take down its loading HUD.
//
// Offline (net::Reachability not reachable), only where an operation says so: the toast
// AppTexts::kOffline for 2 s, no request and no callback.
//
// The paths are AppServerPath's, the identity RequestParams::storedIdentity().
class TLOrderAPI {
 public:
  using NodesBlock = ResponseModel::NodesBlock;
  using ReplyBlock = ResponseModel::ReplyBlock;
  using ErrorBlock = ResponseModel::ErrorBlock;

  // "owner/batch-order-created" with the caller's parameters; plain.
  static void orderRequestAndWithSuccessBlockAndRequestErrorBlock(const foundation::Value& params,
                                                                  ReplyBlock success, ErrorBlock failure);
  // "coupon/coupon-list" with "owner_id", "token", "phone" (the stored phone number, left out when
  // absent) and "running_type"; node "coupons" as CouponTicket.
  static void couponRequestWithRuningTypeAndWithSuccessBlockAndRequestErrorBlock(TLRunningType type,
                                                                                 NodesBlock success,
                                                                                 ErrorBlock failure);
  // GET "promotion/promotion-list" without parameters; node "promotions" as ShareListModel.
  static void requestShareActivityAndRequestErrorBlock(NodesBlock success, ErrorBlock failure);
  // "owner/order-created" with the caller's parameters; node "order" as Order. Offline: the toast only.
  // Whether the request went out (neither callback runs when it did not).
  static bool createTaxiOrderWithParamDataSuccessBlockAndRequestErrorBlock(const foundation::Value& params,
                                                                           NodesBlock success,
                                                                           ErrorBlock failure);
  // "taxi/running-detail" with the caller's parameters (no identity added); plain.
  static void runingTaxiStateRequestAndWithSuccessBlockAndRequestErrorBlock(const foundation::Value& params,
                                                                            ReplyBlock success,
                                                                            ErrorBlock failure);
  // "owner/order-detail" with "owner_id", "token", "order_id" (sent as given: the number, or the id as
  // an order holds it); node "order" as Order.
  static void orderDetailWithOrderIDOnSuccessOnFailure(const foundation::Value& orderId, NodesBlock success,
                                                       ErrorBlock failure);
  // "owner/order-in-progress" with "owner_id", "token"; node "order" as Order (a list of orders when
  // the node is a list).
  static void orderInProgressSuccessWithAnd(NodesBlock success, ErrorBlock failure);
  // "owner/history" with "owner_id", "token"; node "orders" as Order.
  static void orderHistoryWithAnd(NodesBlock success, ErrorBlock failure);
  // "owner/order-cancelled" with "owner_id", "token", "order_id"; plain. Order id 0: nothing at all.
  // Offline: the toast only. Whether the request went out (neither callback runs when it did not).
  static bool orderCancelWithOrderIDOnSuccessOnFailure(long long orderId, ReplyBlock success,
                                                       ErrorBlock failure);
  // "owner/order-terminated" with "owner_id", "token", "order_id", "remark"; plain.
  static void terminateOrdeWithIDAndRemarkWithAnd(long long orderId, const std::string& remark,
                                                  ReplyBlock success, ErrorBlock failure);
  // "owner/owner-confirmed" with "owner_id", "token" and "order_id" sent as given; node "order" as
  // Order. Offline: nothing at all (no toast).
  static void ownerConfirmedRequestWithOrderIDSuccessBlockAndRequestErrorBlock(
      const foundation::Value& orderId, NodesBlock success, ErrorBlock failure);
};

// The pay screen's coupon requests, with the caller's parameters unchanged; both plain.
class TLPayAPI {
 public:
  using ReplyBlock = ResponseModel::ReplyBlock;
  using ErrorBlock = ResponseModel::ErrorBlock;

  // "coupon/coupon-list".
  static void queryCouponRequestAndWithSuccessBlockAndRequestErrorBlock(const foundation::Value& params,
                                                                        ReplyBlock success,
                                                                        ErrorBlock failure);
  // "coupon/coupon-used" (the caller reads "data"/"total").
  static void useCouponRequestAndWithSuccessBlockAndRequestErrorBlock(const foundation::Value& params,
                                                                      ReplyBlock success, ErrorBlock failure);
};

}  // namespace tlvo
