/*
 * Loads web images into image views through two caches: cachedData looks in the in-memory map
 * first, then in a disk file named by the SHA-256 hex of the address, and keeps only bytes that
 * pass the image signature check. setImage shows the placeholder, then either answers from a cache
 * at once or sends one HTTP request. A reply that is a 200 within the size setting and looks like
 * an image fills both caches and is shown on the view if the view still exists. pending_ counts
 * requests between send and reply.
 */
#include "platform/net/image_loader.h"

#include <openssl/evp.h>

#include <filesystem>

#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"
#include "platform/ui/image.h"
#include "platform/ui/views.h"

namespace net {

const char* const kImageMaxBytesSetting = "net.image.max_bytes";
const char* const kImageTimeoutSetting = "net.image.timeout_seconds";

ImageLoader& ImageLoader::shared() {
  // A function-local static, so there is one loader per process, built on the first call.
  static ImageLoader loader;
  return loader;
}

void ImageLoader::registerDefaults() {
  auto& s = foundation::Settings::shared();
  s.registerDefault(kImageMaxBytesSetting, 5 * 1024 * 1024);
  s.registerDefault(kImageTimeoutSetting, 20);
}

bool ImageLoader::isFetchable(const std::string& url) {
  auto startsWith = [&](const char* prefix) {
    const std::string p = prefix;
    if (url.size() <= p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    }
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

bool ImageLoader::looksLikeImage(const std::string& d) {
  return ui::Image::kindOf(d).has_value();
}

std::string ImageLoader::sha256Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // length receives the digest size, 32 bytes for SHA-256, so the result is 64 hex characters.
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // The high nibble comes first, so the byte 0xA7 becomes "a7".
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

std::string ImageLoader::cacheFileForURL(const std::string& url) {
  return foundation::Paths::caches() + "/images/" + sha256Hex(url);
}

std::optional<std::string> ImageLoader::cachedData(const std::string& url) {
  // Addresses other than http and https stop here, before any disk path is built or read.
  if (!isFetchable(url)) return std::nullopt;
  if (auto it = memory_.find(url); it != memory_.end()) return it->second;
  std::string data;
  // A disk file that fails the signature check counts as a miss and is not put in memory.
  if (!foundation::readFile(cacheFileForURL(url), data) || !looksLikeImage(data)) return std::nullopt;
  // A disk hit is copied into memory, so the next call for this address skips the file read.
  memory_[url] = data;
  return data;
}

void ImageLoader::setImage(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                           const std::string& placeholder, Completion done) {
  // The placeholder is set before any check, so an unfetchable or failed address still leaves it
  // shown.
  if (view && !placeholder.empty()) view->setImageName(placeholder);
  auto show = [](const std::shared_ptr<ui::ImageView>& v, const std::string& u) {
    if (!v) return;
    // The name is cleared first so the placeholder does not stay set beside the address.
    v->setImageName("");
    v->setImageURL(u);
  };
  if (!isFetchable(url)) {
    if (done) done(false);
    return;
  }
  // Only the presence of cached bytes matters here; the view is given the address, not the bytes.
  if (cachedData(url)) {
    show(view, url);
    if (done) done(true);
    return;
  }
  // Defaults are registered before the settings are read; the fallbacks passed to number() repeat
  // the same values.
  registerDefaults();
  const auto& s = foundation::Settings::shared();
  const double maxBytes = s.number(kImageMaxBytesSetting, 5 * 1024 * 1024);
  HttpRequest request;
  request.url = url;
  request.timeoutSeconds = s.number(kImageTimeoutSetting, 20);
  // pending_ goes up before the send and down first thing in the callback, whatever the outcome.
  ++pending_;
  // The view is held weakly so a download does not keep a closed view alive; show() ignores the
  // null that lock() gives once the view is gone.
  std::weak_ptr<ui::ImageView> weak = view;
  HttpClient::shared().send(request, [this, weak, url, maxBytes, show, done](HttpResponse response) {
    --pending_;
    // Size is compared as a double because the setting is read as a number; the default limit is 5
    // * 1024 * 1024 = 5242880 bytes.
    const bool ok = response.hasReply() && response.status == 200 &&
                    static_cast<double>(response.body.size()) <= maxBytes && looksLikeImage(response.body);
    if (ok) {
      memory_[url] = response.body;
      const std::string file = cacheFileForURL(url);
      // The images directory is created before the first write into it.
      foundation::Paths::ensureDirectory(std::filesystem::path(file).parent_path().string());
      // A cache: replaced at once, brought to the disk off the main thread.
      foundation::writeFileAtomically(file, response.body, 0600, foundation::Durability::soon);
      show(weak.lock(), url);
    }
    // done runs on success and on failure alike, after the view has been updated.
    if (done) done(ok);
  });
}

}  // namespace net
