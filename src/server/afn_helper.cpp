/*
 * Sends one request per helper to the app server and brings its reading back to the main loop. The
 * public senders build the HTTP request through AppServerRequest and pass it to start. start logs
 * the request, ties it to the caller and gives the client two stages. The worker stage reads the
 * response with interpretResponse and runs the optional mapper. The main-loop stage shows the
 * failure overlay and calls the mapped or plain block. A Reading carries the worker's result
 * between the two stages inside response.prepared.
 */
#include "server/afn_helper.h"

#include <set>

#include "platform/foundation/serial_queue.h"
#include "server/app_server_request.h"

namespace tlvo {

std::function<void(const std::string& text)> AFNHelper::showFailureOverlay;
std::function<void(const std::string& line)> AFNHelper::requestLog;

namespace {

// A body of one space counts as blank, so it is handed over as its raw text with no content-type
// check.
bool isBlank(const std::string& body) {
  return body.empty() || body == " ";
}

RequestError errorOf(RequestError::Kind kind, long status, std::string description) {
  return RequestError{kind, status, std::move(description)};
}

}  // namespace

std::shared_ptr<AFNHelper> AFNHelper::initWithRequestMethod(const std::string& method) {
  return std::shared_ptr<AFNHelper>(new AFNHelper(method));
}

void AFNHelper::getDataFromPathWithParamDataWithBlock(const std::string& path,
                                                      const foundation::Value& params, DataBlock block) {
  // A null block keeps any block stored earlier on this helper, and that block then receives this
  // reply.
  if (block) dataBlock_ = std::move(block);
  start(AppServerRequest::make(strReqMethod_, path, params), params, true, true, nullptr);
}

void AFNHelper::sendMapped(const std::string& path, const foundation::Value& params, Mapper map) {
  start(AppServerRequest::make(strReqMethod_, path, params), params, true, true, std::move(map));
}

void AFNHelper::getDataFromPathWithParamDataImageAndImageWithBlock(const std::string& path,
                                                                   const foundation::Value& params,
                                                                   const std::string& jpegData,
                                                                   DataBlock block) {
  if (block) dataBlock_ = std::move(block);
  // Empty image data returns before start, so nothing is sent and no block or overlay runs, though
  // the block is already stored.
  if (jpegData.empty()) return;
  // The two false flags refuse text/html and show no failure overlay for uploads.
  start(AppServerRequest::makeImageUpload(path, params, jpegData), params, false, false, nullptr);
}

namespace {

// What the HTTP worker made of a reply: its reading and what the caller's map made of that.
struct Reading {
  AFNHelper::Result result;
  std::any mapped;
};

}  // namespace

void AFNHelper::start(net::HttpRequest request, const foundation::Value& params, bool acceptHtml,
                      bool overlayOnFailure, Mapper map) {
  if (requestLog) requestLog(AppServerRequest::describe(request.method, request.url, params));
  request.caller = caller_;
  net::HttpClient::shared().send(
      std::move(request),
      [acceptHtml, map = std::move(map)](net::HttpResponse& response) {
        Reading reading{interpretResponse(response, acceptHtml), {}};
        if (map) reading.mapped = map(reading.result);
        // Swapping with an empty string releases the buffer itself, where clear() could keep its
        // capacity.
        std::string().swap(response.body);  // read: its memory goes now, not on the main loop
        response.prepared = std::move(reading);
      },
      [self = shared_from_this(), overlayOnFailure](net::HttpResponse response) {
        auto* reading = std::any_cast<Reading>(&response.prepared);
        // Without a Reading in prepared nothing runs here: no overlay and no block.
        if (!reading) return;
        const Result& result = reading->result;
        if (result.error && overlayOnFailure && showFailureOverlay) showFailureOverlay(kRequestFailedText);
        // When both blocks are set, mappedBlock_ is called and dataBlock_ is not.
        if (self->mappedBlock_) {
          self->mappedBlock_(result.reply, result.error, reading->mapped);
        } else if (self->dataBlock_) {
          self->dataBlock_(result.reply, result.error);
        }
        // A long reply's tree and records take milliseconds to free: not on the main thread.
        foundation::releaseInBackground(std::move(response.prepared));
      });
}

AFNHelper::Result AFNHelper::interpretResponse(const net::HttpResponse& response, bool acceptHtml) {
  using Kind = RequestError::Kind;
  if (!response.hasReply()) {
    Kind kind = response.errorKind == net::HttpErrorKind::timeout ? Kind::timeout : Kind::transport;
    return {nullptr, errorOf(kind, 0, response.error)};
  }
  // For example, a 404 or a 304 gives Kind::status carrying that code, with a null reply.
  if (response.status < 200 || response.status > 299) {
    return {nullptr,
            errorOf(Kind::status, response.status, "HTTP status " + std::to_string(response.status))};
  }
  if (isBlank(response.body)) return {response.body, std::nullopt};

  static const std::set<std::string> kJsonTypes = {"application/json", "text/json", "text/javascript"};
  std::string type = response.mimeType();
  if (!kJsonTypes.count(type) && !(acceptHtml && type == "text/html")) {
    return {nullptr,
            errorOf(Kind::contentType, response.status, "unacceptable content type \"" + type + "\"")};
  }
  foundation::Value decoded = response.json();
  if (decoded.is_discarded()) {
    return {nullptr, errorOf(Kind::decoding, response.status, "the reply is not JSON")};
  }
  // A body that decodes to JSON null, such as "null", is passed on as its raw text rather than as
  // a null value.
  if (decoded.is_null()) return {response.body, std::nullopt};
  return {std::move(decoded), std::nullopt};
}

}  // namespace tlvo
