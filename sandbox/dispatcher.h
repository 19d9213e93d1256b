#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/foundation/value.h"
#include "sandbox/app_server.h"
#include "sandbox/geo.h"
#include "sandbox/push_outbox.h"
#include "sandbox/sandbox_log.h"
#include "sandbox/store.h"

namespace sandbox {

// The drivers' side of the service: what a driver's app reports, applied to the order and pushed to its
// customer. Accepting, setting out (1003), reaching the pick-up point (1004), starting the trip (1005),
// reaching each stop and the destination (1006, with the bill), and the position reports on the way
// (1001). A taxi order is accepted straight into state 3, without 1003. Cargo and taxi orders share the
// states: 1 sent, 2 accepted, 3 on the way, 4 at the pick-up point, 5 under way, 6 arrived, 7 waiting
// for payment, 8 waiting for the customer's rating, 9 waiting for the driver's rating, 10 completed; -1
// taken by no driver, -2 cancelled by the driver.
//
// Every operation answers "" when done, or why it was refused (the order is unknown or in another state).
// Safe from any thread; the listener hears of every change on the main run loop.
class Dispatcher {
 public:
  static constexpr const char* kUnknownOrder = "unknown order";

  Dispatcher(std::shared_ptr<Store> store, std::shared_ptr<PushOutbox> outbox,
             std::shared_ptr<foundation::Clock> clock, std::shared_ptr<SandboxLog> log);

  void setOrderListener(std::weak_ptr<OrderListener> listener);

  // A free driver of the order's car type takes the sent order: the given one, or the nearest (0).
  std::string accept(long long orderId, long long walkerId = 0);
  // No driver takes the sent order.
  std::string refuse(long long orderId);
  // The driver of an order on the way (3) or under way (5) drives up to `km` toward the next place: the
  // pick-up point, then each stop in sequence. Each step is a track point and a 1001; reaching the
  // pick-up point makes the order 4, reaching the last stop 6.
  std::string drive(long long orderId, double km);
  // The driver of an accepted order reports a position: a track point and a 1001.
  std::string moveDriver(long long orderId, Position to);
  // Moves the order on through every state up to `status` (2 to 10), with the pushes and records of each;
  // a sent order is first accepted by the nearest driver, and drives are made in one go.
  std::string advance(long long orderId, int status);
  // The driver gives the order up (-2) with a reason: a 1007 carrying it.
  std::string driverCancel(long long orderId, const std::string& remark);
  // One step of the driver's, from the state before it only: a cargo driver sets out (2 -> 3,
  // 1003), reaches the pick-up point (3 -> 4, 1004), has the goods loaded (4 -> 5, 1005), or drives
  // along every stop to the destination and bills the trip (5 -> 6, 1006).
  std::string setOut(long long orderId) { return stepFrom(orderId, 2); }
  std::string arrive(long long orderId) { return stepFrom(orderId, 3); }
  std::string load(long long orderId) { return stepFrom(orderId, 4); }
  std::string finish(long long orderId) { return stepFrom(orderId, 5); }
  // Sends the order's customer a notification about the order, as the service words that code:
  // 1001 the driver's last position, 1002 whether a driver took it, 1007 the order's remark; a
  // remark given replaces the order's. The order does not change.
  std::string pushAbout(long long orderId, int msgCode, const std::optional<std::string>& remark);
  // Sends any payload to a customer.
  void push(long long ownerId, int msgCode, foundation::Value msgContent);

 private:
  struct Push {
    long long ownerId;
    int msgCode;
    foundation::Value content;
  };
  using Pushes = std::vector<Push>;

  // Runs `change` on the order in one store transaction (its writes whole or not at all), then sends its
  // pushes and tells the listener.
  std::string change(long long orderId,
                     const std::function<std::string(foundation::Value&, Pushes&)>& change);
  std::string acceptLocked(foundation::Value& order, long long walkerId, Pushes& pushes);
  // One state step (status + 1, or 3 for an accepted taxi) with its records and push.
  std::string step(foundation::Value& order, Pushes& pushes);
  std::string driveLocked(foundation::Value& order, double km, Pushes& pushes);
  std::string stepFrom(long long orderId, int status);
  void trackPoint(foundation::Value& order, Position at, double distance, Pushes* pushes);
  void setWalker(long long walkerId, Position at, std::optional<bool> available);
  std::string now() const;

  std::shared_ptr<Store> store_;
  std::shared_ptr<PushOutbox> outbox_;
  std::shared_ptr<foundation::Clock> clock_;
  std::shared_ptr<SandboxLog> log_;
  std::mutex mutex_;
  std::weak_ptr<OrderListener> listener_;
};

}  // namespace sandbox
