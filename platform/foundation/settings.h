#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/foundation/value.h"

namespace foundation {

// Deployment values: server base URLs, service keys and ids, secrets, tunables. Each has a
// built-in default (registered by the code that reads it, pointing at the local sandbox);
// a settings file (a JSON dictionary) or the process entry may override them.
// Values registered as secret never appear in describe() or in any log.
class Settings {
 public:
  static Settings& shared();

  void registerDefault(const std::string& key, Value value, bool secret = false);
  // Reads a JSON dictionary of overrides. False (and error set) when unreadable or malformed.
  bool loadFile(const std::string& path, std::string* error = nullptr);
  void set(const std::string& key, Value value);
  void remove(const std::string& key);  // back to the default

  Value value(const std::string& key) const;
  std::string text(const std::string& key, const std::string& fallback = "") const;
  double number(const std::string& key, double fallback = 0) const;
  bool flag(const std::string& key, bool fallback = false) const;
  bool isSecret(const std::string& key) const;

  // "key = value" lines, sorted, with every secret shown as "<secret>".
  std::string describe() const;
  // Drops overrides and defaults (tests).
  void reset();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Value> defaults_;
  std::map<std::string, Value> overrides_;
  std::set<std::string> secrets_;
};

}  // namespace foundation
