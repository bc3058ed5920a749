#include "base64.h"

#include <cstdint>

namespace rtcbridge {
namespace {

struct DecodeTable {
    int8_t value[256] = {};
    constexpr DecodeTable() {
        for (auto& v : value) v = -1;
        constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
};
constexpr DecodeTable kDecode;

}  // namespace

std::string base64Decode(std::string_view text) {
    size_t count = 0;
    while (count < text.size() && kDecode.value[static_cast<unsigned char>(text[count])] >= 0) ++count;

    std::string bytes;
    bytes.reserve(count / 4 * 3 + 2);
    uint32_t bits = 0;
    int held = 0;
    for (size_t i = 0; i < count; ++i) {
        bits = (bits << 6) | static_cast<uint32_t>(kDecode.value[static_cast<unsigned char>(text[i])]);
        if (++held == 4) {
            bytes.push_back(static_cast<char>(bits >> 16));
            bytes.push_back(static_cast<char>(bits >> 8));
            bytes.push_back(static_cast<char>(bits));
            bits = 0;
            held = 0;
        }
    }
    if (held == 2) {
        bytes.push_back(static_cast<char>(bits >> 4));
    } else if (held == 3) {
        bytes.push_back(static_cast<char>(bits >> 10));
        bytes.push_back(static_cast<char>(bits >> 2));
    }
    return bytes;
}

}  // namespace rtcbridge
