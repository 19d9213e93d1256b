/*
 * Keeps values by key either in a KeyValueFile or, for keys registered through
 * keepInCredentialStore, in a CredentialStore. Every typed getter reads through objectForKey,
 * which picks the store with isCredential. Every setter goes through change, which writes to that
 * store, queues the file save for the end of the turn, and posts to keyObservers_ only when the
 * value differs. credentialKeys_ is guarded by mutex_; the stores do their own locking.
 */
#include "platform/foundation/preferences.h"

#include "platform/foundation/credential_store.h"
#include "platform/foundation/key_value_file.h"

namespace foundation {

Preferences& Preferences::standard() {
  // A function-local static, so the file path is resolved against whatever home is current at the
  // first call.
  static Preferences preferences(KeyValueFile::inLibrary("Preferences/preferences.json"),
                                 &CredentialStore::shared());
  return preferences;
}

Preferences::Preferences(const std::string& path, CredentialStore* credentials)
    : Preferences(KeyValueFile::atPath(path), credentials) {}

Preferences::Preferences(std::shared_ptr<KeyValueFile> file, CredentialStore* credentials)
    : file_(std::move(file)), credentials_(credentials) {}

Preferences::~Preferences() {
  // Saved with Durability::now so the last changes are on disk when the object ends.
  file_->save(Durability::now);
}

bool Preferences::isCredential(const std::string& key) const {
  std::lock_guard lock(mutex_);
  // With no credential store, no key is ever treated as a credential.
  return credentials_ && credentialKeys_.count(key) > 0;
}

Value Preferences::objectForKey(const std::string& key) const {
  if (isCredential(key)) {
    auto text = credentials_->stringForKey(key);
    return text ? Value(*text) : Value();
  }
  return file_->get(key);
}

std::optional<std::string> Preferences::stringForKey(const std::string& key) const {
  Value v = objectForKey(key);
  if (v.is_string() || v.is_number() || v.is_boolean()) return textOf(v);
  return std::nullopt;
}

long long Preferences::integerForKey(const std::string& key) const {
  return integerOf(objectForKey(key));
}

double Preferences::doubleForKey(const std::string& key) const {
  return numberOf(objectForKey(key));
}

float Preferences::floatForKey(const std::string& key) const {
  return static_cast<float>(doubleForKey(key));
}

bool Preferences::boolForKey(const std::string& key) const {
  return boolOf(objectForKey(key));
}

void Preferences::change(const std::string& key, Value value) {
  Value old;
  if (isCredential(key)) {
    old = objectForKey(key);
    // The credential store keeps text only, so the new value is turned into text before the
    // comparison: setting integer 5 where "5" is stored returns without posting.
    if (!value.is_null()) value = Value(textOf(value));
    if (old == value) return;
    if (value.is_null()) {
      credentials_->removeObjectForKey(key);
    } else {
      credentials_->setStringForKey(value.get<std::string>(), key);
    }
  } else {
    old = file_->set(key, value);
    // The type is compared as well as the value, so replacing a value with an equal one of another
    // type still counts as a change.
    if (old == value && old.type() == value.type()) return;
    // Written when this turn of the main loop ends, with the turn's other changes, unless
    // synchronize() comes first.
    file_->saveAtEndOfTurn();
  }
  keyObservers_.post(key, this, std::move(value));
}

void Preferences::setObjectForKey(const Value& value, const std::string& key) {
  change(key, value);
}
void Preferences::setIntegerForKey(long long value, const std::string& key) {
  change(key, Value(value));
}
void Preferences::setDoubleForKey(double value, const std::string& key) {
  change(key, Value(value));
}
void Preferences::setFloatForKey(float value, const std::string& key) {
  change(key, floatValue(value));
}
void Preferences::setBoolForKey(bool value, const std::string& key) {
  change(key, Value(value));
}
void Preferences::removeObjectForKey(const std::string& key) {
  change(key, Value());
}

bool Preferences::synchronize() {
  // Both stores are synchronized even if the file fails; the result is true only when both
  // succeed.
  bool saved = file_->save();
  if (credentials_) saved = credentials_->synchronize() && saved;
  return saved;
}

void Preferences::reload() {
  file_->reload();
  if (credentials_) credentials_->reload();
}

std::string Preferences::path() const {
  return file_->path();
}

void Preferences::keepInCredentialStore(const std::string& key) {
  if (!credentials_) return;
  {
    std::lock_guard lock(mutex_);
    credentialKeys_.insert(key);
  }
  // Setting null removes the key from the file and returns the value it held, which then moves to
  // the credential store as text.
  Value kept = file_->set(key, Value());
  if (kept.is_null()) return;
  credentials_->setStringForKey(textOf(kept), key);
  file_->saveAtEndOfTurn();
}

}  // namespace foundation
