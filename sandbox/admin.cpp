/*
 * Handles the sandbox's admin controls, picked by the path name that follows the admin prefix, and
 * always answers with the reply envelope. The log, drivers, lose-reply and pushes controls answer
 * by themselves. Every other name reads order_id, calls the matching Dispatcher method and maps
 * the refusal text it returns onto an error code before replying with the stored order. The
 * autopilot and the two callbacks are optional, and a control that needs a missing one answers a
 * state-conflict error.
 */
#include "sandbox/admin.h"

#include "platform/foundation/run_loop.h"
#include "sandbox/form.h"

namespace sandbox {

using foundation::Value;

namespace {

const char* const kPrefix = "admin/";

// Drops leading slashes. An empty or all-slash path gives "" because npos is clamped to the
// length.
std::string trimmed(const std::string& path) {
  return path.substr(std::min(path.find_first_not_of('/'), path.size()));
}

}  // namespace

Admin::Admin(std::shared_ptr<Dispatcher> dispatcher, std::shared_ptr<PushOutbox> outbox,
             std::shared_ptr<Store> store, std::shared_ptr<SandboxLog> log,
             std::weak_ptr<Autopilot> autopilot, PayAmountDue payAmountDue, LoseReply loseReply)
    : dispatcher_(std::move(dispatcher)),
      outbox_(std::move(outbox)),
      store_(std::move(store)),
      log_(std::move(log)),
      autopilot_(std::move(autopilot)),
      payAmountDue_(std::move(payAmountDue)),
      loseReply_(std::move(loseReply)) {}

bool Admin::isAdminPath(const std::string& path) {
  return trimmed(path).rfind(kPrefix, 0) == 0;
}

Value Admin::handle(const std::string& rawPath, const AppServer::Params& params) const {
  // Precondition: the path passes isAdminPath, since substr throws when the trimmed path is
  // shorter than the prefix. For example, "/admin/accept" gives "accept".
  std::string name = trimmed(rawPath).substr(std::string(kPrefix).size());
  Form form(params);
  if (name == "log") {
    Value lines = Value::array();
    for (auto& line : log_->lines()) lines.push_back(std::move(line));
    return successReply({{"lines", std::move(lines)}});
  }
  if (name == "drivers") {
    auto answer = Autopilot::answerNamed(form.choice("answer", {"accept", "refuse", "none"}));
    double delay = form.optionalNumber("delay").value_or(0);
    if (!form.ok()) return errorReply(kBadParameter, form.fault());
    if (delay < 0) return errorReply(kBadParameter, "delay is negative");
    if (autopilot_.expired()) return errorReply(kOrderStateConflict, "no drivers in this sandbox");
    // The drivers live on the main run loop.
    auto apply = [autopilot = autopilot_, answer = *answer, delay] {
      if (auto a = autopilot.lock()) a->setAnswer(answer, delay);
    };
    auto& loop = foundation::RunLoop::main();
    // Off the main thread the change is only posted, so this reply can arrive before the change
    // takes effect.
    if (loop.isMainThread())
      apply();
    else
      loop.post(apply);
    return successReply({{"answer", Autopilot::answerName(*answer)}, {"delay", delay}});
  }
  if (name == "lose-reply") {
    std::string path = trimmed(form.text("path"));
    // Checks ok() first so that an earlier fault, such as a missing path, stays the reported one.
    if (form.ok() && path.empty()) form.fail("path is empty");
    if (!form.ok()) return errorReply(kBadParameter, form.fault());
    if (!loseReply_) return errorReply(kOrderStateConflict, "no replies to lose in this sandbox");
    loseReply_(path);
    return successReply({{"path", path}});
  }
  // "push" without order_id is the owner-wide form; with order_id it falls through to the order
  // controls.
  if (name == "pushes" || (name == "push" && !form.has("order_id"))) {
    long long ownerId = form.integer("owner_id");
    if (name == "push") {
      long long code = form.integer("msgCode");
      Value content = foundation::parseJson(form.optionalText("msgContent", "{}"));
      if (!content.is_object()) form.fail("msgContent is not a JSON object");
      if (!form.ok()) return errorReply(kBadParameter, form.fault());
      dispatcher_->push(ownerId, static_cast<int>(code), std::move(content));
    }
    if (!form.ok()) return errorReply(kBadParameter, form.fault());
    Value pushes = Value::array();
    for (auto& payload : outbox_->sent(ownerId)) pushes.push_back(std::move(payload));
    return successReply({{"pushes", std::move(pushes)}});
  }

  // A missing order_id leaves the form failed, so each branch skips its dispatcher call and the
  // shared check below reports the fault. An unknown name still answers unknown request.
  long long orderId = form.integer("order_id");
  std::string refused;
  if (name == "accept") {
    // 0 when walker_id is absent, which leaves the choice of driver to the dispatcher.
    long long walkerId = form.has("walker_id") ? form.integer("walker_id") : 0;
    if (form.ok()) refused = dispatcher_->accept(orderId, walkerId);
  } else if (name == "refuse") {
    if (form.ok()) refused = dispatcher_->refuse(orderId);
  } else if (name == "start" || name == "arrive" || name == "load" || name == "finish") {
    if (form.ok()) {
      refused = name == "start"    ? dispatcher_->setOut(orderId)
                : name == "arrive" ? dispatcher_->arrive(orderId)
                : name == "load"   ? dispatcher_->load(orderId)
                                   : dispatcher_->finish(orderId);
    }
  } else if (name == "pay") {
    if (form.ok()) refused = payAmountDue_ ? payAmountDue_(orderId) : "no payment service in this sandbox";
  } else if (name == "push") {
    long long code = form.integer("msgCode");
    std::optional<std::string> remark;
    if (form.has("remark")) remark = form.text("remark");
    if (form.ok()) refused = dispatcher_->pushAbout(orderId, static_cast<int>(code), remark);
  } else if (name == "advance") {
    long long status = form.integer("status");
    if (form.ok()) refused = dispatcher_->advance(orderId, static_cast<int>(status));
  } else if (name == "move") {
    Position to{form.latitude("latitude"), form.longitude("longitude")};
    if (form.ok()) refused = dispatcher_->moveDriver(orderId, to);
  } else if (name == "cancel") {
    std::string remark = form.text("remark");
    if (form.ok()) refused = dispatcher_->driverCancel(orderId, remark);
  } else {
    return errorReply(kUnknownRequest, "unknown request " + rawPath);
  }
  if (!form.ok()) return errorReply(kBadParameter, form.fault());
  // The refusal is compared as text. Any other non-empty refusal is a state conflict, and an empty
  // one means success.
  if (refused == Dispatcher::kUnknownOrder) return errorReply(kUnknownOrder, refused);
  if (!refused.empty()) return errorReply(kOrderStateConflict, refused);
  // Success means the order exists, so the lookup is dereferenced directly.
  return successReply({{"order", *store_->order(orderId)}});
}

}  // namespace sandbox
