#pragma once

#include <any>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/value.h"

namespace net {

// Settings read by the transport (defaults registered by HttpClient::registerDefaults()):
//   "net.connect_timeout_seconds"  10   time allowed to establish a connection (TCP and TLS)
//   "net.timeout_seconds"          30   time allowed for a whole request
//   "net.ca_file"                  ""   a PEM file of trusted certificates; empty: the system's store
//   "net.max_reply_bytes"    33554432   the largest reply body taken, counted after decompression
//                                       (32 MiB); a longer one fails the request as a transport
//                                       failure (HttpErrorKind::other) and what came of it is freed.
//                                       A reply read as JSON (HttpResponse::json) is bounded in
//                                       proportion to it, in values and in the memory its reading
//                                       takes (foundation::JsonBounds::forBytes).
// TLS peer and host-name verification are always on.
extern const char* const kConnectTimeoutSetting;
extern const char* const kTimeoutSetting;
extern const char* const kCaFileSetting;
extern const char* const kMaxReplyBytesSetting;

// One file of a multipart upload.
struct FilePart {
  std::string name;         // the form field name
  std::string fileName;     // the file name sent in the part's disposition
  std::string contentType;  // e.g. "image/jpg"
  std::string data;
};

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;         // POST body (ignored for multipart)
  std::string contentType;  // POST body's content type
  // Multipart POST when true: `fields` (flattened like a form) then `files`, as multipart/form-data.
  bool multipart = false;
  foundation::Value fields;
  std::vector<FilePart> files;
  // Per-request limits in seconds; 0 takes the settings above.
  double timeoutSeconds = 0;
  double connectTimeoutSeconds = 0;
  // Reports of the body sent so far, on the main run loop (asynchronous requests only): bytes
  // sent and the body's size, each time the count grows; before the completion.
  std::function<void(double sent, double total)> uploadProgress;
  // The request's caller, when it has one: once the caller is released the request is cancelled.
  // Its transfer stops, and neither its preparation nor its completion runs.
  std::optional<std::weak_ptr<const void>> caller;

  bool callerReleased() const { return caller && caller->expired(); }

  // A form-encoded POST (application/x-www-form-urlencoded) of params.
  static HttpRequest formPost(std::string url, const foundation::Value& params);
  // A GET with params appended as the query string ("?" or, when the URL has one, "&").
  static HttpRequest get(std::string url, const foundation::Value& params);
  // A multipart/form-data POST of the fields and files.
  static HttpRequest multipartPost(std::string url, foundation::Value fields, std::vector<FilePart> files);
};

enum class HttpErrorKind {
  none,     // a reply arrived (whatever its status)
  connect,  // no connection: refused, unreachable, name not resolved
  timeout,  // the connect or total time-out ran out
  tls,      // the TLS handshake failed or the peer did not verify
  other,    // any other transport failure (malformed URL, read error, ...)
};

struct HttpResponse {
  long status = 0;  // the HTTP status; 0 when no reply arrived
  // Header names in lower case; the last value wins for repeated headers.
  std::map<std::string, std::string> headers;
  std::string body;
  HttpErrorKind errorKind = HttpErrorKind::none;
  std::string error;   // the transport's error text; empty when a reply arrived
  double seconds = 0;  // time the request took
  // The longest body the request took: the reply cap in force when it started.
  size_t maxBodyBytes = foundation::JsonBounds::kDefaultMaxBytes;
  // What the request's preparation made of the reply on the transfer thread (empty without one).
  std::any prepared;

  bool hasReply() const { return errorKind == HttpErrorKind::none; }
  std::string header(const std::string& name) const;
  // The MIME type of the reply: the content type without parameters, in lower case; "" when absent.
  std::string mimeType() const;
  // The body read as JSON within the bounds of the reply cap: discarded when it is no JSON or passes
  // them (too deep, or too many values or too much memory for its cap).
  foundation::Value json() const;
};

// The HTTP transport. Asynchronous requests run on one worker thread that drives all transfers together
// and keeps connections open for reuse; the completion is posted to foundation::RunLoop::main() and so
// never runs inside send(). Completions run in the order their requests ended.
//
// A redirect is followed within the request's origin (scheme, host and port) only: a reply that
// redirects elsewhere (another host or port, or from https to http) fails the request as a transport
// failure (HttpErrorKind::other) before anything of it is sent there.
//
// A request started while the device's network is off (Reachability::setDeviceOnline) fails at once
// without a connection, as a refused connection fails (HttpErrorKind::connect, libcurl's text for it),
// through the same steps: its preparation on the worker, then its completion on the main loop.
class HttpClient {
 public:
  using Completion = std::function<void(HttpResponse)>;
  // Work on the reply before it reaches the main loop, run on the transfer thread as soon as the
  // request has ended (with a reply or not): decoding the body, mapping it into records, keeping
  // what it made in the response's `prepared`. It runs on another thread: it must hold nothing the
  // main thread owns (it is released on that thread too). Requests end one after the other there, so
  // preparing a large reply holds back the transfers still running.
  using Preparation = std::function<void(HttpResponse&)>;

  static HttpClient& shared();
  static void registerDefaults();

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts the request and returns at once. The completion (may be empty) runs on the main loop.
  void send(HttpRequest request, Completion completion);
  // The same, with the response prepared on the transfer thread before the completion gets it.
  void send(HttpRequest request, Preparation prepare, Completion completion);
  // Runs the request on the calling thread and returns its response (blocks up to its time-outs).
  HttpResponse sendSynchronously(const HttpRequest& request);
  // Requests started and not yet completed (their completion not yet posted).
  size_t inFlight() const { return inFlight_.load(); }

 private:
  struct Transfer;
  void workerLoop();
  void wake();

  std::mutex mutex_;
  std::deque<std::unique_ptr<Transfer>> queued_;
  bool stopping_ = false;
  void* multi_ = nullptr;  // CURLM*, owned by the worker
  std::thread worker_;
  std::atomic<size_t> inFlight_ = 0;
};

}  // namespace net
