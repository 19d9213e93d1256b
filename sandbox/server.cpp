#include "sandbox/server.h"

#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/foundation/run_loop.h"
#include "platform/services/backend_service.h"
#include "sandbox/seed.h"
#include "sandbox/time_text.h"

namespace sandbox {

namespace {

const char* const kLoopback = "127.0.0.1";

// The time of the main run loop, whichever clock it runs on.
class RunLoopClock final : public foundation::Clock {
 public:
  double now() const override { return foundation::RunLoop::main().now(); }
};
constexpr size_t kKeepAliveRequests = 1000;

// Answers with the envelope's error, then closes the connection: what is left of the request's body is
// never read. (A content provider that fails after writing the reply makes the HTTP library drop the
// connection; a header alone does not.)
void answerAndClose(httplib::Response& response, int status, const foundation::Value& error) {
  response.status = status;
  response.set_header("Connection", "close");
  std::string body = error.dump();
  response.set_content_provider(body.size(), kJsonContentType,
                                [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                  sink.write(body.data() + offset, length);
                                  return false;
                                });
}

// The reply to a request whose body is past `limit`.
void refuseBody(httplib::Response& response, size_t limit) {
  answerAndClose(response, 200,
                 errorReply(kBadParameter, "the request is larger than " + std::to_string(limit) + " bytes"));
}

// The reply to a request whose body did not come whole (the peer went on the way, or a multipart form
// broke off): nothing of it is acted on.
void refuseUnread(httplib::Response& response) {
  answerAndClose(response, 200, errorReply(kBadParameter, "the request's body could not be read whole"));
}

// Whether the request declares a body longer than `limit` (Content-Length).
bool declaredPast(const httplib::Request& request, size_t limit) {
  return request.has_header("Content-Length") && request.get_header_value<uint64_t>("Content-Length") > limit;
}

// Reads a request's body within `limit` bytes: `read(count)` reads it, handing `count` the length of what
// comes (false once the bytes counted pass the limit: stop), and says whether it all came. A body past the
// limit, declared or counted, is refused (refuseBody), and one that does not come whole too
// (refuseUnread): false.
template <typename Read>
bool readWithin(const httplib::Request& request, size_t limit, httplib::Response& response, Read read) {
  size_t received = 0;
  bool tooLarge = declaredPast(request, limit);
  auto count = [&](size_t length) {
    received += length;
    tooLarge = received > limit;
    return !tooLarge;
  };
  bool whole = !tooLarge && read(count);
  if (whole && !tooLarge) return true;
  if (tooLarge)
    refuseBody(response, limit);
  else
    refuseUnread(response);
  return false;
}

// Reads a request's whole body up to Server::kMaxRequestBodyBytes (readWithin).
bool readBody(const httplib::Request& request, const httplib::ContentReader& read,
              httplib::Response& response, std::string* body) {
  return readWithin(request, Server::kMaxRequestBodyBytes, response, [&](const auto& count) {
    return read([&](const char* data, size_t length) {
      if (!count(length)) return false;
      body->append(data, length);
      return true;
    });
  });
}

}  // namespace

void dropConnectionsOn(int port) {
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return;
  while (dirent* entry = readdir(fds)) {
    int fd = std::atoi(entry->d_name);
    if (fd <= 2 || fd == dirfd(fds)) continue;
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    int listening = 0;
    socklen_t flagLength = sizeof listening;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) continue;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flagLength) != 0 || listening) continue;
    int localPort = local.ss_family == AF_INET    ? ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port)
                    : local.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port)
                                                  : -1;
    if (localPort == port) shutdown(fd, SHUT_RDWR);
  }
  closedir(fds);
}

Server::Server() : Server(Options{}) {}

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
  app_.setOrderListener(autopilot_);
  app_.setNotificationKeys(WalletServices::AlipayMerchant::fromSettings().key,
                           wechatPay_.settings().merchantKey);
  dispatcher_->setOrderListener(autopilot_);
  outbox_->setListener([gateway = gateway_](long long ownerId, const foundation::Value& payload) {
    gateway->send(ownerId, payload);
  });
}

Server::~Server() {
  stop();
}

bool Server::start() {
  if (http_) return true;
  auto http = std::make_unique<httplib::Server>();
  http->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  // Without it a reply on a kept-alive connection waits for the peer's delayed ACK (tens of ms).
  http->set_tcp_nodelay(true);
  http->set_keep_alive_max_count(kKeepAliveRequests);
  // Before any body is read: a method no path takes (PUT, PATCH, DELETE, OPTIONS, PRI ...) is refused, and
  // so is a GET or HEAD whose declared body is past the limit (the HTTP library would read either whole).
  // The others are read by the handlers below.
  http->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
    using Handled = httplib::Server::HandlerResponse;
    if (request.method == "POST") return Handled::Unhandled;
    if (request.method != "GET" && request.method != "HEAD") {
      answerAndClose(response, 404, errorReply(kUnknownRequest, "unknown request " + request.method));
      return Handled::Handled;
    }
    if (!declaredPast(request, kMaxRequestBodyBytes)) return Handled::Unhandled;
    refuseBody(response, kMaxRequestBodyBytes);
    return Handled::Handled;
  });
  // Address reuse for quick restarts, but no SO_REUSEPORT: a second server on a taken port must fail.
  http->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // A request that fails inside the server (its storage cannot be read or written) gets the envelope's
  // error, and the server goes on serving.
  http->set_exception_handler([log = log_, clock = clock_](const httplib::Request& request,
                                                           httplib::Response& response,
                                                           std::exception_ptr fault) {
    std::string what = "unknown fault";
    try {
      std::rethrow_exception(fault);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    log->write(serverTime(clock->now()) + " request " + request.path + " failed: " + what);
    response.status = 500;
    response.set_content(errorReply(kServerFault, "the server could not answer").dump(), kJsonContentType);
  });
  auto serve = [this](const httplib::Request& request, httplib::Response& response, std::string body,
                      const CloudStorage::Parts& parts) {
    AppServer::Request call{request.method, request.path, {}, std::move(body)};
    for (const auto& [key, value] : request.params) call.params.emplace(key, value);  // the first value wins
    AppServer::Response reply = respond(call, parts);
    response.status = reply.status;
    if (replyLoss_.take(
            request.path.substr(std::min(request.path.find_first_not_of('/'), request.path.size())))) {
      // The head goes out, then the connection closes before the body.
      response.set_content_provider(std::max<size_t>(reply.body.size(), 1), reply.contentType,
                                    [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    response.set_content(reply.body, reply.contentType);
  };
  auto handler = [serve](const httplib::Request& request, httplib::Response& response) {
    CloudStorage::Parts parts;
    for (const auto& [name, file] : request.files) {
      parts.emplace(name, CloudStorage::Part{file.filename, file.content_type, file.content});
    }
    serve(request, response, request.body, parts);
  };
  // A POST's body is read here rather than by the HTTP library, which refuses form bodies over 8 KB
  // (a cargo order of many stops is larger). Multipart parts are kept whole, as the library keeps them.
  auto reader = [serve](const httplib::Request& request, httplib::Response& response,
                        const httplib::ContentReader& read) {
    CloudStorage::Parts parts;
    std::string body;
    if (request.is_multipart_form_data()) {
      // Parts are counted as they come, their names too, against the upload's limit.
      CloudStorage::Part* part = nullptr;
      bool whole = readWithin(request, Server::kMaxUploadBytes, response, [&](const auto& count) {
        return read(
            [&](const httplib::MultipartFormData& file) {
              if (!count(file.name.size() + file.filename.size() + file.content_type.size())) return false;
              auto [at, added] =
                  parts.emplace(file.name, CloudStorage::Part{file.filename, file.content_type, {}});
              part = added ? &at->second : nullptr;  // the first part of a name wins
              return true;
            },
            [&](const char* data, size_t length) {
              if (!count(length)) return false;
              if (part) part->content.append(data, length);
              return true;
            });
      });
      if (whole) serve(request, response, std::string(), parts);
      return;
    }
    if (!readBody(request, read, response, &body)) return;
    httplib::Request form = request;
    if (request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
      httplib::detail::parse_query_text(body, form.params);
    serve(form, response, std::move(body), parts);
  };
  gateway_->open();
  // Registered before the catch-all: the first pattern that matches a POST serves it.
  http->Post("/push/installations", [this](const httplib::Request& request, httplib::Response& response,
                                           const httplib::ContentReader& read) {
    std::string body;
    if (!readBody(request, read, response, &body)) return;
    auto [status, reply] =
        gateway_->handleInstallation(body, request.get_header_value(services::kApplicationIdHeader),
                                     request.get_header_value(services::kClientKeyHeader));
    response.status = status;
    response.set_content(reply, kJsonContentType);
  });
  http->Get("/push/poll", [this](const httplib::Request& request, httplib::Response& response) {
    auto [status, reply] =
        gateway_->handlePoll(request.get_param_value("device_token"), request.get_param_value("wait"));
    response.status = status;
    response.set_content(reply, kJsonContentType);
  });
  http->Get(".*", handler);
  http->Post(".*", reader);

  int port = options_.port;
  if (port == 0) {
    port = http->bind_to_any_port(kLoopback);
    if (port <= 0) return false;
  } else if (!http->bind_to_port(kLoopback, port)) {
    return false;
  }
  port_ = port;
  app_.setBaseUrl(baseUrl());
  http_ = std::move(http);
  listening_ = true;
  thread_ = std::thread([this, server = http_.get()] {
    server->listen_after_bind();
    listening_ = false;
  });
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
  // The socket already listens; wait for the accept loop so that stop() finds it running.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!http_->is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void Server::stop() {
  if (!http_) return;
  cruise_->stop();
  gateway_->shutdown();
  http_->stop();
  // The accept loop ends at once; its connection threads end when their connections do.
  while (listening_) {
    dropConnectionsOn(port_);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (thread_.joinable()) thread_.join();
  http_.reset();
  port_ = 0;
}

AppServer::Response Server::respond(const AppServer::Request& request, const CloudStorage::Parts& parts) {
  if (Admin::isAdminPath(request.path))
    return {200, kJsonContentType, admin_.handle(request.path, request.params).dump()};
  std::string path = request.path.substr(std::min(request.path.find_first_not_of('/'), request.path.size()));
  if (path == WeChatPay::kPath) return wechatPay_.unifiedOrder(request.body);
  if (path == WalletServices::kAlipayPath) return wallet_.alipayPay(request.params);
  if (path == WalletServices::kWeChatPath) return wallet_.wechatPay(request.params);
  if (path == CloudStorage::kUploadPath && request.method == "POST") return storage_.upload(parts);
  if (auto file = storage_.file(path)) return *file;
  return app_.respond(request);
}

bool Server::isRunning() const {
  return http_ && http_->is_running();
}

std::string Server::baseUrl() const {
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
