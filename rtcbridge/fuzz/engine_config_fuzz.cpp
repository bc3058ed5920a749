// setEngineConfig's document reader on arbitrary bytes: it never throws or crashes, and
// what it accepts is a map whose values follow the "as text" rule; a map passed as
// unambiguous reads back from its joined "key=value;" text as the same map.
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
        if (rtcbridge::JoinsUnambiguously(*config)) {
            std::string joined;
            for (const auto& [key, value] : *config) joined += key + "=" + value + ";";
            rtcbridge::AdvancedConfig back;
            const std::string text = joined.c_str();  // the engine reads up to the first zero
            for (size_t start = 0; start < text.size();) {
                const size_t end = text.find(';', start);
                const std::string pair = text.substr(start, end - start);
                const size_t eq = pair.find('=');
                if (eq == std::string::npos) __builtin_trap();
                back[pair.substr(0, eq)] = pair.substr(eq + 1);
                start = end + 1;
            }
            if (back != *config) __builtin_trap();
        }
    }
    return 0;
}
