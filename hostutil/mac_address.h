#pragma once
// The machine's Ethernet address (getMacAddress).

#include <optional>
#include <string>

namespace hostutil {

// The first Ethernet adapter's address as twelve lowercase digits; empty when none.
std::optional<std::wstring> EthernetMacAddress();

}  // namespace hostutil
