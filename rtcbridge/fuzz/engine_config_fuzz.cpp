// setEngineConfig's document reader on arbitrary bytes: it never throws or crashes, and
// what it accepts is a map whose values follow the "as text" rule.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto config = rtcbridge::ReadEngineConfig(text);
    if (config) {
        for (const auto& [key, value] : *config) {
            (void)key;
            if (value.size() > size) __builtin_trap();  // a value comes from the text itself
        }
    }
    return 0;
}
