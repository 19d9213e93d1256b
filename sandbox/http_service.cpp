#include "sandbox/http_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace sandbox {

namespace {

using Clock = std::chrono::steady_clock;
using Reply = HttpService::Reply;
using Request = HttpService::Request;

// The event threads: each serves its share of the connections; what a request's handler does (a store's
// query) holds up only the connections of its thread, and only while it runs.
constexpr unsigned kEventThreads = 4;
// How often the deadlines of heads and the stalls of bodies are looked at.
constexpr auto kWatchInterval = std::chrono::milliseconds(100);
// The multipart reader's buffer: a part's head must fit in it.
constexpr size_t kPartHeadBytes = 4 << 10;
// The multipart reader moves what is left in its buffer after every part: handed the body in small slices,
// it moves little, however many tiny parts the body holds.
constexpr size_t kPartSliceBytes = 512;
// Sockets the process keeps for itself (its files, the app's own connections when the sandbox is embedded)
// beside the connections the service takes.
constexpr rlim_t kSocketsKept = 256;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool startsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A form's name or value: "%XX" is the byte XX and "+" a blank; a "%" not followed by two hexadecimal
// digits stays as it is.
std::string formDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
               hexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The pairs of a form body ("a=1&b=2"), added where no earlier value has the name.
void addForm(std::string_view body, std::map<std::string, std::string>& params) {
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = std::min(body.find('&', start), body.size());
    std::string_view pair = body.substr(start, end - start);
    size_t equals = pair.find('=');
    std::string name = formDecoded(pair.substr(0, equals));
    if (!name.empty())
      params.emplace(std::move(name),
                     equals == std::string_view::npos ? "" : formDecoded(pair.substr(equals + 1)));
    start = end + 1;
  }
}

const char* reasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// The whole reply as it goes on the wire, closing the connection.
std::string replyText(const Reply& reply) {
  std::string text =
      "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonOf(reply.status) + "\r\nConnection: close\r\n";
  if (!reply.contentType.empty()) text += "Content-Type: " + reply.contentType + "\r\n";
  return text + "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n" + reply.body;
}

}  // namespace

// A connection under watch: its socket, and where its request stands.
struct Watched {
  enum class Phase { Head, Body, Served };
  int fd = -1;
  Phase phase = Phase::Head;
  Clock::time_point since = Clock::now();  // the head's start, or the body's last bytes
  bool cut = false;                        // answered or cut off by the watch: nothing more is done
};

// A request on its way through the callbacks.
struct Call {
  Request request;
  size_t limit = 0;
  size_t received = 0;
  MHD_PostProcessor* multipart = nullptr;
  const std::set<std::string>* kept = nullptr;  // the parts a multipart body keeps
  HttpService::Part* part = nullptr;            // the part being read, when it is kept
  // A request that waits: handed to a waiting thread, which leaves its reply here before it resumes the
  // connection.
  bool handedOver = false;
  std::mutex mutex;
  Reply reply;
  ~Call() {
    if (multipart) MHD_destroy_post_processor(multipart);
  }
};

struct HttpService::Impl {
  Limits limits;
  Timing timing;
  Handlers handlers;
  int waitingThreads;
  MHD_Daemon* daemon = nullptr;
  // What a body that stopped coming is answered, made once.
  std::string notWholeText;

  std::mutex watchMutex;
  std::condition_variable watchWake;
  std::set<Watched*> watched;
  bool watchStopping = false;
  std::thread watcher;

  std::mutex waitingMutex;
  std::condition_variable waitingWake;
  std::deque<std::function<void()>> jobs;
  int waitingPending = 0;  // queued or running
  bool waitingStopping = false;
  std::vector<std::thread> pool;

  static Watched* watchedOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<Watched*>(info->socket_context) : nullptr;
  }

  // Moves the connection's request on; false when the watch has already answered or cut it.
  bool mark(MHD_Connection* connection, Watched::Phase phase) {
    Watched* w = watchedOf(connection);
    if (!w) return true;
    std::lock_guard lock(watchMutex);
    if (w->cut) return false;
    w->phase = phase;
    w->since = Clock::now();
    return true;
  }

  // Answers on the socket itself and closes it: the HTTP library queues a reply only before a body or
  // after all of it, and this body is refused on its way.
  MHD_Result answerOnSocket(MHD_Connection* connection, const Reply& reply) {
    Watched* w = watchedOf(connection);
    if (!w) return MHD_NO;
    std::lock_guard lock(watchMutex);
    if (!w->cut) sendAndShut(*w, replyText(reply));
    return MHD_NO;
  }

  // Under watchMutex.
  static void sendAndShut(Watched& w, const std::string& text) {
    w.cut = true;
    for (size_t sent = 0; sent < text.size();) {
      ssize_t n = send(w.fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n <= 0) break;  // a reply of a few hundred bytes fits the socket's buffer; a peer gone gets none
      sent += static_cast<size_t>(n);
    }
    shutdown(w.fd, SHUT_RDWR);
  }

  static MHD_Result queue(MHD_Connection* connection, const Reply& reply, bool close) {
    MHD_Response* response =
        reply.lost
            ? MHD_create_response_from_callback(
                  std::max<size_t>(reply.body.size(), 1), 4096,
                  [](void*, uint64_t, char*, size_t) -> ssize_t { return MHD_CONTENT_READER_END_WITH_ERROR; },
                  nullptr, nullptr)
            : MHD_create_response_from_buffer(reply.body.size(), const_cast<char*>(reply.body.data()),
                                              MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    if (!reply.contentType.empty())
      MHD_add_response_header(response, "Content-Type", reply.contentType.c_str());
    if (close) MHD_add_response_header(response, "Connection", "close");
    MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
    MHD_destroy_response(response);
    return queued;
  }

  Reply serve(Request& request) {
    try {
      return handlers.serve(request);
    } catch (...) {  // the handler answers its own faults; nothing may leave a callback of the library
      return Reply{500, "text/plain", "", false};
    }
  }

  MHD_Result begin(MHD_Connection* connection, Call& call, const char* url, const char* method) {
    Request& request = call.request;
    request.method = method;
    request.path = url;
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void* headers, MHD_ValueKind, const char* key, const char* value) {
          static_cast<std::map<std::string, std::string>*>(headers)->emplace(lower(key), value ? value : "");
          return MHD_YES;
        },
        &request.headers);
    MHD_get_connection_values(
        connection, MHD_GET_ARGUMENT_KIND,
        [](void* params, MHD_ValueKind, const char* key, const char* value) {
          static_cast<std::map<std::string, std::string>*>(params)->emplace(key, value ? value : "");
          return MHD_YES;
        },
        &request.params);
    if (!mark(connection, Watched::Phase::Body)) return MHD_NO;
    if (request.method != "GET" && request.method != "HEAD" && request.method != "POST")
      return queue(connection, handlers.refuse(Refusal::Method, 0, request.method), true);
    const std::string type = lower(request.header("content-type"));
    const bool multipart = request.method == "POST" && startsWith(type, "multipart/form-data");
    call.limit = multipart ? limits.uploadBytes : limits.bodyBytes;
    if (const std::string length = request.header("content-length"); !length.empty()) {
      errno = 0;
      const unsigned long long declared = std::strtoull(length.c_str(), nullptr, 10);
      if (declared > call.limit || errno == ERANGE)
        return queue(connection, handlers.refuse(Refusal::TooLarge, call.limit, ""), true);
    }
    if (multipart) {
      call.kept = &limits.uploadParts;
      call.multipart = MHD_create_post_processor(connection, kPartHeadBytes, &onPart, &call);
      if (!call.multipart) return queue(connection, handlers.refuse(Refusal::NotWhole, 0, ""), true);
    }
    return MHD_YES;
  }

  MHD_Result take(MHD_Connection* connection, Call& call, const char* data, size_t* size) {
    call.received += *size;
    if (call.received > call.limit)
      return answerOnSocket(connection, handlers.refuse(Refusal::TooLarge, call.limit, ""));
    if (call.multipart) {
      for (size_t at = 0; at < *size; at += kPartSliceBytes) {
        if (MHD_post_process(call.multipart, data + at, std::min(kPartSliceBytes, *size - at)) != MHD_YES)
          return answerOnSocket(connection, handlers.refuse(Refusal::NotWhole, 0, ""));
      }
    } else {
      call.request.body.append(data, *size);
    }
    *size = 0;
    return mark(connection, Watched::Phase::Body) ? MHD_YES : MHD_NO;
  }

  MHD_Result finish(MHD_Connection* connection, Call& call) {
    if (call.handedOver) {  // resumed: the waiting thread left the reply
      std::lock_guard lock(call.mutex);
      return queue(connection, call.reply, false);
    }
    if (!mark(connection, Watched::Phase::Served)) return MHD_NO;
    Request& request = call.request;
    if (call.multipart) {
      const bool whole = MHD_destroy_post_processor(call.multipart) == MHD_YES;
      call.multipart = nullptr;
      if (!whole) return queue(connection, handlers.refuse(Refusal::NotWhole, 0, ""), true);
    } else if (startsWith(lower(request.header("content-type")), "application/x-www-form-urlencoded")) {
      addForm(request.body, request.params);
    }
    if (handlers.waits && handlers.waits(request)) {
      std::unique_lock lock(waitingMutex);
      if (!waitingStopping) {
        call.handedOver = true;
        MHD_suspend_connection(connection);
        ++waitingPending;
        jobs.push_back([this, connection, &call] {
          Reply reply = serve(call.request);
          {
            std::lock_guard callLock(call.mutex);
            call.reply = std::move(reply);
          }
          MHD_resume_connection(connection);
        });
        lock.unlock();
        waitingWake.notify_one();
        return MHD_YES;
      }
    }
    return queue(connection, serve(request), false);
  }

  static MHD_Result onPart(void* self, MHD_ValueKind, const char* key, const char* filename,
                           const char* contentType, const char*, const char* data, uint64_t offset,
                           size_t size) {
    auto& call = *static_cast<Call*>(self);
    if (offset == 0) {  // a part begins: the first of a name that is kept is taken, the others let go
      call.part = nullptr;
      if (call.kept->count(key) && !call.request.parts.count(key)) call.part = &call.request.parts[key];
      if (call.part) {
        call.part->filename = filename ? filename : "";
        call.part->contentType = contentType ? contentType : "";
      }
    }
    if (call.part) call.part->content.append(data, size);
    return MHD_YES;
  }

  static MHD_Result onRequest(void* self, MHD_Connection* connection, const char* url, const char* method,
                              const char*, const char* data, size_t* size, void** state) {
    auto& impl = *static_cast<Impl*>(self);
    auto* call = static_cast<Call*>(*state);
    if (!call) {
      call = new Call;
      *state = call;
      return impl.begin(connection, *call, url, method);
    }
    if (*size > 0) return impl.take(connection, *call, data, size);
    return impl.finish(connection, *call);
  }

  static void onCompleted(void* self, MHD_Connection* connection, void** state, MHD_RequestTerminationCode) {
    delete static_cast<Call*>(*state);
    *state = nullptr;
    // A kept-alive connection's next head has its deadline from now.
    static_cast<Impl*>(self)->mark(connection, Watched::Phase::Head);
  }

  static void onConnection(void* self, MHD_Connection* connection, void** socketContext,
                           MHD_ConnectionNotificationCode code) {
    auto& impl = *static_cast<Impl*>(self);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      auto* w = new Watched;
      w->fd = info ? info->connect_fd : -1;
      // Without it a reply on a kept-alive connection waits for the peer's delayed ACK (tens of ms).
      int yes = 1;
      setsockopt(w->fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      {
        std::lock_guard lock(impl.watchMutex);
        impl.watched.insert(w);
        *socketContext = w;
      }
      impl.watchWake.notify_all();
    } else if (auto* w = static_cast<Watched*>(*socketContext)) {
      // Told before the socket is closed: the watch never touches a socket number used again.
      std::lock_guard lock(impl.watchMutex);
      impl.watched.erase(w);
      delete w;
      *socketContext = nullptr;
    }
  }

  void watch() {
    std::unique_lock lock(watchMutex);
    while (!watchStopping) {
      // Asleep while no connection is open; then a look every interval.
      watchWake.wait(lock, [this] { return watchStopping || !watched.empty(); });
      watchWake.wait_for(lock, kWatchInterval, [this] { return watchStopping; });
      const auto now = Clock::now();
      for (Watched* w : watched) {
        if (w->cut) continue;
        const double seconds = std::chrono::duration<double>(now - w->since).count();
        if (w->phase == Watched::Phase::Head && seconds > timing.headSeconds) {
          w->cut = true;
          shutdown(w->fd, SHUT_RDWR);
        } else if (w->phase == Watched::Phase::Body && seconds > timing.bodyStallSeconds) {
          sendAndShut(*w, notWholeText);
        }
      }
    }
  }

  void runWaiting() {
    std::unique_lock lock(waitingMutex);
    for (;;) {
      waitingWake.wait(lock, [this] { return !jobs.empty() || (waitingStopping && waitingPending == 0); });
      if (jobs.empty()) return;
      auto job = std::move(jobs.front());
      jobs.pop_front();
      lock.unlock();
      job();
      lock.lock();
      --waitingPending;
      waitingWake.notify_all();
    }
  }
};

std::string HttpService::Request::header(const std::string& name) const {
  auto found = headers.find(lower(name));
  return found == headers.end() ? std::string() : found->second;
}

HttpService::HttpService(Limits limits, Timing timing, int waitingThreads, Handlers handlers)
    : impl_(std::make_unique<Impl>()) {
  impl_->limits = std::move(limits);
  impl_->timing = timing;
  impl_->handlers = std::move(handlers);
  impl_->waitingThreads = waitingThreads;
}

HttpService::~HttpService() {
  stop();
}

bool HttpService::isRunning() const {
  return impl_->daemon != nullptr;
}

int HttpService::start(int port) {
  if (impl_->daemon) return 0;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return 0;
  // Address reuse for quick restarts, but no SO_REUSEPORT: a second server on a taken port must fail.
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  socklen_t length = sizeof address;
  // The backlog asked for is cut to the system's largest.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 65535) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return 0;
  }
  // Connections up to what the process may open, less what it keeps for itself.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  const rlim_t open = files.rlim_cur == RLIM_INFINITY ? 65536 : files.rlim_cur;
  const auto connections = static_cast<unsigned>(open > 2 * kSocketsKept ? open - kSocketsKept : open / 2);

  impl_->notWholeText = replyText(impl_->handlers.refuse(Refusal::NotWhole, 0, ""));
  impl_->watchStopping = false;
  impl_->waitingStopping = false;
  impl_->daemon = MHD_start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr,
      &Impl::onRequest, impl_.get(), MHD_OPTION_LISTEN_SOCKET, fd, MHD_OPTION_THREAD_POOL_SIZE, kEventThreads,
      MHD_OPTION_CONNECTION_TIMEOUT, impl_->timing.idleSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      impl_->limits.connectionBytes, MHD_OPTION_CONNECTION_LIMIT, connections, MHD_OPTION_NOTIFY_COMPLETED,
      &Impl::onCompleted, impl_.get(), MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, impl_.get(),
      MHD_OPTION_END);
  if (!impl_->daemon) {
    close(fd);
    return 0;
  }
  impl_->watcher = std::thread([impl = impl_.get()] { impl->watch(); });
  for (int i = 0; i < impl_->waitingThreads; ++i)
    impl_->pool.emplace_back([impl = impl_.get()] { impl->runWaiting(); });
  return ntohs(address.sin_port);
}

void HttpService::stop() {
  Impl& impl = *impl_;
  if (!impl.daemon) return;
  // No request waits from now on, and those waiting end (their service was told) and resume their
  // connections: the library must have none suspended when it stops.
  {
    std::unique_lock lock(impl.waitingMutex);
    impl.waitingStopping = true;
    impl.waitingWake.notify_all();
    impl.waitingWake.wait(lock, [&] { return impl.waitingPending == 0; });
  }
  MHD_stop_daemon(impl.daemon);
  impl.daemon = nullptr;
  for (auto& thread : impl.pool) thread.join();
  impl.pool.clear();
  {
    std::lock_guard lock(impl.watchMutex);
    impl.watchStopping = true;
  }
  impl.watchWake.notify_all();
  impl.watcher.join();
}

}  // namespace sandbox
