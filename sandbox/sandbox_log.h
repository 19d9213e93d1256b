#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace sandbox {

// The sandbox's own log: what a real service would send elsewhere (the SMS codes) and what its drivers do.
// Lines go to <dataDir>/sandbox.log when a data folder is given, and are kept in memory for tests and for
// the admin interface. Never given a password or a token. Safe from any thread.
class SandboxLog {
 public:
  explicit SandboxLog(std::string dataDir = "");

  void write(const std::string& line);
  std::vector<std::string> lines() const;
  std::string path() const { return path_; }

 private:
  mutable std::mutex mutex_;
  std::string path_;
  std::vector<std::string> lines_;
};

}  // namespace sandbox
