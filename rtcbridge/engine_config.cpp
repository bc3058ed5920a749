#include "engine_config.h"

#include <json/reader.h>
#include <json/value.h>

namespace rtcbridge {
namespace {

std::string AsText(const Json::Value& v) {
    if (v.isString()) return v.asString();
    if (v.isBool()) return v.asBool() ? "true" : "false";
    return {};
}

}  // namespace

std::optional<AdvancedConfig> ReadEngineConfig(const std::string& text) noexcept {
    try {
        Json::Value root;
        Json::Reader reader;  // default features
        // Reader::parse throws instead of failing on nesting deeper than its limit.
        if (!reader.parse(text, root)) return std::nullopt;
        AdvancedConfig config;
        if (root.isArray() || root.isObject()) {
            // An object's members iterate in ascending order of name; names play no part.
            for (const Json::Value& element : root) {
                if (!element.isObject()) continue;
                config[AsText(element["key"])] = AsText(element["value"]);
            }
        }
        return config;
    } catch (...) {
        return std::nullopt;
    }
}

bool JoinsUnambiguously(const AdvancedConfig& config) noexcept {
    static const std::string separators("=;\0", 3);
    for (const auto& [key, value] : config) {
        if (key.find_first_of(separators) != std::string::npos) return false;
        if (value.find_first_of(separators) != std::string::npos) return false;
    }
    return true;
}

}  // namespace rtcbridge
