// The reader's plan for any data area: whatever the BMP header says, the rows it copies
// lie within the bytes available.
#include <cstdint>
#include <cstring>

#include "channel_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::uint32_t claimed;
    std::memcpy(&claimed, data, 4);
    const std::uint8_t* area = data + 4;
    const std::size_t area_size = size - 4;
    // The reader passes the recorded length cut to the data area.
    const auto available = static_cast<std::uint32_t>(claimed < area_size ? claimed : area_size);
    const auto plan = hostutil::channel::PlanRead(area, available);
    if (plan.rows == 0) return 0;
    const std::uint64_t end = 54 + std::uint64_t{plan.rows} * plan.row_size;
    if (end > available || plan.row_size == 0) __builtin_trap();
    // Touch the first and last byte the copy would read.
    volatile std::uint8_t sink = area[54] ^ area[end - 1];
    (void)sink;
    return 0;
}
