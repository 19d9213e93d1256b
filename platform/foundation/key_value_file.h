#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/paths.h"
#include "platform/foundation/value.h"

namespace foundation {

// A dictionary of values kept as JSON in an owner-only (0600) file, written atomically.
// The file is either a fixed path or a path under the Library folder of the current home;
// the latter follows the home: after Paths::setHome the next access reads the new home's
// file and drops changes not yet saved. Safe from any thread.
class KeyValueFile : public std::enable_shared_from_this<KeyValueFile> {
 public:
  static std::shared_ptr<KeyValueFile> inLibrary(std::string relativePath);
  static std::shared_ptr<KeyValueFile> atPath(std::string path);

  std::string path();
  // Null when absent.
  Value get(const std::string& key);
  // Sets (null removes) the value; returns the value it had (null when absent).
  Value set(const std::string& key, Value value);
  // Writes the file when something changed since it was read or written (or the last write
  // failed). Durability::now: replaced and on the disk before the call returns (after the writes
  // still on their way); false when the file cannot be written (the changes stay, to be written next
  // time). Durability::soon: handed to the background writer (writeFileInBackground), so the caller
  // never waits for the disk; true, and a write that fails there is made again by the next save.
  // Reading the file again (reload, a new home, another reader) waits for the writes on their way.
  bool save(Durability durability = Durability::soon);
  // Saves when the running turn of the main loop has ended, so that the changes of one turn make
  // one write (from another thread: at the next turn).
  void saveAtEndOfTurn();
  // Drops unsaved changes and reads the file again.
  void reload();

 private:
  KeyValueFile(std::string fixedPath, std::string relativePath)
      : fixedPath_(std::move(fixedPath)), relativePath_(std::move(relativePath)) {}
  // The outcome of one write handed to the background writer, which sets it there; the file reads
  // it under its lock.
  struct BackgroundWrite {
    std::atomic<bool> failed = false;
  };

  std::string currentPath() const;
  // Under the lock, all of them.
  void follow();
  void load(const std::string& path);

  std::mutex mutex_;
  const std::string fixedPath_;
  const std::string relativePath_;
  std::string loadedPath_;
  Value values_ = Value::object();
  bool dirty_ = false;
  // The last write of loadedPath_ handed to the background writer (none since a write made now or a
  // load): when it failed, the file on the disk may not hold values_.
  std::shared_ptr<BackgroundWrite> lastWrite_;
};

}  // namespace foundation
