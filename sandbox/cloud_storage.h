#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "sandbox/app_server.h"
#include "sandbox/http_service.h"
#include "sandbox/sandbox_log.h"

namespace sandbox {

// A stand-in of the cloud file storage that keeps the avatars. An upload is a multipart POST at kUploadPath
// with the parts "token" (the upload token), "key" (the file's name) and "file" (the bytes); it answers
// {"key", "hash"} (the MD5 of the bytes, lower-case hex), or {"error"} with 401 for a wrong token and 400
// for a missing part or a key that is not a plain file name. The stored file is served back at
// kFilesPath + key, the address the app builds from the storage base URL and the key. Files live in
// <dataDir>/storage/, or in memory without a data folder. Safe from any thread.
class CloudStorage {
 public:
  static constexpr const char* kUploadPath = "upload";
  static constexpr const char* kFilesPath = "storage/";

  // Setting "sandbox.storage.upload_token" (secret); the built-in value is a placeholder.
  struct Settings {
    std::string uploadToken = "placeholder-access-key:placeholder-upload-signature:placeholder-upload-policy";
    static Settings fromSettings();
  };

  using Part = HttpService::Part;
  using Parts = HttpService::Parts;
  // The parts an upload is read for; the HTTP service lets any other go as it comes.
  static inline const std::set<std::string> kUploadParts = {"token", "key", "file"};

  CloudStorage(std::string dataDir, std::shared_ptr<SandboxLog> log, Settings settings);

  AppServer::Response upload(const Parts& parts);
  // The stored file at `path` (kFilesPath + key, without a leading slash); nothing for other paths.
  std::optional<AppServer::Response> file(const std::string& path) const;
  // A stored file at `path` that is kept in the data folder: its content type and its file's name, so that
  // it is sent from there as it is read; nothing for the others (file() answers them).
  struct FileOnDisk {
    std::string contentType;
    std::string fileName;
  };
  std::optional<FileOnDisk> fileOnDisk(const std::string& path) const;

 private:
  std::string fileName(const std::string& key) const;
  // The key of a path under kFilesPath; nothing for other paths.
  static std::optional<std::string> keyOf(const std::string& path);

  std::string dataDir_;
  std::shared_ptr<SandboxLog> log_;
  Settings settings_;
  mutable std::mutex mutex_;  // guards files_ and the folder
  std::map<std::string, std::string> files_;
};

}  // namespace sandbox
