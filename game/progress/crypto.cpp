/*
 * Turns text into enciphered Base64 and back with OpenSSL. Both directions go through Prepare,
 * which picks the cipher, checks the vector and derives the key, and then through RunCipher, which
 * works either way; encryption wraps the result in Base64, decryption unwraps its input first. No
 * state is kept between calls, so reading a text back needs the same parameters it was written
 * with. Problems are reported as text through an optional error pointer.
 */
#include "game/progress/crypto.hpp"

#include <openssl/evp.h>

#include <memory>

namespace game {

namespace {
// Returns false so that bool functions can report and leave in one statement. Nothing here clears
// *error, so a caller that tests it must pass in an empty string.
bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// in and out must be different vectors: out is resized before in is read.
bool Hash(const EVP_MD* md, const Crypto::Bytes& in, Crypto::Bytes& out) {
  out.resize(static_cast<size_t>(EVP_MD_get_size(md)));
  unsigned int n = 0;
  if (EVP_Digest(in.data(), in.size(), out.data(), &n, md, nullptr) != 1) return false;
  out.resize(n);
  return true;
}

// Takes the key size in bits; null marks an unsupported size, which Prepare reports.
const EVP_CIPHER* CipherFor(int32_t keySize) {
  switch (keySize) {
    case 128:
      return EVP_aes_128_cbc();
    case 192:
      return EVP_aes_192_cbc();
    case 256:
      return EVP_aes_256_cbc();
    default:
      return nullptr;
  }
}

struct CipherParams {
  const EVP_CIPHER* cipher = nullptr;
  Crypto::Bytes key;
  Crypto::Bytes iv;
};

// The same keySize picks the cipher and the key length, so the two agree: 256 gives AES-256 and
// 256 / 8 = 32 key bytes.
bool Prepare(const std::string& pass, const std::string& sol, const std::string& alg,
             int32_t passIter, const std::string& initVec, int32_t keySize, CipherParams& p,
             std::string* error) {
  p.cipher = CipherFor(keySize);
  if (!p.cipher)
    return Fail(error, "key size " + std::to_string(keySize) + " is not 128, 192 or 256 bits");
  // OpenSSL takes the vector as a bare pointer and reads a whole block from it, so a shorter
  // string would be read past its end.
  if (initVec.size() != 16)
    return Fail(error, "the initialisation vector is " + std::to_string(initVec.size()) +
                           " bytes; it must be one 16-byte block");
  p.iv.assign(initVec.begin(), initVec.end());
  auto key = Crypto::DeriveKey(pass, sol, alg, passIter, keySize / 8, error);
  if (!key) return false;
  p.key = std::move(*key);
  return true;
}

// Runs the whole input through one cipher context, which the unique_ptr frees on each return path.
bool RunCipher(const CipherParams& p, bool encrypt, const Crypto::Bytes& in, Crypto::Bytes& out) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  if (!ctx) return false;
  // PKCS#7 padding is the cipher's default.
  if (EVP_CipherInit_ex(ctx.get(), p.cipher, nullptr, p.key.data(), p.iv.data(), encrypt ? 1 : 0) !=
      1)
    return false;
  // Padding adds 1 to 16 bytes when encrypting, so one extra block is enough room: 20 bytes become
  // 32, and 16 bytes also become 32.
  out.resize(in.size() + static_cast<size_t>(EVP_CIPHER_get_block_size(p.cipher)));
  int n1 = 0, n2 = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &n1, in.data(), static_cast<int>(in.size())) != 1)
    return false;
  // Final writes behind the n1 bytes already produced. When decrypting, this is the step that
  // fails on an incomplete last block or bad padding.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + n1, &n2) != 1) return false;
  out.resize(static_cast<size_t>(n1 + n2));
  return true;
}
}  // namespace

std::optional<Crypto::Bytes> Crypto::DeriveKey(const std::string& pass, const std::string& sol,
                                               const std::string& cryptographicAlgorithm,
                                               int32_t passIter, int keyBytes, std::string* error) {
  const EVP_MD* md = EVP_get_digestbyname(cryptographicAlgorithm.c_str());
  if (!md) {
    Fail(error, "unknown hash \"" + cryptographicAlgorithm + "\" for the key derivation");
    return std::nullopt;
  }
  const int hashLen = EVP_MD_get_size(md);
  // Rounds the number of hash blocks up: 32 key bytes from a 20-byte hash need (32 + 19) / 20 = 2.
  // The limit keeps the counter prefix at 999 or below.
  if (keyBytes < 0 || hashLen <= 0 || (keyBytes + hashLen - 1) / hashLen > 1000) {
    Fail(error,
         "a key of " + std::to_string(keyBytes) + " bytes is beyond the derivation's 1000 blocks");
    return std::nullopt;
  }
  Bytes base(pass.begin(), pass.end());
  base.insert(base.end(), sol.begin(), sol.end());
  Bytes h;
  if (!Hash(md, base, h)) return std::nullopt;
  base = h;
  // The first hash is already done and one more follows for each key block, hence the two fewer
  // rounds: passIter 5 runs i = 1, 2, 3. A passIter of 2 or 1 adds none. Changing these bounds
  // changes the key, and stored texts would no longer decipher.
  for (int32_t i = 1; i < passIter - 1; ++i) {
    if (!Hash(md, base, h)) return std::nullopt;
    base = h;
  }
  Bytes key;
  for (int k = 0; static_cast<int>(key.size()) < keyBytes; ++k) {
    Bytes in;
    // The counter goes in as decimal characters, not as a byte, and block 0 has no prefix.
    if (k > 0) {
      const std::string prefix = std::to_string(k);
      in.assign(prefix.begin(), prefix.end());
    }
    in.insert(in.end(), base.begin(), base.end());
    if (!Hash(md, in, h)) return std::nullopt;
    key.insert(key.end(), h.begin(), h.end());
  }
  // Drops the unused tail of the last block: two 20-byte blocks give 40 bytes, of which 32 stay.
  key.resize(static_cast<size_t>(keyBytes));
  return key;
}

std::string Crypto::ToBase64(const Bytes& bytes) {
  // EVP_EncodeBlock also writes a closing NUL, hence the extra byte, which the resize to n
  // removes. 5 bytes need 4 * (7 / 3) = 8 characters, so 9 are reserved.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<Crypto::Bytes> Crypto::FromBase64(const std::string& text) {
  // EVP_DecodeBlock skips blanks and does not report padding, so check the form first.
  if (text.size() % 4 != 0) return std::nullopt;
  size_t pad = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '+' || c == '/';
    if (c == '=') {
      // Lets "=" stand in the last two places only; the pad test below then refuses a letter after
      // it, as in "QQ=A".
      if (i + 2 < text.size()) return std::nullopt;
      ++pad;
    } else if (!alpha || pad > 0) {
      return std::nullopt;
    }
  }
  Bytes out(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // The decoder gives three bytes for each four characters, padding included: "QQ==" gives 3, less
  // 2 for the padding, so 1 remains.
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

std::string Crypto::Encrypt(const std::string& ishText, const std::string& pass,
                            const std::string& sol, const std::string& cryptographicAlgorithm,
                            int32_t passIter, const std::string& initVec, int32_t keySize,
                            std::string* error) {
  // Returns before the parameters are checked, so an empty text sets no error even with a bad key
  // size.
  if (ishText.empty()) return {};
  CipherParams p;
  if (!Prepare(pass, sol, cryptographicAlgorithm, passIter, initVec, keySize, p, error)) return {};
  Bytes cipher;
  if (!RunCipher(p, true, Bytes(ishText.begin(), ishText.end()), cipher)) {
    Fail(error, "the cipher failed");
    return {};
  }
  return ToBase64(cipher);
}

std::string Crypto::Decrypt(const std::string& ciphText, const std::string& pass,
                            const std::string& sol, const std::string& cryptographicAlgorithm,
                            int32_t passIter, const std::string& initVec, int32_t keySize,
                            std::string* error) {
  if (ciphText.empty()) return {};
  CipherParams p;
  if (!Prepare(pass, sol, cryptographicAlgorithm, passIter, initVec, keySize, p, error)) return {};
  // Decoding comes after Prepare, so when both the parameters and the text are bad, the parameters
  // are what gets reported.
  auto cipher = FromBase64(ciphText);
  if (!cipher) {
    Fail(error, "the text is not standard Base64");
    return {};
  }
  Bytes plain;
  if (!RunCipher(p, false, *cipher, plain)) {
    Fail(error, "the cipher text does not decipher (wrong length, key or padding)");
    return {};
  }
  return std::string(plain.begin(), plain.end());
}

}  // namespace game
