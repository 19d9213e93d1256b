#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace services {

// One call made on a service client: its name ("analytics.start") and its arguments as
// texts, most as "name=value".
struct Call {
  std::string name;
  std::vector<std::string> args;

  bool operator==(const Call&) const = default;
  // "name(arg, arg)".
  std::string text() const;
};

std::ostream& operator<<(std::ostream& out, const Call& call);

// The process-wide record of every call made on the service clients, in the order made.
// Safe from any thread. Secret arguments are only ever recorded through masked().
class CallLog {
 public:
  static CallLog& shared();

  void record(std::string name, std::vector<std::string> args = {});
  std::vector<Call> calls() const;
  // The calls whose name starts with prefix ("share." for the share sheet's).
  std::vector<Call> callsOf(std::string_view prefix) const;
  std::vector<std::string> names() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

// How a secret stands in the log: "<set, N bytes>", or "<unset>" when empty. The text itself
// is never kept.
std::string masked(std::string_view secret);

}  // namespace services
