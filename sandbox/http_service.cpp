#include "sandbox/http_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
// The work threads (Handlers::offload), and how far below the event threads they run: a flood of password
// hashes takes what the event threads leave of two cores.
constexpr unsigned kWorkThreads = 2;
constexpr int kWorkNiceness = 10;
// Large replies, and how many of their bytes released give the heap back to the system.
constexpr size_t kLargeReplyBytes = 1 << 20;
constexpr size_t kTrimBytes = 16 << 20;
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

// The whole reply as it goes on the wire, closing the connection.
std::string replyText(const Reply& reply) {
  std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                     MHD_get_reason_phrase_for(static_cast<unsigned>(reply.status)) +
                     "\r\nConnection: close\r\n";
  if (!reply.contentType.empty()) text += "Content-Type: " + reply.contentType + "\r\n";
  return text + "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n" + reply.body;
}

// Whether the peer of a socket has closed its side, or the connection failed.
bool peerGone(int fd) {
  pollfd ready{fd, POLLRDHUP, 0};
  return poll(&ready, 1, 0) > 0 && (ready.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

}  // namespace

// A request answered later: its answer, and how its wait ends.
struct HttpService::Later::State {
  HttpService::Impl* impl = nullptr;
  MHD_Connection* connection = nullptr;
  std::mutex mutex;
  bool answered = false;
  bool suspended = false;  // its connection waits for the answer to resume
  bool waits = false;      // a request that waits (not work under way): its wait may be ended
  bool ended = false;      // its end was called
  Reply reply;
  std::function<void()> end;
  Clock::time_point deadline = Clock::time_point::max();
};

// A connection under watch: a duplicate of its socket, owned here, and where its request stands.
struct Watched {
  enum class Phase {
    Head,     // a request's head is coming
    Body,     // its body is coming
    Served,   // it is being served, on an event thread or a work thread
    Waiting,  // it waits for its answer (`later`)
    Reply,    // its reply is going out
  };
  int fd = -1;
  Phase phase = Phase::Head;
  Clock::time_point since = Clock::now();  // the phase's start
  Clock::time_point lastBytes;             // a body's last bytes
  std::shared_ptr<HttpService::Later::State> later;
  bool cut = false;  // answered or cut off by the watch: nothing more is done
};

// A request on its way through the callbacks.
struct Call {
  Request request;
  size_t limit = 0;
  size_t received = 0;
  MHD_PostProcessor* multipart = nullptr;
  const std::set<std::string>* kept = nullptr;  // the parts a multipart body keeps
  HttpService::Part* part = nullptr;            // the part being read, when it is kept
  // A request answered later (it waits, or it is served on a work thread): its answer.
  std::shared_ptr<HttpService::Later::State> later;
  ~Call() {
    if (multipart) MHD_destroy_post_processor(multipart);
  }
};

struct HttpService::Impl {
  using LaterState = HttpService::Later::State;

  Limits limits;
  Timing timing;
  Handlers handlers;
  MHD_Daemon* daemon = nullptr;
  // What a body that stopped coming and a fault are answered, made once.
  std::string notWholeText;
  std::string faultText;
  Reply faultReply;

  std::mutex watchMutex;
  std::condition_variable watchWake;
  std::set<Watched*> watched;
  bool watchStopping = false;
  std::thread watcher;

  // The requests answered later whose connections were suspended, until they end; whether new ones may be.
  std::mutex laterMutex;
  std::condition_variable laterDone;
  std::set<std::shared_ptr<LaterState>> held;
  bool stopping = false;

  std::mutex workMutex;
  std::condition_variable workWake;
  std::deque<std::function<void()>> jobs;
  bool workStopping = false;
  std::vector<std::thread> workers;

  // The bytes of the replies handed to the library and not yet released by it, and of the large ones
  // released since the heap was last given back.
  std::atomic<size_t> replyBytes = 0;
  std::atomic<size_t> releasedSinceTrim = 0;

  static Watched* watchedOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<Watched*>(info->socket_context) : nullptr;
  }

  // Moves the connection's request on; false when the watch has already answered or cut it.
  bool mark(MHD_Connection* connection, Watched::Phase phase, std::shared_ptr<LaterState> later = nullptr) {
    Watched* w = watchedOf(connection);
    if (!w) return true;
    std::lock_guard lock(watchMutex);
    if (w->cut) return false;
    w->phase = phase;
    w->since = w->lastBytes = Clock::now();
    w->later = std::move(later);
    return true;
  }

  // A body's bytes came.
  bool touch(MHD_Connection* connection) {
    Watched* w = watchedOf(connection);
    if (!w) return true;
    std::lock_guard lock(watchMutex);
    w->lastBytes = Clock::now();
    return !w->cut;
  }

  // Answers on the socket itself and closes it: the HTTP library queues a reply only before a body or
  // after all of it, and this body is refused on its way.
  MHD_Result answerOnSocket(MHD_Connection* connection, const std::string& text) {
    Watched* w = watchedOf(connection);
    if (!w) return MHD_NO;
    std::lock_guard lock(watchMutex);
    if (!w->cut) sendAndShut(*w, text);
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

  // A reply's body as the library holds it until it is sent: composed once, never copied again.
  struct HeldReply {
    Impl* impl;
    std::string body;
  };

  static void releaseReply(void* held) {
    auto* reply = static_cast<HeldReply*>(held);
    reply->impl->released(reply->body.size());
    delete reply;
  }

  // A reply of this size has been sent or dropped. Once no reply is held, the heap freed by large ones
  // goes back to the system (glibc keeps it otherwise, and raises its threshold for mapping large blocks
  // apart as they are freed).
  void released(size_t bytes) {
    if (bytes >= kLargeReplyBytes) releasedSinceTrim += bytes;
    if ((replyBytes -= bytes) == 0 && trimDue()) post([] { malloc_trim(0); });
  }

  // Whether the heap is to be given back now: no reply is held, and large ones went since the last time.
  bool trimDue() {
    return replyBytes == 0 && releasedSinceTrim >= kTrimBytes && releasedSinceTrim.exchange(0) >= kTrimBytes;
  }

  MHD_Result queue(MHD_Connection* connection, Reply reply, bool close) {
    if (!mark(connection, Watched::Phase::Reply)) return MHD_NO;
    MHD_Response* response = nullptr;
    if (reply.lost) {
      response = MHD_create_response_from_callback(
          std::max<size_t>(reply.body.size(), 1), 4096,
          [](void*, uint64_t, char*, size_t) -> ssize_t { return MHD_CONTENT_READER_END_WITH_ERROR; },
          nullptr, nullptr);
    } else if (!reply.file.empty()) {
      const int fd = open(reply.file.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat file {};
      if (fd < 0 || fstat(fd, &file) != 0) {  // gone since it was found
        if (fd >= 0) ::close(fd);
        return queue(connection, faultReply, true);
      }
      response = MHD_create_response_from_fd(static_cast<size_t>(file.st_size), fd);  // it closes fd
      if (!response) ::close(fd);
    } else {
      const size_t size = reply.body.size();
      if (replyBytes.fetch_add(size) + size > limits.replyBytes && size > faultReply.body.size()) {
        replyBytes -= size;
        if (size >= kLargeReplyBytes) releasedSinceTrim += size;
        return queue(connection, faultReply, true);
      }
      auto* held = new HeldReply{this, std::move(reply.body)};
      response = MHD_create_response_from_buffer_with_free_callback_cls(held->body.size(), held->body.data(),
                                                                        &releaseReply, held);
      if (!response) releaseReply(held);
    }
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
      return faultReply;
    }
  }

  static void answer(const std::shared_ptr<LaterState>& later, Reply reply) {
    std::unique_lock lock(later->mutex);
    if (later->answered) return;
    later->answered = true;
    later->reply = std::move(reply);
    if (!later->suspended) return;
    later->suspended = false;
    MHD_resume_connection(later->connection);
  }

  // The request answered later has ended, its answer sent or its connection closed.
  void done(const std::shared_ptr<LaterState>& later) {
    std::lock_guard lock(laterMutex);
    if (held.erase(later)) laterDone.notify_all();
  }

  // Ends a wait that is not answered yet: its own end answers it, else the fault's answer does.
  void end(const std::shared_ptr<LaterState>& later) {
    std::function<void()> end;
    {
      std::lock_guard lock(later->mutex);
      if (later->answered || later->ended) return;
      later->ended = true;
      end = std::move(later->end);
    }
    try {
      if (end) end();
    } catch (...) {  // answered as a fault below
    }
    answer(later, faultReply);
  }

  // Suspends the connection until its request is answered; false when it is answered already or the
  // service stops.
  bool hold(MHD_Connection* connection, const std::shared_ptr<LaterState>& later) {
    std::lock_guard lock(laterMutex);
    if (stopping) return false;
    std::lock_guard laterLock(later->mutex);
    if (later->answered) return false;
    if (later->waits && !mark(connection, Watched::Phase::Waiting, later)) return false;
    held.insert(later);
    MHD_suspend_connection(connection);
    later->suspended = true;
    return true;
  }

  std::shared_ptr<LaterState> laterOf(MHD_Connection* connection, bool waits) {
    auto later = std::make_shared<LaterState>();
    later->impl = this;
    later->connection = connection;
    later->waits = waits;
    return later;
  }

  void post(std::function<void()> job) {
    {
      std::lock_guard lock(workMutex);
      jobs.push_back(std::move(job));
    }
    workWake.notify_one();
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
    const std::string length = request.header("content-length");
    // Only a request with a body to come is in the body's phase; the others are served at once.
    const bool bodyComing = !request.header("transfer-encoding").empty() ||
                            (!length.empty() && std::strtoull(length.c_str(), nullptr, 10) > 0);
    if (!mark(connection, bodyComing ? Watched::Phase::Body : Watched::Phase::Served)) return MHD_NO;
    if (request.method != "GET" && request.method != "HEAD" && request.method != "POST")
      return queue(connection, handlers.refuse(Refusal::Method, 0, request.method), true);
    const std::string type = lower(request.header("content-type"));
    const bool multipart = request.method == "POST" && startsWith(type, "multipart/form-data");
    call.limit = multipart ? limits.uploadBytes : limits.bodyBytes;
    if (!length.empty()) {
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
      return answerOnSocket(connection, replyText(handlers.refuse(Refusal::TooLarge, call.limit, "")));
    if (call.multipart) {
      for (size_t at = 0; at < *size; at += kPartSliceBytes) {
        if (MHD_post_process(call.multipart, data + at, std::min(kPartSliceBytes, *size - at)) != MHD_YES)
          return answerOnSocket(connection, notWholeText);
      }
    } else {
      call.request.body.append(data, *size);
    }
    *size = 0;
    return touch(connection) ? MHD_YES : MHD_NO;
  }

  MHD_Result finish(MHD_Connection* connection, Call& call) {
    if (call.later) {  // resumed with its answer
      Reply reply;
      {
        std::lock_guard lock(call.later->mutex);
        reply = std::move(call.later->reply);
      }
      return queue(connection, std::move(reply), false);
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
    if (handlers.wait) {
      auto later = laterOf(connection, true);
      if (handlers.wait(request, std::make_shared<Later>(later))) {
        call.later = later;
        if (hold(connection, later)) return MHD_YES;
        end(later);  // answered already, or the service stops: its wait ends at once
        return finish(connection, call);
      }
    }
    if (handlers.offload && handlers.offload(request)) {
      auto later = laterOf(connection, false);
      call.later = later;
      if (hold(connection, later)) {
        post([this, later, &request] { answer(later, serve(request)); });
        return MHD_YES;
      }
      call.later.reset();
    }
    return queue(connection, serve(request), false);
  }

  static MHD_Result onPart(void* self, MHD_ValueKind, const char* key, const char* filename,
                           const char* contentType, const char*, const char* data, uint64_t offset,
                           size_t size) noexcept {
    try {
      auto& call = *static_cast<Call*>(self);
      if (offset == 0) {  // a part begins: the first of a name that is kept is taken, the others let go
        call.part = nullptr;
        // A part without a name (no Content-Disposition, or no name in it) is counted and kept nowhere.
        if (key && call.kept->count(key) && !call.request.parts.count(key))
          call.part = &call.request.parts[key];
        if (call.part) {
          call.part->filename = filename ? filename : "";
          call.part->contentType = contentType ? contentType : "";
        }
      }
      if (call.part) call.part->content.append(data, size);
      return MHD_YES;
    } catch (...) {  // the body is answered as one not read whole
      return MHD_NO;
    }
  }

  static MHD_Result onRequest(void* self, MHD_Connection* connection, const char* url, const char* method,
                              const char*, const char* data, size_t* size, void** state) noexcept {
    auto& impl = *static_cast<Impl*>(self);
    try {
      auto* call = static_cast<Call*>(*state);
      if (!call) {
        call = new Call;
        *state = call;
        return impl.begin(connection, *call, url, method);
      }
      if (*size > 0) return impl.take(connection, *call, data, size);
      return impl.finish(connection, *call);
    } catch (...) {  // the request ends with the fault's answer, and its connection closes
      return impl.answerOnSocket(connection, impl.faultText);
    }
  }

  static void onCompleted(void* self, MHD_Connection* connection, void** state,
                          MHD_RequestTerminationCode) noexcept {
    auto& impl = *static_cast<Impl*>(self);
    std::unique_ptr<Call> call(static_cast<Call*>(*state));
    *state = nullptr;
    try {
      if (call && call->later) impl.done(call->later);
      // A kept-alive connection's next head has its deadline from now.
      impl.mark(connection, Watched::Phase::Head);
    } catch (...) {  // the connection goes on unwatched
    }
  }

  static void onConnection(void* self, MHD_Connection* connection, void** socketContext,
                           MHD_ConnectionNotificationCode code) noexcept {
    auto& impl = *static_cast<Impl*>(self);
    try {
      if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (!info) return;
        // Without it a reply on a kept-alive connection waits for the peer's delayed ACK (tens of ms).
        int yes = 1;
        setsockopt(info->connect_fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // The watch's own descriptor of the socket: whenever the library closes its own, this one still
        // names the same socket, until it is closed below.
        const int fd = fcntl(info->connect_fd, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) return;
        auto w = std::make_unique<Watched>();
        w->fd = fd;
        {
          std::lock_guard lock(impl.watchMutex);
          impl.watched.insert(w.get());
          *socketContext = w.release();
        }
        impl.watchWake.notify_all();
      } else if (auto* w = static_cast<Watched*>(*socketContext)) {
        std::lock_guard lock(impl.watchMutex);
        impl.watched.erase(w);
        close(w->fd);
        delete w;
        *socketContext = nullptr;
      }
    } catch (...) {  // the connection goes on unwatched
    }
  }

  void watch() {
    std::unique_lock lock(watchMutex);
    while (!watchStopping) {
      // Asleep while no connection is open; then a look every interval.
      watchWake.wait(lock, [this] { return watchStopping || !watched.empty(); });
      watchWake.wait_for(lock, kWatchInterval, [this] { return watchStopping; });
      const auto now = Clock::now();
      auto over = [&](Clock::time_point since, double seconds) {
        return std::chrono::duration<double>(now - since).count() > seconds;
      };
      std::vector<std::shared_ptr<LaterState>> ending;
      for (Watched* w : watched) {
        if (w->cut) continue;
        switch (w->phase) {
          case Watched::Phase::Head:
          case Watched::Phase::Reply:
            if (over(w->since, w->phase == Watched::Phase::Head ? timing.headSeconds : timing.replySeconds)) {
              w->cut = true;
              shutdown(w->fd, SHUT_RDWR);
            }
            break;
          case Watched::Phase::Body:
            if (over(w->lastBytes, timing.bodyStallSeconds) || over(w->since, timing.bodySeconds))
              sendAndShut(*w, notWholeText);
            break;
          case Watched::Phase::Waiting:
            if (w->later && (w->later->deadline < now || peerGone(w->fd))) ending.push_back(w->later);
            break;
          case Watched::Phase::Served:
            break;
        }
      }
      if (ending.empty()) continue;
      lock.unlock();
      for (auto& later : ending) end(later);
      lock.lock();
    }
  }

  void work() {
    // Below the event threads, which then always find a core for the requests that take little.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkNiceness);
    std::unique_lock lock(workMutex);
    for (;;) {
      workWake.wait(lock, [this] { return !jobs.empty() || workStopping; });
      if (jobs.empty()) return;
      auto job = std::move(jobs.front());
      jobs.pop_front();
      lock.unlock();
      job();
      // The work done, what it composed and let go is given back too once no reply is held.
      if (trimDue()) malloc_trim(0);
      lock.lock();
    }
  }
};

void HttpService::Later::answer(Reply reply) {
  Impl::answer(state_, std::move(reply));
}

void HttpService::Later::endAfter(double seconds, std::function<void()> end) {
  std::lock_guard lock(state_->mutex);
  state_->end = std::move(end);
  state_->deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(std::max(seconds, 0.0)));
}

std::string HttpService::Request::header(const std::string& name) const {
  auto found = headers.find(lower(name));
  return found == headers.end() ? std::string() : found->second;
}

HttpService::HttpService(Limits limits, Timing timing, Handlers handlers) : impl_(std::make_unique<Impl>()) {
  impl_->limits = std::move(limits);
  impl_->timing = timing;
  impl_->handlers = std::move(handlers);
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
  // Connections up to what the process may open, less what it keeps for itself; each takes two
  // descriptors (the library's and the watch's).
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  const rlim_t open = files.rlim_cur == RLIM_INFINITY ? 65536 : files.rlim_cur;
  const auto connections =
      static_cast<unsigned>((open > 2 * kSocketsKept ? open - kSocketsKept : open / 2) / 2);

  Impl& impl = *impl_;
  impl.notWholeText = replyText(impl.handlers.refuse(Refusal::NotWhole, 0, ""));
  impl.faultReply = impl.handlers.refuse(Refusal::Fault, 0, "");
  impl.faultText = replyText(impl.faultReply);
  impl.watchStopping = false;
  impl.workStopping = false;
  impl.stopping = false;
  impl.daemon = MHD_start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr,
      &Impl::onRequest, &impl, MHD_OPTION_LISTEN_SOCKET, fd, MHD_OPTION_THREAD_POOL_SIZE, kEventThreads,
      MHD_OPTION_CONNECTION_TIMEOUT, impl.timing.idleSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      impl.limits.connectionBytes, MHD_OPTION_CONNECTION_LIMIT, connections, MHD_OPTION_NOTIFY_COMPLETED,
      &Impl::onCompleted, &impl, MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, &impl, MHD_OPTION_END);
  if (!impl.daemon) {
    close(fd);
    return 0;
  }
  impl.watcher = std::thread([&impl] { impl.watch(); });
  for (unsigned i = 0; i < kWorkThreads; ++i) impl.workers.emplace_back([&impl] { impl.work(); });
  return ntohs(address.sin_port);
}

void HttpService::stop() {
  Impl& impl = *impl_;
  if (!impl.daemon) return;
  // No request is suspended from now on; those that wait are ended, the work under way finishes, and
  // their connections resume: the library must have none suspended when it stops.
  std::vector<std::shared_ptr<Later::State>> waiting;
  {
    std::lock_guard lock(impl.laterMutex);
    impl.stopping = true;
    for (const auto& later : impl.held)
      if (later->waits) waiting.push_back(later);
  }
  for (const auto& later : waiting) impl.end(later);
  {
    std::unique_lock lock(impl.laterMutex);
    impl.laterDone.wait(lock, [&] { return impl.held.empty(); });
  }
  MHD_stop_daemon(impl.daemon);
  impl.daemon = nullptr;
  {
    std::lock_guard lock(impl.workMutex);
    impl.workStopping = true;
  }
  impl.workWake.notify_all();
  for (auto& thread : impl.workers) thread.join();
  impl.workers.clear();
  {
    std::lock_guard lock(impl.watchMutex);
    impl.watchStopping = true;
  }
  impl.watchWake.notify_all();
  impl.watcher.join();
}

}  // namespace sandbox
