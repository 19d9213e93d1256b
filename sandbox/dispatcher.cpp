/*
 * Applies driver events to orders. Each public operation hands a lambda to change(), which loads
 * the order inside a store transaction, lets the lambda edit it and collect pushes, writes it back
 * if it differs, then sends the pushes and posts the change to the listener on the main run loop.
 * The Locked helpers, step() and trackPoint() edit the order Value and write driver and payment
 * records, relying on change() for the transaction and for saving the order. advance() and
 * finish() walk an order through several states in one transaction by repeating step(); mutex_
 * guards only the listener pointer.
 */
#include "sandbox/dispatcher.h"

#include <cmath>
#include <limits>
#include <set>

#include "platform/foundation/run_loop.h"
#include "sandbox/billing.h"
#include "sandbox/time_text.h"

namespace sandbox {

using foundation::integerOf;
using foundation::numberOf;
using foundation::textOf;
using foundation::Value;

namespace {

constexpr long long kTaxi = 7;
// Distances at or under a millimetre count as arrived, so a driver a hair's breadth from the
// target counts as there.
constexpr double kArrived = 1e-6;  // km
// Passed as the step length when a drive should go all the way to its target in one call.
constexpr double kAllTheWay = std::numeric_limits<double>::infinity();

int statusOf(const Value& order) {
  return static_cast<int>(integerOf(foundation::valueAt(order, "status")));
}

bool isTaxi(const Value& order) {
  return integerOf(foundation::valueAt(order, "type")) == kTaxi;
}

Position pickUp(const Value& order) {
  return {numberOf(order["starting_latitude"]), numberOf(order["starting_longitude"])};
}

// The drivers of the orders under way (2 to 6), whatever their free flags say (a store seeded before drivers
// were kept to one order has several with one driver): none of them is given another.
std::set<long long> driversUnderWay(const Store& store) {
  std::set<long long> ids;
  for (long long id : store.orderIdsWithStatus(2, 6)) {
    if (auto order = store.orderRecord(id)) ids.insert(integerOf(foundation::valueAt(*order, "walker_id")));
  }
  return ids;
}

// The stop the driver heads for while under way: the first one not reached, in sequence.
Value* nextStop(Value& order) {
  // Picks the lowest sequence among stops below status 6: sequences 1 (status 6), 2 (5) and 3 (0)
  // give 2. The pointer points into the order's array and is null without a batch_orders array or
  // once every stop is reached.
  Value* next = nullptr;
  if (!order.contains("batch_orders") || !order["batch_orders"].is_array()) return nullptr;
  for (auto& stop : order["batch_orders"]) {
    if (integerOf(stop["status"]) >= 6) continue;
    if (!next || integerOf(stop["sequence"]) < integerOf((*next)["sequence"])) next = &stop;
  }
  return next;
}

}  // namespace

Dispatcher::Dispatcher(std::shared_ptr<Store> store, std::shared_ptr<PushOutbox> outbox,
                       std::shared_ptr<foundation::Clock> clock, std::shared_ptr<SandboxLog> log)
    : store_(std::move(store)), outbox_(std::move(outbox)), clock_(std::move(clock)), log_(std::move(log)) {}

void Dispatcher::setOrderListener(std::weak_ptr<OrderListener> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

std::string Dispatcher::now() const {
  return serverTime(clock_->now());
}

void Dispatcher::push(long long ownerId, int msgCode, Value msgContent) {
  outbox_->send(ownerId, PushOutbox::payload(msgCode, std::move(msgContent), now()));
}

std::string Dispatcher::change(long long orderId, const std::function<std::string(Value&, Pushes&)>& change) {
  Pushes pushes;
  std::string error;
  bool changed = false;
  {
    // The order and what the change writes beside it (the driver, what is left to pay, a payment) are one
    // write.
    Store::Transaction transaction(*store_);
    auto order = store_->orderRecord(orderId);
    if (!order) return kUnknownOrder;
    Value before = *order;
    // The change's error text does not stop the commit: writes it made before refusing, such as
    // earlier states in advance(), are kept.
    error = change(*order, pushes);
    // Comparing with the copy means an operation that changes nothing writes nothing and does not
    // wake the listener.
    if (*order != before) {
      (*order)["updated_at"] = now();
      store_->putOrder(std::move(*order));
      changed = true;
    }
    transaction.commit();
  }
  // Pushes go out after the commit, so a customer hears only of changes that were written.
  for (auto& p : pushes) {
    Value content = {{"order", {{"id", orderId}}}};
    content.update(p.content);
    push(p.ownerId, p.msgCode, std::move(content));
  }
  if (changed) {
    std::weak_ptr<OrderListener> listener;
    {
      std::lock_guard lock(mutex_);
      // Copied under the lock and used outside it, so a listener set from another thread mid-call
      // is not raced.
      listener = listener_;
    }
    if (!listener.expired()) {
      // Posted to the main run loop, so the listener always hears on the main thread; it may be
      // gone by then.
      foundation::RunLoop::main().post([listener, orderId] {
        if (auto l = listener.lock()) l->orderChanged(orderId);
      });
    }
  }
  return error;
}

void Dispatcher::setWalker(long long walkerId, Position at, std::optional<bool> available) {
  auto walker = store_->walker(walkerId);
  if (!walker) return;
  // A position of exactly 0,0 keeps the stored one; callers pass {} to change only the free flag.
  if (at.latitude != 0 || at.longitude != 0) {
    (*walker)["latitude"] = at.latitude;
    (*walker)["longitude"] = at.longitude;
  }
  if (available) (*walker)["is_available"] = *available ? 1 : 0;
  (*walker)["updated_at"] = now();
  store_->putWalker(std::move(*walker));
}

void Dispatcher::trackPoint(Value& order, Position at, double distance, Pushes* pushes) {
  // Kept to whole metres: 1.23456 km is stored as 1.235.
  distance = std::round(distance * 1000) / 1000;
  order["walk_locations"].push_back(
      {{"latitude", at.latitude}, {"longitude", at.longitude}, {"distance", distance}});
  setWalker(integerOf(order["walker_id"]), at, std::nullopt);
  // Points without a pushes list, as at acceptance and trip start, are recorded silently.
  if (pushes) {
    pushes->push_back({integerOf(order["owner_id"]),
                       1001,
                       {{"walker_type", order["type"]},
                        {"latitude", at.latitude},
                        {"longitude", at.longitude},
                        {"distance", distance}}});
  }
}

std::string Dispatcher::acceptLocked(Value& order, long long walkerId, Pushes& pushes) {
  if (statusOf(order) != 1) return "the order is not waiting for a driver";
  long long type = integerOf(order["type"]);
  Position from = pickUp(order);
  std::optional<Value> chosen;
  double best = kAllTheWay;
  // Drivers of orders in states 2 to 6 are skipped even when their free flag says 1.
  const std::set<long long> underWay = driversUnderWay(*store_);
  for (auto& walker : store_->walkers()) {
    long long id = integerOf(walker["id"]);
    if ((walkerId != 0 && id != walkerId) || integerOf(walker["type"]) != type ||
        integerOf(walker["is_available"]) != 1 || underWay.count(id)) {
      continue;
    }
    double km = distanceKm(from, {numberOf(walker["latitude"]), numberOf(walker["longitude"])});
    // Strict comparison keeps the first of equally near drivers in store order.
    if (km < best) {
      best = km;
      chosen = std::move(walker);
    }
  }
  if (!chosen) return walkerId ? "that driver cannot take the order" : "no free driver of the car type";
  long long id = integerOf((*chosen)["id"]);
  order["walker_id"] = id;
  order["walker_accepted_at"] = now();
  // A taxi goes straight to on the way, skipping the set-out step.
  order["status"] = isTaxi(order) ? 3 : 2;
  // The track starts afresh with the driver's position at distance 0, and the driver is then
  // marked busy.
  order["walk_locations"] = Value::array();
  Position at{numberOf((*chosen)["latitude"]), numberOf((*chosen)["longitude"])};
  trackPoint(order, at, 0, nullptr);
  setWalker(id, at, false);
  pushes.push_back(
      {integerOf(order["owner_id"]), 1002, {{"walker_type", order["type"]}, {"driver_accepted", 1}}});
  log_->write(now() + " order " + textOf(order["id"]) + " accepted by driver " + std::to_string(id));
  return "";
}

std::string Dispatcher::driveLocked(Value& order, double km, Pushes& pushes) {
  int status = statusOf(order);
  if (status != 3 && status != 5) return "the driver is not driving";
  long long ownerId = integerOf(order["owner_id"]);
  Value content = {{"walker_type", order["type"]}};
  // Only under way (5) is there a stop; on the way (3) the target is the pick-up point, and with
  // no stop left it is the order's destination.
  Value* stop = status == 5 ? nextStop(order) : nullptr;
  Position target =
      status == 3 ? pickUp(order)
      : stop ? Position{numberOf((*stop)["destination_latitude"]), numberOf((*stop)["destination_longitude"])}
             : Position{numberOf(order["destination_latitude"]), numberOf(order["destination_longitude"])};
  auto walker = store_->walker(integerOf(order["walker_id"]));
  if (!walker) return "the order has no driver";
  Position here{numberOf((*walker)["latitude"]), numberOf((*walker)["longitude"])};
  // A driver already within kArrived of the target does not move and falls straight to the arrival
  // steps.
  if (distanceKm(here, target) > kArrived) {
    Position next = stepToward(here, target, km);
    // The point's distance adds this leg to what trackKm returns for the order.
    trackPoint(order, next, trackKm(order) + distanceKm(here, next), &pushes);
    // Still short of the target: the order stays in its state.
    if (distanceKm(next, target) > kArrived) return "";
  }
  std::string at = now();
  if (status == 3) {  // at the pick-up point
    order["status"] = 4;
    order["walker_arrived_at"] = at;
    pushes.push_back({ownerId, 1004, content});
    return "";
  }
  if (stop) {
    (*stop)["status"] = 6;
    (*stop)["updated_at"] = at;
    // Another stop is left: it becomes the current one (5) and the order stays under way, so this
    // call ends here.
    if (Value* following = nextStop(order)) {
      (*following)["status"] = 5;
      return "";
    }
  }
  // At the destination: the bill.
  long long id = integerOf(order["id"]);
  order["status"] = 6;
  order["walk_completed_at"] = at;
  // A car type missing from the store is billed with an empty object.
  auto walkerType = store_->walkerType(integerOf(order["type"]));
  Value bill = billFor(walkerType.value_or(Value::object()), tripOf(order, at),
                       {id * 10 + 1, id, ownerId, integerOf(order["walker_id"]), at});
  order["distance_cost"] = bill["distance_cost"];
  order["time_cost"] = bill["time_cost"];
  order["total_cost"] = bill["total"];
  // The total is also kept as the amount due, which the payment in state 7 collects and clears.
  store_->setAmountDue(id, bill["total"].get<double>());
  order["bill"] = std::move(bill);
  pushes.push_back({ownerId, 1006, content});
  log_->write(at + " order " + std::to_string(id) + " arrived, bill " + textOf(order["total_cost"]));
  return "";
}

std::string Dispatcher::step(Value& order, Pushes& pushes) {
  long long ownerId = integerOf(order["owner_id"]);
  long long walkerId = integerOf(foundation::valueAt(order, "walker_id"));
  std::string at = now();
  switch (statusOf(order)) {
    case 2:  // sets out
      order["status"] = 3;
      pushes.push_back({ownerId, 1003, {{"walker_type", order["type"]}}});
      return "";
    case 3:
      // Drives to the pick-up point in one call, ending in state 4.
      return driveLocked(order, kAllTheWay, pushes);
    case 4: {  // the goods are loaded: the trip starts
      order["status"] = 5;
      order["walk_started_at"] = at;
      // The trip's first point is the pick-up point, added silently.
      trackPoint(order, pickUp(order), 0, nullptr);
      if (Value* first = nextStop(order)) (*first)["status"] = 5;
      pushes.push_back({ownerId, 1005, {{"walker_type", order["type"]}}});
      return "";
    }
    case 5:
      // Each reached stop returns with the order still 5, so the loop keeps driving until the last
      // stop bills it (6) or a drive fails.
      while (statusOf(order) == 5) {
        if (auto error = driveLocked(order, kAllTheWay, pushes); !error.empty()) return error;
      }
      return "";
    case 6:  // the bill is out: the driver is free
      order["status"] = 7;
      // An empty position leaves the driver where it is and only marks it free.
      setWalker(walkerId, {}, true);
      return "";
    case 7: {  // paid
      long long id = integerOf(order["id"]);
      // An order with no amount due is paid as 0.
      store_->addPayment({{"order_id", id},
                          {"channel", "sandbox"},
                          {"trade_no", "sandbox-" + std::to_string(id)},
                          {"amount", store_->amountDue(id).value_or(0)},
                          {"paid_at", at}});
      store_->setAmountDue(id, 0);
      order["payment_status"] = 1;
      order["status"] = 8;
      return "";
    }
    case 8:
      order["status"] = 9;
      return "";
    case 9:
      order["status"] = 10;
      // The driver is marked free again here, as in state 6.
      setWalker(walkerId, {}, true);
      return "";
    default:
      return "the order cannot move on from its state";
  }
}

std::string Dispatcher::accept(long long orderId, long long walkerId) {
  return change(orderId, [&](Value& order, Pushes& pushes) { return acceptLocked(order, walkerId, pushes); });
}

std::string Dispatcher::refuse(long long orderId) {
  return change(orderId, [&](Value& order, Pushes& pushes) -> std::string {
    if (statusOf(order) != 1) return "the order is not waiting for a driver";
    order["status"] = -1;
    pushes.push_back(
        {integerOf(order["owner_id"]), 1002, {{"walker_type", order["type"]}, {"driver_accepted", 0}}});
    log_->write(now() + " order " + std::to_string(orderId) + " taken by no driver");
    return "";
  });
}

std::string Dispatcher::drive(long long orderId, double km) {
  return change(orderId, [&](Value& order, Pushes& pushes) { return driveLocked(order, km, pushes); });
}

std::string Dispatcher::moveDriver(long long orderId, Position to) {
  return change(orderId, [&](Value& order, Pushes& pushes) -> std::string {
    int status = statusOf(order);
    // Allowed from accepted (2) to arrived (6), and only with a driver set.
    if (status < 2 || status > 6 || !foundation::hasValue(order, "walker_id")) return "no driver on the way";
    auto walker = store_->walker(integerOf(order["walker_id"]));
    if (!walker) return "the order has no driver";
    Position here{numberOf((*walker)["latitude"]), numberOf((*walker)["longitude"])};
    // The reported point is taken as given, with no arrival check: the state never changes here.
    trackPoint(order, to, trackKm(order) + distanceKm(here, to), &pushes);
    return "";
  });
}

std::string Dispatcher::advance(long long orderId, int status) {
  return change(orderId, [&](Value& order, Pushes& pushes) -> std::string {
    if (status < 2 || status > 10) return "no such state to move to";
    if (statusOf(order) < 1 || statusOf(order) >= status) return "the order is past that state";
    if (statusOf(order) == 1) {
      if (auto error = acceptLocked(order, 0, pushes); !error.empty()) return error;
    }
    // For example, advance(id, 6) on a sent cargo order: accept gives 2, then steps give 3, 4
    // (after driving to the pick-up), 5 and 6 (after driving every stop); a taxi's accept gives 3
    // at once.
    while (statusOf(order) < status) {
      if (auto error = step(order, pushes); !error.empty()) return error;
    }
    return "";
  });
}

std::string Dispatcher::stepFrom(long long orderId, int status) {
  return change(orderId, [&](Value& order, Pushes& pushes) -> std::string {
    if (statusOf(order) != status) return "the order is not in state " + std::to_string(status);
    // A taxi is accepted straight into 3, so state 2 is not a step of its own.
    if (status == 2 && isTaxi(order)) return "a taxi sets out when it is accepted";
    return step(order, pushes);
  });
}

std::string Dispatcher::pushAbout(long long orderId, int msgCode, const std::optional<std::string>& remark) {
  // Read outside change(): there is no transaction, and the order is never written.
  auto order = store_->orderRecord(orderId);
  if (!order) return kUnknownOrder;
  Value content = {{"walker_type", (*order)["type"]}};
  // 1001 copies the last track point; 1002 reads a refused order (-1) as not accepted and any
  // other state as accepted.
  if (msgCode == 1001) {
    const Value& points = foundation::valueAt(*order, "walk_locations");
    if (!points.is_array() || points.empty()) return "the order has no driver position";
    for (const char* key : {"latitude", "longitude", "distance"}) content[key] = points.back()[key];
  } else if (msgCode == 1002) {
    content["driver_accepted"] = statusOf(*order) == -1 ? 0 : 1;
  }
  content["order"] = {{"id", orderId}};
  // Without a given remark, a 1007 carries the order's own, or "" when it has none.
  if (remark) {
    content["order"]["remark"] = *remark;
  } else if (msgCode == 1007) {
    content["order"]["remark"] = foundation::hasValue(*order, "remark") ? textOf((*order)["remark"]) : "";
  }
  push(integerOf((*order)["owner_id"]), msgCode, std::move(content));
  return "";
}

std::string Dispatcher::driverCancel(long long orderId, const std::string& remark) {
  return change(orderId, [&](Value& order, Pushes& pushes) -> std::string {
    int status = statusOf(order);
    // Only states 2 to 5; from 6 on the driver has arrived.
    if (status < 2 || status > 5) return "the driver cannot give the order up now";
    order["status"] = -2;
    order["remark"] = remark;
    // The driver stays where it is and becomes free.
    setWalker(integerOf(order["walker_id"]), {}, true);
    pushes.push_back({integerOf(order["owner_id"]),
                      1007,
                      {{"walker_type", order["type"]}, {"order", {{"id", orderId}, {"remark", remark}}}}});
    log_->write(now() + " order " + std::to_string(orderId) + " given up by its driver");
    return "";
  });
}

}  // namespace sandbox
