/*
 * Keeps two key-to-value maps under one mutex: defaults registered by code, and overrides from a
 * file or set(). Reads look in the overrides first, then the defaults, and the typed readers give
 * their fallback when the result is null.
 */
#include "platform/foundation/settings.h"

#include "platform/foundation/paths.h"

namespace foundation {

Settings& Settings::shared() {
  static Settings settings;
  return settings;
}

void Settings::registerDefault(const std::string& key, Value value, bool secret) {
  std::lock_guard lock(mutex_);
  defaults_[key] = std::move(value);
  if (secret) secrets_.insert(key);
}

bool Settings::loadFile(const std::string& path, std::string* error) {
  std::string data;
  // The file is read and parsed before the lock is taken; on failure the overrides stay as they
  // were.
  if (!readFile(path, data)) {
    if (error) *error = "cannot read settings file " + path;
    return false;
  }
  // Parsing without exceptions yields a discarded value for malformed text, which is_object()
  // rejects.
  Value parsed = Value::parse(data, nullptr, false);
  if (!parsed.is_object()) {
    if (error) *error = "settings file " + path + " is not a JSON dictionary";
    return false;
  }
  std::lock_guard lock(mutex_);
  // Keys in the file replace existing overrides; overrides it does not name stay.
  for (auto& [k, v] : parsed.items()) overrides_[k] = v;
  return true;
}

void Settings::set(const std::string& key, Value value) {
  std::lock_guard lock(mutex_);
  overrides_[key] = std::move(value);
}

void Settings::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  overrides_.erase(key);
}

Value Settings::value(const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (auto it = overrides_.find(key); it != overrides_.end()) return it->second;
  if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
  return Value();
}

std::string Settings::text(const std::string& key, const std::string& fallback) const {
  Value v = value(key);
  // A key set to JSON null reads as missing too.
  return v.is_null() ? fallback : textOf(v);
}

double Settings::number(const std::string& key, double fallback) const {
  Value v = value(key);
  return v.is_null() ? fallback : numberOf(v);
}

bool Settings::flag(const std::string& key, bool fallback) const {
  Value v = value(key);
  // Numbers and booleans go by numberOf, so "1" and true are on; among other texts only exactly
  // "true" and "yes" are, so "TRUE" is off.
  return v.is_null() ? fallback : numberOf(v) != 0 || v == Value("true") || v == Value("yes");
}

bool Settings::isSecret(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return secrets_.count(key) > 0;
}

std::string Settings::describe() const {
  std::lock_guard lock(mutex_);
  // Overrides are laid over a copy of the defaults; std::map keeps the lines sorted by key.
  std::map<std::string, Value> all = defaults_;
  for (const auto& [k, v] : overrides_) all[k] = v;
  std::string out;
  for (const auto& [k, v] : all) {
    out += k + " = " + (secrets_.count(k) ? std::string("<secret>") : textOf(v)) + "\n";
  }
  return out;
}

void Settings::reset() {
  std::lock_guard lock(mutex_);
  defaults_.clear();
  overrides_.clear();
  // Secrets are cleared as well, so keys must be registered again to stay hidden.
  secrets_.clear();
}

}  // namespace foundation
