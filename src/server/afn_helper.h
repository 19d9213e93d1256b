#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "platform/net/http_client.h"

namespace tlvo {

// Why a request gave no reply. The description is for logs; users only ever see the failure overlay.
struct RequestError {
  enum class Kind {
    transport,    // no connection, TLS refused, a redirect to another origin, or another transport failure
    timeout,      // the connect or total time-out ran out
    status,       // an HTTP status outside 200-299
    contentType,  // a body whose content type is not accepted
    decoding,     // a body that is not JSON, or nests deeper, holds more or takes more memory than a
                  // reply may
  };
  Kind kind = Kind::transport;
  long status = 0;  // the HTTP status when a reply arrived
  std::string description;
};

// The text of the failure overlay.
inline constexpr const char* kRequestFailedText = "数据请求失败";

// The one road from the app to the app server. Made for one request (POST or GET); the request keeps
// the helper alive until its callback has run, so callers need not hold it:
//
//   AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
//       "owner/login", params, [](const foundation::Value& reply, const std::optional<RequestError>& error)
//       {...});
//
// The callback runs once, on the main run loop, on a later turn than the call that sent the request. It
// gets (reply, nullopt) or (null, error). The reply is the decoded JSON value as sent (an object, or a
// list, a number ...); a reply that decodes to nothing (an empty body, "null") is handed over as its raw
// text, so a 200 reply with an empty body gives the empty text. Replies reach their callbacks in the
// order the requests ended.
//
// The reply is read (decoded) on the HTTP worker, and a caller that maps it into records can have that
// done there too (getDataFromPathWithParamDataMappingWithBlock): the main thread gets the decoded
// reply and the records.
//
// Replies: a status of 200-299 is accepted. A non-empty body must have the content type
// "application/json", "text/json", "text/javascript" or "text/html" and decode as JSON within the bounds
// of a reply (net::HttpResponse::json); an empty body is accepted whatever its content type.
class AFNHelper : public std::enable_shared_from_this<AFNHelper> {
 public:
  using DataBlock =
      std::function<void(const foundation::Value& reply, const std::optional<RequestError>& error)>;

  // Shows the failure overlay with the given text (kRequestFailedText). Called on the main thread on
  // every failure of getDataFromPathWithParamDataWithBlock, also when no callback was given. Left empty
  // here; the UI layer connects its text-only HUD (2.0 s) to it.
  static std::function<void(const std::string& text)> showFailureOverlay;
  // Receives one line per request sent (AppServerRequest::describe: secrets masked). Empty by default.
  static std::function<void(const std::string& line)> requestLog;

  static std::shared_ptr<AFNHelper> initWithRequestMethod(const std::string& method);

  const std::string& strReqMethod() const { return strReqMethod_; }
  void setStrReqMethod(const std::string& method) { strReqMethod_ = method; }
  // Ties the next request to its caller: once the caller is released the request is cancelled, and
  // nothing comes of it (no reading of the reply, no failure overlay, no callback). Without a caller a
  // request runs to its end.
  void setCaller(std::weak_ptr<const void> caller) { caller_ = std::move(caller); }

  // Sends the parameters (a dictionary or null) to the path relative to the app server's base URL.
  void getDataFromPathWithParamDataWithBlock(const std::string& path, const foundation::Value& params,
                                             DataBlock block);
  // Multipart upload of one JPEG image (the encoded bytes) as the part "picture"; nothing is sent and no
  // callback runs when the data is empty. Accepts JSON content types only (not "text/html"); no overlay.
  void getDataFromPathWithParamDataImageAndImageWithBlock(const std::string& path,
                                                          const foundation::Value& params,
                                                          const std::string& jpegData, DataBlock block);

  // The reading of a response: (reply, nullopt) or (null, error).
  struct Result {
    foundation::Value reply;
    std::optional<RequestError> error;
  };
  static Result interpretResponse(const net::HttpResponse& response, bool acceptHtml);

  // The same request, its reply read and then mapped by `map` on the HTTP worker: `map` gets the
  // reading there (also of a failed request), and what it makes reaches `block` on the main loop with
  // the reply and the error, as the plain callback would get them. `map` runs on another thread: it
  // must hold nothing the main thread owns. Mapped is copyable.
  template <class Mapped>
  using MappedBlock = std::function<void(const foundation::Value& reply,
                                         const std::optional<RequestError>& error, Mapped& mapped)>;
  template <class Mapped>
  void getDataFromPathWithParamDataMappingWithBlock(const std::string& path, const foundation::Value& params,
                                                    std::function<Mapped(const Result& reading)> map,
                                                    MappedBlock<Mapped> block) {
    if (block) {
      mappedBlock_ = [block = std::move(block)](const foundation::Value& reply,
                                                const std::optional<RequestError>& error, std::any& mapped) {
        if (auto* typed = std::any_cast<Mapped>(&mapped)) block(reply, error, *typed);
      };
    }
    sendMapped(path, params, [map = std::move(map)](const Result& reading) -> std::any {
      return map ? std::any(map(reading)) : std::any();
    });
  }

 private:
  using Mapper = std::function<std::any(const Result& reading)>;
  explicit AFNHelper(std::string method) : strReqMethod_(std::move(method)) {}
  void sendMapped(const std::string& path, const foundation::Value& params, Mapper map);
  void start(net::HttpRequest request, const foundation::Value& params, bool acceptHtml,
             bool overlayOnFailure, Mapper map);

  std::string strReqMethod_;
  DataBlock dataBlock_;
  std::function<void(const foundation::Value&, const std::optional<RequestError>&, std::any&)> mappedBlock_;
  std::optional<std::weak_ptr<const void>> caller_;
};

}  // namespace tlvo
