#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/run_loop.h"
#include "sandbox/app_server.h"
#include "sandbox/dispatcher.h"
#include "sandbox/store.h"

namespace sandbox {

// The simulated drivers. For every order they have to act on, one timer on the main run loop brings the
// next step through the dispatcher: a sent order is accepted by the nearest free driver (or by nobody
// when there is none), the driver sets out, drives to the pick-up point in position reports, waits while
// loading, drives along the stops, and bills the trip; once the customer has paid and rated, the driver
// rates too and the order is completed. Payment and the customer's rating are the customer's to do.
// Time is the run loop's, so tests move it with RunLoop::advance. Main thread only.
class Autopilot : public OrderListener, public std::enable_shared_from_this<Autopilot> {
 public:
  // How the drivers answer a sent order: the nearest free driver takes it (or nobody when none is
  // free), nobody takes it, or nobody answers at all (the order stays sent).
  enum class Answer { accept, refuse, none };
  static const char* answerName(Answer answer);
  static std::optional<Answer> answerNamed(const std::string& name);

  struct Settings {
    bool enabled = true;
    Answer answer = Answer::accept;  // "sandbox.autopilot.answer": "accept", "refuse" or "none"
    double acceptDelay = 8;          // from sending to a driver's answer
    double refuseDelay = 30;         // from sending to nobody taking it, when the answer is refuse
    double setOutDelay = 5;          // cargo: from acceptance to setting out
    double moveInterval = 5;         // between two position reports
    double speedKmh = 36;            // driving speed
    double loadingDelay = 60;        // at the pick-up point
    double settleDelay = 3;          // from arrival to the bill being due
    double driverRatingDelay = 20;   // from the customer's rating to completion
    double cruiseInterval = 30;      // between two steps of the free drivers' idle driving (Cruise)

    // The values of the settings "sandbox.autopilot.<name>" (registered with the defaults above).
    static Settings fromSettings();
  };

  Autopilot(std::shared_ptr<Dispatcher> dispatcher, std::shared_ptr<Store> store, Settings settings);
  ~Autopilot() override;
  Autopilot(const Autopilot&) = delete;
  Autopilot& operator=(const Autopilot&) = delete;

  // Plans the order's next step from its state, replacing any step planned before.
  void orderChanged(long long orderId) override;
  // Plans every order sent through the server that the drivers still have to act on (after a restart).
  void resume();
  // A new answer to sent orders, after `delay` seconds (accept and refuse; ignored for none).
  // Re-plans every order still sending, the seeded ones too, from now.
  void setAnswer(Answer answer, double delay = 0);
  const Settings& settings() const { return settings_; }
  // The orders with a planned step.
  size_t plannedOrders() const;

 private:
  void act(long long orderId);
  double delayFor(int status) const;

  std::shared_ptr<Dispatcher> dispatcher_;
  std::shared_ptr<Store> store_;
  Settings settings_;
  std::map<long long, std::shared_ptr<foundation::Timer>> timers_;
};

}  // namespace sandbox
