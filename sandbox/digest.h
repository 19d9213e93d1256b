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
// PBKDF2-HMAC-SHA256 of the password with the salt and that many rounds: 32 bytes as 64 lower-case
// hexadecimal digits.
std::string pbkdf2Sha256Hex(const std::string& password, const std::string& salt, int iterations);
// Whether two texts are equal, in a time that does not depend on where they differ.
bool sameSecret(const std::string& a, const std::string& b);

}  // namespace sandbox
