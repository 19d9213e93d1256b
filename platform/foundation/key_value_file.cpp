/*
 * Holds a JSON object in memory under one mutex and writes it whole to its file. Each access first
 * calls follow(), which reloads when the current path differs from the one loaded. save() writes
 * only when something changed or the last background write failed, and saveAtEndOfTurn gathers the
 * changes of one turn into one save on the main loop.
 */
#include "platform/foundation/key_value_file.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"

namespace foundation {

std::shared_ptr<KeyValueFile> KeyValueFile::inLibrary(std::string relativePath) {
  return std::shared_ptr<KeyValueFile>(new KeyValueFile("", std::move(relativePath)));
}

std::shared_ptr<KeyValueFile> KeyValueFile::atPath(std::string path) {
  return std::shared_ptr<KeyValueFile>(new KeyValueFile(std::move(path), ""));
}

std::string KeyValueFile::currentPath() const {
  // An empty fixed path marks a library file, whose path is built again from Paths::library() at
  // each call.
  return fixedPath_.empty() ? Paths::library() + "/" + relativePath_ : fixedPath_;
}

std::string KeyValueFile::path() {
  std::lock_guard lock(mutex_);
  follow();
  return loadedPath_;
}

void KeyValueFile::follow() {
  std::string path = currentPath();
  if (path != loadedPath_) load(path);
}

void KeyValueFile::load(const std::string& path) {
  waitForWritesTo(path);
  loadedPath_ = path;
  dirty_ = false;
  // What is read is what the disk holds, whatever became of the writes made before.
  lastWrite_.reset();
  std::string data;
  // A missing, unreadable or unparsable file, or one whose top level is not an object, loads as an
  // empty object.
  Value parsed = readFile(path, data) ? Value::parse(data, nullptr, false) : Value();
  values_ = parsed.is_object() ? std::move(parsed) : Value::object();
}

Value KeyValueFile::get(const std::string& key) {
  std::lock_guard lock(mutex_);
  follow();
  return valueAt(values_, key);
}

Value KeyValueFile::set(const std::string& key, Value value) {
  std::lock_guard lock(mutex_);
  follow();
  Value old = valueAt(values_, key);
  // Equal values of different number types (1 and 1.0) still count as a change, so the stored type
  // follows the caller; an unchanged value leaves the file clean.
  if (old == value && old.type() == value.type()) return old;
  if (value.is_null()) {
    values_.erase(key);
  } else {
    values_[key] = std::move(value);
  }
  dirty_ = true;
  return old;
}

bool KeyValueFile::save(Durability durability) {
  std::lock_guard lock(mutex_);
  follow();
  // A write made now waits for the writes on their way: then it is known whether the disk holds the
  // values, and no older write can replace this one.
  if (durability == Durability::now) waitForWritesTo(loadedPath_);
  const bool lastWriteFailed = lastWrite_ && lastWrite_->failed;
  if (!dirty_ && !lastWriteFailed) return true;
  // The replace handler writes invalid UTF-8 in strings as replacement characters instead of
  // throwing.
  std::string text = values_.dump(2, ' ', false, Value::error_handler_t::replace) + "\n";
  // Returning before dirty_ is cleared keeps the changes to be written next time.
  if (durability == Durability::now && !writeFileAtomically(loadedPath_, text, 0600, durability))
    return false;
  dirty_ = false;
  lastWrite_.reset();
  if (durability == Durability::soon) {
    auto write = std::make_shared<BackgroundWrite>();
    lastWrite_ = write;
    // The callback holds only the BackgroundWrite; a failure there makes the next save write even
    // without new changes.
    writeFileInBackground(loadedPath_, std::move(text), 0600, [write = std::move(write)](bool ok) {
      if (!ok) write->failed = true;
    });
  }
  return true;
}

void KeyValueFile::saveAtEndOfTurn() {
  auto& loop = RunLoop::main();
  // Held weakly, so a pending save does not keep the file alive.
  auto save = [file = weak_from_this()] {
    if (auto alive = file.lock()) alive->save();
  };
  // On the main thread the save joins the end of the running turn; from another thread it is
  // posted to the main loop.
  if (loop.isMainThread()) {
    loop.atEndOfTurn(std::move(save));
  } else {
    loop.post(std::move(save));
  }
}

void KeyValueFile::reload() {
  std::lock_guard lock(mutex_);
  load(currentPath());
}

}  // namespace foundation
