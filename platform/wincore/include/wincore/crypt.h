#pragma once
// CryptoAPI provider contexts and hashes. Both are integer handles (ULONG_PTR) whose
// "none" is 0.

#include <windows.h>
#include <wincrypt.h>

#include "wincore/unique_resource.h"

namespace wincore {

struct CryptProvTraits {
    using pointer = HCRYPTPROV;
    static constexpr pointer invalid() noexcept { return 0; }
    static bool is_valid(pointer p) noexcept { return p != 0; }
    static void close(pointer p) noexcept { ::CryptReleaseContext(p, 0); }
};

struct CryptHashTraits {
    using pointer = HCRYPTHASH;
    static constexpr pointer invalid() noexcept { return 0; }
    static bool is_valid(pointer p) noexcept { return p != 0; }
    static void close(pointer p) noexcept { ::CryptDestroyHash(p); }
};

using UniqueCryptProv = UniqueResource<CryptProvTraits>;
using UniqueCryptHash = UniqueResource<CryptHashTraits>;

}  // namespace wincore
