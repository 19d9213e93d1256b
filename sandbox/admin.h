#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "sandbox/app_server.h"
#include "sandbox/autopilot.h"
#include "sandbox/dispatcher.h"
#include "sandbox/push_outbox.h"
#include "sandbox/sandbox_log.h"
#include "sandbox/store.h"

namespace sandbox {

// The sandbox's own controls over HTTP (loopback only), for tests and demonstrations; every reply is the
// envelope. Paths under "/admin/":
//   accept    order_id [walker_id]        a driver takes the sent order (the nearest free one by default)
//   refuse    order_id                    no driver takes it
//   start     order_id                    the cargo driver sets out (2 -> 3)
//   arrive    order_id                    the driver reaches the pick-up point (3 -> 4)
//   load      order_id                    the goods are loaded and the trip starts (4 -> 5)
//   finish    order_id                    the driver reaches the destination and bills the trip (5 -> 6)
//   pay       order_id                    the payment service's notification for the amount due
//   advance   order_id status             moves the order on to the state, through every state between
//   move      order_id latitude longitude the order's driver reports a position
//   cancel    order_id remark             the driver gives the order up
//   push      order_id msgCode [remark]   sends the order's customer a notification about the order
//   push      owner_id msgCode [msgContent (JSON object)]   sends any notification
//   pushes    owner_id                    the notifications sent to a customer ("data"/"pushes")
//   drivers   answer [delay]              how the drivers answer sent orders: accept, refuse or none
//                                         (applied on the main run loop, where the drivers live)
//   log                                   the sandbox log's lines ("data"/"lines")
//   lose-reply path                       the next request on the path (a payment service's, say) acts,
//                                         and its reply is lost on the way (sandbox/reply_loss.h)
// The order controls answer {"order": the order}.
class Admin {
 public:
  // The payment service's notification for the amount due of an order: "" or why it was refused.
  using PayAmountDue = std::function<std::string(long long orderId)>;
  // Loses the reply of the next request on the path (without its leading "/").
  using LoseReply = std::function<void(const std::string& path)>;

  Admin(std::shared_ptr<Dispatcher> dispatcher, std::shared_ptr<PushOutbox> outbox,
        std::shared_ptr<Store> store, std::shared_ptr<SandboxLog> log,
        std::weak_ptr<Autopilot> autopilot = {}, PayAmountDue payAmountDue = nullptr,
        LoseReply loseReply = nullptr);

  static bool isAdminPath(const std::string& path);
  foundation::Value handle(const std::string& path, const AppServer::Params& params) const;

 private:
  std::shared_ptr<Dispatcher> dispatcher_;
  std::shared_ptr<PushOutbox> outbox_;
  std::shared_ptr<Store> store_;
  std::shared_ptr<SandboxLog> log_;
  std::weak_ptr<Autopilot> autopilot_;
  PayAmountDue payAmountDue_;
  LoseReply loseReply_;
};

}  // namespace sandbox
