#pragma once

#include <memory>
#include <optional>
#include <string>

namespace foundation {

class KeyValueFile;

// Secrets of the signed-in customer (password, token), kept apart from the preferences in
// their own owner-only file and written at every change. Values are never printed: the
// store has no description and no stream output.
class CredentialStore {
 public:
  // <home>/Library/Keychain/credentials.json of the current home.
  static CredentialStore& shared();
  // A store kept in the given file (tools and tests).
  explicit CredentialStore(const std::string& path);
  ~CredentialStore();
  CredentialStore(const CredentialStore&) = delete;
  CredentialStore& operator=(const CredentialStore&) = delete;

  std::optional<std::string> stringForKey(const std::string& key) const;
  // False when the file could not be written; the value is still kept for this run.
  bool setStringForKey(const std::string& value, const std::string& key);
  bool removeObjectForKey(const std::string& key);
  // Drops what is not written and reads the file again.
  void reload();
  std::string path() const;

 private:
  explicit CredentialStore(std::shared_ptr<KeyValueFile> file);
  std::shared_ptr<KeyValueFile> file_;
};

}  // namespace foundation
