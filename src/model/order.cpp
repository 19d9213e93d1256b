/*
 * Builds Order records from reply dictionaries and picks the identifier a request uses to name an
 * order. Record entries call the nested class's own initWithAttribute only for a dictionary, so a
 * bill, walker, owner or current_time node that is not one leaves its pointer null.
 */
#include "model/order.h"

#include "model/common_tools.h"
#include "model/field_table.h"

namespace tlvo {

namespace {
// recordList entries take a list of dictionaries, skipping other elements, or a single dictionary
// as a list of one; this table order is the order getPropertys reports, while key matching does
// not depend on it.
constexpr Field<Order> kFields[] = {
    TLVO_FIELD(Order, number, base_price),
    TLVO_FIELD(Order, text, destination_address),
    TLVO_FIELD(Order, number, destination_latitude),
    TLVO_FIELD(Order, number, destination_longitude),
    TLVO_FIELD(Order, number, distance_cost),
    TLVO_FIELD(Order, number, estimate_distance),
    TLVO_FIELD(Order, number, estimate_time),
    TLVO_FIELD(Order, identifier, order_id),
    TLVO_FIELD(Order, text, order_start_time),
    TLVO_FIELD(Order, number, other_fee),
    TLVO_FIELD(Order, number, payment_mode),
    TLVO_FIELD(Order, text, remark),
    TLVO_FIELD(Order, text, starting_address),
    TLVO_FIELD(Order, number, starting_latitude),
    TLVO_FIELD(Order, number, starting_longitude),
    TLVO_FIELD(Order, number, time_cost),
    TLVO_FIELD(Order, number, total_cost),
    TLVO_FIELD(Order, number, type),
    TLVO_FIELD(Order, identifier, owner_id),
    TLVO_FIELD(Order, record, bill),
    TLVO_FIELD(Order, record, estimate_bill),
    TLVO_FIELD(Order, text, created_at),
    TLVO_FIELD(Order, identifier, id),
    TLVO_FIELD(Order, text, order_broadcast_at),
    TLVO_FIELD(Order, number, rating),
    TLVO_FIELD(Order, number, status),
    TLVO_FIELD(Order, text, updated_at),
    TLVO_FIELD(Order, text, walk_completed_at),
    TLVO_FIELD(Order, recordList, walk_locations),
    TLVO_FIELD(Order, text, walk_started_at),
    TLVO_FIELD(Order, record, walker),
    TLVO_FIELD(Order, text, walker_accepted_at),
    TLVO_FIELD(Order, text, walker_arrived_at),
    TLVO_FIELD(Order, identifier, walker_id),
    TLVO_FIELD(Order, record, owner),
    TLVO_FIELD(Order, text, voice),
    TLVO_FIELD(Order, text, picture),
    TLVO_FIELD(Order, number, order_type),
    TLVO_FIELD(Order, number, payment_status),
    TLVO_FIELD(Order, recordList, batch_orders),
    TLVO_FIELD(Order, record, current_time),
    TLVO_FIELD(Order, number, owner_confirmed),
};
}  // namespace

FieldTable<Order> Order::fields() {
  return kFields;
}

// A reply that is not a dictionary still gives an Order, with every field null or empty.
std::shared_ptr<Order> Order::initWithAttribute(const foundation::Value& dict) {
  return CommonTools::filled<Order>(dict);
}

// Returns a reference into order, so the result must not outlive it. Example: order_id 0 and id 57
// gives 57 whichever is tried first; order_id 12 and id 57 gives 12 by default and 57 when Id
// comes first.
const foundation::Value& requestOrderID(const Order& order, RequestOrderIdFirst first) {
  const auto& preferred = first == RequestOrderIdFirst::OrderId ? order.order_id : order.id;
  const auto& other = first == RequestOrderIdFirst::OrderId ? order.id : order.order_id;
  return foundation::integerOf(preferred) != 0 ? preferred : other;
}

}  // namespace tlvo
