#pragma once

#include <functional>
#include <string>

#include "platform/foundation/value.h"

namespace services {

// Where uploads go: the cloud storage's upload address.
extern const char* const kUploadUrlSetting;  // "cloud_storage.upload_url"

// What an upload may add to the bytes.
struct UploadOptions {
  std::string mimeType;  // the file part's type; empty: "application/octet-stream"
  // The fraction sent so far (0 to 1), on the main run loop, before the completion.
  std::function<void(const std::string& key, double fraction)> progress;
  foundation::Value params = foundation::Value::object();  // custom parameters ("x:..."), sent as parts
  bool checkCrc = false;                                   // also sends "crc32": the bytes' CRC-32
};

// The cloud file-storage upload client. put() stores bytes under a key with an upload token: a
// multipart POST to the upload address with the parts "token", "key", the custom parameters
// (and "crc32"), then "file". The completion runs once on the main run loop, on a later turn:
// the reply dictionary of a 200 answer, or null for no answer, another status or a body that is
// not a JSON dictionary. Each upload is recorded in the call log ("upload.put"), the token masked.
class CloudStorageUploader {
 public:
  using Completion = std::function<void(const foundation::Value& reply)>;

  static void registerDefaults();
  static void put(std::string data, const std::string& key, const std::string& token, Completion completion,
                  const UploadOptions& options = {});
  // The CRC-32 (IEEE) of the bytes.
  static unsigned long crc32(const std::string& data);
};

}  // namespace services
