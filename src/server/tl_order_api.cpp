/*
 * Builds the parameters of each order, coupon and promotion request and routes it through one of
 * two senders. sendPlain hands the whole reply to ResponseModel's plain entry point. sendNode maps
 * one named node with mapNodes on the HTTP worker and hands the result to deliverNodes. Each
 * operation's Transport choice decides what a request that failed in transport does: the envelope
 * reader reports it as "暂无数据", or the failure callback runs with no text. Some operations check
 * reachability first and then send nothing.
 */
#include "server/tl_order_api.h"

#include <utility>

#include "model/coupon_ticket.h"
#include "model/order.h"
#include "model/share_list_model.h"
#include "platform/foundation/preferences.h"
#include "platform/net/reachability.h"
#include "server/afn_helper.h"
#include "server/app_hooks.h"
#include "server/app_server_paths.h"
#include "server/app_texts.h"
#include "server/request_params.h"
#include "store/user_defaults_keys.h"

namespace tlvo {

namespace {

using foundation::Value;

// False, after the offline toast, when the network cannot be reached.
bool onlineOrToast() {
  // When the network is reachable, nothing else happens and the caller goes on to send.
  if (net::Reachability::shared().isReachable()) return true;
  // The toast hook may be unset. Then the offline case shows nothing but still returns false.
  if (auto& showToast = appHooks().showToast) showToast(AppTexts::kOffline);
  return false;
}

// How an operation answers a request that got no reply.
enum class Transport {
  asNoData,  // the missing reply goes to the envelope reader, which reports "暂无数据"
  asNoText,  // the failure callback runs without text
};

// Sends one request. With asNoText, a transport error calls only failure, with nullopt, and read
// never runs. Otherwise read gets whatever reply arrived, and the envelope reader decides.
void send(const char* method, const char* path, const Value& params, Transport transport,
          std::function<void(const Value& reply)> read, ResponseModel::ErrorBlock failure) {
  AFNHelper::initWithRequestMethod(method)->getDataFromPathWithParamDataWithBlock(
      path, params,
      [transport, read = std::move(read), failure = std::move(failure)](
          const Value& reply, const std::optional<RequestError>& error) {
        // Under asNoData an error falls through to read, so the envelope reader reports it.
        if (error && transport == Transport::asNoText) {
          // The failure callback may be empty. Then a transport failure under asNoText ends with
          // no callback at all.
          if (failure) failure(std::nullopt);
          return;
        }
        read(reply);
      });
}

// The failure block goes to two places: into read, for the envelope reader, and into send, for its
// transport-failure path.
void sendPlain(const char* method, const char* path, const Value& params, Transport transport,
               ResponseModel::ReplyBlock success, ResponseModel::ErrorBlock failure) {
  send(
      method, path, params, transport,
      [success, failure](const Value& reply) {
        // Its boolean result is dropped, so only the callbacks report the outcome.
        ResponseModel::initWithAttributesAndRequestSuccessBlockAndRequestErrorBlock(reply, success, failure);
      },
      failure);
}

// The node is mapped into records on the HTTP worker; the callbacks get them on the main loop.
void sendNode(const char* method, const char* path, const Value& params, Transport transport, RecordClass cls,
              const char* node, ResponseModel::NodesBlock success, ResponseModel::ErrorBlock failure) {
  using Mapped = ResponseModel::MappedNodes;
  // A single class with a single name is mapped, so a successful delivery's list holds exactly one
  // entry.
  AFNHelper::initWithRequestMethod(method)->getDataFromPathWithParamDataMappingWithBlock<Mapped>(
      path, params,
      [cls, name = std::string(node)](const AFNHelper::Result& reading) {
        // mapNodes runs no callbacks, so it can run here, off the main thread. Its decision
        // travels to the second lambda in Mapped.
        return ResponseModel::mapNodes(reading.reply, {cls}, {name});
      },
      [transport, success = std::move(success), failure = std::move(failure)](
          const Value&, const std::optional<RequestError>& error, Mapped& mapped) {
        // A transport error under asNoText discards whatever mapNodes produced.
        if (error && transport == Transport::asNoText) {
          if (failure) failure(std::nullopt);
          return;
        }
        // The boolean result of deliverNodes is ignored, as in sendPlain.
        ResponseModel::deliverNodes(mapped, success, failure);
      });
}

}  // namespace

const char* runningTypeText(TLRunningType type) {
  // Any value other than Taxi gives "train", which with two enumerators means Train.
  return type == TLRunningType::Taxi ? "taxi" : "train";
}

void TLOrderAPI::orderRequestAndWithSuccessBlockAndRequestErrorBlock(const Value& params, ReplyBlock success,
                                                                     ErrorBlock failure) {
  sendPlain("POST", AppServerPath::kBatchOrderCreated, params, Transport::asNoText, std::move(success),
            std::move(failure));
}

void TLOrderAPI::couponRequestWithRuningTypeAndWithSuccessBlockAndRequestErrorBlock(TLRunningType type,
                                                                                    NodesBlock success,
                                                                                    ErrorBlock failure) {
  // Starts from the stored identity; "phone" and "running_type" are added on top of it.
  Value params = RequestParams::storedIdentity();
  // The stored phone number, left out when absent.
  Value phone = foundation::Preferences::standard().objectForKey(UserDefaultsKeys::kPhoneNumber);
  // A null preference means no phone is stored. The request then has no "phone" key at all, rather
  // than a null one.
  if (!phone.is_null()) params["phone"] = std::move(phone);
  params["running_type"] = runningTypeText(type);
  sendNode("POST", AppServerPath::kCouponList, params, Transport::asNoText, RecordClass::of<CouponTicket>(),
           "coupons", std::move(success), std::move(failure));
}

void TLOrderAPI::requestShareActivityAndRequestErrorBlock(NodesBlock success, ErrorBlock failure) {
  // nullptr as params: this GET carries no parameters.
  sendNode("GET", AppServerPath::kPromotionList, nullptr, Transport::asNoText,
           RecordClass::of<ShareListModel>(), "promotions", std::move(success), std::move(failure));
}

bool TLOrderAPI::createTaxiOrderWithParamDataSuccessBlockAndRequestErrorBlock(const Value& params,
                                                                              NodesBlock success,
                                                                              ErrorBlock failure) {
  // When offline, it returns false before anything is sent, so neither callback will ever run for
  // this call.
  if (!onlineOrToast()) return false;
  sendNode("POST", AppServerPath::kOrderCreated, params, Transport::asNoText, RecordClass::of<Order>(),
           "order", std::move(success), std::move(failure));
  // True means only that the request was handed off; the outcome arrives through the callbacks.
  return true;
}

void TLOrderAPI::runingTaxiStateRequestAndWithSuccessBlockAndRequestErrorBlock(const Value& params,
                                                                               ReplyBlock success,
                                                                               ErrorBlock failure) {
  sendPlain("POST", AppServerPath::kTaxiRunningDetail, params, Transport::asNoText, std::move(success),
            std::move(failure));
}

void TLOrderAPI::orderDetailWithOrderIDOnSuccessOnFailure(const Value& orderId, NodesBlock success,
                                                          ErrorBlock failure) {
  // Under asNoData, a failed transport reaches the failure callback as "暂无数据", not as nullopt.
  sendNode("POST", AppServerPath::kOrderDetail, RequestParams::storedOrderIdentity(orderId),
           Transport::asNoData, RecordClass::of<Order>(), "order", std::move(success), std::move(failure));
}

void TLOrderAPI::orderInProgressSuccessWithAnd(NodesBlock success, ErrorBlock failure) {
  // Also asNoData: a failed transport is reported as "暂无数据".
  sendNode("POST", AppServerPath::kOrderInProgress, RequestParams::storedIdentity(), Transport::asNoData,
           RecordClass::of<Order>(), "order", std::move(success), std::move(failure));
}

void TLOrderAPI::orderHistoryWithAnd(NodesBlock success, ErrorBlock failure) {
  sendNode("POST", AppServerPath::kHistory, RequestParams::storedIdentity(), Transport::asNoText,
           RecordClass::of<Order>(), "orders", std::move(success), std::move(failure));
}

bool TLOrderAPI::orderCancelWithOrderIDOnSuccessOnFailure(long long orderId, ReplyBlock success,
                                                          ErrorBlock failure) {
  // Id 0 is refused before the reachability check, so no offline toast appears for it.
  if (orderId == 0) return false;
  if (!onlineOrToast()) return false;
  sendPlain("POST", AppServerPath::kOrderCancelled, RequestParams::storedOrderIdentity(orderId),
            Transport::asNoData, std::move(success), std::move(failure));
  return true;
}

void TLOrderAPI::terminateOrdeWithIDAndRemarkWithAnd(long long orderId, const std::string& remark,
                                                     ReplyBlock success, ErrorBlock failure) {
  Value params = RequestParams::storedOrderIdentity(orderId);
  // The remark is sent as given, empty text included.
  params["remark"] = remark;
  sendPlain("POST", AppServerPath::kOrderTerminated, params, Transport::asNoData, std::move(success),
            std::move(failure));
}

void TLOrderAPI::ownerConfirmedRequestWithOrderIDSuccessBlockAndRequestErrorBlock(const Value& orderId,
                                                                                  NodesBlock success,
                                                                                  ErrorBlock failure) {
  // When offline, it returns with no toast, and neither callback runs.
  if (!net::Reachability::shared().isReachable()) return;
  sendNode("POST", AppServerPath::kOwnerConfirmed, RequestParams::storedOrderIdentity(orderId),
           Transport::asNoText, RecordClass::of<Order>(), "order", std::move(success), std::move(failure));
}

void TLPayAPI::queryCouponRequestAndWithSuccessBlockAndRequestErrorBlock(const Value& params,
                                                                         ReplyBlock success,
                                                                         ErrorBlock failure) {
  // Uses the same path as the coupon list in TLOrderAPI, but with the caller's parameters
  // unchanged and the reply read plain.
  sendPlain("POST", AppServerPath::kCouponList, params, Transport::asNoText, std::move(success),
            std::move(failure));
}

void TLPayAPI::useCouponRequestAndWithSuccessBlockAndRequestErrorBlock(const Value& params,
                                                                       ReplyBlock success,
                                                                       ErrorBlock failure) {
  // The reply comes back whole, so the caller reads "data" and "total" itself.
  sendPlain("POST", AppServerPath::kCouponUsed, params, Transport::asNoText, std::move(success),
            std::move(failure));
}

}  // namespace tlvo
