/*
 * Hex helpers over OpenSSL: digests, PBKDF2 keys and random bytes are made as raw bytes and turned
 * into lower-case hex by hexOf, with md5Hex upper-casing on request.
 */
#include "sandbox/digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace sandbox {

namespace {

std::string digestHex(const std::string& text, const EVP_MD* kind) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, kind, nullptr);
  return hexOf(digest, length);
}

}  // namespace

std::string hexOf(const unsigned char* bytes, size_t count) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < count; ++i) {
    // Two digits per byte plus the NUL fill the three-char buffer; 0x0a gives "0a".
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

std::string randomHex(size_t bytes) {
  // The hex is twice as long as the byte count: 16 bytes give 32 digits.
  std::vector<unsigned char> buffer(bytes);
  if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1) {
    throw std::runtime_error("no random bytes");
  }
  return hexOf(buffer.data(), buffer.size());
}

std::string md5Hex(const std::string& text, bool upperCase) {
  std::string out = digestHex(text, EVP_md5());
  if (upperCase) {
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string sha256Hex(const std::string& text) {
  return digestHex(text, EVP_sha256());
}

std::string pbkdf2Sha256Hex(const std::string& password, const std::string& salt, int iterations) {
  unsigned char key[32];
  // OpenSSL reports failure as a value other than 1, which becomes an exception.
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), sizeof key, key) != 1) {
    throw std::runtime_error("PBKDF2 failed");
  }
  return hexOf(key, sizeof key);
}

bool sameSecret(const std::string& a, const std::string& b) {
  // Only the length check can end early, so timing shows the length but not where the contents
  // differ.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace sandbox
