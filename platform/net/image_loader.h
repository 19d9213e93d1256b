#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
}

namespace net {

// Settings of the image loader (defaults registered by ImageLoader::registerDefaults()):
//   "net.image.max_bytes"        5242880  a reply larger than this is dropped
//   "net.image.timeout_seconds"  20       time allowed for one download
extern const char* const kImageMaxBytesSetting;
extern const char* const kImageTimeoutSetting;

// Web images for image views, with a memory cache and a disk cache under
// Paths::caches()/images. Main thread only; downloads run on the HTTP client's worker and their
// results come back on the main run loop.
//
// Only http and https addresses are fetched; any other text (a file path, "file:", "data:")
// fetches nothing and reads no file. A cache file is named by the SHA-256 (hex) of the whole
// address, so two addresses never share one. A reply counts as an image when its status is 200,
// its body is within the size limit and starts with the signature of a PNG, JPEG, GIF, WebP or
// BMP file.
class ImageLoader {
 public:
  using Completion = std::function<void(bool loaded)>;

  static ImageLoader& shared();
  static void registerDefaults();

  static bool isFetchable(const std::string& url);
  static bool looksLikeImage(const std::string& data);
  // The disk cache file of an address.
  static std::string cacheFileForURL(const std::string& url);
  static std::string sha256Hex(const std::string& data);

  // Shows the placeholder (a resource name; "" keeps the view's image) at once, then the image of
  // the address: from the memory cache or the disk cache at once, else after a download, on a
  // later turn. A shown image is the view's imageURL (its imageName cleared). A failed download
  // leaves the placeholder. The view is held weakly while the download runs. `done` (may be empty)
  // runs once: at once when the image was cached or nothing can be fetched, else when the download
  // ends.
  void setImage(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                const std::string& placeholder, Completion done = nullptr);

  // The image bytes for the address from the memory or disk cache.
  std::optional<std::string> cachedData(const std::string& url);
  void clearMemoryCache() { memory_.clear(); }
  // Downloads started and not yet finished.
  int pending() const { return pending_; }

 private:
  std::map<std::string, std::string> memory_;
  int pending_ = 0;
};

}  // namespace net
