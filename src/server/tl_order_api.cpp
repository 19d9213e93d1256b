#include "server/tl_order_api.h"

#include <utility>

#include "model/coupon_ticket.h"
#include "model/order.h"
#include "model/share_list_model.h"
#include "platform/foundation/preferences.h"
#include "platform/net/reachability.h"
#include "server/afn_helper.h"
#include "server/app_hooks.h"
#include "store/user_defaults_keys.h"

namespace tlvo {

namespace {

using foundation::Value;

// The preference keys these requests read.
constexpr const char* kOwnerIdKey = UserDefaultsKeys::kUserId;
constexpr const char* kTokenKey = UserDefaultsKeys::kUserToken;
constexpr const char* kPhoneKey = UserDefaultsKeys::kPhoneNumber;

// Puts the preference under `key` into params as `name`; nothing when the preference is absent.
void addPreference(Value& params, const char* name, const char* key) {
  Value value = foundation::Preferences::standard().objectForKey(key);
  if (!value.is_null()) params[name] = std::move(value);
}

Value identityWithOrder(const Value& orderId) {
  Value params = TLOrderAPI::identityParams();
  params["order_id"] = orderId;
  return params;
}

// False, after the offline toast, when the network cannot be reached.
bool onlineOrToast() {
  if (net::Reachability::shared().isReachable()) return true;
  if (auto& showToast = appHooks().showToast) showToast(TLOrderAPI::kOfflineText);
  return false;
}

// How an operation answers a request that got no reply.
enum class Transport {
  asNoData,  // the missing reply goes to the envelope reader, which reports "暂无数据"
  asNoText,  // the failure callback runs without text
};

void send(const char* method, const char* path, const Value& params, Transport transport,
          std::function<void(const Value& reply)> read, ResponseModel::ErrorBlock failure) {
  AFNHelper::initWithRequestMethod(method)->getDataFromPathWithParamDataWithBlock(
      path, params,
      [transport, read = std::move(read), failure = std::move(failure)](
          const Value& reply, const std::optional<RequestError>& error) {
        if (error && transport == Transport::asNoText) {
          if (failure) failure(std::nullopt);
          return;
        }
        read(reply);
      });
}

void sendPlain(const char* method, const char* path, const Value& params, Transport transport,
               ResponseModel::ReplyBlock success, ResponseModel::ErrorBlock failure) {
  send(
      method, path, params, transport,
      [success, failure](const Value& reply) {
        ResponseModel::initWithAttributesAndRequestSuccessBlockAndRequestErrorBlock(reply, success, failure);
      },
      failure);
}

// The node is mapped into records on the HTTP worker; the callbacks get them on the main loop.
void sendNode(const char* method, const char* path, const Value& params, Transport transport, RecordClass cls,
              const char* node, ResponseModel::NodesBlock success, ResponseModel::ErrorBlock failure) {
  using Mapped = ResponseModel::MappedNodes;
  AFNHelper::initWithRequestMethod(method)->getDataFromPathWithParamDataMappingWithBlock<Mapped>(
      path, params,
      [cls, name = std::string(node)](const AFNHelper::Result& reading) {
        return ResponseModel::mapNodes(reading.reply, {cls}, {name});
      },
      [transport, success = std::move(success), failure = std::move(failure)](
          const Value&, const std::optional<RequestError>& error, Mapped& mapped) {
        if (error && transport == Transport::asNoText) {
          if (failure) failure(std::nullopt);
          return;
        }
        ResponseModel::deliverNodes(mapped, success, failure);
      });
}

}  // namespace

const char* runningTypeText(TLRunningType type) {
  return type == TLRunningType::Taxi ? "taxi" : "train";
}

void TLOrderAPI::orderRequestAndWithSuccessBlockAndRequestErrorBlock(const Value& params, ReplyBlock success,
                                                                     ErrorBlock failure) {
  sendPlain("POST", "owner/batch-order-created", params, Transport::asNoText, std::move(success),
            std::move(failure));
}

void TLOrderAPI::couponRequestWithRuningTypeAndWithSuccessBlockAndRequestErrorBlock(TLRunningType type,
                                                                                    NodesBlock success,
                                                                                    ErrorBlock failure) {
  Value params = identityParams();
  addPreference(params, "phone", kPhoneKey);
  params["running_type"] = runningTypeText(type);
  sendNode("POST", "coupon/coupon-list", params, Transport::asNoText, RecordClass::of<CouponTicket>(),
           "coupons", std::move(success), std::move(failure));
}

void TLOrderAPI::requestShareActivityAndRequestErrorBlock(NodesBlock success, ErrorBlock failure) {
  sendNode("GET", "promotion/promotion-list", nullptr, Transport::asNoText, RecordClass::of<ShareListModel>(),
           "promotions", std::move(success), std::move(failure));
}

void TLOrderAPI::createTaxiOrderWithParamDataSuccessBlockAndRequestErrorBlock(const Value& params,
                                                                              NodesBlock success,
                                                                              ErrorBlock failure) {
  if (!onlineOrToast()) return;
  sendNode("POST", "owner/order-created", params, Transport::asNoText, RecordClass::of<Order>(), "order",
           std::move(success), std::move(failure));
}

void TLOrderAPI::runingTaxiStateRequestAndWithSuccessBlockAndRequestErrorBlock(const Value& params,
                                                                               ReplyBlock success,
                                                                               ErrorBlock failure) {
  sendPlain("POST", "taxi/running-detail", params, Transport::asNoText, std::move(success),
            std::move(failure));
}

Value TLOrderAPI::identityParams() {
  Value params = Value::object();
  addPreference(params, "owner_id", kOwnerIdKey);
  addPreference(params, "token", kTokenKey);
  return params;
}

void TLOrderAPI::orderDetailWithOrderIDOnSuccessOnFailure(long long orderId, NodesBlock success,
                                                          ErrorBlock failure) {
  sendNode("POST", "owner/order-detail", identityWithOrder(orderId), Transport::asNoData,
           RecordClass::of<Order>(), "order", std::move(success), std::move(failure));
}

void TLOrderAPI::orderInProgressSuccessWithAnd(NodesBlock success, ErrorBlock failure) {
  sendNode("POST", "owner/order-in-progress", identityParams(), Transport::asNoData, RecordClass::of<Order>(),
           "order", std::move(success), std::move(failure));
}

void TLOrderAPI::orderHistoryWithAnd(NodesBlock success, ErrorBlock failure) {
  sendNode("POST", "owner/history", identityParams(), Transport::asNoText, RecordClass::of<Order>(), "orders",
           std::move(success), std::move(failure));
}

void TLOrderAPI::orderCancelWithOrderIDOnSuccessOnFailure(long long orderId, ReplyBlock success,
                                                          ErrorBlock failure) {
  if (orderId == 0) return;
  if (!onlineOrToast()) return;
  sendPlain("POST", "owner/order-cancelled", identityWithOrder(orderId), Transport::asNoData,
            std::move(success), std::move(failure));
}

void TLOrderAPI::terminateOrdeWithIDAndRemarkWithAnd(long long orderId, const std::string& remark,
                                                     ReplyBlock success, ErrorBlock failure) {
  Value params = identityWithOrder(orderId);
  params["remark"] = remark;
  sendPlain("POST", "owner/order-terminated", params, Transport::asNoData, std::move(success),
            std::move(failure));
}

void TLOrderAPI::ownerConfirmedRequestWithOrderIDSuccessBlockAndRequestErrorBlock(const Value& orderId,
                                                                                  NodesBlock success,
                                                                                  ErrorBlock failure) {
  if (!net::Reachability::shared().isReachable()) return;
  sendNode("POST", "owner/owner-confirmed", identityWithOrder(orderId), Transport::asNoText,
           RecordClass::of<Order>(), "order", std::move(success), std::move(failure));
}

void TLPayAPI::queryCouponRequestAndWithSuccessBlockAndRequestErrorBlock(const Value& params,
                                                                         ReplyBlock success,
                                                                         ErrorBlock failure) {
  sendPlain("POST", "coupon/coupon-list", params, Transport::asNoText, std::move(success),
            std::move(failure));
}

void TLPayAPI::useCouponRequestAndWithSuccessBlockAndRequestErrorBlock(const Value& params,
                                                                       ReplyBlock success,
                                                                       ErrorBlock failure) {
  sendPlain("POST", "coupon/coupon-used", params, Transport::asNoText, std::move(success),
            std::move(failure));
}

}  // namespace tlvo
