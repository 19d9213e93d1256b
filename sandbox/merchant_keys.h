#pragma once

#include <string>

namespace sandbox {

// An RSA key pair made in memory for the Alipay stand-in: the merchant's private key as PKCS#8 DER in
// Base64 on one line (what the app's key setting holds), and its public key as SubjectPublicKeyInfo DER
// in Base64 (what the sandbox checks the signed order strings with).
struct RsaKeyPair {
  std::string privateKey;
  std::string publicKey;
};
RsaKeyPair makeRsaKeyPair(int bits = 1024);

}  // namespace sandbox
