#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/image.h"

namespace ui {

// The photo library read back by a photo's reference, as the image picker hands it over
// ("assets-library://asset/asset?id=<file name, percent-escaped>"). The library is the
// picker's folder, read by the picker's rules.
class AssetsLibrary {
 public:
  using Result = std::function<void(std::shared_ptr<const Image> image)>;

  static std::string referenceURLForFile(const std::string& fileName);
  // The file name a reference names; nothing for an address that is not a library reference.
  static std::optional<std::string> fileForReferenceURL(const std::string& url);

  // Reads the photo in full. The result comes on a later turn of the main run loop: the
  // image, or null when the reference names no photo of the library.
  static void assetForURL(const std::string& referenceURL, Result result);
};

}  // namespace ui
