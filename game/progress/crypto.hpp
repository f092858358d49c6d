#pragma once
// The text cipher of the save format: AES (128-bit block) in CBC mode with PKCS#7
// padding under a key derived from a pass phrase and a salt, cipher bytes as standard
// Base64 (with "=" padding, no line breaks). The key derivation is PBKDF1 extended past
// one hash output by counter-prefixed blocks:
//   base = H(pass || salt), then H applied (iterations - 2) more times;
//   block 0 = H(base), block k = H(decimal(k) || base) for k = 1..999;
//   key = the first keySize/8 bytes of block 0 || block 1 || ...
// libcrypto does the hashing, the cipher and the Base64; only this derivation, which no
// library offers, is written here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

class Crypto {
 public:
  using Bytes = std::vector<unsigned char>;

  // Plain text to Base64 cipher text; the empty text stays empty. On bad parameters
  // (unknown hash, IV not one block, unsupported key size) returns "" and sets *error.
  static std::string Encrypt(const std::string& ishText, const std::string& pass,
                             const std::string& sol, const std::string& cryptographicAlgorithm,
                             int32_t passIter, const std::string& initVec, int32_t keySize,
                             std::string* error = nullptr);
  // Base64 cipher text to plain text; the empty text stays empty. When the text is not
  // Base64 or does not decipher (wrong key, bad padding) returns "" and sets *error.
  static std::string Decrypt(const std::string& ciphText, const std::string& pass,
                             const std::string& sol, const std::string& cryptographicAlgorithm,
                             int32_t passIter, const std::string& initVec, int32_t keySize,
                             std::string* error = nullptr);

  // The derived key of keyBytes bytes, or nothing (with *error) for an unknown hash or
  // a key longer than 1000 hash blocks.
  static std::optional<Bytes> DeriveKey(const std::string& pass, const std::string& sol,
                                        const std::string& cryptographicAlgorithm, int32_t passIter,
                                        int keyBytes, std::string* error = nullptr);
  static std::string ToBase64(const Bytes& bytes);
  // Strict: only the standard alphabet, length a multiple of 4, "=" only at the end.
  static std::optional<Bytes> FromBase64(const std::string& text);
};

}  // namespace game
