#include "aes.h"

#include <array>
#include <cstring>

namespace rtcbridge {
namespace {

constexpr uint8_t Times2(uint8_t x) { return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1b : 0)); }

constexpr uint8_t Multiply(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    while (b) {
        if (b & 1) product ^= a;
        a = Times2(a);
        b >>= 1;
    }
    return product;
}

constexpr uint32_t RotateRight8(uint32_t w) { return (w >> 8) | (w << 24); }

// The S-box and its inverse from the multiplicative inverse and the affine map, and
// the four deciphering round tables: Td0[x] holds (0e, 09, 0d, 0b) times InvS[x] as a
// big-endian word; Td1..Td3 are Td0 rotated by one, two and three bytes.
struct Tables {
    uint8_t s[256] = {};
    uint8_t inv_s[256] = {};
    uint32_t td[4][256] = {};

    constexpr Tables() {
        // Powers of the generator 3 give the multiplicative inverses: x^-1 = 3^(255 - log x).
        uint8_t exp[255] = {};
        uint8_t log[256] = {};
        uint8_t power = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = power;
            log[power] = static_cast<uint8_t>(i);
            power = static_cast<uint8_t>(power ^ Times2(power));
        }
        for (int x = 0; x < 256; ++x) {
            const uint8_t inverse = x == 0 ? 0 : exp[(255 - log[x]) % 255];
            uint8_t b = inverse;
            uint8_t result = 0x63;
            for (int i = 0; i < 5; ++i) {
                result ^= b;
                b = static_cast<uint8_t>((b << 1) | (b >> 7));
            }
            s[x] = result;
            inv_s[result] = static_cast<uint8_t>(x);
        }
        for (int x = 0; x < 256; ++x) {
            const uint8_t v = inv_s[x];
            uint32_t w = (uint32_t{Multiply(v, 0x0e)} << 24) | (uint32_t{Multiply(v, 0x09)} << 16) |
                         (uint32_t{Multiply(v, 0x0d)} << 8) | uint32_t{Multiply(v, 0x0b)};
            for (auto& table : td) {
                table[x] = w;
                w = RotateRight8(w);
            }
        }
    }
};

const Tables& GetTables() {
    static constexpr Tables kTables;
    return kTables;
}

constexpr uint8_t kRcon[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};

uint32_t LoadBigEndian(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint32_t U(int32_t w) { return static_cast<uint32_t>(w); }
int32_t S(uint32_t w) { return static_cast<int32_t>(w); }

}  // namespace

AES::~AES() = default;

void AES::setKey(const unsigned char* key, const unsigned char* iv) {
    const Tables& t = GetTables();
    m_nKeyLength = 32;
    m_nBlockSize = 16;
    m_nRounds = 14;
    std::memcpy(m_chain0, iv, 16);
    std::memcpy(m_chain, iv, 16);

    // The AES-256 key schedule: Nk = 8 key words, 4 * (Nr + 1) = 60 round-key words.
    constexpr int kKeyWords = 8;
    constexpr int kBlockWords = 4;
    constexpr int kTotal = kBlockWords * (14 + 1);
    uint32_t w[kTotal];
    for (int i = 0; i < kKeyWords; ++i) w[i] = LoadBigEndian(key + 4 * i);
    for (int i = kKeyWords; i < kTotal; ++i) {
        uint32_t temp = w[i - 1];
        if (i % kKeyWords == 0) {
            temp = (uint32_t{t.s[(temp >> 16) & 0xff]} << 24) | (uint32_t{t.s[(temp >> 8) & 0xff]} << 16) |
                   (uint32_t{t.s[temp & 0xff]} << 8) | uint32_t{t.s[temp >> 24]};
            temp ^= uint32_t{kRcon[i / kKeyWords - 1]} << 24;
        } else if (i % kKeyWords == 4) {
            temp = (uint32_t{t.s[temp >> 24]} << 24) | (uint32_t{t.s[(temp >> 16) & 0xff]} << 16) |
                   (uint32_t{t.s[(temp >> 8) & 0xff]} << 8) | uint32_t{t.s[temp & 0xff]};
        }
        w[i] = w[i - kKeyWords] ^ temp;
    }
    for (int r = 0; r <= m_nRounds; ++r) {
        for (int j = 0; j < kBlockWords; ++j) m_Ke[r][j] = S(w[r * kBlockWords + j]);
    }

    // The equivalent inverse cipher: rows in reverse order, InvMixColumns on every row
    // but the first and the last (Td[S[x]] is InvMixColumns of x in one byte position).
    for (int r = 0; r <= m_nRounds; ++r) {
        for (int j = 0; j < kBlockWords; ++j) {
            const uint32_t k = U(m_Ke[m_nRounds - r][j]);
            if (r == 0 || r == m_nRounds) {
                m_Kd[r][j] = S(k);
            } else {
                m_Kd[r][j] = S(t.td[0][t.s[k >> 24]] ^ t.td[1][t.s[(k >> 16) & 0xff]] ^ t.td[2][t.s[(k >> 8) & 0xff]] ^
                               t.td[3][t.s[k & 0xff]]);
            }
        }
    }
    m_bKeySet = true;
}

void AES::decryptBlock(const unsigned char* in, unsigned char* out) {
    if (!m_bKeySet) return;
    const Tables& t = GetTables();
    // m_tk: the input words, m_a: the state, m_t: the next state.
    for (int j = 0; j < 4; ++j) {
        m_tk[j] = S(LoadBigEndian(in + 4 * j));
        m_a[j] = S(U(m_tk[j]) ^ U(m_Kd[0][j]));
    }
    for (int r = 1; r < m_nRounds; ++r) {
        for (int j = 0; j < 4; ++j) {
            m_t[j] =
                S(t.td[0][U(m_a[j]) >> 24] ^ t.td[1][(U(m_a[(j + 3) & 3]) >> 16) & 0xff] ^
                  t.td[2][(U(m_a[(j + 2) & 3]) >> 8) & 0xff] ^ t.td[3][U(m_a[(j + 1) & 3]) & 0xff] ^ U(m_Kd[r][j]));
        }
        std::memcpy(m_a, m_t, sizeof(int32_t) * 4);
    }
    // The last round: InvShiftRows and InvSubBytes only, then the first round key.
    for (int j = 0; j < 4; ++j) {
        const uint32_t k = U(m_Kd[m_nRounds][j]);
        out[4 * j + 0] = static_cast<unsigned char>(t.inv_s[U(m_a[j]) >> 24] ^ (k >> 24));
        out[4 * j + 1] = static_cast<unsigned char>(t.inv_s[(U(m_a[(j + 3) & 3]) >> 16) & 0xff] ^ (k >> 16));
        out[4 * j + 2] = static_cast<unsigned char>(t.inv_s[(U(m_a[(j + 2) & 3]) >> 8) & 0xff] ^ (k >> 8));
        out[4 * j + 3] = static_cast<unsigned char>(t.inv_s[U(m_a[(j + 1) & 3]) & 0xff] ^ k);
    }
}

void AES::decryptCbc(const unsigned char* in, unsigned char* out, size_t n) {
    if (!m_bKeySet || n == 0 || n % 16 != 0) return;
    unsigned char block[16];
    unsigned char cipher[16];
    for (size_t offset = 0; offset < n; offset += 16) {
        // Keep the cipher block first: in and out may be the same buffer.
        std::memcpy(cipher, in + offset, 16);
        decryptBlock(cipher, block);
        for (int i = 0; i < 16; ++i) out[offset + i] = static_cast<unsigned char>(block[i] ^ m_chain[i]);
        std::memcpy(m_chain, cipher, 16);
    }
}

}  // namespace rtcbridge
