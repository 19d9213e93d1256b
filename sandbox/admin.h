#pragma once

#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "sandbox/app_server.h"
#include "sandbox/dispatcher.h"
#include "sandbox/push_outbox.h"
#include "sandbox/sandbox_log.h"
#include "sandbox/store.h"

namespace sandbox {

// The sandbox's own controls over HTTP (loopback only), for tests and demonstrations; every reply is the
// envelope. Paths under "/admin/":
//   accept    order_id [walker_id]        a driver takes the sent order (the nearest free one by default)
//   refuse    order_id                    no driver takes it
//   advance   order_id status             moves the order on to the state, through every state between
//   move      order_id latitude longitude the order's driver reports a position
//   cancel    order_id remark             the driver gives the order up
//   push      owner_id msgCode [msgContent (JSON object)]   sends any notification
//   pushes    owner_id                    the notifications sent to a customer ("data"/"pushes")
//   log                                   the sandbox log's lines ("data"/"lines")
class Admin {
 public:
  Admin(std::shared_ptr<Dispatcher> dispatcher, std::shared_ptr<PushOutbox> outbox,
        std::shared_ptr<Store> store, std::shared_ptr<SandboxLog> log);

  static bool isAdminPath(const std::string& path);
  foundation::Value handle(const std::string& path, const AppServer::Params& params) const;

 private:
  std::shared_ptr<Dispatcher> dispatcher_;
  std::shared_ptr<PushOutbox> outbox_;
  std::shared_ptr<Store> store_;
  std::shared_ptr<SandboxLog> log_;
};

}  // namespace sandbox
