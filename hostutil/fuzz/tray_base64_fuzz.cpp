// Any text: the decoder either refuses it or gives at most three bytes per group of
// four, and a text of valid groups re-encodes to itself.
#include <cstdint>
#include <string>
#include <string_view>

#include "tray_base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto bytes = hostutil::DecodeTrayBase64(text);
    if (bytes && bytes->size() > (size + 3) / 4 * 3) __builtin_trap();
    if (bytes && size % 4 == 0 && text.find_first_of("=.") == std::string_view::npos) {
        static constexpr char kStd[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string encoded;
        for (std::size_t i = 0; i + 2 < bytes->size(); i += 3) {
            const unsigned v = (unsigned((*bytes)[i]) << 16) | (unsigned((*bytes)[i + 1]) << 8) | (*bytes)[i + 2];
            for (int s = 18; s >= 0; s -= 6) encoded.push_back(kStd[(v >> s) & 63]);
        }
        std::string normal(text);
        for (char& c : normal) c = c == '-' ? '+' : c == '_' ? '/' : c;
        if (encoded != normal) __builtin_trap();
    }
    return 0;
}
