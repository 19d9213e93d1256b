#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace foundation {

// The app's home folder and its standard folders. The home is chosen by the process entry
// (--home DIR), else by the TLVO_HOME environment variable, else ~/.tlvo. Tests point it
// at a temporary folder. Folders are created (owner-only) on first use. The home is the app's
// own: at its first use an existing home of ours that others could read is made owner-only
// (a shared folder with the sticky bit, such as /tmp, is left as it is). A standard folder whose
// place is taken by something else (a plain file, a link to one) is set aside, renamed
// "<name>.damaged" ("<name>.damaged-2" and on when that is taken) and never deleted, and the folder
// is made anew.
class Paths {
 public:
  static void setHome(const std::string& dir);
  static std::string home();
  static std::string documents();  // <home>/Documents
  static std::string library();    // <home>/Library
  static std::string caches();     // <home>/Library/Caches
  static std::string tmp();        // <home>/tmp
  // The standard folders of the current home set aside since it was chosen or since the last call,
  // by their names under the home ("Documents", "Library", "Library/Caches", "tmp"), each once.
  // Documents and Library are checked first.
  static std::vector<std::string> takeFoldersSetAside();
  // Makes a directory and its parents (mode 0700 for the ones it creates). False on failure.
  static bool ensureDirectory(const std::string& dir);
  // A new empty temporary folder under the system's temp directory (for tests and tools).
  static std::string makeTemporaryDirectory(const std::string& prefix);
};

// When a new file's contents reach the disk.
enum class Durability {
  // Flushed before the file is replaced: the call waits for the disk.
  now,
  // The file is replaced at once, so that a crash of the process loses nothing, and flushed (the file,
  // then its folder) on a background thread right after; the call does not wait for the disk. Until
  // that flush a power cut may lose the new contents; on the usual Linux file systems (ext4 as
  // mounted by default) a file replaced this way then holds either its old or its new contents.
  soon,
};

// Writes data to path atomically (temporary file in the same folder, then rename) with the
// given permission bits. False on failure.
bool writeFileAtomically(const std::string& path, const std::string& data, unsigned mode = 0600,
                         Durability durability = Durability::now);
// The same write (flushed before the file is replaced, its folder after) on a background thread:
// the call only hands the data over, and the writes happen one after the other in the order they
// were handed over. `written` (may be empty) gets the outcome on that thread. A process that ends
// before the write has run loses it; whoever reads the file waits for waitForWritesTo() first.
// For the main thread, whose turns must not wait for the disk (a rename waits while the file
// system commits what other threads flushed).
void writeFileInBackground(std::string path, std::string data, unsigned mode,
                           std::function<void(bool)> written = nullptr);
// Waits until the writes of this path handed to the background have run.
void waitForWritesTo(const std::string& path);
// Waits until the writes handed to the background and the flushes that Durability::soon writes
// started have reached the disk.
void waitForFileFlushes();
// Moves what stands at path to "<path>.damaged" ("<path>.damaged-2" and on when that is taken),
// never deleting anything; the new name, or nothing when it could not be moved.
std::optional<std::string> setAside(const std::string& path);
// Reads a whole file; false when it cannot be read.
bool readFile(const std::string& path, std::string& out);

}  // namespace foundation
