// The first Ethernet adapter's address, from the IP helper's adapter list.

#include "mac_address.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include <windows.h>
// After windows.h:
#include <iphlpapi.h>

#include "mac_text.h"

namespace hostutil {

std::optional<std::wstring> EthernetMacAddress() {
    // One fixed buffer: room for 16 records of the 32-bit system's 648-byte layout (its
    // time_t is 64 bits; MinGW's i686 headers declare 640 bytes). Only Next, Type and
    // Address are read, and they lie before the fields where the layouts differ.
    constexpr ULONG kBufferSize = 10368;
    std::array<std::uint64_t, kBufferSize / 8> buffer;
    auto* adapters = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    ULONG size = kBufferSize;
    if (::GetAdaptersInfo(adapters, &size) != ERROR_SUCCESS) return std::nullopt;
    for (const IP_ADAPTER_INFO* a = adapters; a; a = a->Next) {
        if (a->Type != MIB_IF_TYPE_ETHERNET) continue;
        std::uint8_t address[6];
        for (size_t i = 0; i < 6; ++i) address[i] = a->Address[i];
        return MacAddressText(address);
    }
    return std::nullopt;
}

}  // namespace hostutil
