/*
 * Sends bytes to the configured upload address as a multipart POST and turns the HTTP answer into
 * a reply dictionary, or null, for the caller's completion. put() records the call with the token
 * passed through masked(). It builds the form fields from the custom parameters plus "token",
 * "key" and an optional checksum from crc32(), and attaches the bytes as the single "file" part.
 * Progress reaches the caller as a fraction tagged with the upload key.
 */
#include "platform/services/cloud_storage_uploader.h"

#include <array>
#include <memory>

#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"
#include "platform/services/call_log.h"

namespace services {

const char* const kUploadUrlSetting = "cloud_storage.upload_url";

void CloudStorageUploader::registerDefaults() {
  // This default address is used until a setting of the same name overrides it.
  foundation::Settings::shared().registerDefault(kUploadUrlSetting, "http://127.0.0.1/upload");
}

unsigned long CloudStorageUploader::crc32(const std::string& data) {
  // The 256-entry table is built once, on the first call, because it is a function-local static;
  // each entry is its byte shifted eight times through the constant.
  static const auto table = [] {
    std::array<unsigned long, 256> t{};
    for (unsigned long n = 0; n < 256; ++n) {
      unsigned long c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320UL ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // The register starts at all ones and is inverted at the end; for an empty string it stays
  // 0xFFFFFFFF, so the result is 0.
  unsigned long crc = 0xFFFFFFFFUL;
  for (unsigned char byte : data) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFUL;
}

void CloudStorageUploader::put(std::string data, const std::string& key, const std::string& token,
                               Completion completion, const UploadOptions& options) {
  std::string mime = options.mimeType.empty() ? "application/octet-stream" : options.mimeType;
  CallLog::shared().record("upload.put", {"key=" + key, "token=" + masked(token),
                                          "bytes=" + std::to_string(data.size()), "mimeType=" + mime});

  // A params value that is not an object is replaced by an empty object. "token" and "key" are
  // written afterwards, so they overwrite custom parameters of the same name.
  foundation::Value fields = options.params.is_object() ? options.params : foundation::Value::object();
  fields["token"] = token;
  fields["key"] = key;
  // The checksum must be taken here, before the bytes are moved into the request on the next
  // statement; hashing after the move would hash an empty string.
  if (options.checkCrc) fields["crc32"] = std::to_string(crc32(data));
  auto request = net::HttpRequest::multipartPost(foundation::Settings::shared().text(kUploadUrlSetting),
                                                 std::move(fields), {{"file", key, mime, std::move(data)}});
  if (options.progress) {
    // The callback and key are copied into the lambda. A total of 0 reports 0 instead of dividing
    // by zero; 512 of 2048 bytes reports 0.25.
    request.uploadProgress = [progress = options.progress, key](double sent, double total) {
      progress(key, total > 0 ? sent / total : 0);
    };
  }
  net::HttpClient::shared().send(std::move(request),
                                 [completion = std::move(completion)](net::HttpResponse response) {
                                   foundation::Value reply;
                                   // With no reply or a status other than 200, reply stays
                                   // default-constructed. A JSON body that is an array or a string
                                   // becomes null on the next lines.
                                   if (response.hasReply() && response.status == 200) {
                                     reply = response.json();
                                     if (!reply.is_object()) reply = nullptr;
                                   }
                                   // An empty completion drops the answer.
                                   if (completion) completion(reply);
                                 });
}

}  // namespace services
