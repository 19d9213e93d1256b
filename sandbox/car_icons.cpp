/*
 * Builds a small PNG in memory without an image library. A palette colour chosen by the type id
 * fills every pixel, and the rows go into a zlib stream of one uncompressed stored block. putChunk
 * frames the header, data and end chunks with their lengths and CRC-32 checksums. carTypeIconPath
 * and carTypeIdOfIconPath map between ids and the paths the icons are served at, and the second
 * turns away any path not of that exact form.
 */
#include "sandbox/car_icons.h"

#include <array>
#include <cstdint>

namespace sandbox {

namespace {

constexpr const char* kIconPrefix = "walker-type/icon/";
constexpr const char* kIconSuffix = ".png";
constexpr uint32_t kSide = 32;

uint32_t crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // This is the bitwise CRC-32 that PNG chunks use; the mask is all ones only when the low bit
    // is set, so the polynomial is applied only then.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

uint32_t adler32(const std::string& bytes) {
  uint32_t a = 1, b = 0;
  for (unsigned char byte : bytes) {
    a = (a + byte) % 65521;
    // Adler-32 over the uncompressed bytes, as the zlib trailer requires, with both sums kept
    // modulo 65521.
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void putBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void putChunk(std::string& out, const char* type, const std::string& data) {
  // The length counts only the data, while the CRC covers the type and the data together.
  putBigEndian(out, static_cast<uint32_t>(data.size()));
  const std::string typed = std::string(type) + data;
  out += typed;
  putBigEndian(out, crc32(typed));
}

}  // namespace

std::string carTypeIcon(long long typeId) {
  // A colour per id, from a small palette.
  static constexpr std::array<std::array<unsigned char, 3>, 8> kPalette = {{{0xF2, 0x6B, 0x1D},
                                                                            {0x2E, 0x86, 0xDE},
                                                                            {0x27, 0xAE, 0x60},
                                                                            {0x8E, 0x44, 0xAD},
                                                                            {0xF1, 0xC4, 0x0F},
                                                                            {0x34, 0x49, 0x5E},
                                                                            {0xC0, 0x39, 0x2B},
                                                                            {0x16, 0xA0, 0x85}}};
  // The id's magnitude modulo 8 picks the colour, so ids 1 and 9 share one.
  const auto& rgb = kPalette[static_cast<size_t>(typeId < 0 ? -typeId : typeId) % kPalette.size()];

  std::string header;
  putBigEndian(header, kSide);
  putBigEndian(header, kSide);
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, no interlace

  std::string raw;
  for (uint32_t y = 0; y < kSide; ++y) {
    raw += '\0';  // no filter
    // Each row is a filter byte plus 32 pixels of 3 bytes, 97 bytes in all, which makes 3104 for
    // the image; that fits the 16-bit length of a single stored block.
    for (uint32_t x = 0; x < kSide; ++x) raw.append(reinterpret_cast<const char*>(rgb.data()), 3);
  }
  // A zlib stream of one stored block.
  std::string zlib = "\x78\x01";
  // Marks the only block as final and stored without compression.
  zlib += '\x01';
  const auto length = static_cast<uint16_t>(raw.size());
  zlib += static_cast<char>(length & 0xFF);
  zlib += static_cast<char>(length >> 8);
  // The stored block's length is followed by its one's complement, each written low byte first.
  zlib += static_cast<char>(~length & 0xFF);
  zlib += static_cast<char>((~length >> 8) & 0xFF);
  zlib += raw;
  putBigEndian(zlib, adler32(raw));

  std::string png = "\x89PNG\r\n\x1a\n";
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", zlib);
  putChunk(png, "IEND", "");
  return png;
}

std::string carTypeIconPath(long long typeId) {
  return kIconPrefix + std::to_string(typeId) + kIconSuffix;
}

long long carTypeIdOfIconPath(const std::string& path) {
  const std::string prefix = kIconPrefix, suffix = kIconSuffix;
  // Requiring the path to be longer than the prefix and suffix together leaves at least one
  // character for the id.
  if (path.size() <= prefix.size() + suffix.size() || path.rfind(prefix, 0) != 0 ||
      path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
    return 0;
  const std::string digits = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
  // At most nine digits keep stoll within range; "walker-type/icon/12.png" gives 12, while a sign
  // or any other character gives 0.
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoll(digits);
}

}  // namespace sandbox
