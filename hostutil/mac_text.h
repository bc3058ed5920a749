#pragma once
// The MAC-address text: the first six address bytes as twelve lowercase hexadecimal
// digits, no separators (what "%02x" six times gives). No Windows here.

#include <cstdint>
#include <string>

namespace hostutil {

inline std::wstring MacAddressText(const std::uint8_t (&address)[6]) {
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    text.reserve(12);
    for (std::uint8_t b : address) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0F]);
    }
    return text;
}

}  // namespace hostutil
