#pragma once
// Reading the setEngineConfig document: a JSON text whose elements are objects with a
// "key" and a "value" member (an array of them, or an object whose member values are
// them). Platform-neutral, so it is tested and fuzzed natively.

#include <map>
#include <optional>
#include <string>

namespace rtcbridge {

using AdvancedConfig = std::map<std::string, std::string>;

// The advanced-configuration map the document describes, or nothing when the text is not
// readable JSON (jsoncpp Reader, default features: comments allowed, any root). Elements
// are visited in array order, or in ascending member-name order for an object root; a
// later element replaces an earlier one with the same key. Values that are strings give
// their characters, true/false give "true"/"false", anything else gives the empty text.
// Elements that are not objects are skipped. Never throws.
std::optional<AdvancedConfig> ReadEngineConfig(const std::string& text) noexcept;

// The engine reads the map joined as "key=value;" pairs in a NUL-terminated field. True
// when no key or value holds '=', ';' or a zero byte, so the joined text means exactly
// this map: no pair is cut short, none is added and none is lost.
bool JoinsUnambiguously(const AdvancedConfig& config) noexcept;

}  // namespace rtcbridge
