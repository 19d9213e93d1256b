#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace sandbox {

// The sandbox's serving of HTTP, over libmicrohttpd, on 127.0.0.1 only. A few event threads serve every
// connection, so a client that is slow, idle or hostile holds a socket and a bounded buffer, never a thread
// that other requests need:
// - a request's head must come whole within Timing::headSeconds of its connection's start (or of the reply
//   before it on a kept-alive connection) and fit in the connection's buffer (Limits::connectionBytes);
// - a body must come whole within Timing::bodySeconds of its head, and is answered as one that did not come
//   whole when it stops coming for Timing::bodyStallSeconds; a connection on which nothing comes for
//   Timing::idleSeconds is closed, kept alive or not;
// - a body is counted byte by byte as it comes (declared, chunked or multipart: boundaries and part heads
//   count too) and refused past its limit, a declared one from the head; a multipart body keeps only the
//   parts named in Limits::uploadParts (the first of each name), the rest is counted and let go;
// - a reply is handed to the library as it was composed, never copied again; the replies waiting for
//   their readers hold at most Limits::replyBytes together (past it a reply is answered as a fault), and
//   a reply must be read whole within Timing::replySeconds of its queueing, or its connection is cut;
// - the listen backlog takes a burst of connections (the system's largest).
// Work that takes long (Handlers::offload: a password's hash, a large reply, a stored file) runs on a few
// work threads of low priority, its connection suspended meanwhile, so the event threads always find a
// core. Requests that wait (Handlers::wait: the push service's long polls) hold no thread: their
// connections are suspended until they are answered, from any thread, or their wait ends (its time, its
// client gone, the service stopping). Every callback of the library catches what the code under it
// throws: the request gets the fault's answer, or its connection closes, and the service goes on.
// A watch thread keeps a duplicate of each connection's socket of its own, and acts only on it.
class HttpService {
 public:
  struct Part {
    std::string filename;
    std::string contentType;
    std::string content;
  };
  using Parts = std::map<std::string, Part>;

  struct Request {
    std::string method;                          // GET, HEAD or POST: the others are refused from the head
    std::string path;                            // decoded, with its leading slash
    std::map<std::string, std::string> headers;  // names in lower case
    std::map<std::string, std::string> params;   // the query's, then a form body's; the first of a name wins
    std::string body;                            // a body that is not multipart, as it came
    Parts parts;                                 // a multipart body's parts that are kept

    // The header's value, its name in any case; "" when absent.
    std::string header(const std::string& name) const;
  };
  struct Reply {
    int status = 200;
    std::string contentType;
    std::string body;
    // The head goes out, then the connection closes before the body (a reply lost on its way).
    bool lost = false;
    // When set, the body is this file's bytes, sent from it as they go out (a stored file).
    std::string file;
  };

  // Why a request is refused before it is served, or answered as a fault.
  enum class Refusal {
    Method,    // a method no path takes, refused from the head
    TooLarge,  // a body past its limit, declared or counted
    NotWhole,  // a body that stopped coming, or a multipart body that is not well formed
    Fault,     // the serving failed, or the replies waiting for readers are at their bound
  };

  struct Limits {
    size_t bodyBytes = 1 << 20;     // a body that is not multipart
    size_t uploadBytes = 32 << 20;  // a multipart body, every byte of it
    std::set<std::string> uploadParts;
    size_t connectionBytes = 64 << 10;  // a connection's buffer, which the head must fit in
    // The replies handed to the library and not yet read whole by their clients, together: a dozen of
    // the largest real reply (a history of 5,000 rides, some 21 MB) at once, where the app has a few
    // requests under way.
    size_t replyBytes = size_t{256} << 20;
  };
  struct Timing {
    double headSeconds = 10;
    unsigned idleSeconds = 5;
    double bodyStallSeconds = 3;  // below idleSeconds, so that a stalled body gets its answer first
    // The largest real body, a 10 MiB photo uploaded on loopback, comes in well under a second.
    double bodySeconds = 20;
    // The largest real reply, some 21 MB, is read on loopback in well under a second.
    double replySeconds = 30;
  };

  // A request answered later, from any thread (a long poll). Its connection is suspended until then.
  class Later {
   public:
    // Answers the request; only the first answer counts.
    void answer(Reply reply);
    // When the request is not answered within `seconds`, when its client goes, or when the service
    // stops, `end` is called once (on the service's watch, or in stop()); it must answer.
    void endAfter(double seconds, std::function<void()> end);

    struct State;
    explicit Later(std::shared_ptr<State> state) : state_(std::move(state)) {}

   private:
    std::shared_ptr<State> state_;
  };

  struct Handlers {
    // Answers a request that came whole and within its limits (on an event thread, or a work thread for
    // the requests `offload` names).
    std::function<Reply(Request&)> serve;
    // Whether the request's serving takes long (a password's hash, a large reply, a stored file): it is
    // served on a work thread.
    std::function<bool(const Request&)> offload;
    // Takes a request that waits (true): it is answered through `later`. False: served as the others.
    std::function<bool(Request&, const std::shared_ptr<Later>& later)> wait;
    // The answer to a refused request (`limit`: the limit its body passed; `method`: the method refused).
    std::function<Reply(Refusal, size_t limit, const std::string& method)> refuse;
  };

  HttpService(Limits limits, Timing timing, Handlers handlers);
  ~HttpService();
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  // Listens on 127.0.0.1:port (0: a free port) and serves; the port, or 0 when it cannot listen there.
  int start(int port);
  // Stops serving and closes every connection: the requests that wait are ended, the work under way
  // finishes first.
  void stop();
  bool isRunning() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace sandbox
