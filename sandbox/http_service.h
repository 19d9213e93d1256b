#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace sandbox {

// The sandbox's serving of HTTP, over libmicrohttpd, on 127.0.0.1 only. A few event threads serve every
// connection, so a client that is slow, idle or hostile holds a socket and a bounded buffer, never a thread
// that other requests need:
// - a request's head must come whole within Timing::headSeconds of its connection's start (or of the reply
//   before it on a kept-alive connection) and fit in the connection's buffer (Limits::connectionBytes);
// - a connection on which nothing comes for Timing::idleSeconds is closed, kept alive or not, and a body
//   that stops coming for Timing::bodyStallSeconds is answered as one that did not come whole;
// - a body is counted byte by byte as it comes (declared, chunked or multipart: boundaries and part heads
//   count too) and refused past its limit, a declared one from the head; a multipart body keeps only the
//   parts named in Limits::uploadParts (the first of each name), the rest is counted and let go;
// - the listen backlog takes a burst of connections (the system's largest).
// Requests that wait (the push service's long polls) are answered on threads of their own, their
// connections suspended meanwhile.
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
  };

  // Why a request is refused before it is served.
  enum class Refusal {
    Method,    // a method no path takes, refused from the head
    TooLarge,  // a body past its limit, declared or counted
    NotWhole,  // a body that stopped coming, or a multipart body that is not well formed
  };

  struct Limits {
    size_t bodyBytes = 1 << 20;     // a body that is not multipart
    size_t uploadBytes = 32 << 20;  // a multipart body, every byte of it
    std::set<std::string> uploadParts;
    size_t connectionBytes = 64 << 10;  // a connection's buffer, which the head must fit in
  };
  struct Timing {
    double headSeconds = 10;
    unsigned idleSeconds = 5;
    double bodyStallSeconds = 3;  // below idleSeconds, so that a stalled body gets its answer first
  };

  struct Handlers {
    // Answers a request that came whole and within its limits (on an event thread: it must not wait).
    std::function<Reply(Request&)> serve;
    // Whether the request waits (a long poll): it is served on a thread of the waiting ones.
    std::function<bool(const Request&)> waits;
    // The answer to a refused request (`limit`: the limit its body passed; `method`: the method refused).
    std::function<Reply(Refusal, size_t limit, const std::string& method)> refuse;
  };

  HttpService(Limits limits, Timing timing, int waitingThreads, Handlers handlers);
  ~HttpService();
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  // Listens on 127.0.0.1:port (0: a free port) and serves; the port, or 0 when it cannot listen there.
  int start(int port);
  // Stops serving and closes every connection. The requests that wait must have been told to end: they
  // are waited for.
  void stop();
  bool isRunning() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace sandbox
