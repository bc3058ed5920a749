#include "tray_text.h"

#include <nlohmann/json.hpp>

namespace hostutil {

std::string PositionText(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    nlohmann::json position;
    position["x"] = left;
    position["y"] = top;
    position["w"] = static_cast<std::int64_t>(right) - left;
    position["h"] = static_cast<std::int64_t>(bottom) - top;
    return position.dump();
}

}  // namespace hostutil
