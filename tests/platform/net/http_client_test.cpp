/*
 * Runs the shared HttpClient against local test servers on a main-loop fixture. It checks how
 * requests are built, where completions run, connection reuse, time-outs, offline failure, reply
 * caps, redirect origin rules and TLS verification. Requests go through roundTrip, which sends
 * asynchronously and runs the loop until the completion arrives, or through sendSynchronously on
 * the test thread, and many cases try both. The fixture server echoes what it received as JSON, so
 * a test compares only the fields it cares about. Tests write time-outs, the CA file and the reply
 * cap into shared Settings and change the shared Reachability state, so TearDown clears them for
 * the next test.
 */
#include "platform/net/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "platform/net/reachability.h"
#include "support/http_test_server.h"
#include "support/login_reply.h"
#include "support/main_loop.h"

namespace {

using foundation::Settings;
using foundation::Value;
using net::HttpClient;
using net::HttpErrorKind;
using net::HttpRequest;
using net::HttpResponse;

// A loopback socket that takes connections into its queue and never reads or answers. With a backlog
// of 0 and the queue filled first, new connections are not even accepted by the kernel.
class SilentListener {
 public:
  // The address is zeroed, so sin_port is 0 and the kernel picks a free port. getsockname then
  // reads that port back into port.
  explicit SilentListener(bool refuseHandshakes) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, refuseHandshakes ? 0 : 16);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    if (refuseHandshakes) {
      for (int i = 0; i < 2; ++i) {  // fills the accept queue
        // The socket is non-blocking, so connect returns at once even when the handshake cannot
        // finish. The descriptor is kept so the queue stays full for the listener's lifetime.
        int client = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers_.push_back(client);
      }
    }
  }
  // Fillers are closed before the listener. Until then the queue stays full and the listener keeps
  // its port.
  ~SilentListener() {
    for (int fd : fillers_) close(fd);
    close(fd_);
  }
  // The URL ends in a slash, so tests append paths without a leading one.
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
  int port = 0;

 private:
  int fd_ = -1;
  std::vector<int> fillers_;
};

// Turns each byte into two lowercase hex digits, high nibble first. For example, the text "57"
// (bytes 0x35 0x37) becomes "3537". Binary file content, including NUL and 0xff, can then be
// compared as plain JSON text.
std::string hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
  }
  return out;
}

// A port that nothing listens on.
int closedPort() {
  // The listener is destroyed on return and closes its socket, so nothing listens on the returned
  // port and a connection to it fails.
  SilentListener listener(false);
  return listener.port;
}

class HttpClientTest : public testsupport::VirtualTimeTest {
 protected:
  void SetUp() override {
    VirtualTimeTest::SetUp();
    // Every GET and POST path on the fixture server goes to echo, so the URL path alone picks
    // nothing except the /missing status.
    server.http.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { echo(req, res); });
    server.http.Post(".*", [this](const httplib::Request& req, httplib::Response& res) { echo(req, res); });
    server.start();
  }
  void TearDown() override {
    // Reachability and the four settings tests write are reset here. Otherwise an offline flag, a
    // short time-out, a trusted CA file or a small reply cap would carry into later tests.
    net::Reachability::shared().reset();
    for (const char* key : {net::kTimeoutSetting, net::kConnectTimeoutSetting, net::kCaFileSetting,
                            net::kMaxReplyBytesSetting}) {
      Settings::shared().remove(key);
    }
    server.stop();
    VirtualTimeTest::TearDown();
  }

  // Replies with what arrived: method, path, content type, body, parsed parameters and files.
  void echo(const httplib::Request& req, httplib::Response& res) {
    // arrived is atomic because tests read it while the server's own threads handle requests.
    ++arrived;
    Value params = Value::object();
    for (const auto& [k, v] : req.params) params[k] = v;
    Value files = Value::object();
    for (const auto& [k, f] : req.files) {
      files[k] = {{"filename", f.filename}, {"content_type", f.content_type}, {"content", hex(f.content)}};
    }
    // For multipart requests the body is left out, because the parts are reported under files
    // instead. remote_port shows which client socket carried the request.
    Value reply = {{"method", req.method},
                   {"path", req.path},
                   {"content_type", req.get_header_value("Content-Type")},
                   {"body", req.files.empty() ? req.body : ""},
                   {"params", params},
                   {"files", files},
                   {"remote_port", req.remote_port}};
    // Only the path /missing gets a 404, for the error-status test. Every other path gets 200.
    res.status = req.path == "/missing" ? 404 : 200;
    res.set_header("X-Echo", "yes");
    res.set_content(reply.dump(), "application/json; charset=utf-8");
  }

  // Sends and waits for the completion on the main loop.
  HttpResponse roundTrip(HttpRequest request) {
    // The completion writes into result by reference. runUntil keeps the loop turning until it is
    // set. If the wait fails, the EXPECT records it and a default response is returned, so the
    // caller's checks fail instead of reading an empty optional.
    std::optional<HttpResponse> result;
    HttpClient::shared().send(std::move(request), [&](HttpResponse r) { result = std::move(r); });
    EXPECT_TRUE(loop().runUntil([&] { return result.has_value(); }));
    return result.value_or(HttpResponse{});
  }

  testsupport::HttpTestServer server;
  std::atomic<int> arrived = 0;  // requests the server has seen
};

// Only the fields listed in expected are compared; any other echoed field is left unchecked.
struct SendCase {
  std::string title;
  HttpRequest request;
  Value expected;  // the echoed fields that must match
};

TEST_F(HttpClientTest, RequestsArriveAsBuilt) {
  std::string base = server.baseUrl();
  // The parameters mix a space, Chinese text, the reserved marks & = + and a number. This checks
  // both the encoding and that the server parses each value back as it was sent, with the number
  // as text.
  const Value params = {{"name", "张 三"}, {"note", "a&b=c+d"}, {"n", 7}};
  // In the multipart case, the plain parameter owner_id arrives as a part with no filename or
  // content type, holding "57" as text. The picture bytes include 0xff and a NUL, to show binary
  // content reaches the server unchanged.
  const std::vector<SendCase> cases = {
      {"form POST",
       HttpRequest::formPost(base + "owner/login", params),
       {{"method", "POST"},
        {"path", "/owner/login"},
        {"content_type", "application/x-www-form-urlencoded"},
        {"body", "n=7&name=%E5%BC%A0%20%E4%B8%89&note=a%26b%3Dc%2Bd"},
        {"params", {{"n", "7"}, {"name", "张 三"}, {"note", "a&b=c+d"}}}}},
      {"GET with a query",
       HttpRequest::get(base + "promotion/promotion-list", params),
       {{"method", "GET"}, {"body", ""}, {"params", {{"n", "7"}, {"name", "张 三"}, {"note", "a&b=c+d"}}}}},
      {"GET appends to an existing query",
       HttpRequest::get(base + "list?page=2", {{"rows", 10}}),
       {{"params", {{"page", "2"}, {"rows", "10"}}}}},
      {"GET without parameters",
       HttpRequest::get(base + "plain", nullptr),
       {{"path", "/plain"}, {"params", Value::object()}}},
      {"multipart",
       HttpRequest::multipartPost(base + "upload", {{"owner_id", 57}},
                                  {{"picture", "temp.jpg", "image/jpg", std::string("\xff\xd8\x00jpeg", 7)}}),
       {{"method", "POST"},
        {"files",
         {{"owner_id", {{"filename", ""}, {"content_type", ""}, {"content", hex("57")}}},
          {"picture",
           {{"filename", "temp.jpg"},
            {"content_type", "image/jpg"},
            {"content", hex(std::string("\xff\xd8\x00jpeg", 7))}}}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    HttpResponse response = roundTrip(c.request);
    // ASSERT ends this case only. An error message is printed when no reply came back.
    ASSERT_TRUE(response.hasReply()) << response.error;
    EXPECT_EQ(response.status, 200);
    // The server sends "application/json; charset=utf-8", so mimeType() must drop the charset
    // parameter. The header lookup must ignore case, since "x-ECHO" has to find "X-Echo".
    EXPECT_EQ(response.mimeType(), "application/json");
    EXPECT_EQ(response.header("x-ECHO"), "yes");
    Value echoed = Value::parse(response.body, nullptr, false);
    for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(echoed[key], value) << key;
  }
}

TEST_F(HttpClientTest, AnErrorStatusIsStillAReply) {
  HttpResponse response = roundTrip(HttpRequest::get(server.baseUrl() + "missing", nullptr));
  // A 404 still counts as a reply, with its body kept and no error text. hasReply is about getting
  // an answer, not about its status.
  EXPECT_TRUE(response.hasReply());
  EXPECT_EQ(response.status, 404);
  EXPECT_FALSE(response.body.empty());
  EXPECT_TRUE(response.error.empty());
}

TEST_F(HttpClientTest, CompletionRunsOnTheMainLoopOnALaterTurn) {
  bool done = false;
  bool onMain = false;
  HttpClient::shared().send(HttpRequest::get(server.baseUrl(), nullptr), [&](HttpResponse) {
    done = true;
    onMain = loop().isMainThread();
  });
  // This is checked straight after send, so the completion must never run inside send itself,
  // however fast the server answers.
  EXPECT_FALSE(done);
  ASSERT_TRUE(loop().runUntil([&] { return done; }));
  EXPECT_TRUE(onMain);
  EXPECT_EQ(HttpClient::shared().inFlight(), 0u);
}

TEST_F(HttpClientTest, RequestsInFlightTogetherAllComplete) {
  constexpr int kCount = 8;
  std::set<int> seen;
  // All eight requests are sent before the loop runs, so they are outstanding together. Each
  // completion records its index only on a 200, so the wait ends only when every one has
  // succeeded.
  for (int i = 0; i < kCount; ++i) {
    HttpClient::shared().send(HttpRequest::get(server.baseUrl() + "n" + std::to_string(i), nullptr),
                              [&seen, i](HttpResponse r) {
                                if (r.status == 200) seen.insert(i);
                              });
  }
  ASSERT_TRUE(loop().runUntil([&] { return seen.size() == kCount; }));
}

TEST_F(HttpClientTest, SequentialRequestsReuseTheConnection) {
  std::set<int> ports;
  for (int i = 0; i < 3; ++i) {
    HttpResponse response = roundTrip(HttpRequest::formPost(server.baseUrl() + "again", {{"i", i}}));
    // The echo reports the client's source port. One port over three sequential requests means one
    // TCP connection carried them all.
    ports.insert(Value::parse(response.body)["remote_port"].get<int>());
  }
  EXPECT_EQ(ports.size(), 1u);
}

struct DeadCase {
  std::string title;
  std::string url;
  double connectTimeout;  // settings, seconds
  double timeout;
  HttpErrorKind kind;
};

constexpr double kAnHour = 3600;  // a limit that must not be the one to act

TEST_F(HttpClientTest, ADeadServerFailsByTheLimitThatApplies) {
  SilentListener silent(false);
  // silent accepts connections into its queue but never answers, so the client connects and then
  // waits for a reply. full has its queue already filled, so the handshake never finishes. The
  // closed port refuses outright, which is the connect error case.
  SilentListener full(true);
  // Each limit that should not act is an hour, so the case ends only if the right one does.
  const std::vector<DeadCase> cases = {
      {"closed port", "http://127.0.0.1:" + std::to_string(closedPort()) + "/", kAnHour, kAnHour,
       HttpErrorKind::connect},
      {"connected, never answers: total time-out", silent.url(), kAnHour, 0.5, HttpErrorKind::timeout},
      {"handshake never completes: connect time-out", full.url(), 0.3, kAnHour, HttpErrorKind::timeout},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Both limits are written before each case, so an earlier case's short limit does not carry
    // over.
    Settings::shared().set(net::kConnectTimeoutSetting, c.connectTimeout);
    Settings::shared().set(net::kTimeoutSetting, c.timeout);
    HttpResponse response = roundTrip(HttpRequest::formPost(c.url + "owner/login", {{"phone", "1"}}));
    EXPECT_FALSE(response.hasReply());
    EXPECT_EQ(response.errorKind, c.kind) << response.error;
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.empty());
  }
}

TEST_F(HttpClientTest, WhileTheDeviceIsOfflineEveryRequestFailsAtOnceAsARefusedConnection) {
  // A refused connection is made first, so the offline failure can be compared with the error kind
  // a real refusal gets, whatever that kind is.
  const HttpResponse refused =
      roundTrip(HttpRequest::get("http://127.0.0.1:" + std::to_string(closedPort()) + "/", nullptr));
  net::Reachability::shared().setDeviceOnline(false);
  // Asynchronous, with its preparation on the worker as for any ending.
  bool prepared = false;
  std::optional<HttpResponse> offline;
  // This form of send takes a preparation callback that edits the response before the completion
  // sees it. prepared shows that the callback still ran for a request that never left the device.
  HttpClient::shared().send(
      HttpRequest::formPost(server.baseUrl() + "owner/login", {{"phone", "1"}}),
      [](HttpResponse& r) { r.prepared = std::string("prepared"); },
      [&](HttpResponse r) {
        prepared = r.prepared.has_value();
        offline = std::move(r);
      });
  EXPECT_FALSE(offline.has_value());  // never inside send()
  ASSERT_TRUE(loop().runUntil([&] { return offline.has_value(); }));
  EXPECT_TRUE(prepared);
  // The synchronous path must fail the same way while offline.
  const HttpResponse synchronous =
      HttpClient::shared().sendSynchronously(HttpRequest::get(server.baseUrl(), nullptr));
  for (const HttpResponse* r : std::vector<const HttpResponse*>{&*offline, &synchronous}) {
    EXPECT_FALSE(r->hasReply());
    EXPECT_EQ(r->errorKind, refused.errorKind);
    EXPECT_EQ(r->status, 0);
    EXPECT_FALSE(r->error.empty());
  }
  // Neither offline request reached the server.
  EXPECT_EQ(arrived, 0);

  net::Reachability::shared().setDeviceOnline(true);
  // Once the device is back online, exactly one request gets through, which shows the offline flag
  // no longer blocks.
  EXPECT_EQ(roundTrip(HttpRequest::get(server.baseUrl(), nullptr)).status, 200);
  EXPECT_EQ(arrived, 1);
}

TEST_F(HttpClientTest, SynchronousRequestRunsOnTheCallingThreadWithItsOwnTimeOut) {
  HttpResponse ok =
      HttpClient::shared().sendSynchronously(HttpRequest::formPost(server.baseUrl() + "pay", {{"a", 1}}));
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(Value::parse(ok.body)["body"], "a=1");

  SilentListener silent(false);
  // This goes to the silent listener, which connects but never answers, so only a time-out can end
  // the request.
  HttpRequest slow = HttpRequest::formPost(silent.url(), {{"a", 1}});
  Settings::shared().set(net::kTimeoutSetting, kAnHour);
  slow.timeoutSeconds = 0.4;  // the request's own limit acts, not the setting's
  HttpResponse timedOut = HttpClient::shared().sendSynchronously(slow);
  EXPECT_EQ(timedOut.errorKind, HttpErrorKind::timeout);
  EXPECT_EQ(loop().drain(), 0u);  // nothing was posted to the main loop
}

struct SizeCase {
  std::string title;
  std::string path;  // "/text/<bytes>": compressed on the wire; "/bytes/<bytes>": sent as it is
  bool passes;
  std::string encoding;  // the reply's content encoding when it passes
};

TEST_F(HttpClientTest, RepliesAreBoundedAfterDecompression) {
  // The cap is 64 × 1024 = 65536 bytes. The 1048576-byte cases are 16 times that. The passing
  // cases are exactly 65536 bytes, so a body equal to the cap is accepted.
  constexpr size_t kLimit = 64 * 1024;
  // A text reply of zeros is gzipped by the server: a megabyte of it is about a kilobyte on the wire.
  testsupport::HttpTestServer sized;
  sized.http.Get(R"(/(text|bytes)/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    // The first regex group picks text or bytes, and the second gives how many '0' characters the
    // body has.
    bool text = req.matches[1] == "text";
    res.set_content(std::string(std::stoul(req.matches[2]), '0'),
                    text ? "text/plain" : "application/octet-stream");
  });
  sized.start();
  Settings::shared().set(net::kMaxReplyBytesSetting, static_cast<double>(kLimit));
  const std::vector<SizeCase> cases = {
      {"a gzip reply that inflates past the limit", "/text/1048576", false, ""},
      {"a plain reply past the limit", "/bytes/1048576", false, ""},
      {"a gzip reply just under the limit", "/text/65536", true, "gzip"},
      {"a plain reply just under the limit", "/bytes/65536", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // The leading slash is dropped because baseUrl already ends in one.
    HttpRequest request = HttpRequest::get(sized.baseUrl() + c.path.substr(1), nullptr);
    for (bool synchronous : {false, true}) {
      HttpResponse response =
          synchronous ? HttpClient::shared().sendSynchronously(request) : roundTrip(request);
      EXPECT_EQ(response.hasReply(), c.passes) << response.error;
      if (c.passes) {
        EXPECT_EQ(response.status, 200);
        // The body comes back inflated to the full 65536 bytes. The Content-Encoding header still
        // reads gzip for the compressed case and is absent for the plain one.
        EXPECT_EQ(response.body.size(), kLimit);
        EXPECT_EQ(response.header("content-encoding"), c.encoding);
      } else {
        EXPECT_EQ(response.errorKind, HttpErrorKind::other);
        EXPECT_EQ(response.status, 0);
        EXPECT_TRUE(response.body.empty());
        // The error text must give the cap in bytes. The gzip case fails here too, though it is
        // small on the wire, so the cap is checked against the inflated size.
        EXPECT_NE(response.error.find("larger than 65536 bytes"), std::string::npos) << response.error;
      }
    }
  }
  // The server is still reached by the next request.
  EXPECT_EQ(roundTrip(HttpRequest::get(sized.baseUrl() + "text/10", nullptr)).body, "0000000000");
}

// A reply read as JSON holds as many values as the reply cap of its request allows.
TEST_F(HttpClientTest, RepliesReadAsJsonHoldValuesInProportionToTheCap) {
  constexpr size_t kLimit = 64 * 1024;
  // JsonBounds gives the most values a reply of kLimit bytes may hold. A list of n zeros is 2n + 1
  // bytes, '[' plus n zeros plus n − 1 commas plus ']'. It holds n + 1 values, counting the list.
  const size_t mostValues = foundation::JsonBounds::forBytes(kLimit).values;
  testsupport::HttpTestServer lists;
  lists.http.Get(R"(/zeros/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    std::string text = "[0";
    for (size_t i = 1; i < std::stoul(req.matches[1]); ++i) text += ",0";
    res.set_content(text + "]", "application/json");
  });
  lists.start();
  Settings::shared().set(net::kMaxReplyBytesSetting, static_cast<double>(kLimit));
  for (size_t zeros : {mostValues - 1, mostValues}) {  // the list itself is a value too
    SCOPED_TRACE(zeros);
    HttpRequest request = HttpRequest::get(lists.baseUrl() + "zeros/" + std::to_string(zeros), nullptr);
    for (bool synchronous : {false, true}) {
      HttpResponse response =
          synchronous ? HttpClient::shared().sendSynchronously(request) : roundTrip(request);
      ASSERT_TRUE(response.hasReply()) << response.error;
      // With mostValues − 1 zeros, the reply holds exactly mostValues values and parses. One more
      // zero puts it one over, so json() returns a discarded value, even though the bytes stay
      // under the cap, as hasReply confirms.
      EXPECT_EQ(response.json().is_discarded(), zeros == mostValues);
    }
  }
}

// A real reply as long as the reply cap is read whole; one order more and it is past the cap, and the
// request fails as any longer reply does.
TEST_F(HttpClientTest, ARealReplyAsLongAsTheCapIsReadAndOneOrderMoreIsRefused) {
  const std::string atTheCap = testsupport::loginReply(8).dump();
  const std::string past = testsupport::loginReply(9).dump();
  testsupport::HttpTestServer replies;
  replies.http.Get(R"(/orders/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.matches[1] == "8" ? atTheCap : past, "application/json");
  });
  replies.start();
  // The cap equals the exact length of the smaller reply, so that reply is read whole. The larger
  // one is refused and leaves an empty body, whose json() is discarded.
  Settings::shared().set(net::kMaxReplyBytesSetting, static_cast<double>(atTheCap.size()));
  HttpResponse read = roundTrip(HttpRequest::get(replies.baseUrl() + "orders/8", nullptr));
  ASSERT_TRUE(read.hasReply()) << read.error;
  EXPECT_EQ(read.json(), foundation::Value::parse(atTheCap));
  HttpResponse refused = roundTrip(HttpRequest::get(replies.baseUrl() + "orders/9", nullptr));
  EXPECT_EQ(refused.errorKind, HttpErrorKind::other);
  EXPECT_TRUE(refused.body.empty());
  EXPECT_TRUE(refused.json().is_discarded());
}

// ---- TLS ----

struct Certificate {
  // Owns the OpenSSL objects and the temporary folder. X509_free and EVP_PKEY_free do nothing on
  // null, so the destructor is safe to run after makeCertificate fails partway.
  X509* cert = nullptr;
  EVP_PKEY* key = nullptr;
  std::string folder;
  std::string pemPath;
  ~Certificate() {
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
};

// A self-signed certificate for 127.0.0.1, written as PEM for use as a trusted CA file.
void makeCertificate(Certificate& c) {
  c.key = EVP_EC_gen("P-256");
  c.cert = X509_new();
  // The value 2 means X.509 version 3, since the version is counted from zero. The subjectAltName
  // extension needs version 3.
  X509_set_version(c.cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c.cert), 1);
  // The certificate is valid from one hour before now to one hour after, so it is current for the
  // whole test.
  X509_gmtime_adj(X509_getm_notBefore(c.cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(c.cert), 3600);
  X509_set_pubkey(c.cert, c.key);
  X509_NAME* name = X509_get_subject_name(c.cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                             -1, -1, 0);
  // The issuer equals the subject, which makes the certificate self-signed. That lets it stand as
  // its own CA in the CA file.
  X509_set_issuer_name(c.cert, name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, c.cert, c.cert, nullptr, nullptr, 0);
  // The subjectAltName names only the IP 127.0.0.1. Hostname checks match against it, so a request
  // to localhost does not match.
  X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
  X509_add_ext(c.cert, san, -1);
  X509_EXTENSION_free(san);
  X509_sign(c.cert, c.key, EVP_sha256());
  // Only the certificate is written, so the CA file holds no private key. The key stays in memory
  // for the TLS server.
  c.folder = foundation::Paths::makeTemporaryDirectory("tlvo-tls");
  c.pemPath = c.folder + "/ca.pem";
  BIO* out = BIO_new_file(c.pemPath.c_str(), "w");
  PEM_write_bio_X509(out, c.cert);
  BIO_free(out);
}

struct RedirectCase {
  std::string title;
  std::string scheme;  // of the request, to the redirecting server of that scheme
  int status;
  std::string location;
  std::string landed;  // what the landing page echoed ("" for a redirect refused)
};

// A redirect to another origin (another port or host name, or http after https) fails the request
// before anything of it goes there; one within the request's origin is followed.
TEST_F(HttpClientTest, RedirectsAreFollowedWithinTheRequestsOriginOnly) {
  Certificate certificate;
  makeCertificate(certificate);
  ASSERT_NE(certificate.cert, nullptr);
  Settings::shared().set(net::kCaFileSetting, certificate.pemPath);
  // Counts any request that reaches the other origin. It must still be 0 at the end, for redirects
  // that would turn into a GET as well.
  std::atomic<int> elsewhereArrived = 0;
  testsupport::HttpTestServer elsewhere;
  elsewhere.http.Post(".*", [&](const httplib::Request&, httplib::Response&) { ++elsewhereArrived; });
  elsewhere.http.Get(".*", [&](const httplib::Request&, httplib::Response&) { ++elsewhereArrived; });
  elsewhere.start();

  // The redirect handlers read cases on server threads. The test fills cases only after the
  // servers are running, because the Location values need their ports, so both sides take this
  // mutex.
  std::mutex mutex;
  std::vector<RedirectCase> cases;  // written once the servers have their ports
  // /redirect/N answers with case N's redirect; /landed with the method and body that arrived.
  const auto route = [&](auto& server) {
    server.http.Post(R"(/redirect/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      // The case index is taken from the path. The handler replies with that case's status and
      // Location header and no body.
      const RedirectCase& c = cases.at(std::stoul(req.matches[1]));
      res.status = c.status;
      res.set_header("Location", c.location);
    });
    const auto landed = [](const httplib::Request& req, httplib::Response& res) {
      // The landing page echoes the method and body it received. A redirect that keeps the form
      // shows "POST password=123456&phone=13800000000", and one that turns into a GET shows "GET "
      // with an empty body.
      res.set_content(req.method + " " + req.body, "text/plain");
    };
    server.http.Get("/landed", landed);
    server.http.Post("/landed", landed);
  };
  testsupport::HttpTestServer plain;
  route(plain);
  plain.start();
  testsupport::BasicHttpTestServer<httplib::SSLServer> tls(certificate.cert, certificate.key);
  route(tls);
  tls.start();

  const std::string away = elsewhere.baseUrl() + "owner/login";
  const std::string form = "POST password=123456&phone=13800000000";
  std::unique_lock lock(mutex);
  cases = {
      {"301 to another port", "http", 301, away, ""},
      {"302 to another port", "http", 302, away, ""},
      {"303 to another port", "http", 303, away, ""},
      {"307 to another port", "http", 307, away, ""},
      {"308 to another port", "http", 308, away, ""},
      {"307 to another port without a scheme", "http", 307, "//127.0.0.1:" + std::to_string(elsewhere.port),
       ""},
      {"307 to the same port under another host name", "http", 307,
       "http://localhost:" + std::to_string(plain.port) + "/landed", ""},
      {"307 from https to http on the same port", "https", 307,
       "http://127.0.0.1:" + std::to_string(tls.port) + "/landed", ""},
      {"307 to a path of the origin keeps the form", "http", 307, "/landed", form},
      {"302 to a URL of the origin, as a GET", "http", 302, plain.baseUrl() + "landed", "GET "},
      {"308 within the https origin keeps the form", "https", 308, "/landed", form},
  };
  lock.unlock();
  for (size_t i = 0; i < cases.size(); ++i) {
    const RedirectCase& c = cases[i];
    SCOPED_TRACE(c.title);
    // Cases for https start on the TLS server. That server is trusted only through the CA file set
    // above.
    const std::string base = c.scheme == "https" ? tls.baseUrl("https") : plain.baseUrl();
    HttpRequest request = HttpRequest::formPost(base + "redirect/" + std::to_string(i),
                                                {{"phone", "13800000000"}, {"password", "123456"}});
    for (bool synchronous : {false, true}) {
      HttpResponse response =
          synchronous ? HttpClient::shared().sendSynchronously(request) : roundTrip(request);
      if (c.landed.empty()) {
        EXPECT_FALSE(response.hasReply());
        EXPECT_EQ(response.errorKind, HttpErrorKind::other);
        // A refused redirect gives no status and no body, only an error that names the other
        // origin.
        EXPECT_NE(response.error.find("another origin"), std::string::npos) << response.error;
        EXPECT_EQ(response.status, 0);
        EXPECT_TRUE(response.body.empty());
      } else {
        ASSERT_TRUE(response.hasReply()) << response.error;
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, c.landed);
      }
    }
  }
  // Across all cases and both paths, nothing of any request reached the other server.
  EXPECT_EQ(elsewhereArrived, 0);
}

TEST_F(HttpClientTest, HttpsVerifiesThePeer) {
  Certificate certificate;
  makeCertificate(certificate);
  ASSERT_NE(certificate.cert, nullptr);
  testsupport::BasicHttpTestServer<httplib::SSLServer> tls(certificate.cert, certificate.key);
  // is_valid confirms the TLS server accepted the generated certificate and key.
  ASSERT_TRUE(tls.http.is_valid());
  tls.http.Post("/owner/login", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"success":1})", "application/json");
  });
  tls.start();
  HttpRequest request = HttpRequest::formPost(tls.baseUrl("https") + "owner/login", {{"phone", "1"}});

  // No CA file is set here, since TearDown removed the one an earlier test used, so the
  // self-signed certificate fails verification.
  HttpResponse refused = roundTrip(request);
  EXPECT_EQ(refused.errorKind, HttpErrorKind::tls) << refused.error;
  EXPECT_EQ(refused.status, 0);
  EXPECT_TRUE(refused.body.empty());

  Settings::shared().set(net::kCaFileSetting, certificate.pemPath);
  HttpResponse trusted = roundTrip(request);
  EXPECT_TRUE(trusted.hasReply()) << trusted.error;
  EXPECT_EQ(trusted.body, R"({"success":1})");

  HttpRequest wrongName = request;
  wrongName.url = "https://localhost:" + std::to_string(tls.port) + "/owner/login";
  HttpResponse mismatch = roundTrip(wrongName);
  EXPECT_EQ(mismatch.errorKind, HttpErrorKind::tls) << mismatch.error;
}

}  // namespace
