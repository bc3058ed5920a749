#pragma once
// Bytes as lower-case hex, two digits a byte: how tests and peers print what crossed a
// pipe or a shared region, so expected and seen compare as text.

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

inline std::string HexLower(const void* data, std::size_t n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 0x0F];
    }
    return out;
}

// Any contiguous container of bytes (std::string, std::vector<uint8_t>, std::array).
template <typename Bytes>
std::string HexLower(const Bytes& bytes) {
    static_assert(sizeof(*bytes.data()) == 1, "a container of bytes");
    return HexLower(bytes.data(), bytes.size());
}

}  // namespace testsupport
