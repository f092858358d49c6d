// The save cipher against figures made independently with the openssl command line.
//
// Key derivation and cipher text for pass "QWERTY", salt "Test Salting!", IV
// "TestVector123456" (the test assets' key material), 2 iterations, 256-bit key:
//   base=$(printf '%s%s' QWERTY 'Test Salting!' | openssl dgst -sha1 -binary | xxd -p -c 64)
//   b0=$(printf '%s' "$base" | xxd -r -p | openssl dgst -sha1 -binary | xxd -p -c 64)
//   b1=$( (printf '1'; printf '%s' "$base" | xxd -r -p) | openssl dgst -sha1 -binary | xxd -p -c
//   64) key=${b0}${b1:0:24} iv=$(printf '%s' TestVector123456 | xxd -p -c 64) printf '%s' "$plain"
//   | openssl enc -aes-256-cbc -K $key -iv $iv -base64 -A
// With 3 iterations and 48 bytes: base3 = sha1(base) by the same pipe, then blocks
// sha1(base3), sha1("1" base3), sha1("2" base3), concatenated and cut to 48 bytes.
// The shipped key (assets/config/game.json) by the same steps from KVSTRM and
// "Salt Bullets!".

#include "game/progress/crypto.hpp"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

#include "save_figures.hpp"

namespace {

using game::Crypto;
using save_figures::kIv;
using save_figures::kNewGame;
using save_figures::kNewGameCipher;
using save_figures::kPass;
using save_figures::kSalt;

std::string Hex(const Crypto::Bytes& b) {
  std::ostringstream s;
  for (unsigned char c : b)
    s << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(c);
  return s.str();
}

std::string Enc(const std::string& text, std::string* error = nullptr) {
  return Crypto::Encrypt(text, kPass, kSalt, "SHA1", 2, kIv, 256, error);
}
std::string Dec(const std::string& text, std::string* error = nullptr) {
  return Crypto::Decrypt(text, kPass, kSalt, "SHA1", 2, kIv, 256, error);
}

TEST(Crypto, DerivedKeysMatchTheCommandLine) {
  struct Case {
    std::string pass, salt;
    int iterations, bytes;
    std::string hex;
  } cases[] = {
      {kPass, kSalt, 2, 32, "399137f9aa59f19726ae9c4b7fb52607466d5e1d4425cf2c6e40660db3b17196"},
      {kPass, kSalt, 3, 48,
       "b9a64bfa643eb16fe75ac7b205daa6c915437204393c99cfd2f3c459ec58835ec77649cef58e4db175e1dfda101"
       "e48db"},
      {"KVSTRM", "Salt Bullets!", 2, 32,
       "b49318fc4c48d83b1eded98263e97f3aa550b0792d236ae48d3a6562586fd5d2"},
  };
  for (const Case& c : cases) {
    auto key = Crypto::DeriveKey(c.pass, c.salt, "SHA1", c.iterations, c.bytes);
    ASSERT_TRUE(key) << c.pass;
    EXPECT_EQ(Hex(*key), c.hex) << c.pass << " " << c.iterations;
  }
}

TEST(Crypto, CipherTextMatchesTheCommandLine) {
  EXPECT_EQ(Enc(kNewGame), kNewGameCipher);
  EXPECT_EQ(Dec(kNewGameCipher), kNewGame);
  EXPECT_EQ(Enc("Hello"), "eCxgnHT72XYhuCOd6A+zlQ==");
}

TEST(Crypto, EmptyTextStaysEmptyBothWays) {
  std::string error;
  EXPECT_EQ(Enc("", &error), "");
  EXPECT_EQ(Dec("", &error), "");
  EXPECT_EQ(error, "");
}

TEST(Crypto, RoundTripsAcrossBlockBoundariesAndUtf8) {
  for (const std::string& text : {std::string("x"), std::string(15, 'a'), std::string(16, 'b'),
                                  std::string(17, 'c'), std::string("Привет, мир! ☺"), kNewGame}) {
    std::string error;
    const std::string cipher = Enc(text, &error);
    ASSERT_EQ(error, "");
    // PKCS#7 always pads: a full block of text gets a whole block more.
    EXPECT_EQ(Crypto::FromBase64(cipher)->size(), (text.size() / 16 + 1) * 16) << text;
    EXPECT_EQ(Dec(cipher), text);
  }
}

TEST(Crypto, TextThatDoesNotDecodeGivesAnErrorAndNoText) {
  const std::string wrongKey = Crypto::Encrypt(kNewGame, "ZZZZZZ", kSalt, "SHA1", 2, kIv, 256);
  for (const std::string& bad :
       {std::string("not base64 !!"), std::string("abc"), std::string("ab=c"), std::string("a==="),
        std::string("AAAA"), kNewGameCipher.substr(0, 20), std::string("YWJjZA==\n"), wrongKey}) {
    std::string error;
    EXPECT_EQ(Dec(bad, &error), "") << bad;
    EXPECT_NE(error, "") << bad;
  }
}

TEST(Crypto, BadParametersAreReported) {
  std::string error;
  EXPECT_EQ(Crypto::Encrypt("x", kPass, kSalt, "NOHASH", 2, kIv, 256, &error), "");
  EXPECT_NE(error.find("NOHASH"), std::string::npos);
  error.clear();
  EXPECT_EQ(Crypto::Encrypt("x", kPass, kSalt, "SHA1", 2, "short", 256, &error), "");
  EXPECT_NE(error.find("16-byte"), std::string::npos);
  error.clear();
  EXPECT_EQ(Crypto::Encrypt("x", kPass, kSalt, "SHA1", 2, kIv, 100, &error), "");
  EXPECT_NE(error, "");
}

TEST(Crypto, Base64IsStandardWithPadding) {
  EXPECT_EQ(Crypto::ToBase64({'a', 'b', 'c', 'd'}), "YWJjZA==");
  EXPECT_EQ(Crypto::ToBase64({0xfb, 0xff}), "+/8=");
  EXPECT_EQ(*Crypto::FromBase64("+/8="), (Crypto::Bytes{0xfb, 0xff}));
}

}  // namespace
