/*
 * Appends each recorded call under a mutex and hands out copies, so a reader on any thread gets a
 * snapshot that later records do not change. masked reduces a secret to its length.
 */
#include "platform/services/call_log.h"

namespace services {

std::string Call::text() const {
  // Call{"a.b", {"x=1", "y"}} gives "a.b(x=1, y)"; with no arguments, "a.b()".
  std::string out = name + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    out += args[i];
  }
  return out + ")";
}

std::ostream& operator<<(std::ostream& out, const Call& call) {
  return out << call.text();
}

CallLog& CallLog::shared() {
  static CallLog log;
  return log;
}

void CallLog::record(std::string name, std::vector<std::string> args) {
  std::lock_guard lock(mutex_);
  calls_.push_back(Call{std::move(name), std::move(args)});
}

std::vector<Call> CallLog::calls() const {
  std::lock_guard lock(mutex_);
  // A copy made under the lock.
  return calls_;
}

std::vector<Call> CallLog::callsOf(std::string_view prefix) const {
  std::lock_guard lock(mutex_);
  std::vector<Call> out;
  for (const auto& call : calls_) {
    // A plain case-sensitive prefix match; an empty prefix matches every call.
    if (call.name.starts_with(prefix)) out.push_back(call);
  }
  return out;
}

std::vector<std::string> CallLog::names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(calls_.size());
  for (const auto& call : calls_) out.push_back(call.name);
  return out;
}

void CallLog::clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

std::string masked(std::string_view secret) {
  if (secret.empty()) return "<unset>";
  // Counts bytes, not characters: "abc" gives "<set, 3 bytes>".
  return "<set, " + std::to_string(secret.size()) + " bytes>";
}

}  // namespace services
