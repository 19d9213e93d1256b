/*
 * Tells an image kind from a file's first bytes. fromData wraps the bytes only when kindOf
 * recognizes a signature, and nothing is decoded.
 */
#include "platform/ui/image.h"

namespace ui {

std::optional<Image::Kind> Image::kindOf(std::string_view d) {
  auto has = [&](size_t at, std::string_view sig) {
    // The length test comes first, so short input, empty included, fails every check. The WebP
    // test at offset 8 needs at least 12 bytes.
    return d.size() >= at + sig.size() && d.substr(at, sig.size()) == sig;
  };
  using namespace std::string_view_literals;
  if (has(0, "\x89PNG\r\n\x1a\n"sv)) return Kind::PNG;
  if (has(0, "\xff\xd8\xff"sv)) return Kind::JPEG;
  if (has(0, "GIF87a"sv) || has(0, "GIF89a"sv)) return Kind::GIF;
  if (has(0, "RIFF"sv) && has(8, "WEBP"sv)) return Kind::WebP;
  if (has(0, "BM"sv)) return Kind::BMP;
  return std::nullopt;
}

std::shared_ptr<const Image> Image::fromData(std::string data) {
  auto kind = kindOf(data);
  if (!kind) return nullptr;
  return std::make_shared<const Image>(std::move(data), *kind);
}

std::string Image::kindName() const {
  switch (kind_) {
    case Kind::PNG:
      return "png";
    case Kind::JPEG:
      return "jpeg";
    case Kind::GIF:
      return "gif";
    case Kind::WebP:
      return "webp";
    case Kind::BMP:
      break;
  }
  return "bmp";
}

}  // namespace ui
