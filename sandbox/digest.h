#pragma once

#include <cstddef>
#include <string>

namespace sandbox {

// Lower-case hexadecimal digits of the bytes.
std::string hexOf(const unsigned char* bytes, size_t count);
// `bytes` random bytes from the system's source, in lower-case hexadecimal.
std::string randomHex(size_t bytes);
// MD5 of the bytes of `text`, as 32 hexadecimal digits.
std::string md5Hex(const std::string& text, bool upperCase = false);
// SHA-256 of the bytes of `text`, as 64 lower-case hexadecimal digits.
std::string sha256Hex(const std::string& text);

}  // namespace sandbox
