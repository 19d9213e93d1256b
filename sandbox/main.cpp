// tlvo-sandbox: the local app server. Prints its base URL, then serves (and runs its simulated drivers on
// the main run loop) until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "sandbox/server.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: tlvo-sandbox [--port N] [--data-dir DIR] [--settings FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  sandbox::Server::Options options;
  std::string settingsFile;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      long port = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || port < 0 || port > 65535) return usage();
      options.port = static_cast<int>(port);
    } else if (arg == "--data-dir" && i + 1 < argc) {
      options.dataDir = argv[++i];
    } else if (arg == "--settings" && i + 1 < argc) {
      settingsFile = argv[++i];
    } else {
      return usage();
    }
  }
  if (!settingsFile.empty()) {
    std::string error;
    if (!foundation::Settings::shared().loadFile(settingsFile, &error)) {
      std::fprintf(stderr, "tlvo-sandbox: %s\n", error.c_str());
      return 2;
    }
  }
  options.autopilot = sandbox::Autopilot::Settings::fromSettings();
  if (!options.dataDir.empty() && !foundation::Paths::ensureDirectory(options.dataDir)) {
    std::fprintf(stderr, "tlvo-sandbox: cannot use the data folder %s\n", options.dataDir.c_str());
    return 1;
  }

  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before the server's threads start: they inherit it

  auto& loop = foundation::RunLoop::main();
  loop.adoptCurrentThread();
  // Its database may fail to open or to be set up (a damaged file, a full disk).
  std::unique_ptr<sandbox::Server> made;
  try {
    made = std::make_unique<sandbox::Server>(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tlvo-sandbox: %s\n", e.what());
    return 1;
  }
  sandbox::Server& server = *made;
  if (!server.start()) {
    std::fprintf(stderr, "tlvo-sandbox: cannot listen on 127.0.0.1:%d\n", options.port);
    return 1;
  }
  std::printf("%s\n", server.baseUrl().c_str());
  std::fflush(stdout);

  std::thread waiter([&] {
    int received = 0;
    sigwait(&signals, &received);
    loop.stop();
  });
  loop.run();
  waiter.join();
  server.stop();
  return 0;
}
