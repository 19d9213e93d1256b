// The order requests: creation (single and multi-stop), cancelling, the polls of the waiting and progress
// screens, confirmation, rating, history and the taxi ride figures.
#include <algorithm>
#include <cmath>
#include <functional>

#include "sandbox/app_server.h"
#include "sandbox/billing.h"
#include "sandbox/form.h"
#include "sandbox/geo.h"

namespace sandbox {

using foundation::integerOf;
using foundation::numberOf;
using foundation::textOf;
using foundation::Value;

namespace {

constexpr double kMinutesPerKm = 3;  // city traffic
constexpr int kPaymentBeforeTrip = 2;
constexpr int kPaymentAfterTrip = 1;
constexpr long long kMostStops = 99;

int statusOf(const Value& order) {
  return static_cast<int>(integerOf(foundation::valueAt(order, "status")));
}

// The orders of the in-progress list: sent and not yet finished; and those of the history: completed,
// or cancelled by anyone.
bool running(long long status) {
  return status >= 1 && status <= 9;
}
bool finished(long long status) {
  return status == 10 || status < 0;
}

// The stop of a multi-stop order as sent in "batch_orders"; values may be texts or numbers.
Value stopRecord(const Value& leg, const std::string& at, Form& form) {
  long long sequence = integerOf(foundation::valueAt(leg, "sequence"));
  if (sequence < 1 || sequence > kMostStops) form.fail("batch_orders: a sequence is not 1 to 99");
  Value stop = {{"sequence", sequence},
                {"remark", foundation::hasValue(leg, "remark") ? textOf(leg["remark"]) : ""},
                {"status", 1},
                {"created_at", at},
                {"updated_at", at}};
  for (const char* key : {"starting_latitude", "starting_longitude", "destination_latitude",
                          "destination_longitude", "distance"}) {
    const Value& v = foundation::valueAt(leg, key);
    double number = numberOf(v);
    bool isNumber = v.is_number() || (v.is_string() && !v.get<std::string>().empty() &&
                                      textOf(v).find_first_not_of("0123456789.-+eE ") == std::string::npos);
    if (!isNumber) form.fail(std::string("batch_orders: ") + key + " is not a number");
    stop[key] = number;
  }
  if (std::fabs(stop["starting_latitude"].get<double>()) > 90 ||
      std::fabs(stop["destination_latitude"].get<double>()) > 90 ||
      std::fabs(stop["starting_longitude"].get<double>()) > 180 ||
      std::fabs(stop["destination_longitude"].get<double>()) > 180) {
    form.fail("batch_orders: a coordinate is out of range");
  }
  for (const char* key : {"starting_address", "destination_address", "receiver_name"}) {
    stop[key] = foundation::hasValue(leg, key) ? textOf(leg[key]) : "";
  }
  const Value& phone = foundation::valueAt(leg, "receiver_phone");
  std::string phoneText = phone.is_null() ? "" : textOf(phone);
  if (!phoneText.empty() && phoneText.find_first_not_of("0123456789") == std::string::npos &&
      phoneText.size() < 16) {
    stop["receiver_phone"] = std::stoll(phoneText);
  } else {
    stop["receiver_phone"] = phoneText;
  }
  return stop;
}

}  // namespace

// The fields both kinds of order creation share; `order` brings the destination (and the stops).
Value AppServer::createOrder(Form& form, long long ownerId, Value order) const {
  long long type = form.integer("type");
  std::string startPlace = form.text("start_place");
  std::string destPlace = form.text("dest_place");
  Position start{form.latitude("latitude"), form.longitude("longitude")};
  auto tip = form.optionalAmount("other_fee");
  auto distance = form.optionalAmount("distance");
  auto totalPrice = form.optionalAmount("total_price");
  std::string payment =
      form.has("payment") ? form.choice("payment", {"before_trip", "after_trip"}) : "before_trip";
  if (!form.ok()) return nullptr;
  auto walkerType = store_->walkerType(type);
  if (!walkerType) return errorReply(kBadParameter, "unknown car type");

  std::string at = timeText();
  Position destination{order["destination_latitude"].get<double>(),
                       order["destination_longitude"].get<double>()};
  // The single-destination cargo form (the one sending "distance_price") gives the distance in metres.
  if (distance && form.has("distance_price")) *distance /= 1000;
  double km = distance.value_or(std::round(distanceKm(start, destination) * 100) / 100);
  order.update(Value{{"owner_id", ownerId},
                     {"type", type},
                     {"order_type", type == 7 ? 2 : 1},
                     {"status", 1},
                     {"payment_mode", payment == "before_trip" ? kPaymentBeforeTrip : kPaymentAfterTrip},
                     {"payment_status", 0},
                     {"starting_address", startPlace},
                     {"starting_latitude", start.latitude},
                     {"starting_longitude", start.longitude},
                     {"destination_address", destPlace},
                     {"estimate_distance", km},
                     {"estimate_time", std::round(km * kMinutesPerKm)},
                     {"base_price", numberOf((*walkerType)["base_price"])},
                     {"other_fee", tip.value_or(0)},
                     {"remark", form.optionalText("message")},
                     {"city_name", form.optionalText("city_name")},
                     {"order_start_time", at},
                     {"order_broadcast_at", at},
                     {"created_at", at},
                     {"updated_at", at},
                     {"rating", 0},
                     {"owner_confirmed", 0},
                     {"voice", ""},
                     {"picture", ""},
                     {"walk_locations", Value::array()}});
  if (!order.contains("batch_orders")) order["batch_orders"] = Value::array();

  // The order and its estimate are one write.
  Store::Transaction transaction(*store_);
  long long id = store_->createOrder(order);
  store_->updateOrder(id, [&](Value& stored) {
    Value estimate =
        billFor(*walkerType, {km, 0, km * kMinutesPerKm, tip.value_or(0)}, {id * 10 + 2, id, ownerId, 0, at});
    stored["total_cost"] = totalPrice ? *totalPrice : estimate["total"].get<double>();
    stored["estimate_bill"] = std::move(estimate);
    return true;
  });
  transaction.commit();
  log_->write(at + " order " + std::to_string(id) + " sent by customer " + std::to_string(ownerId));
  notifyOrderChanged(id);
  return successReply({{"order", withTime(*store_->order(id))}});
}

Value AppServer::orderCreated(Form& form, long long ownerId) const {
  Value order = {{"destination_latitude", form.latitude("D_latitude")},
                 {"destination_longitude", form.longitude("D_longitude")}};
  return createOrder(form, ownerId, std::move(order));
}

Value AppServer::batchOrderCreated(Form& form, long long ownerId) const {
  std::string text = form.text("batch_orders");
  if (!form.ok()) return nullptr;
  Value legs = foundation::parseJson(text);
  if (!legs.is_array() || legs.empty() || legs.size() > kMostStops ||
      !std::all_of(legs.begin(), legs.end(), [](const Value& leg) { return leg.is_object(); })) {
    return errorReply(kBadParameter, "batch_orders is not a list of stops");
  }
  std::string at = timeText();
  Value stops = Value::array();
  for (const auto& leg : legs) stops.push_back(stopRecord(leg, at, form));
  if (!form.ok()) return nullptr;
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Value& a, const Value& b) { return a["sequence"] < b["sequence"]; });
  // "D_latitude" and "D_longitude" carry the pick-up point; the destination is the last stop's.
  const Value& last = stops.back();
  Value order = {{"destination_latitude", last["destination_latitude"]},
                 {"destination_longitude", last["destination_longitude"]},
                 {"batch_orders", std::move(stops)}};
  return createOrder(form, ownerId, std::move(order));
}

Value AppServer::changeOwnOrder(Form& form, long long ownerId,
                                const std::function<Value(const Value&)>& refusal,
                                const std::function<void(Value&)>& change) const {
  Value error;
  // The order and what the change writes beside it (a driver set free) are one write.
  Store::Transaction transaction(*store_);
  auto order = ownOrder(form, ownerId, &error);
  if (!order) return error;
  if (Value refused = refusal(*order); !refused.is_null()) return refused;
  long long id = integerOf((*order)["id"]);
  store_->updateOrder(id, [&](Value& o) {
    change(o);
    o["updated_at"] = timeText();
    return true;
  });
  transaction.commit();
  notifyOrderChanged(id);
  return successReply({{"order", withTime(*store_->order(id))}});
}

Value AppServer::orderCancelled(Form& form, long long ownerId) const {
  return changeOwnOrder(
      form, ownerId,
      [](const Value& order) {
        return statusOf(order) == 0 || statusOf(order) == 1
                   ? Value()
                   : errorReply(kOrderStateConflict,
                                "only an order still waiting for a driver can be cancelled");
      },
      [](Value& order) { order["status"] = -3; });
}

Value AppServer::orderTerminated(Form& form, long long ownerId) const {
  std::string remark = form.optionalText("remark");
  return changeOwnOrder(
      form, ownerId,
      [](const Value& order) {
        return statusOf(order) >= 1 && statusOf(order) <= 4
                   ? Value()
                   : errorReply(kOrderStateConflict, "the order can no longer be cancelled");
      },
      [&](Value& order) {
        order["status"] = -3;
        order["cancel_remark"] = remark;
        releaseDriver(order);
        log_->write(timeText() + " order " + textOf(order["id"]) + " cancelled by the customer");
      });
}

// Written as text, as the login's orders are, and polled every few seconds: the finished orders are
// left out before their customer and driver are read.
std::string AppServer::orderInProgress(Form&, long long ownerId) const {
  size_t count = 0;
  std::string newest;
  std::string orders = store_->ordersOfOwnerJson(
      ownerId, {{"current_time", currentTime()}},
      [&](long long status) { return running(status) ? (++count, true) : false; }, &newest);
  // Readers take "data"/"order" as the list; others read a single "order" at the top level: the newest.
  // The envelope of successReply, its keys in the same order.
  return R"({"data":{"order":)" + orders + R"(},"error_code":null,)" +
         (count > 0 ? R"("order":)" + newest + "," : std::string()) + R"("pagination":)" +
         onePage(count).dump() + R"(,"success":1})";
}

Value AppServer::orderDetail(Form& form, long long ownerId) const {
  Value error;
  auto order = ownOrder(form, ownerId, &error);
  if (!order) return error;
  return successReply({{"order", withTime(std::move(*order))}});
}

Value AppServer::track(Form& form, long long ownerId) const {
  Value error;
  auto order = ownOrder(form, ownerId, &error);
  if (!order) return error;
  Value locations = foundation::valueAt(*order, "walk_locations");
  return successReply({{"locations", locations.is_array() ? locations : Value::array()}});
}

Value AppServer::ownerConfirmed(Form& form, long long ownerId) const {
  return changeOwnOrder(
      form, ownerId,
      [](const Value& order) {
        return statusOf(order) >= 2 && statusOf(order) <= 6
                   ? Value()
                   : errorReply(kOrderStateConflict, "the order is not under way");
      },
      [](Value& order) { order["owner_confirmed"] = 1; });
}

Value AppServer::setWalkerRating(Form& form, long long ownerId) const {
  return changeOwnOrder(
      form, ownerId,
      [&](const Value& order) {
        long long rating = form.integer("rating");
        if (!form.ok()) return errorReply(kBadParameter, form.fault());
        if (rating < 0 || rating > 5) return errorReply(kBadParameter, "rating is not 0 to 5");
        bool paid = integerOf(order["payment_status"]) == 1;
        return paid && statusOf(order) >= 6 && statusOf(order) <= 9
                   ? Value()
                   : errorReply(kOrderStateConflict, "the order cannot be rated now");
      },
      [&](Value& order) {
        order["rating"] = form.integer("rating");
        order["comment"] = form.optionalText("comment");
        if (statusOf(order) < 9) order["status"] = 9;  // the driver's rating is next
      });
}

// Written as text, as the login's orders are: the finished orders, completed or cancelled by anyone
// (those still open are the in-progress list's).
std::string AppServer::history(Form&, long long ownerId) const {
  size_t count = 0;
  std::string orders =
      store_->ordersOfOwnerJson(ownerId, {{"current_time", currentTime()}},
                                [&](long long status) { return finished(status) ? (++count, true) : false; });
  // The envelope of successReply, its keys in the same order.
  return R"({"data":{"orders":)" + orders + R"(},"error_code":null,"pagination":)" + onePage(count).dump() +
         R"(,"success":1})";
}

Value AppServer::taxiRunningDetail(Form& form, long long ownerId) const {
  form.optionalNumber("longitude");
  form.optionalNumber("latitude");
  Value error;
  auto order = ownOrder(form, ownerId, &error);
  if (!order) return error;
  // Under way (5) and after: the ride so far, from the track's points since the pick-up; its fare is what
  // its bill would come to if it ended now, less the tip (at the destination, the bill's).
  double km = 0;
  double minutes = 0;
  double fare = 0;
  if (statusOf(*order) >= 5) {
    std::string now = timeText();
    km = trackKm(*order);
    minutes = minutesBetween(*order, "walk_started_at", "walk_completed_at", now);
    if (auto walkerType = store_->walkerType(integerOf((*order)["type"])))
      fare = fareSoFar(*walkerType, tripOf(*order, now));
  }
  return successReply(
      {{"order_id", (*order)["id"]}, {"distance", km}, {"running_time", minutes}, {"distance_cost", fare}});
}

}  // namespace sandbox
