#include "tray_base64.h"

namespace hostutil {

namespace {

// 0-63, or -1 for a character outside both alphabets.
int Value(char c) noexcept {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

bool IsPadding(char c) noexcept { return c == '=' || c == '.'; }

}  // namespace

std::optional<std::vector<std::uint8_t>> DecodeTrayBase64(std::string_view text, const char** error) {
    auto invalid = [error]() -> std::optional<std::vector<std::uint8_t>> {
        if (error) *error = kBase64Error;
        return std::nullopt;
    };
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const std::string_view group = text.substr(i, 4);
        if (group.size() < 2) return invalid();
        const int a = Value(group[0]), b = Value(group[1]);
        if (a < 0 || b < 0) return invalid();
        out.push_back(static_cast<std::uint8_t>(a * 4 + b / 16));
        if (group.size() < 3 || IsPadding(group[2])) continue;
        const int c = Value(group[2]);
        if (c < 0) return invalid();
        out.push_back(static_cast<std::uint8_t>((b % 16) * 16 + c / 4));
        if (group.size() < 4 || IsPadding(group[3])) continue;
        const int d = Value(group[3]);
        if (d < 0) return invalid();
        out.push_back(static_cast<std::uint8_t>((c % 4) * 64 + d));
    }
    return out;
}

}  // namespace hostutil
