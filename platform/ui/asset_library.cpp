/*
 * Turns picker file names into percent-escaped library reference URLs and back, and loads the
 * named photo for the caller on a later run-loop turn.
 */
#include "platform/ui/asset_library.h"

#include "platform/foundation/run_loop.h"
#include "platform/ui/image_picker.h"

namespace ui {

namespace {

constexpr const char* kPrefix = "assets-library://asset/asset?id=";

// Only these bytes pass through unescaped; everything else, such as '/' or a space, is escaped.
bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Returns -1 for a non-hex character so the decoder can reject the escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string AssetsLibrary::referenceURLForFile(const std::string& fileName) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = kPrefix;
  for (unsigned char c : fileName) {
    if (unreserved(c)) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      // Example: a space (0x20) becomes "%20", written with upper-case digits; iterating over
      // unsigned char keeps the shift non-negative for high bytes.
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

std::optional<std::string> AssetsLibrary::fileForReferenceURL(const std::string& url) {
  const std::string prefix = kPrefix;
  if (url.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::string name;
  for (size_t i = prefix.size(); i < url.size(); ++i) {
    if (url[i] != '%') {
      name += url[i];
      continue;
    }
    // An escape needs two characters after '%', so a trailing "%4" is rejected; lower-case hex is
    // accepted too.
    int high = i + 2 < url.size() ? hexValue(url[i + 1]) : -1;
    int low = i + 2 < url.size() ? hexValue(url[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    name += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // A bare prefix names no file.
  if (name.empty()) return std::nullopt;
  return name;
}

void AssetsLibrary::assetForURL(const std::string& referenceURL, Result result) {
  std::shared_ptr<const Image> image;
  // The image stays null when the URL is not a library reference.
  if (auto name = fileForReferenceURL(referenceURL)) image = ImagePickerController::photoNamed(*name);
  foundation::RunLoop::main().post([result = std::move(result), image] {
    // The result is posted even when the image is null; an empty function is skipped.
    if (result) result(image);
  });
}

}  // namespace ui
