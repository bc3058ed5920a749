#pragma once
// AES (FIPS-197) with a 32-byte key and 16-byte blocks, deciphering only: the bridge
// never enciphers. The layout is sized for the cipher family's largest key and block
// (8 words per row, 14 rounds); with 16-byte blocks only the first 4 words of a row
// are used. Round keys are big-endian words of the key and block bytes.

#include <cstddef>
#include <cstdint>

namespace rtcbridge {

class AES {
public:
    static constexpr int kMaxRounds = 14;
    static constexpr int kMaxBlockWords = 8;

    AES() = default;
    AES(const AES&) = delete;
    AES& operator=(const AES&) = delete;
    virtual ~AES();

    // Expands the 32-byte key, stores the 16-byte initialisation vector as the chain
    // value and marks the key as set.
    void setKey(const unsigned char* key, const unsigned char* iv);

    // The inverse cipher on one 16-byte block. Does nothing before setKey.
    void decryptBlock(const unsigned char* in, unsigned char* out);

    // CBC deciphering of n bytes; the chain value carries over to the next call. Does
    // nothing (out keeps what it held) before setKey, for n = 0 or n not a multiple of 16.
    void decryptCbc(const unsigned char* in, unsigned char* out, size_t n);

private:
    bool m_bKeySet = false;
    int32_t m_Ke[kMaxRounds + 1][kMaxBlockWords] = {};  // encryption round keys
    int32_t m_Kd[kMaxRounds + 1][kMaxBlockWords] = {};  // decryption round keys
    int m_nKeyLength = 0;
    int m_nBlockSize = 0;
    int m_nRounds = 0;
    unsigned char m_chain0[32] = {};   // initial chain value (the IV in the first 16)
    unsigned char m_chain[32] = {};    // current chain value
    int32_t m_a[kMaxBlockWords] = {};  // work arrays of decryptBlock
    int32_t m_t[kMaxBlockWords] = {};
    int32_t m_tk[kMaxBlockWords] = {};
};

}  // namespace rtcbridge
