/*
 * Keeps the signed-in customer's secrets as string values in a KeyValueFile. Reads go straight to
 * the file's dictionary, each change asks for a save at the end of the main loop's turn, and the
 * destructor writes whatever is left before returning.
 */
#include "platform/foundation/credential_store.h"

#include "platform/foundation/key_value_file.h"

namespace foundation {

CredentialStore& CredentialStore::shared() {
  static CredentialStore store(KeyValueFile::inLibrary("Keychain/credentials.json"));
  return store;
}

CredentialStore::CredentialStore(const std::string& path) : file_(KeyValueFile::atPath(path)) {}
CredentialStore::CredentialStore(std::shared_ptr<KeyValueFile> file) : file_(std::move(file)) {}
CredentialStore::~CredentialStore() {
  file_->save(Durability::now);
}

std::optional<std::string> CredentialStore::stringForKey(const std::string& key) const {
  Value v = file_->get(key);
  // An absent key reads as null, so both a missing value and one stored as anything but a string
  // give no value.
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}

void CredentialStore::setStringForKey(const std::string& value, const std::string& key) {
  file_->set(key, Value(value));
  file_->saveAtEndOfTurn();
}

void CredentialStore::removeObjectForKey(const std::string& key) {
  // Setting null is how KeyValueFile removes a key.
  file_->set(key, Value());
  file_->saveAtEndOfTurn();
}

bool CredentialStore::synchronize() {
  return file_->save();
}

void CredentialStore::reload() {
  file_->reload();
}

std::string CredentialStore::path() const {
  return file_->path();
}

}  // namespace foundation
