#pragma once

#include <memory>
#include <optional>
#include <string>

namespace foundation {

class KeyValueFile;

// Secrets of the signed-in customer (password, token), kept apart from the preferences in
// their own owner-only file. The changes of one turn of the main loop are written together when
// it ends, or at once by synchronize(), and at exit, by the preferences' background writer. Values are never
// printed: the store has no description and no stream output.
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
  void setStringForKey(const std::string& value, const std::string& key);
  void removeObjectForKey(const std::string& key);
  // Hands the changes to the background writer now (true); a write that fails there is made again
  // by the next change or synchronize. The values are kept for this run in any case.
  bool synchronize();
  // Drops what is not written and reads the file again.
  void reload();
  std::string path() const;

 private:
  explicit CredentialStore(std::shared_ptr<KeyValueFile> file);
  std::shared_ptr<KeyValueFile> file_;
};

}  // namespace foundation
