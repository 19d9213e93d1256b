/*
 * Makes an RSA key pair with OpenSSL and writes each half as DER bytes in Base64 on one line: the
 * private key as PKCS#8, the public key as SubjectPublicKeyInfo. derBase64 runs a writer that
 * allocates the DER buffer, then encodes and frees it. Any failure throws std::runtime_error.
 */
#include "sandbox/merchant_keys.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace sandbox {

namespace {

std::string base64(const unsigned char* bytes, int n) {
  // EVP_EncodeBlock writes 4 characters for every 3 bytes, padding the last group, and adds a
  // terminating NUL. Example: n = 5 gives a buffer of 9, then a length of 8 once the NUL is cut
  // off.
  std::string out(static_cast<size_t>(4 * ((n + 2) / 3) + 1), '\0');
  out.resize(static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, n)));
  return out;
}

template <typename Write>
std::string derBase64(EVP_PKEY* key, Write write) {
  // With the pointer null, the i2d writer allocates the DER buffer itself, so it must be freed
  // with OPENSSL_free.
  unsigned char* der = nullptr;
  int n = write(key, &der);
  if (n <= 0) throw std::runtime_error("cannot write the merchant key");
  std::string text = base64(der, n);
  OPENSSL_free(der);
  return text;
}

}  // namespace

RsaKeyPair makeRsaKeyPair(int bits) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(static_cast<unsigned>(bits)),
                                                          EVP_PKEY_free);
  if (!key) throw std::runtime_error("cannot make the merchant key");
  RsaKeyPair pair;
  pair.privateKey = derBase64(key.get(), [](EVP_PKEY* k, unsigned char** out) {
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(EVP_PKEY2PKCS8(k),
                                                                                   PKCS8_PRIV_KEY_INFO_free);
    // A failed PKCS#8 conversion returns 0, which derBase64 turns into its exception.
    return info ? i2d_PKCS8_PRIV_KEY_INFO(info.get(), out) : 0;
  });
  pair.publicKey = derBase64(key.get(), [](EVP_PKEY* k, unsigned char** out) { return i2d_PUBKEY(k, out); });
  return pair;
}

}  // namespace sandbox
