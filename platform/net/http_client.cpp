#include "platform/net/http_client.h"

#include <curl/curl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/net/form_encoding.h"
#include "platform/net/reachability.h"

namespace net {

const char* const kConnectTimeoutSetting = "net.connect_timeout_seconds";
const char* const kTimeoutSetting = "net.timeout_seconds";
const char* const kCaFileSetting = "net.ca_file";
const char* const kMaxReplyBytesSetting = "net.max_reply_bytes";

namespace {

constexpr double kDefaultConnectTimeout = 10;
constexpr double kDefaultTimeout = 30;
// Above the largest reply the app gets: the login reply of 5,000 rides, without their tracks, is
// about 20 MB; some 8,300 fit.
constexpr double kDefaultMaxReplyBytes = foundation::JsonBounds::kDefaultMaxBytes;
// A body that grows past this has the whole reply cap reserved at once instead of doubling as it
// grows: a doubling holds the old copy and the new one together, and the old copies stay with the
// allocator afterwards (a 30 MB body held 60 MiB so). A block as large as the cap is mapped on its
// own and takes memory only as the body is written into it.
constexpr size_t kBodyReservedPast = 1024 * 1024;
// A reply past this read as no JSON gives the memory of its reading back to the system at once.
constexpr size_t kGivenBackPast = 1024 * 1024;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

long milliseconds(double seconds) {
  return std::max(1L, static_cast<long>(seconds * 1000.0 + 0.5));
}

double settingSeconds(const char* key, double fallback) {
  double v = foundation::Settings::shared().number(key, fallback);
  return v > 0 ? v : fallback;
}

// The origin of a URL, "scheme://host:port" (the scheme's own port when the URL names none), the URL
// read against `base` when it is relative; empty when it cannot be read.
std::string originOf(const std::string& url, const std::string& base) {
  CURLU* u = curl_url();
  if (!u) return "";
  std::string origin;
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  if (curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    origin = lower(scheme) + "://" + lower(host) + ":" + port;
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(u);
  return origin;
}

// The status of a status line ("HTTP/1.1 307 Temporary Redirect"); 0 when it names none.
long statusOf(const std::string& line) {
  size_t space = line.find(' ');
  return space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
}

void initCurlOnce() {
  static const bool done = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)done;
}

HttpErrorKind kindOf(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return HttpErrorKind::none;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpErrorKind::connect;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpErrorKind::timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return HttpErrorKind::tls;
    default:
      return HttpErrorKind::other;
  }
}

}  // namespace

// ---- requests and responses ----

HttpRequest HttpRequest::formPost(std::string url, const foundation::Value& params) {
  HttpRequest r;
  r.method = "POST";
  r.url = std::move(url);
  r.body = formEncode(params);
  r.contentType = "application/x-www-form-urlencoded";
  return r;
}

HttpRequest HttpRequest::get(std::string url, const foundation::Value& params) {
  HttpRequest r;
  r.method = "GET";
  std::string query = formEncode(params);
  if (!query.empty()) url += (url.find('?') == std::string::npos ? "?" : "&") + query;
  r.url = std::move(url);
  return r;
}

HttpRequest HttpRequest::multipartPost(std::string url, foundation::Value fields,
                                       std::vector<FilePart> files) {
  HttpRequest r;
  r.method = "POST";
  r.url = std::move(url);
  r.multipart = true;
  r.fields = std::move(fields);
  r.files = std::move(files);
  return r;
}

std::string HttpResponse::header(const std::string& name) const {
  auto it = headers.find(lower(name));
  return it == headers.end() ? std::string() : it->second;
}

std::string HttpResponse::mimeType() const {
  std::string type = header("content-type");
  return lower(trim(type.substr(0, type.find(';'))));
}

foundation::Value HttpResponse::json() const {
  foundation::Value read = foundation::parseJson(body, foundation::JsonBounds::forBytes(maxBodyBytes));
#if defined(__GLIBC__)
  // A large reply given up as no JSON gives the memory its reading took back to the system at once:
  // the allocator keeps what a tree of small blocks leaves, and the next reply would count on top of it.
  if (read.is_discarded() && body.size() >= kGivenBackPast) malloc_trim(0);
#endif
  return read;
}

// ---- one transfer ----

struct HttpClient::Transfer {
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  curl_mime* mime = nullptr;
  HttpRequest request;
  Preparation prepare;
  Completion completion;
  HttpResponse response;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  std::chrono::steady_clock::time_point started;
  // The progress reporter, released on the main loop with the completion.
  std::shared_ptr<std::function<void(double, double)>> progress;
  curl_off_t progressSent = 0;
  size_t maxReplyBytes = static_cast<size_t>(kDefaultMaxReplyBytes);
  bool replyTooLarge = false;
  std::string origin;     // the request's
  long headerStatus = 0;  // the status of the response whose headers arrive
  bool redirectRefused = false;
  // Started while the device's network was off.
  bool offline = false;

  explicit Transfer(HttpRequest r) : request(std::move(r)) { setUp(); }
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (mime) curl_mime_free(mime);
    if (headerList) curl_slist_free_all(headerList);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // The body as libcurl hands it over, decompressed. Past the limit the transfer is aborted (a
  // count short of the one handed over) and what came so far is let go at once.
  static size_t onBody(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    size_t bytes = size * count;
    if (bytes > t->maxReplyBytes - std::min(t->maxReplyBytes, t->response.body.size())) {
      t->replyTooLarge = true;
      std::string().swap(t->response.body);
      return 0;
    }
    std::string& body = t->response.body;
    if (body.size() + bytes > kBodyReservedPast && body.capacity() < t->maxReplyBytes) {
      body.reserve(t->maxReplyBytes);
    }
    body.append(data, bytes);
    return bytes;
  }

  // On the worker: hands each growth of the sent count to the main loop.
  static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded) {
    auto* t = static_cast<Transfer*>(self);
    if (uploaded <= t->progressSent || uploadTotal <= 0) return 0;
    t->progressSent = uploaded;
    foundation::RunLoop::main().post(
        [progress = t->progress, sent = static_cast<double>(uploaded),
         total = static_cast<double>(uploadTotal)] { (*progress)(sent, total); });
    return 0;
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
      t->response.headers.clear();  // a new response (after a redirect or a 100 Continue)
      t->headerStatus = statusOf(line);
    } else if (size_t colon = line.find(':'); colon != std::string::npos) {
      std::string name = lower(trim(line.substr(0, colon)));
      std::string value = trim(line.substr(colon + 1));
      // A redirect is followed within the request's origin only. One to another host or port, or
      // from https to http, or one that cannot be read, stops the transfer here, before anything of
      // the request goes there.
      if (name == "location" && t->headerStatus / 100 == 3) {
        const std::string target = originOf(value, t->request.url);
        if (target.empty() || target != t->origin) {
          t->redirectRefused = true;
          return 0;
        }
      }
      t->response.headers[name] = std::move(value);
    }
    return size * count;
  }

  void setUp() {
    easy = curl_easy_init();
    started = std::chrono::steady_clock::now();
    if (!easy) return;
    auto& settings = foundation::Settings::shared();
    double connectTimeout = request.connectTimeoutSeconds > 0
                                ? request.connectTimeoutSeconds
                                : settingSeconds(kConnectTimeoutSetting, kDefaultConnectTimeout);
    double timeout = request.timeoutSeconds > 0 ? request.timeoutSeconds
                                                : settingSeconds(kTimeoutSetting, kDefaultTimeout);
    double maxReply = settings.number(kMaxReplyBytesSetting, kDefaultMaxReplyBytes);
    if (maxReply > 0) maxReplyBytes = static_cast<size_t>(std::min(maxReply, 1e15));
    response.maxBodyBytes = maxReplyBytes;
    origin = originOf(request.url, request.url);

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(connectTimeout));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds(timeout));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string caFile = settings.text(kCaFileSetting);
    if (!caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());  // libcurl copies it
    // Compressed replies, but not brotli: a server that compresses with it at its default
    // quality (the sandbox does) spends some 25 ms on every JSON reply for a few bytes saved.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    if (request.uploadProgress) {
      progress = std::make_shared<std::function<void(double, double)>>(std::move(request.uploadProgress));
      curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
      curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
      curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    }

    // No "Expect: 100-continue" round trip before a body.
    headerList = curl_slist_append(headerList, "Expect:");
    for (const auto& [name, value] : request.headers) {
      headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
    }
    if (request.method == "POST") {
      if (request.multipart) {
        mime = curl_mime_init(easy);
        for (const auto& pair : formPairs(request.fields)) {
          curl_mimepart* part = curl_mime_addpart(mime);
          curl_mime_name(part, pair.name.c_str());
          curl_mime_data(part, pair.value.data(), pair.value.size());
        }
        for (const auto& file : request.files) {
          curl_mimepart* part = curl_mime_addpart(mime);
          curl_mime_name(part, file.name.c_str());
          curl_mime_filename(part, file.fileName.c_str());
          if (!file.contentType.empty()) curl_mime_type(part, file.contentType.c_str());
          curl_mime_data(part, file.data.data(), file.data.size());
        }
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
      } else {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
        if (!request.contentType.empty()) {
          headerList = curl_slist_append(headerList, ("Content-Type: " + request.contentType).c_str());
        }
      }
    } else {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
  }

  // Fills the response from the transfer's result.
  void finish(CURLcode code) {
    response.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    response.errorKind = kindOf(code);
    if (code == CURLE_OK) {
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
      return;
    }
    response.status = 0;
    std::string().swap(response.body);
    response.headers.clear();
    if (replyTooLarge) {
      response.error = "reply larger than " + std::to_string(maxReplyBytes) + " bytes";
      return;
    }
    if (redirectRefused) {
      response.error = "redirect to another origin refused";
      return;
    }
    response.error = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
  }
};

// ---- the client ----

HttpClient& HttpClient::shared() {
  static HttpClient client;
  return client;
}

void HttpClient::registerDefaults() {
  auto& settings = foundation::Settings::shared();
  settings.registerDefault(kConnectTimeoutSetting, kDefaultConnectTimeout);
  settings.registerDefault(kTimeoutSetting, kDefaultTimeout);
  settings.registerDefault(kCaFileSetting, "");
  settings.registerDefault(kMaxReplyBytesSetting, kDefaultMaxReplyBytes);
}

HttpClient::HttpClient() {
  initCurlOnce();
  foundation::RunLoop::main();  // made first, so it outlives the worker's last post
  multi_ = curl_multi_init();
  worker_ = std::thread([this] { workerLoop(); });
}

HttpClient::~HttpClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  if (worker_.joinable()) worker_.join();
  for (size_t i = 0; i < queued_.size(); ++i) foundation::RunLoop::main().endOutsideWork();
  inFlight_ -= queued_.size();
  queued_.clear();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::wake() {
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpClient::send(HttpRequest request, Completion completion) {
  send(std::move(request), nullptr, std::move(completion));
}

void HttpClient::send(HttpRequest request, Preparation prepare, Completion completion) {
  auto transfer = std::make_unique<Transfer>(std::move(request));
  transfer->offline = !Reachability::shared().isDeviceOnline();
  transfer->prepare = std::move(prepare);
  transfer->completion = std::move(completion);
  ++inFlight_;
  foundation::RunLoop::main().beginOutsideWork();
  {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(transfer));
  }
  wake();
}

HttpResponse HttpClient::sendSynchronously(const HttpRequest& request) {
  initCurlOnce();
  HttpRequest plain = request;
  plain.uploadProgress = nullptr;  // nothing is handed to the main loop from here
  Transfer transfer(std::move(plain));
  if (!Reachability::shared().isDeviceOnline()) {
    transfer.finish(CURLE_COULDNT_CONNECT);  // no network: failed as a refused connection
    return transfer.response;
  }
  if (!transfer.easy) {
    transfer.response.errorKind = HttpErrorKind::other;
    transfer.response.error = "cannot start a transfer";
    return transfer.response;
  }
  transfer.finish(curl_easy_perform(transfer.easy));
  return std::move(transfer.response);
}

void HttpClient::workerLoop() {
  auto* multi = static_cast<CURLM*>(multi_);
  std::map<CURL*, std::unique_ptr<Transfer>> running;
  // Prepares the response here and hands it to the completion on the main loop; a request whose
  // caller is gone only hands its completion over, to be released there unrun.
  auto complete = [this](std::unique_ptr<Transfer> transfer) {
    const bool cancelled = transfer->request.callerReleased();
    if (!cancelled && transfer->prepare) transfer->prepare(transfer->response);
    transfer->prepare = nullptr;
    std::function<void()> task;
    if (cancelled) {
      task = [released = std::move(transfer->completion), progress = std::move(transfer->progress)] {};
    } else {
      task = [completion = std::move(transfer->completion), response = std::move(transfer->response),
              progress = std::move(transfer->progress), caller = transfer->request.caller]() mutable {
        bool released = caller && caller->expired();
        if (completion && !released) completion(std::move(response));
      };
    }
    transfer.reset();
    --inFlight_;
    auto& loop = foundation::RunLoop::main();
    loop.post(std::move(task));
    loop.endOutsideWork();  // after the post: the loop sees one or the other
  };

  for (;;) {
    std::deque<std::unique_ptr<Transfer>> fresh;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      fresh.swap(queued_);
    }
    for (auto& transfer : fresh) {
      if (transfer->offline) {
        transfer->finish(CURLE_COULDNT_CONNECT);  // no network: failed as a refused connection
        complete(std::move(transfer));
        continue;
      }
      if (!transfer->easy) {
        transfer->response.errorKind = HttpErrorKind::other;
        transfer->response.error = "cannot start a transfer";
        complete(std::move(transfer));
        continue;
      }
      CURL* easy = transfer->easy;
      transfer->started = std::chrono::steady_clock::now();
      curl_multi_add_handle(multi, easy);
      running[easy] = std::move(transfer);
    }

    // Transfers whose caller has gone stop where they are.
    for (auto it = running.begin(); it != running.end();) {
      if (!it->second->request.callerReleased()) {
        ++it;
        continue;
      }
      curl_multi_remove_handle(multi, it->first);
      std::unique_ptr<Transfer> transfer = std::move(it->second);
      it = running.erase(it);
      complete(std::move(transfer));
    }

    int stillRunning = 0;
    curl_multi_perform(multi, &stillRunning);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      CURLcode code = message->data.result;
      curl_multi_remove_handle(multi, easy);
      auto it = running.find(easy);
      if (it == running.end()) continue;
      std::unique_ptr<Transfer> transfer = std::move(it->second);
      running.erase(it);
      transfer->finish(code);
      complete(std::move(transfer));
    }
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }

  for (auto& [easy, transfer] : running) curl_multi_remove_handle(multi, easy);
  inFlight_ -= running.size();
  for (size_t i = 0; i < running.size(); ++i) foundation::RunLoop::main().endOutsideWork();
}

}  // namespace net
