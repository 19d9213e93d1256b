#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/value.h"

namespace foundation {

class CredentialStore;
class KeyValueFile;

// The user's preferences: values by key (text, numbers, flags, lists, dictionaries), kept in
// an owner-only JSON file. The changes of one turn of the main run loop are written together,
// in one atomic replacement of the file, when the turn ends (a change made outside any turn: at
// the next one); synchronize() hands the write over at once. The writes run on a background
// writer, one after the other, so that no turn of the main loop waits for the disk; the end of the
// process (the object's end, and Application::terminate) waits for them. A crash loses at most the
// changes of the turn it cuts short and a write still on its way (milliseconds); every reading of
// the file (reload, another home, another reader in this process) waits for the writes first.
// Keys handed to keepInCredentialStore() are kept in the credential store instead and never
// reach the preferences file.
//
// Readings convert as the platform's preferences do: a number read as text gives its text
// (textOf), a text read as a number its leading number (numberOf).
class Preferences {
 public:
  // <home>/Library/Preferences/preferences.json of the current home, with the shared
  // credential store.
  static Preferences& standard();
  // Preferences kept in the given file; credentials (may be null) keeps the secret keys.
  explicit Preferences(const std::string& path, CredentialStore* credentials = nullptr);
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // Null when absent.
  Value objectForKey(const std::string& key) const;
  // Text as is, numbers and flags as their text; nullopt when absent or a list/dictionary.
  std::optional<std::string> stringForKey(const std::string& key) const;
  long long integerForKey(const std::string& key) const;  // 0 when absent
  double doubleForKey(const std::string& key) const;
  float floatForKey(const std::string& key) const;
  // Numbers other than 0; texts starting (after blanks) with Y, y, T, t or a digit 1-9
  // (after a sign and zeros); false when absent.
  bool boolForKey(const std::string& key) const;

  // A null value removes the key.
  void setObjectForKey(const Value& value, const std::string& key);
  void setIntegerForKey(long long value, const std::string& key);
  void setDoubleForKey(double value, const std::string& key);
  void setFloatForKey(float value, const std::string& key);
  void setBoolForKey(bool value, const std::string& key);
  void removeObjectForKey(const std::string& key);

  // Hands the file, and the credential store's, to the background writer now (true; a write that
  // fails there is made again by the next change or synchronize).
  bool synchronize();
  // Drops unsaved changes and reads the file again (as a restarted process would).
  void reload();
  std::string path() const;

  // From now on the key lives in the credential store; a value already in the preferences
  // moves there.
  void keepInCredentialStore(const std::string& key);

  // A change of a key through this object posts a notification named after the key, sender
  // this object, user info the new value (null when removed). Nothing is posted when a
  // value is set to what it already was.
  NotificationCenter& keyObservers() { return keyObservers_; }

 private:
  Preferences(std::shared_ptr<KeyValueFile> file, CredentialStore* credentials);
  bool isCredential(const std::string& key) const;
  void change(const std::string& key, Value value);

  std::shared_ptr<KeyValueFile> file_;
  CredentialStore* credentials_;
  mutable std::mutex mutex_;
  std::set<std::string> credentialKeys_;
  NotificationCenter keyObservers_;
};

}  // namespace foundation
