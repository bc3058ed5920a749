#pragma once
// Texts of the tray: the icon's position as JSON and the tooltip cut. No Windows here.

#include <cstdint>
#include <string>

namespace hostutil {

// {"h":bottom-top,"w":right-left,"x":left,"y":top}: nlohmann-json's compact dump, keys
// sorted.
std::string PositionText(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

// The shell's tooltip field holds 127 characters and the terminating NUL.
inline constexpr std::size_t kMaxTipLength = 127;

}  // namespace hostutil
