/*
 * Keeps a 32-byte token as upper-case hex text in a file under the library path. bytes() reads and
 * parses that file; when it is missing or malformed, it draws new random bytes, writes them and
 * returns them. text() is hex of bytes(), so each call reads the file again.
 */
#include "platform/push/device_token.h"

#include <cctype>
#include <fstream>
#include <random>

#include "platform/foundation/paths.h"

namespace push {

namespace {

constexpr size_t kTokenBytes = 32;

std::string tokenFile() {
  return foundation::Paths::library() + "/push_device_token";
}

// Only upper-case digits are accepted, matching hex(); a file written in lower case is treated as
// malformed and replaced.
int digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of a stored token; empty when the text is not one.
std::string parse(const std::string& text) {
  // Exactly 64 characters are required, two per byte; anything else is rejected.
  if (text.size() != kTokenBytes * 2) return {};
  std::string bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0) return {};
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

}  // namespace

std::string DeviceToken::hex(const std::string& bytes) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string text;
  for (unsigned char byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 15]);
  }
  return text;
}

std::string DeviceToken::bytes() {
  std::string stored;
  // >> stops at whitespace, so the trailing newline written below is not part of the text.
  if (std::ifstream in(tokenFile()); in) in >> stored;
  if (auto bytes = parse(stored); !bytes.empty()) return bytes;

  std::random_device device;
  std::string bytes;
  while (bytes.size() < kTokenBytes) bytes.push_back(static_cast<char>(device() & 0xFF));
  foundation::Paths::ensureDirectory(foundation::Paths::library());
  // trunc replaces any malformed content; byte 0x0F is written as "0F".
  std::ofstream(tokenFile(), std::ios::trunc) << hex(bytes) << "\n";
  return bytes;
}

std::string DeviceToken::text() {
  return hex(bytes());
}

}  // namespace push
