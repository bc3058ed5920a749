// The credential's Base64 reader on any text: the bytes it gives are exactly those of
// the text's leading run of alphabet characters, re-encoded group by group.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base64.h"

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string bytes = rtcbridge::base64Decode(text);

    const size_t run = std::min(text.find_first_not_of(std::string_view(kAlphabet, 64)), text.size());
    const size_t groups = run / 4;
    const size_t rest = run % 4;
    if (bytes.size() != groups * 3 + (rest == 2 ? 1 : rest == 3 ? 2 : 0)) std::abort();

    // Whole groups encode back to the very characters; a final group's leading bits too.
    std::string encoded;
    for (size_t i = 0; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = (uint32_t{static_cast<uint8_t>(bytes[i])} << 16) |
                           (uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8) | static_cast<uint8_t>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) encoded += kAlphabet[(v >> shift) & 63];
    }
    if (text.substr(0, groups * 4) != encoded) std::abort();
    if (rest >= 2) {
        const auto first = static_cast<uint8_t>(bytes[groups * 3]);
        if (text[groups * 4] != kAlphabet[first >> 2]) std::abort();
    }
    return 0;
}
