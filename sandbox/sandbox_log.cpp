/*
 * Appends log lines to an in-memory list and, when a path is set, to a file.
 */
#include "sandbox/sandbox_log.h"

#include <fcntl.h>
#include <unistd.h>

namespace sandbox {

namespace {
constexpr size_t kKeptLines = 1000;
}

SandboxLog::SandboxLog(std::string dataDir) : path_(dataDir.empty() ? "" : dataDir + "/sandbox.log") {}

void SandboxLog::write(const std::string& line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(line);
  // At most 1000 lines stay in memory; the oldest line goes first.
  if (lines_.size() > kKeptLines) lines_.erase(lines_.begin());
  if (path_.empty()) return;
  // The file is opened, written and closed on every call, under the lock. A missing file is
  // created with owner-only permissions.
  int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::string text = line + "\n";
  ssize_t written = ::write(fd, text.data(), text.size());
  (void)written;
  ::close(fd);
}

std::vector<std::string> SandboxLog::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

}  // namespace sandbox
