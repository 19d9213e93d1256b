#include "platform/foundation/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/foundation/serial_queue.h"

namespace foundation {

namespace {
std::mutex gMutex;
std::string gHome;
std::string gTightened;  // the home last made owner-only

// The home holds the order cache, with addresses and phone numbers: it is the app's own, as the
// phone's sandbox is. A folder of ours readable by others is made owner-only; a shared folder
// (sticky, such as /tmp) or someone else's is left alone.
void tighten(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  if (st.st_uid != ::geteuid() || (st.st_mode & S_ISVTX) != 0) return;
  if ((st.st_mode & 077) != 0) ::chmod(dir.c_str(), st.st_mode & 07700);
}

std::string defaultHome() {
  if (const char* env = std::getenv("TLVO_HOME"); env && *env) return env;
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.tlvo";
  return "/tmp/tlvo-home";
}

std::string sub(const char* name) {
  std::string dir = Paths::home() + "/" + name;
  Paths::ensureDirectory(dir);
  return dir;
}
}  // namespace

void Paths::setHome(const std::string& dir) {
  std::lock_guard lock(gMutex);
  gHome = dir;
}

std::string Paths::home() {
  std::string h;
  bool first = false;
  {
    std::lock_guard lock(gMutex);
    if (gHome.empty()) gHome = defaultHome();
    h = gHome;
    first = gTightened != h;
    gTightened = h;
  }
  ensureDirectory(h);
  if (first) tighten(h);
  return h;
}

std::string Paths::documents() {
  return sub("Documents");
}
std::string Paths::library() {
  return sub("Library");
}
std::string Paths::caches() {
  return sub("Library/Caches");
}
std::string Paths::tmp() {
  return sub("tmp");
}

bool Paths::ensureDirectory(const std::string& dir) {
  if (dir.empty()) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  std::filesystem::path p(dir);
  if (p.has_parent_path() && p.parent_path() != p && !ensureDirectory(p.parent_path().string())) return false;
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return std::filesystem::is_directory(dir, ec);
}

std::string Paths::makeTemporaryDirectory(const std::string& prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) return {};
  return tmpl;
}

namespace {

// The flushes of Durability::soon. Never destroyed: a flush still queued at exit is left to the
// system, which writes the replaced file out in any case.
SerialQueue& flushQueue() {
  static SerialQueue* queue = new SerialQueue();
  return *queue;
}

void flushToDisk(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  std::string folder = std::filesystem::path(path).parent_path().string();
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& data, unsigned mode,
                         Durability durability) {
  std::filesystem::path target(path);
  if (target.has_parent_path()) Paths::ensureDirectory(target.parent_path().string());
  std::string tmp = path + ".tmpXXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0;
  size_t off = 0;
  while (ok && off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      off += static_cast<size_t>(n);
  }
  if (durability == Durability::now) ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  if (ok && durability == Durability::soon) flushQueue().async([path] { flushToDisk(path); });
  return ok;
}

namespace {

// The ticket of the last background write of each path.
std::mutex pendingWritesMutex;
std::map<std::string, uint64_t>& pendingWrites() {
  static auto* tickets = new std::map<std::string, uint64_t>();
  return *tickets;
}

}  // namespace

void writeFileInBackground(std::string path, std::string data, unsigned mode,
                           std::function<void(bool)> written) {
  std::lock_guard lock(pendingWritesMutex);
  std::string key = path;
  const uint64_t ticket = flushQueue().async(
      [path = std::move(path), data = std::move(data), mode, written = std::move(written)] {
        bool ok = writeFileAtomically(path, data, mode, Durability::now);
        if (ok) flushToDisk(path);
        if (written) written(ok);
      });
  pendingWrites()[std::move(key)] = ticket;
}

void waitForWritesTo(const std::string& path) {
  uint64_t ticket = 0;
  {
    std::lock_guard lock(pendingWritesMutex);
    auto& tickets = pendingWrites();
    auto it = tickets.find(path);
    if (it == tickets.end()) return;
    ticket = it->second;
    if (ticket <= flushQueue().finished()) {
      tickets.erase(it);
      return;
    }
  }
  flushQueue().waitFor(ticket);
}

void waitForFileFlushes() {
  flushQueue().waitUntilIdle();
}

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

}  // namespace foundation
