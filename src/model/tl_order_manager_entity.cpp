/*
 * Builds the entries of the order manager list, either from a row dictionary of the local order
 * table or from a live Order. Each factory returns a new shared entity. The row path parses the
 * creation time from text. The order path stamps the current time and keeps the Order itself in
 * `order`.
 */
#include "model/tl_order_manager_entity.h"

#include "platform/foundation/run_loop.h"
#include "util/tl_time_util.h"

namespace tlvo {

namespace {

// "yyyy-MM-dd HH:mm:ss" in the device's time zone; nothing for any other text.
std::optional<double> parseLocalTime(const foundation::Value& text) {
  // Anything other than a string, such as a missing cell, gives no date and never reaches the
  // parser.
  if (!text.is_string()) return std::nullopt;
  return TLTimeUtil::dateFromString(text.get_ref<const std::string&>());
}

}  // namespace

std::shared_ptr<TLOrderManagerEntity> TLOrderManagerEntity::initWithDict(const foundation::Value& row) {
  auto entity = std::make_shared<TLOrderManagerEntity>();
  entity->orderID = foundation::integerOf(foundation::valueAt(row, "order_id"));
  entity->startAddress = foundation::valueAt(row, "startAddress");
  entity->endAddress = foundation::valueAt(row, "destination_address");
  entity->createDate = parseLocalTime(foundation::valueAt(row, "order_created_at"));
  entity->ownerID = foundation::integerOf(foundation::valueAt(row, "owner_id"));
  entity->walkerPhone = foundation::valueAt(row, "walker_phone");
  entity->status = foundation::integerOf(foundation::valueAt(row, "status"));
  return entity;
}

std::shared_ptr<TLOrderManagerEntity> TLOrderManagerEntity::orderWithDict(const foundation::Value& row) {
  // Only an alias, so both row factories yield identical entities.
  return initWithDict(row);
}

std::shared_ptr<TLOrderManagerEntity> TLOrderManagerEntity::initWithOrder(
    const std::shared_ptr<Order>& order) {
  auto entity = std::make_shared<TLOrderManagerEntity>();
  // A null order yields an entity with ids and status at 0 and no date.
  if (!order) return entity;
  entity->orderID = foundation::integerOf(order->id);
  entity->startAddress = order->starting_address;
  entity->endAddress = order->destination_address;
  entity->createDate = foundation::RunLoop::main().now();
  entity->ownerID = foundation::integerOf(order->owner_id);
  // Without an owner, walkerPhone keeps its default. status is never set on this path, so it stays
  // 0.
  if (order->owner) entity->walkerPhone = order->owner->phone;
  entity->order = order;
  return entity;
}

}  // namespace tlvo
