// Arbitrary reply text through the reply envelope and the record mapping: every entry point of
// ResponseModel and the mapping of every reply record, on the value as the app reads it (bounded,
// and within its bounds the library's own reading) or, when the text is no JSON, on the text itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/batch_order.h"
#include "model/bill.h"
#include "model/common_tools.h"
#include "model/coupon_ticket.h"
#include "model/current_time.h"
#include "model/locales.h"
#include "model/order.h"
#include "model/owner.h"
#include "model/share_list_model.h"
#include "model/used_route.h"
#include "model/walk_location.h"
#include "model/walker.h"
#include "model/walker_type.h"
#include "platform/foundation/value.h"
#include "server/response_model.h"

namespace {

using foundation::Value;
using tlvo::CommonTools;
using tlvo::RecordClass;
using tlvo::ResponseModel;

const std::vector<RecordClass>& classes() {
  static const std::vector<RecordClass> all = {
      RecordClass::of<tlvo::Order>(),          RecordClass::of<tlvo::BatchOrder>(),
      RecordClass::of<tlvo::Bill>(),           RecordClass::of<tlvo::CouponTicket>(),
      RecordClass::of<tlvo::CurrentTime>(),    RecordClass::of<tlvo::Owner>(),
      RecordClass::of<tlvo::ShareListModel>(), RecordClass::of<tlvo::UsedRoute>(),
      RecordClass::of<tlvo::WalkLocation>(),   RecordClass::of<tlvo::Walker>(),
      RecordClass::of<tlvo::WalkerType>(),
  };
  return all;
}

// The node names the app reads, plus one that no reply carries.
const std::vector<std::string>& names() {
  static const std::vector<std::string> all = {
      "order",     "orders", "coupons",      "promotions",   "owner", "walker_types", "walkers",
      "locations", "total",  "current_time", "no-such-node", "",      "data",         "pagination"};
  return all;
}

// Touches what a caller reads of a mapped node.
size_t visit(const tlvo::MappedNode& node) {
  size_t seen = node.list().size();
  if (auto order = node.record<tlvo::Order>()) seen += order->batch_orders.size();
  for (const auto& order : node.records<tlvo::Order>()) seen += order->batch_orders.size();
  return seen;
}

volatile size_t sink;

void mapEverything(const Value& reply) {
  size_t seen = 0;
  auto failure = [&seen](const tlvo::ErrorText& error) { seen += error ? error->size() : 1; };
  ResponseModel::initWithAttributesAndObjClsArrayAndObjectNamesAndRequestSuccessBlockAndRequestErrorBlock(
      reply, classes(), names(),
      [&seen](const std::vector<tlvo::MappedNode>& nodes) {
        for (const auto& node : nodes) seen += visit(node);
      },
      failure);
  for (size_t i = 0; i < classes().size(); ++i) {
    ResponseModel::
        initWithSingleClassAttributesAndObjClsAndNodeNameAndRequestSuccessBlockAndRequestErrorBlock(
            reply, classes()[i], names()[i % names().size()],
            [&seen](const tlvo::MappedNode& node, const std::shared_ptr<tlvo::Pagination>& pagination) {
              seen += visit(node) + (pagination ? 1 : 0);
            },
            failure);
    seen += visit(CommonTools::initArrayWithAttributesWithObjCls(reply, classes()[i]));
    seen += visit(
        CommonTools::initArrayWithAttributesWithObjCls(foundation::valueAt(reply, "data"), classes()[i]));
  }
  ResponseModel::initWithAttributesAndRequestSuccessBlockAndRequestErrorBlock(
      reply, [&seen](const Value& whole) { seen += whole.size(); }, failure);
  ResponseModel::initWithAttributesWithErrorDataAndRequestSuccessBlockAndRequestErrorBlock(
      reply, [&seen](const Value& whole) { seen += whole.size(); },
      [&seen](const tlvo::ErrorText& error, const Value& data) {
        seen += (error ? error->size() : 0) + data.size();
      });
  if (auto model = ResponseModel::initWithAttribute(reply)) seen += model->checkStatus();
  sink = seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Value reply = foundation::parseJson(text);
  // Within its bounds the app's reading gives what the library's own gives.
  if (!reply.is_discarded() && reply.dump() != Value::parse(text, nullptr, false).dump()) __builtin_trap();
  if (reply.is_discarded()) {
    // Not JSON, or not valid UTF-8 in a string: the mapping still gets the raw text.
    mapEverything(Value(std::move(text)));
    return 0;
  }
  mapEverything(reply);
  return 0;
}
