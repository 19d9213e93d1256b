// The runnable app: starts the platform application with the app delegate, the embedded
// sandbox server unless --server points elsewhere, and the shell.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "account/account_settings.h"
#include "app/app_delegate.h"
#include "cli/commands.h"
#include "cli/shell.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/location/device.h"
#include "platform/net/http_client.h"
#include "platform/net/reachability.h"
#include "platform/push/device_token.h"
#include "platform/push/push_client.h"
#include "platform/services/backend_service.h"
#include "platform/services/cloud_storage_uploader.h"
#include "platform/services/share_sdk.h"
#include "platform/ui/application.h"
#include "platform/ui/driver.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/open_url.h"
#include "platform/ui/views.h"
#include "promotions/use_rules_view_controller.h"
#include "sandbox/server.h"
#include "server/app_server_request.h"

namespace {

struct Options {
  std::string home;
  std::string settingsFile;
  std::string script;
  std::string server;
  bool realTime = false;
};

int usage() {
  std::cerr << "usage: tlvo [--home DIR] [--settings FILE] [--server URL] [--script FILE] [--real-time]\n";
  return 2;
}

// "http://host:port/" into the app-server settings.
bool pointAppServerAt(const std::string& url) {
  auto scheme = url.find("://");
  if (scheme == std::string::npos) return false;
  std::string rest = url.substr(scheme + 3);
  std::string hostPort = rest.substr(0, rest.find('/'));
  std::string host = hostPort;
  int port = 0;
  if (auto colon = hostPort.rfind(':'); colon != std::string::npos) {
    host = hostPort.substr(0, colon);
    try {
      port = std::stoi(hostPort.substr(colon + 1));
    } catch (const std::exception&) {
      return false;
    }
  }
  if (host.empty()) return false;
  auto& settings = foundation::Settings::shared();
  settings.set("app_server.scheme", url.substr(0, scheme));
  settings.set("app_server.host", host);
  settings.set("app_server.port", port);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto next = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    bool ok = (arg == "--home" && next(options.home)) ||
              (arg == "--settings" && next(options.settingsFile)) ||
              (arg == "--script" && next(options.script)) || (arg == "--server" && next(options.server)) ||
              (arg == "--real-time" && (options.realTime = true));
    if (!ok) return usage();
  }

  auto& loop = foundation::RunLoop::main();
  loop.adoptCurrentThread();
  // Input that is not a terminal (a pipe, a file) is read as a script is: each line runs on the window the
  // one before it left, and a failed line ends the run.
  const bool piped = options.script.empty() && !isatty(STDIN_FILENO);
  // A script runs on virtual time: its waits take no real time and every run is the same.
  const bool virtualTime = (!options.script.empty() || piped) && !options.realTime;
  if (virtualTime) loop.setClock(std::make_shared<foundation::VirtualClock>());
  if (!options.home.empty()) foundation::Paths::setHome(options.home);

  auto& settings = foundation::Settings::shared();
  net::HttpClient::registerDefaults();
  ui::registerURLDefaults();
  ui::WebView::registerDefaults();
  ui::ImagePickerController::registerDefaults();
  tlvo::AppServerRequest::registerDefaults();
  if (!options.settingsFile.empty()) {
    std::string error;
    if (!settings.loadFile(options.settingsFile, &error)) {
      std::cerr << error << "\n";
      return 2;
    }
  }

  std::unique_ptr<sandbox::Server> embedded;
  if (!options.server.empty()) {
    if (!pointAppServerAt(options.server)) {
      std::cerr << "--server wants a URL such as http://127.0.0.1:8080/\n";
      return 2;
    }
  } else {
    // The sandbox's data folder, database and keys may fail (a full disk, a damaged home): said in one
    // line, never an exception out of main.
    try {
      sandbox::Server::Options serverOptions;
      serverOptions.dataDir = foundation::Paths::home() + "/sandbox";
      foundation::Paths::ensureDirectory(serverOptions.dataDir);
      serverOptions.autopilot = sandbox::Autopilot::Settings::fromSettings();
      embedded = std::make_unique<sandbox::Server>(serverOptions);
      if (!embedded->start()) throw std::runtime_error("no port to listen on");
      pointAppServerAt(embedded->baseUrl());
      settings.set(push::kGatewayUrlSetting, embedded->baseUrl());
      settings.set(services::kInstallationUrlSetting, embedded->baseUrl() + "push/installations");
      // Avatars go to the embedded sandbox's storage, with its upload token.
      settings.set(services::kUploadUrlSetting, embedded->uploadUrl());
      settings.set(tlvo::AccountSettings::kStorageBaseUrl, embedded->storageBaseUrl());
      settings.set(tlvo::AccountSettings::kUploadToken, settings.text("sandbox.storage.upload_token"));
      settings.set(tlvo::UseRulesViewController::kRulesPageSetting, embedded->baseUrl() + "coupon/explain");
      cli::pointPaymentsAt(*embedded);
    } catch (const std::exception& e) {
      std::cerr << "the embedded sandbox could not start: " << e.what() << "\n";
      return 1;
    }
    std::cerr << "sandbox at " << embedded->baseUrl() << "\n";
  }

  cli::Shell shell(std::cout);
  shell.setVirtualTime(virtualTime);
  cli::addAppCommands(shell);
  if (embedded) {
    cli::addSandboxCommands(shell, *embedded);
    // A push the sandbox sends this device is on its way until the app has it; while the device is
    // offline none is.
    loop.setOutsideWorkCheck([server = embedded.get(), token = push::DeviceToken::text()] {
      return net::Reachability::shared().isDeviceOnline() && server->pushGateway().deliveryPending(token);
    });
  }
  // The device's network, off and on as a person switches it.
  shell.addCommand("offline", "offline | online", [](const std::vector<std::string>&) {
    net::Reachability::shared().setDeviceOnline(false);
    return std::string();
  });
  shell.addCommand("online", "", [](const std::vector<std::string>&) {
    net::Reachability::shared().setDeviceOnline(true);
    return std::string();
  });

  // What the platform chosen on the share sheet answers, from now on.
  shell.addCommand("share", "share success | share fail TEXT", [](const std::vector<std::string>& args) {
    auto& settings = foundation::Settings::shared();
    if (args.size() == 1 && args[0] == "success") {
      settings.set(services::kShareOutcomeSetting, "success");
    } else if (args.size() >= 2 && args[0] == "fail") {
      std::string text;
      for (size_t i = 1; i < args.size(); ++i) text += (i > 1 ? " " : "") + args[i];
      settings.set(services::kShareOutcomeSetting, "fail");
      settings.set(services::kShareErrorSetting, text);
    } else {
      throw std::runtime_error("usage: share success | share fail TEXT");
    }
    return std::string();
  });

  shell.addCommand("location", "location LAT LNG", [](const std::vector<std::string>& args) {
    if (args.size() != 2) throw std::runtime_error("usage: location LAT LNG");
    location::Coordinate2D where{foundation::leadingNumber(args[0]), foundation::leadingNumber(args[1])};
    if (!location::Device::shared().setPosition(where)) throw std::runtime_error("not a valid coordinate");
    return std::string();
  });

  // The SMS code the embedded sandbox sent last to a phone, typed into a field.
  shell.addCommand("sms", "sms FIELD PHONE", [&shell, &embedded](const std::vector<std::string>& args) {
    if (args.size() != 2) throw std::runtime_error("usage: sms FIELD PHONE");
    if (!embedded) throw std::runtime_error("sms reads the embedded sandbox's messages");
    shell.settle();  // the code request may still be on its way
    auto code = embedded->store().lastVerifyCode(args[1]);
    if (!code) throw std::runtime_error("no SMS code was sent to " + args[1]);
    ui::Driver().typeText(args[0], code->code);
    return std::string();
  });

  auto delegate = std::make_shared<tlvo::AppDelegate>();
  auto& app = ui::Application::shared();
  app.setDelegate(delegate);
  // This home's push token; pushes reach the app over the gateway's long poll.
  app.setRemoteNotificationDeviceToken(push::DeviceToken::bytes());
  push::PushClient pushClient(push::DeviceToken::text());
  app.launch();
  pushClient.start();

  int status = 0;
  if (!options.script.empty()) {
    std::ifstream script(options.script);
    if (!script) {
      std::cerr << "cannot read " << options.script << "\n";
      status = 2;
    } else {
      status = shell.runScript(script);
    }
  } else if (piped) {
    status = shell.runScript(std::cin);
  } else {
    status = shell.runInteractive(std::cin);
  }
  loop.setOutsideWorkCheck(nullptr);
  if (embedded) embedded->stop();
  app.terminate();
  std::cout << std::flush;
  std::_Exit(status);  // a terminal read may still be blocked on its thread
}
