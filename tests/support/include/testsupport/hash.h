#pragma once
// FNV-1a, 64-bit: a cheap fingerprint for comparing frames across processes.

#include <cstddef>
#include <cstdint>

namespace testsupport {

inline std::uint64_t Fnv1a(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

}  // namespace testsupport
