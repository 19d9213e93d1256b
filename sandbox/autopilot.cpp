/*
 * Drives each order forward on timers. orderChanged reads the order's status from the store and
 * picks a delay for it with delayFor. It then plans one run-loop timer per order in timers_. When
 * that timer fires, act calls the dispatcher for that status, and the resulting change comes back
 * through orderChanged to plan the next step. A disabled autopilot or a status with no delay ends
 * the chain for that order, and resume and setAnswer re-plan batches of orders through the same
 * orderChanged path.
 */
#include "sandbox/autopilot.h"

#include <algorithm>

#include "platform/foundation/settings.h"

namespace sandbox {

namespace {

// Any negative delay means no step is planned; orderChanged only tests delay < 0, so a delay of 0
// still plans a step.
constexpr double kNothingToDo = -1;
constexpr const char* kAnswerSetting = "sandbox.autopilot.answer";

}  // namespace

const char* Autopilot::answerName(Answer answer) {
  switch (answer) {
    case Answer::accept:
      return "accept";
    case Answer::refuse:
      return "refuse";
    case Answer::none:
      break;
  }
  // Reached for none and for any value outside the enum, so every answer gets a name.
  return "none";
}

// The inverse of answerName; a name it never produces, such as a mistyped setting, gives nothing.
std::optional<Autopilot::Answer> Autopilot::answerNamed(const std::string& name) {
  for (Answer answer : {Answer::accept, Answer::refuse, Answer::none})
    if (name == answerName(answer)) return answer;
  return std::nullopt;
}

Autopilot::Settings Autopilot::Settings::fromSettings() {
  Settings s;
  auto& settings = foundation::Settings::shared();
  const std::pair<const char*, double*> numbers[] = {{"acceptDelay", &s.acceptDelay},
                                                     {"refuseDelay", &s.refuseDelay},
                                                     {"setOutDelay", &s.setOutDelay},
                                                     {"moveInterval", &s.moveInterval},
                                                     {"speedKmh", &s.speedKmh},
                                                     {"loadingDelay", &s.loadingDelay},
                                                     {"settleDelay", &s.settleDelay},
                                                     {"driverRatingDelay", &s.driverRatingDelay},
                                                     {"cruiseInterval", &s.cruiseInterval}};
  // Each number is registered with its built-in value as the default before it is read, so an
  // unset key reads back the value from Settings.
  for (auto [name, value] : numbers) {
    std::string key = std::string("sandbox.autopilot.") + name;
    settings.registerDefault(key, *value);
    *value = settings.number(key, *value);
  }
  settings.registerDefault("sandbox.autopilot.enabled", s.enabled);
  s.enabled = settings.flag("sandbox.autopilot.enabled", s.enabled);
  settings.registerDefault(kAnswerSetting, answerName(s.answer));
  // A text that names no answer keeps the built-in answer.
  s.answer = answerNamed(settings.text(kAnswerSetting)).value_or(s.answer);
  return s;
}

Autopilot::Autopilot(std::shared_ptr<Dispatcher> dispatcher, std::shared_ptr<Store> store, Settings settings)
    : dispatcher_(std::move(dispatcher)), store_(std::move(store)), settings_(settings) {}

Autopilot::~Autopilot() {
  for (auto& [id, timer] : timers_) timer->invalidate();
}

size_t Autopilot::plannedOrders() const {
  return timers_.size();
}

double Autopilot::delayFor(int status) const {
  switch (status) {
    // The answer decides the first delay: 8 s with the defaults and accept, 30 s with refuse, and
    // no step at all with none.
    case 1:
      return settings_.answer == Answer::accept   ? settings_.acceptDelay
             : settings_.answer == Answer::refuse ? settings_.refuseDelay
                                                  : kNothingToDo;
    case 2:
      return settings_.setOutDelay;
    case 3:
    case 5:
      return settings_.moveInterval;
    case 4:
      return settings_.loadingDelay;
    case 6:
      return settings_.settleDelay;
    case 9:
      return settings_.driverRatingDelay;
    default:  // sent back, cancelled, or waiting for the customer
      return kNothingToDo;
  }
}

void Autopilot::orderChanged(long long orderId) {
  // Dropping the planned step first keeps at most one timer per order, even when the new status
  // plans nothing.
  if (auto it = timers_.find(orderId); it != timers_.end()) {
    it->second->invalidate();
    timers_.erase(it);
  }
  if (!settings_.enabled) return;
  auto status = store_->orderStatus(orderId);
  double delay = status ? delayFor(*status) : kNothingToDo;
  if (delay < 0) return;
  // The timer holds only a weak reference, so a pending step neither keeps the autopilot alive nor
  // acts after it is gone.
  std::weak_ptr<Autopilot> self = weak_from_this();
  timers_[orderId] = foundation::RunLoop::main().after(delay, [self, orderId] {
    if (auto autopilot = self.lock()) autopilot->act(orderId);
  });
}

void Autopilot::resume() {
  // The seeded demo orders keep their states until something moves them.
  for (long long id : store_->orderIdsWithStatus(1, 9)) {
    if (id >= Store::kFirstNewId) orderChanged(id);
  }
}

void Autopilot::setAnswer(Answer answer, double delay) {
  settings_.answer = answer;
  // A negative delay is clamped to 0.
  if (answer == Answer::accept) settings_.acceptDelay = std::max(0.0, delay);
  if (answer == Answer::refuse) settings_.refuseDelay = std::max(0.0, delay);
  for (long long id : store_->orderIdsWithStatus(1, 1)) orderChanged(id);
}

void Autopilot::act(long long orderId) {
  // Erased before the dispatcher is called, so that a step orderChanged plans in answer to the
  // change is not the one erased.
  timers_.erase(orderId);
  auto status = store_->orderStatus(orderId);
  if (!status) return;
  // Each change is heard back through orderChanged, which plans the next step.
  switch (*status) {
    case 1:
      // With refuse, or when accept returns a non-empty result, the order is refused instead.
      if (settings_.answer != Answer::accept || !dispatcher_->accept(orderId).empty())
        dispatcher_->refuse(orderId);
      break;
    case 3:
    case 5:
      // Kilometres per position report: with the defaults, 36 km/h times 5 s over 3600 gives 0.05
      // km.
      dispatcher_->drive(orderId, settings_.speedKmh * settings_.moveInterval / 3600);
      break;
    case 2:
    case 4:
    case 6:
    case 9:
      // These statuses step to the next status number, so 2 becomes 3 and 9 becomes 10.
      dispatcher_->advance(orderId, *status + 1);
      break;
    default:
      break;
  }
}

}  // namespace sandbox
