#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/clock.h"
#include "sandbox/admin.h"
#include "sandbox/app_server.h"
#include "sandbox/autopilot.h"
#include "sandbox/cloud_storage.h"
#include "sandbox/cruise.h"
#include "sandbox/dispatcher.h"
#include "sandbox/http_service.h"
#include "sandbox/push_gateway.h"
#include "sandbox/push_outbox.h"
#include "sandbox/reply_loss.h"
#include "sandbox/store.h"
#include "sandbox/wallet_services.h"
#include "sandbox/wechat_pay.h"

namespace sandbox {

// The local app server over HTTP, on 127.0.0.1 only. Tests start it in-process; the program
// tlvo-sandbox runs one. GET and POST are answered alike: the app's requests with the reply envelope as
// application/json, the web pages as HTML, the payment notifications as their services expect, and the
// admin controls ("/admin/...", sandbox/admin.h) with the envelope, and the push service's paths
// ("/push/...", sandbox/push_gateway.h). It also stands in for WeChat Pay's unified order
// (sandbox/wechat_pay.h) and the cloud storage of the avatars (sandbox/cloud_storage.h). Its simulated
// drivers (the autopilot) run on the main run loop, so that loop must turn for them to act. HTTP is
// served by sandbox/http_service.h: a slow, idle or hostile client holds nothing the other requests need.
class Server {
 public:
  struct Options {
    int port = 0;         // 0: a free port
    std::string dataDir;  // where the store keeps its SQLite file and the log; in memory when empty
    std::shared_ptr<foundation::Clock> clock;  // the server's time; the main run loop's when null
    Autopilot::Settings autopilot;
    // The merchant account, the upload token and the backend application's id and key; read from
    // foundation::Settings when absent.
    std::optional<WeChatPay::Settings> wechatPay;
    std::optional<CloudStorage::Settings> storage;
    std::optional<PushGateway::Credentials> backend;
    // The deadlines of a request's head, of an idle connection, of a body and of a reply's reading.
    HttpService::Timing timing;
  };

  // The largest request body (apart from multipart uploads) the server reads: a cargo order of 11 stops
  // with long addresses is some 20 KB. The largest upload (a multipart form): well above a photo the app
  // lets the person pick (10 MiB). A body declared larger is refused before it is read, and one that comes
  // without a length is read no further than the limit: the envelope's error 4001, and the connection
  // closes. A body that does not come whole is not acted on (4001 too). Methods other than GET, HEAD and
  // POST are refused from the head (404, 4000).
  static constexpr size_t kMaxRequestBodyBytes = 1 << 20;
  static constexpr size_t kMaxUploadBytes = 32 << 20;

  Server();
  explicit Server(Options options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and starts serving on threads of its own, and lets the drivers resume the open orders. False
  // when the port cannot be bound.
  bool start();
  void stop();
  bool isRunning() const;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>/"
  std::string baseUrl() const;
  // The unified-order address: baseUrl() + "pay/unifiedorder".
  std::string unifiedOrderUrl() const;
  // Where avatars are uploaded (baseUrl() + "upload") and the storage base URL that keys follow
  // (baseUrl() + "storage/").
  std::string uploadUrl() const;
  std::string storageBaseUrl() const;
  Store& store() { return *store_; }
  SandboxLog& log() { return *log_; }
  PushOutbox& outbox() { return *outbox_; }
  // The push service: installations and the devices' long polls; fed by the outbox.
  PushGateway& pushGateway() { return *gateway_; }
  Dispatcher& dispatcher() { return *dispatcher_; }
  Autopilot& autopilot() { return *autopilot_; }
  const Admin& admin() const { return admin_; }
  AppServer& appServer() { return app_; }
  const WeChatPay& wechatPay() const { return wechatPay_; }
  CloudStorage& storage() { return storage_; }

 private:
  Options options_;
  std::shared_ptr<foundation::Clock> clock_;
  std::shared_ptr<Store> store_;
  std::shared_ptr<SandboxLog> log_;
  std::shared_ptr<PushOutbox> outbox_;
  std::shared_ptr<PushGateway> gateway_;
  std::shared_ptr<Dispatcher> dispatcher_;
  std::shared_ptr<Autopilot> autopilot_;
  std::shared_ptr<Cruise> cruise_;
  Admin admin_;
  AppServer app_;
  WeChatPay wechatPay_;
  WalletServices wallet_;
  CloudStorage storage_;
  ReplyLoss replyLoss_;
  AppServer::Response respond(const AppServer::Request& request, const CloudStorage::Parts& parts);
  HttpService::Reply serve(HttpService::Request& request);
  // Takes a push poll, which waits for its answer: false for any other request.
  bool waitFor(HttpService::Request& request, const std::shared_ptr<HttpService::Later>& later);

  std::unique_ptr<HttpService> http_;
  int port_ = 0;
};

}  // namespace sandbox
