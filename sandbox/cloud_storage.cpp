/*
 * Keeps uploaded files under a plain file name, either in an in-memory map or as files in the
 * storage folder, depending on whether a data directory was given. upload checks the token, the
 * parts and the key before storing anything. file and fileOnDisk both turn a served path into a
 * key with keyOf, then check it again with isPlainName before touching storage. One mutex covers
 * both the map and the folder. The served content type comes from a file's first bytes, not from
 * its name.
 */
#include "sandbox/cloud_storage.h"

#include <cctype>
#include <fstream>

#include "platform/foundation/paths.h"
#include "sandbox/digest.h"
#include "sandbox/text_settings.h"

namespace sandbox {

using foundation::Value;

namespace {

constexpr size_t kLongestKey = 200;

AppServer::Response jsonReply(int status, const Value& body) {
  return {status, kJsonContentType, body.dump()};
}

// A plain file name: letters, digits, ".", "_" and "-", not starting with ".".
bool isPlainName(const std::string& key) {
  // "/" is not an allowed character, so a key always names a file directly in the storage folder;
  // the leading-dot rule turns away ".." and hidden names.
  if (key.empty() || key.size() > kLongestKey || key[0] == '.') return false;
  for (char c : key) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

// The bytes at a file's start that tell its type.
constexpr size_t kTypeBytes = 8;

// Only the PNG signature and the JPEG start marker are recognised; anything else is served as
// generic bytes.
std::string contentTypeOf(const std::string& bytes) {
  if (bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0) return "image/png";
  if (bytes.rfind("\xff\xd8\xff", 0) == 0) return "image/jpeg";
  return "application/octet-stream";
}

}  // namespace

CloudStorage::Settings CloudStorage::Settings::fromSettings() {
  Settings s;
  readTextSettings({{"sandbox.storage.upload_token", &s.uploadToken, true}});
  return s;
}

CloudStorage::CloudStorage(std::string dataDir, std::shared_ptr<SandboxLog> log, Settings settings)
    : dataDir_(std::move(dataDir)), log_(std::move(log)), settings_(std::move(settings)) {}

std::string CloudStorage::fileName(const std::string& key) const {
  return dataDir_ + "/storage/" + key;
}

AppServer::Response CloudStorage::upload(const Parts& parts) {
  auto text = [&](const char* name) {
    auto part = parts.find(name);
    return part == parts.end() ? std::string() : part->second.content;
  };
  // The token is checked before any other part, so a wrong token gets 401 even when other parts
  // are missing too.
  if (!sameSecret(text("token"), settings_.uploadToken)) {
    log_->write("upload refused: wrong upload token");
    return jsonReply(401, {{"error", "bad token"}});
  }
  std::string key = text("key");
  auto file = parts.find("file");
  if (file == parts.end()) return jsonReply(400, {{"error", "file is missing"}});
  if (!isPlainName(key)) return jsonReply(400, {{"error", "key is missing or not a plain file name"}});

  const std::string& bytes = file->second.content;
  {
    std::lock_guard lock(mutex_);
    // Without a data directory the bytes live only in memory, replacing any earlier file with the
    // same key.
    if (dataDir_.empty()) {
      files_[key] = bytes;
    } else if (!foundation::Paths::ensureDirectory(dataDir_ + "/storage") ||
               !foundation::writeFileAtomically(fileName(key), bytes, 0644)) {
      return jsonReply(500, {{"error", "the file could not be stored"}});
    }
  }
  log_->write("stored " + key + " (" + std::to_string(bytes.size()) + " bytes)");
  // Logging and hashing run after the lock is released.
  return jsonReply(200, {{"key", key}, {"hash", md5Hex(bytes)}});
}

std::optional<std::string> CloudStorage::keyOf(const std::string& path) {
  const std::string prefix = kFilesPath;
  if (path.rfind(prefix, 0) != 0) return std::nullopt;
  return path.substr(prefix.size());
}

std::optional<CloudStorage::FileOnDisk> CloudStorage::fileOnDisk(const std::string& path) const {
  const auto key = keyOf(path);
  if (!key || !isPlainName(*key) || dataDir_.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  std::ifstream file(fileName(*key), std::ios::binary);
  if (!file) return std::nullopt;
  std::string head(kTypeBytes, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A file shorter than kTypeBytes keeps only the bytes actually read, so the type check sees no
  // padding.
  head.resize(static_cast<size_t>(file.gcount()));
  return FileOnDisk{contentTypeOf(head), fileName(*key)};
}

std::optional<AppServer::Response> CloudStorage::file(const std::string& path) const {
  const auto found = keyOf(path);
  if (!found) return std::nullopt;
  const std::string& key = *found;
  AppServer::Response missing{404, kJsonContentType, Value{{"error", "no such file"}}.dump()};
  // A path under kFilesPath always gets an answer, 404 for an unusable key, while any other path
  // gets nothing.
  if (!isPlainName(key)) return missing;
  std::lock_guard lock(mutex_);
  std::string bytes;
  if (dataDir_.empty()) {
    auto stored = files_.find(key);
    if (stored == files_.end()) return missing;
    // The bytes are copied out while the lock is held, so a concurrent upload of the same key
    // cannot change them during the reply.
    bytes = stored->second;
  } else if (!foundation::readFile(fileName(key), bytes)) {
    return missing;
  }
  std::string type = contentTypeOf(bytes);
  return AppServer::Response{200, type, std::move(bytes)};
}

}  // namespace sandbox
