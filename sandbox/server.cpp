/*
 * Runs the sandbox's HTTP server. It builds the store, log, outbox, push gateway, dispatcher,
 * autopilot, cruise, admin, app server, payment and storage services and wires them together.
 * HttpService calls four handlers: refuse for requests rejected before serving, offload to pick
 * slow ones, wait to hold push polls open, and serve for the rest. serve tries installations,
 * stored files, admin controls, payment and upload paths, storage files and finally the app
 * server, and asks ReplyLoss whether each reply is lost. The URLs carry a real port only after a
 * successful start.
 */
#include "sandbox/server.h"

#include <algorithm>
#include <exception>
#include <set>
#include <string>

#include "platform/foundation/run_loop.h"
#include "platform/services/backend_service.h"
#include "sandbox/seed.h"
#include "sandbox/time_text.h"

namespace sandbox {

namespace {

const char* const kLoopback = "127.0.0.1";
const char* const kPollPath = "/push/poll";
const char* const kInstallationsPath = "/push/installations";

// The time of the main run loop, whichever clock it runs on.
class RunLoopClock final : public foundation::Clock {
 public:
  // Reads the main run loop's time on every call; used when Options gives no clock.
  double now() const override { return foundation::RunLoop::main().now(); }
};

HttpService::Reply jsonReply(int status, std::string body) {
  return {status, kJsonContentType, std::move(body), false, {}};
}

// The answer to a request that failed inside the server.
HttpService::Reply faultReply() {
  return jsonReply(500, errorReply(kServerFault, "the server could not answer").dump());
}

// The request's path without its leading slashes, as the app server's paths are named.
std::string pathOf(const HttpService::Request& request) {
  // find_first_not_of gives npos for an empty or all-slash path, and the min with size turns that
  // into an empty result. So "//owner/login" gives "owner/login", and "/" gives "".
  return request.path.substr(std::min(request.path.find_first_not_of('/'), request.path.size()));
}

// The requests whose serving takes long, served off the threads that serve connections: those that hash
// a password, the order lists (a customer's every order), an upload (its file written) and a stored file.
bool takesLong(const HttpService::Request& request) {
  static const std::set<std::string> kPaths = {
      "owner/login",   "owner/register",          "owner/reset-password",
      "owner/history", "owner/order-in-progress", CloudStorage::kUploadPath};
  const std::string path = pathOf(request);
  // rfind from position 0 matches only at the start, so this tests whether the path begins with
  // the files prefix.
  return kPaths.count(path) > 0 || path.rfind(CloudStorage::kFilesPath, 0) == 0;
}

// The answer to a request refused before it is served: the envelope's error; the connection then closes.
HttpService::Reply refusal(HttpService::Refusal why, size_t limit, const std::string& method) {
  // Only an unknown method gets 404 and the envelope text. The other cases answer with the error
  // envelope's JSON, with status 500 for a fault and 200 otherwise.
  switch (why) {
    case HttpService::Refusal::Method:
      return jsonReply(404, envelopeText(errorReply(kUnknownRequest, "unknown request " + method)));
    case HttpService::Refusal::TooLarge:
      return jsonReply(
          200,
          errorReply(kBadParameter, "the request is larger than " + std::to_string(limit) + " bytes").dump());
    case HttpService::Refusal::Fault:
      return faultReply();
    case HttpService::Refusal::NotWhole:
      break;
  }
  // Reached by NotWhole and by any value the switch does not name.
  return jsonReply(200, errorReply(kBadParameter, "the request's body could not be read whole").dump());
}

}  // namespace

Server::Server() : Server(Options{}) {}

// Each Options field left empty falls back to the default read from settings, and the clock falls
// back to the run loop's time. The store is shared by the gateway, dispatcher, autopilot and
// cruise. The admin's two callbacks reach app_ and replyLoss_ through this.
Server::Server(Options options)
    : options_(std::move(options)),
      clock_(options_.clock ? options_.clock : std::make_shared<RunLoopClock>()),
      store_(std::make_shared<Store>(options_.dataDir)),
      log_(std::make_shared<SandboxLog>(options_.dataDir)),
      outbox_(std::make_shared<PushOutbox>()),
      gateway_(std::make_shared<PushGateway>(
          store_, options_.backend ? *options_.backend : PushGateway::Credentials::fromSettings())),
      dispatcher_(std::make_shared<Dispatcher>(store_, outbox_, clock_, log_)),
      autopilot_(std::make_shared<Autopilot>(dispatcher_, store_, options_.autopilot)),
      cruise_(std::make_shared<Cruise>(store_, seededDriverSpots())),
      admin_(
          dispatcher_, outbox_, store_, log_, autopilot_,
          [this](long long orderId) { return app_.payAmountDue(orderId); },
          [this](const std::string& path) { replyLoss_.arm(path); }),
      app_(store_, clock_, log_),
      wechatPay_(store_, clock_, log_,
                 options_.wechatPay ? *options_.wechatPay : WeChatPay::Settings::fromSettings()),
      wallet_(app_, wechatPay_.settings()),
      storage_(options_.dataDir, log_,
               options_.storage ? *options_.storage : CloudStorage::Settings::fromSettings()) {
  // The autopilot hears of orders from both the app server and the dispatcher.
  app_.setOrderListener(autopilot_);
  app_.setNotificationKeys(WalletServices::AlipayMerchant::fromSettings().key,
                           wechatPay_.settings().merchantKey);
  dispatcher_->setOrderListener(autopilot_);
  // Every payload the outbox sends goes on to the gateway, which the lambda holds through its own
  // shared pointer.
  outbox_->setListener([gateway = gateway_](long long ownerId, const foundation::Value& payload) {
    gateway->send(ownerId, payload);
  });
}

Server::~Server() {
  stop();
}

bool Server::start() {
  // Starting a server that is already started does nothing.
  if (http_) return true;
  HttpService::Limits limits;
  limits.bodyBytes = kMaxRequestBodyBytes;
  limits.uploadBytes = kMaxUploadBytes;
  limits.uploadParts = CloudStorage::kUploadParts;
  HttpService::Handlers handlers;
  handlers.serve = [this](HttpService::Request& request) { return serve(request); };
  handlers.offload = takesLong;
  handlers.wait = [this](HttpService::Request& request, const std::shared_ptr<HttpService::Later>& later) {
    return waitFor(request, later);
  };
  handlers.refuse = refusal;
  auto http = std::make_unique<HttpService>(limits, options_.timing, std::move(handlers));
  gateway_->open();
  const int port = http->start(options_.port);
  // A port of zero or less means the start failed. http_ stays empty, so isRunning returns false
  // and stop does nothing.
  if (port <= 0) return false;
  port_ = port;
  // The app server's URLs need the port just bound, so the base URL can only be set now.
  app_.setBaseUrl(baseUrl());
  http_ = std::move(http);
  // Resuming is posted to the main run loop instead of run here. The weak pointer makes the task
  // do nothing if the autopilot is gone by then. A failure is only logged, and start has already
  // returned true.
  foundation::RunLoop::main().post([autopilot = std::weak_ptr<Autopilot>(autopilot_), log = log_] {
    auto a = autopilot.lock();
    if (!a) return;
    try {
      a->resume();
    } catch (const std::exception& e) {  // the store cannot be read: the open orders wait for a request
      log->write(std::string("the drivers could not resume the open orders: ") + e.what());
    }
  });
  // The free drivers drive about while the drivers are simulated at all.
  if (options_.autopilot.enabled) cruise_->start(options_.autopilot.cruiseInterval);
  return true;
}

void Server::stop() {
  // Stopping a server that is stopped or was never started does nothing; the destructor relies on
  // this.
  if (!http_) return;
  cruise_->stop();
  gateway_->shutdown();  // the polls waiting end, and later ones do not wait
  http_->stop();
  // port_ returns to zero, so baseUrl shows port 0 until the next start.
  http_.reset();
  port_ = 0;
}

HttpService::Reply Server::serve(HttpService::Request& request) {
  // A request that fails inside the server (its storage cannot be read or written) gets the envelope's
  // error, and the server goes on serving.
  try {
    const bool post = request.method == "POST";
    if (post && request.path == kInstallationsPath) {
      auto [status, reply] =
          gateway_->handleInstallation(request.body, request.header(services::kApplicationIdHeader),
                                       request.header(services::kClientKeyHeader));
      return jsonReply(status, std::move(reply));
    }
    // A stored file is answered with an empty body and its file name. Its lost flag is taken too,
    // so an armed file path is disarmed as well.
    if (auto stored = storage_.fileOnDisk(pathOf(request)))
      return {200, stored->contentType, "", replyLoss_.take(pathOf(request)), stored->fileName};
    // params and body are moved out of the request, so only its method and path are read after
    // this point, including in the catch blocks below.
    AppServer::Request call{request.method, request.path, std::move(request.params), std::move(request.body)};
    AppServer::Response reply = respond(call, request.parts);
    // The flag is taken after the request has been served, so an armed request still acts and only
    // its reply is lost.
    const bool lost = replyLoss_.take(pathOf(request));
    return {reply.status, reply.contentType, std::move(reply.body), lost, {}};
  } catch (const std::exception& e) {
    // The failure is logged with the clock's time and answered with a 500 envelope; the exception
    // does not reach HttpService.
    log_->write(serverTime(clock_->now()) + " request " + request.path + " failed: " + e.what());
  } catch (...) {
    log_->write(serverTime(clock_->now()) + " request " + request.path + " failed: unknown fault");
  }
  return faultReply();
}

bool Server::waitFor(HttpService::Request& request, const std::shared_ptr<HttpService::Later>& later) {
  // Returning false leaves the request to serve. Only a poll path request whose method is not POST
  // is held here.
  if (request.path != kPollPath || request.method == "POST") return false;
  const std::string& wait = request.params["wait"];
  // The gateway answers through this callback, which sends the reply through `later` whenever the
  // poll ends.
  const long long poll = gateway_->startHttpPoll(
      request.params["device_token"], wait,
      [later](int status, std::string body) { later->answer(jsonReply(status, std::move(body))); });
  // A non-zero poll id gets a timer for the requested wait. When it fires, the gateway ends that
  // poll, unless the gateway has been destroyed.
  if (poll != 0)
    later->endAfter(PushGateway::waitOf(wait), [gateway = std::weak_ptr<PushGateway>(gateway_), poll] {
      if (auto g = gateway.lock()) g->endPoll(poll);
    });
  return true;
}

AppServer::Response Server::respond(const AppServer::Request& request, const CloudStorage::Parts& parts) {
  // Admin paths are tested on the path as sent, with its slash; every other route is matched after
  // the slashes are stripped.
  if (Admin::isAdminPath(request.path))
    return {200, kJsonContentType, admin_.handle(request.path, request.params).dump()};
  std::string path = request.path.substr(std::min(request.path.find_first_not_of('/'), request.path.size()));
  if (path == WeChatPay::kPath) return wechatPay_.unifiedOrder(request.body);
  if (path == WalletServices::kAlipayPath) return wallet_.alipayPay(request.params);
  if (path == WalletServices::kWeChatPath) return wallet_.wechatPay(request.params);
  if (path == CloudStorage::kUploadPath && request.method == "POST") return storage_.upload(parts);
  // Storage files are tried before the app server, so a file wins over an app path of the same
  // name.
  if (auto file = storage_.file(path)) return *file;
  return app_.respond(request);
}

bool Server::isRunning() const {
  return http_ && http_->isRunning();
}

std::string Server::baseUrl() const {
  // Always uses the loopback address and the bound port; the other URLs append their paths after
  // the trailing slash.
  return "http://" + std::string(kLoopback) + ":" + std::to_string(port_) + "/";
}

std::string Server::unifiedOrderUrl() const {
  return baseUrl() + WeChatPay::kPath;
}

std::string Server::uploadUrl() const {
  return baseUrl() + CloudStorage::kUploadPath;
}

std::string Server::storageBaseUrl() const {
  return baseUrl() + CloudStorage::kFilesPath;
}

}  // namespace sandbox
