// What the benchmarks that run the app against an in-process sandbox share: the main loop on the
// real clock, the sandbox with the app's server settings pointing at it, a fresh app home with the app
// delegate, a request through the app's helper, and a signed-in customer.

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/value.h"

namespace sandbox {
class Server;
}
namespace tlvo {
class AppDelegate;
}

namespace benchsupport {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start);

// The main loop on this thread, on the real clock.
void useMainLoopOnRealClock();

// Resets the process's peak resident memory to what it holds now.
void resetPeakMemory();
// A figure of /proc/self/status ("VmHWM", "VmRSS") in MiB.
double memoryMiB(const std::string& name);

// The sandbox on loopback without its simulated drivers; while it lives, the app's server settings
// point at it.
class Sandbox {
 public:
  // A positive `passwordIterations` sets the cost of its password hashing first.
  explicit Sandbox(int passwordIterations = 0);
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  bool running() const;
  sandbox::Server& server() { return *server_; }

 private:
  bool iterationsSet_;
  std::unique_ptr<sandbox::Server> server_;
};

// A fresh app home (a new temporary folder named after `homePrefix`), the UI reset, the screens
// `registerScreens` registers (may be empty) and the app delegate. When it goes, the window is
// emptied, the loop settled, the delegate dropped and the UI reset.
class App {
 public:
  App(const std::string& homePrefix, const std::function<void()>& registerScreens);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  std::shared_ptr<tlvo::AppDelegate> delegate;
};

// Sends a POST through the app's request helper and runs the loop until its reply; null after 20 s.
foundation::Value post(const std::string& path, const foundation::Value& params);

// Signs a customer in at the app server and keeps his id and token in the preferences, as the login
// does; the reply.
foundation::Value signIn(long long customerId, const std::string& phone, const std::string& password);

}  // namespace benchsupport
