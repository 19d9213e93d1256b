#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// An image held as the bytes of its file, its kind read from the file's signature. Nothing
// is decoded: image views show it and uploads send its bytes.
class Image {
 public:
  enum class Kind { PNG, JPEG, GIF, WebP, BMP };

  // The image of the bytes, or null when they start with no known image signature.
  static std::shared_ptr<const Image> fromData(std::string data);
  static std::optional<Kind> kindOf(std::string_view data);

  const std::string& data() const { return data_; }
  Kind kind() const { return kind_; }
  // "png", "jpeg", "gif", "webp", "bmp".
  std::string kindName() const;

  Image(std::string data, Kind kind) : data_(std::move(data)), kind_(kind) {}

 private:
  std::string data_;
  Kind kind_;
};

}  // namespace ui
