// The credential cipher: AES-256 against the FIPS-197 and SP 800-38A vectors, the
// lenient Base64 reader, and credentials enciphered by OpenSSL at build time with the
// build's own key and IV, through every padding rule.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aes.h"
#include "base64.h"
#include "credential.h"
#include "credential_vectors.h"

namespace {

using rtcbridge::AES;
using rtcbridge::base64Decode;
using rtcbridge::decryptCredential;

std::vector<unsigned char> Hex(const std::string& hex) {
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

TEST(Aes, InverseCipherMatchesFips197AppendixC3) {
    const auto key = Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const auto iv = Hex("00000000000000000000000000000000");
    const auto cipher = Hex("8ea2b7ca516745bfeafc49904b496089");
    AES aes;
    aes.setKey(key.data(), iv.data());
    std::vector<unsigned char> plain(16);
    aes.decryptBlock(cipher.data(), plain.data());
    EXPECT_EQ(plain, Hex("00112233445566778899aabbccddeeff"));
}

// NIST SP 800-38A F.2.6, CBC-AES256.Decrypt: four blocks chained.
const char kSp80038aKey[] = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const char kSp80038aIv[] = "000102030405060708090a0b0c0d0e0f";
const char kSp80038aCipher[] =
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";
const char kSp80038aPlain[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

TEST(Aes, CbcMatchesSp80038aAndChainsAcrossCalls) {
    const auto key = Hex(kSp80038aKey);
    const auto iv = Hex(kSp80038aIv);
    const auto cipher = Hex(kSp80038aCipher);

    AES whole;
    whole.setKey(key.data(), iv.data());
    std::vector<unsigned char> plain(cipher.size());
    whole.decryptCbc(cipher.data(), plain.data(), cipher.size());
    EXPECT_EQ(plain, Hex(kSp80038aPlain));

    // The chain value carries over: one block, then the other three.
    AES parts;
    parts.setKey(key.data(), iv.data());
    std::vector<unsigned char> plain2(cipher.size());
    parts.decryptCbc(cipher.data(), plain2.data(), 16);
    parts.decryptCbc(cipher.data() + 16, plain2.data() + 16, cipher.size() - 16);
    EXPECT_EQ(plain2, Hex(kSp80038aPlain));

    // In place.
    AES in_place;
    in_place.setKey(key.data(), iv.data());
    std::vector<unsigned char> buffer = cipher;
    in_place.decryptCbc(buffer.data(), buffer.data(), buffer.size());
    EXPECT_EQ(buffer, Hex(kSp80038aPlain));
}

TEST(Aes, LeavesTheOutputAloneWhenItCannotDecipher) {
    const auto key = Hex(kSp80038aKey);
    const auto iv = Hex(kSp80038aIv);
    const auto cipher = Hex(kSp80038aCipher);
    const std::vector<unsigned char> untouched(cipher.size(), 0xAB);

    AES no_key;
    std::vector<unsigned char> out = untouched;
    no_key.decryptCbc(cipher.data(), out.data(), 32);
    no_key.decryptBlock(cipher.data(), out.data());
    EXPECT_EQ(out, untouched) << "before setKey";

    AES aes;
    aes.setKey(key.data(), iv.data());
    for (size_t n : {size_t{0}, size_t{1}, size_t{15}, size_t{17}, size_t{63}}) {
        out = untouched;
        aes.decryptCbc(cipher.data(), out.data(), n);
        EXPECT_EQ(out, untouched) << n << " bytes";
    }
    // Nor does a refused call move the chain.
    out = untouched;
    aes.decryptCbc(cipher.data(), out.data(), cipher.size());
    EXPECT_EQ(out, Hex(kSp80038aPlain));
}

TEST(Base64, DecodesUpToTheFirstCharacterOutsideTheAlphabet) {
    const struct {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"", ""},
        {"TWFu", "Man"},
        {"TWE", "Ma"},
        {"TQ", "M"},
        {"T", ""},
        {"TWFuT", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWFu=TWFu", "Man"},
        {"TW=Fu", "M"},
        {"TWFu\nTWFu", "Man"},
        {"TWFu\r\nTWFu", "Man"},
        {"TWFu TWFu", "Man"},
        {" TWFu", ""},
        {"TWFu\xc3\xa9TWFu", "Man"},
        {"TWFu-_", "Man"},  // URL-safe letters are outside the alphabet
        {"////", "\xff\xff\xff"},
        {"++++", "\xfb\xef\xbe"},
        {"AAAA", std::string(3, '\0')},
        {"QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAxMjM0NTY3ODkrLw==",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"},
    };
    for (const auto& c : cases) EXPECT_EQ(base64Decode(c.text), c.bytes) << c.text;
}

std::string Bytes(const char* p, size_t n) { return std::string(p, n); }

TEST(Credential, DeciphersWhatOpenSslEnciphered) {
    for (const auto& v : kCredentialVectors) {
        EXPECT_EQ(decryptCredential(v.credential), Bytes(v.expected, v.expected_size)) << v.name;
    }
}

TEST(Credential, StopsReadingAtTheFirstEqualsSignOrForeignCharacter) {
    for (const auto& v : kCredentialVectors) {
        const std::string credential = v.credential;
        const std::string expected = Bytes(v.expected, v.expected_size);
        // Trailing characters after the first "=" are ignored.
        const std::string unpadded = credential.substr(0, credential.find('='));
        EXPECT_EQ(decryptCredential(unpadded + "=QUJD+/xy"), expected) << v.name;
        EXPECT_EQ(decryptCredential(unpadded + "==\n\n"), expected) << v.name;

        // A line break cuts the text there. Inside the first block the sign is lost; at a
        // later block boundary the blocks before it still decipher.
        const size_t early = credential.size() / 4;
        const std::string broken = credential.substr(0, early) + "\n" + credential.substr(early);
        EXPECT_EQ(decryptCredential(broken), decryptCredential(credential.substr(0, early))) << v.name;
        if (!expected.empty()) {
            EXPECT_NE(decryptCredential(broken), expected) << v.name;
        }
    }
}

TEST(Credential, EdgeCasesOfTheText) {
    const struct {
        const char* what;
        const char* credential;
        std::string sign;
    } cases[] = {
        {"empty", "", ""},
        {"not Base64 from the first character", "!M6toX3jHdbxGV9mJ", ""},
        {"a single character", "M", ""},
        // Lengths that are not a multiple of 16 are not deciphered: the decoded bytes
        // go through the padding step themselves.
        {"5 bytes, last one above the length", "aGVsbG8=", "hello"},
        {"4 bytes ending in padding 2 2", "YWICAg==", "ab"},
        {"4 bytes with a padding mismatch", "YWIBAg==", ""},
        {"5 bytes ending in a zero byte", "aGVsbAA=", "hell"},
        {"3 bytes ending in 0x80", "YWKA", "ab\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(decryptCredential(c.credential), c.sign) << c.what;
}

}  // namespace
