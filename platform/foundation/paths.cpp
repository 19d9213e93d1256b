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
#include <utility>
#include <vector>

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

// The standard folders of gHome set aside since it was chosen and not yet taken, by their names
// under the home; under gMutex.
std::vector<std::string> gSetAside;
// One repair at a time: two threads that find the same folder missing set it aside once.
std::mutex gRepairMutex;

// A standard folder that cannot be made: each folder on its way from the home that is something else
// (a plain file, a link to one or to nothing) is set aside, then the folders are made anew.
void repair(const std::string& home, const std::string& name) {
  namespace fs = std::filesystem;
  std::lock_guard repairing(gRepairMutex);
  std::string relative;
  for (const auto& part : fs::path(name)) {
    relative = relative.empty() ? part.string() : relative + "/" + part.string();
    const std::string path = home + "/" + relative;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error)) || fs::is_directory(path, error)) continue;
    if (!setAside(path)) return;
    std::lock_guard lock(gMutex);
    if (gHome == home) gSetAside.push_back(relative);
  }
  Paths::ensureDirectory(home + "/" + name);
}

std::string sub(const char* name) {
  const std::string home = Paths::home();
  std::string dir = home + "/" + name;
  if (!Paths::ensureDirectory(dir)) repair(home, name);
  return dir;
}
}  // namespace

void Paths::setHome(const std::string& dir) {
  std::lock_guard lock(gMutex);
  gHome = dir;
  gSetAside.clear();
}

std::vector<std::string> Paths::takeFoldersSetAside() {
  documents();
  library();
  std::lock_guard lock(gMutex);
  return std::exchange(gSetAside, {});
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

std::optional<std::string> setAside(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::string aside = path + ".damaged";
  for (int n = 2; fs::exists(fs::symlink_status(aside, error)); ++n)
    aside = path + ".damaged-" + std::to_string(n);
  fs::rename(path, aside, error);
  if (error) return std::nullopt;
  return aside;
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
