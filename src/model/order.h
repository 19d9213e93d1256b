#pragma once

#include <memory>
#include <vector>

#include "model/base_domain.h"
#include "model/batch_order.h"
#include "model/bill.h"
#include "model/current_time.h"
#include "model/owner.h"
#include "model/walk_location.h"
#include "model/walker.h"

namespace tlvo {

// The state of an order ("status", and "orderState" of the order events). Cargo and taxi
// orders share the numbering.
enum TLOrderStatus : int {
  TLOrderStatusCancelled = -3,
  TLOrderStatusDriverCancelled = -2,  // the reason is in remark
  TLOrderStatusNotAccepted = -1,
  TLOrderStatusNone = 0,  // rows the app writes to the local order table start with 0
  TLOrderStatusBroadcasting = 1,
  TLOrderStatusAccepted = 2,  // cargo only; a taxi order is accepted straight into 3
  TLOrderStatusStarted = 3,
  TLOrderStatusDriverArrived = 4,
  TLOrderStatusUnderway = 5,
  TLOrderStatusArrived = 6,
  TLOrderStatusAwaitingPayment = 7,
  TLOrderStatusAwaitingOwnerRating = 8,
  TLOrderStatusAwaitingDriverRating = 9,
  TLOrderStatusCompleted = 10,
};

// When the customer pays ("payment_mode"). Requests carry it as "payment": 1 is
// "after_trip", 2 is "before_trip".
enum TLPaymentMode : int {
  TLPaymentModeAfterTrip = 1,
  TLPaymentModeBeforeTrip = 2,
};

// "payment_status": 0 not paid, 1 paid.
enum TLPaymentStatus : int {
  TLPaymentStatusUnpaid = 0,
  TLPaymentStatusPaid = 1,
};

// An order as the app server sends it, or as the booking screens build it. Several screens
// hold and change the same order, so orders live in std::shared_ptr<Order>.
// Number fields hold a number (or null when absent; a screen may store another value in one);
// text fields hold what the reply sent. Nested records are null and lists empty when absent.
struct Order : BaseDomain {
  foundation::Value base_price;             // number
  foundation::Value destination_address;    // text
  foundation::Value destination_latitude;   // number
  foundation::Value destination_longitude;  // number
  foundation::Value distance_cost;          // number
  foundation::Value estimate_distance;      // number: km
  foundation::Value estimate_time;          // number
  foundation::Value order_id;               // number: the second identifier (requestOrderID)
  foundation::Value order_start_time;       // text
  foundation::Value other_fee;              // number: the tip
  foundation::Value payment_mode;           // number: TLPaymentMode
  foundation::Value remark;                 // text
  foundation::Value starting_address;       // text
  foundation::Value starting_latitude;      // number
  foundation::Value starting_longitude;     // number
  foundation::Value time_cost;              // number
  foundation::Value total_cost;             // number
  foundation::Value type;                   // number: car-type id; TLCarTypeTaxi is the taxi
  foundation::Value owner_id;               // number
  std::shared_ptr<Bill> bill;
  std::shared_ptr<Bill> estimate_bill;
  foundation::Value created_at;          // text
  foundation::Value id;                  // number
  foundation::Value order_broadcast_at;  // text
  foundation::Value rating;              // number
  foundation::Value status;              // number: TLOrderStatus
  foundation::Value updated_at;          // text
  foundation::Value walk_completed_at;   // text
  std::vector<std::shared_ptr<WalkLocation>> walk_locations;
  foundation::Value walk_started_at;  // text
  std::shared_ptr<Walker> walker;
  foundation::Value walker_accepted_at;  // text
  foundation::Value walker_arrived_at;   // text
  foundation::Value walker_id;           // number
  std::shared_ptr<Owner> owner;
  foundation::Value voice;           // text
  foundation::Value picture;         // text
  foundation::Value order_type;      // number
  foundation::Value payment_status;  // number: TLPaymentStatus
  std::vector<std::shared_ptr<BatchOrder>> batch_orders;
  std::shared_ptr<CurrentTime> current_time;
  foundation::Value owner_confirmed;  // number

  static std::shared_ptr<Order> initWithAttribute(const foundation::Value& dict);
  static FieldTable<Order> fields();
};

// Which identifier a request tries first to name an order.
enum class RequestOrderIdFirst { OrderId, Id };

// The value a request sends as "order_id": order_id when its integer reading is not 0, else
// id (or, id first, the other way round).
const foundation::Value& requestOrderID(const Order& order,
                                        RequestOrderIdFirst first = RequestOrderIdFirst::OrderId);

}  // namespace tlvo
