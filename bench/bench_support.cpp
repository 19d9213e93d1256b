/*
 * Helpers that the benchmarks share. The `Sandbox` writes the app's server host and port, and the
 * password-iteration setting when it is given one, into the shared settings. Its destructor stops
 * the server and removes those same keys. `App` gives each run a fresh temporary home, a reset UI,
 * its screens and a new delegate, and its destructor tears these down in a fixed order. `post`
 * drives the main loop until the request helper calls back. `signIn` builds on `post` and leaves
 * the id and token in the preferences, as a real login would.
 */
#include "bench_support.h"

#include <fstream>
#include <optional>

#include "app/app_delegate.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "sandbox/server.h"
#include "server/afn_helper.h"
#include "store/user_defaults_keys.h"

namespace benchsupport {

namespace {
// Only written when a positive iteration count is given, and only then removed, as
// `iterationsSet_` records.
constexpr const char* kIterationsSetting = "sandbox.password_iterations";
}

double millisecondsSince(Clock::time_point start) {
  // Fractional milliseconds, so a span of 1500 µs reads 1.5.
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void useMainLoopOnRealClock() {
  auto& loop = foundation::RunLoop::main();
  loop.adoptCurrentThread();
  // Dropping any set clock leaves the loop on the real clock. The thread is adopted first so the
  // loop belongs to the caller's thread.
  loop.setClock(nullptr);
}

void resetPeakMemory() {
  // Linux only: writing 5 to clear_refs resets VmHWM to the current resident size.
  std::ofstream("/proc/self/clear_refs") << "5";
}

double memoryMiB(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // `rfind(..., 0) == 0` is a prefix test. `stod` skips the padding and stops at " kB", so
    // "VmRSS:   204800 kB" gives 200.
    if (line.rfind(name + ":", 0) == 0) return std::stod(line.substr(name.size() + 1)) / 1024;  // in kB
  }
  // A figure not found reads as 0.
  return 0;
}

Sandbox::Sandbox(int passwordIterations) : iterationsSet_(passwordIterations > 0) {
  auto& settings = foundation::Settings::shared();
  if (iterationsSet_) settings.set(kIterationsSetting, passwordIterations);
  sandbox::Server::Options options;
  options.autopilot.enabled = false;
  server_ = std::make_unique<sandbox::Server>(options);
  // If the server fails to start, the host and port stay unset and `running()` reports false;
  // callers must check it.
  if (!server_->start()) return;
  settings.set("app_server.host", "127.0.0.1");
  settings.set("app_server.port", server_->port());
}

Sandbox::~Sandbox() {
  // The server stops before its address is taken out of the settings.
  server_->stop();
  auto& settings = foundation::Settings::shared();
  settings.remove("app_server.host");
  settings.remove("app_server.port");
  if (iterationsSet_) settings.remove(kIterationsSetting);
}

bool Sandbox::running() const {
  return server_->isRunning();
}

App::App(const std::string& homePrefix, const std::function<void()>& registerScreens) {
  foundation::Paths::setHome(foundation::Paths::makeTemporaryDirectory(homePrefix));
  ui::resetForTesting();
  // Screens are registered after the reset, so they are part of the fresh UI state.
  if (registerScreens) registerScreens();
  delegate = std::make_shared<tlvo::AppDelegate>();
  ui::Application::shared().setDelegate(delegate);
}

App::~App() {
  delegate->mainNavigationController = nullptr;
  ui::Application::shared().keyWindow()->setRootViewController(nullptr);
  // The navigation controller and root go first; settling then lets queued tasks finish while the
  // delegate is still installed.
  foundation::RunLoop::main().settle();
  ui::Application::shared().setDelegate({});
  ui::resetForTesting();
}

foundation::Value post(const std::string& path, const foundation::Value& params) {
  // Only the reply is kept; the error argument is ignored.
  std::optional<foundation::Value> reply;
  tlvo::AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
      path, params, [&](const foundation::Value& r, const std::optional<tlvo::RequestError>&) { reply = r; });
  foundation::RunLoop::main().runUntil([&] { return reply.has_value(); }, 20);
  // A reply that never came within the 20 seconds yields a default `Value`.
  return reply.value_or(foundation::Value());
}

foundation::Value signIn(long long customerId, const std::string& phone, const std::string& password) {
  foundation::Value login =
      post("owner/login", {{"phone", phone}, {"password", password}, {"device_type", "ios"}});
  auto& preferences = foundation::Preferences::standard();
  // The id stored is the caller's `customerId`, not one taken from the login reply.
  preferences.setObjectForKey(customerId, tlvo::UserDefaultsKeys::kUserId);
  preferences.setObjectForKey(login["data"]["owner"]["token"], tlvo::UserDefaultsKeys::kUserToken);
  return login;
}

}  // namespace benchsupport
