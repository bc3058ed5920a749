// The reader's plan for hostile values: whatever the BMP header, the recorded length,
// the pitch and the channel's sizes say, the rows it copies come from within the bytes
// available and land within the destination those sizes describe. The copy is made
// here exactly as the reader makes it, into a buffer of exactly that size, so the
// sanitizer catches a byte outside it too.
#include <cstdint>
#include <cstring>
#include <vector>

#include "channel_layout.h"

namespace ch = hostutil::channel;

namespace {

template <typename T>
T Take(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // claimed length, pitch, width, height, depth (the channel's sizes), then the data area
    constexpr std::size_t kPrefix = 20;
    if (size < kPrefix) return 0;
    const auto claimed = Take<std::uint32_t>(data);
    const auto pitch = Take<std::int32_t>(data + 4);
    const auto width = Take<std::int32_t>(data + 8);
    const auto height = Take<std::int32_t>(data + 12);
    const auto depth = Take<std::int32_t>(data + 16);
    const std::uint8_t* area = data + kPrefix;
    const std::size_t area_size = size - kPrefix;

    // The reader passes the recorded length cut to the data area, and reads the BMP
    // fields only when a whole BMP header is there.
    const auto available = static_cast<std::uint32_t>(claimed < area_size ? claimed : area_size);
    if (available < ch::kBmpHeaderSize) return 0;
    const ch::BmpFields bmp = ch::ReadBmpFields(area);
    const std::uint32_t destination_size = ch::DestinationSize(width, height, depth);
    const ch::RowCopy plan = ch::PlanRead(bmp, available, pitch, destination_size);
    if (plan.rows == 0) return 0;

    // The bounds, as arithmetic.
    const std::uint64_t source_end = ch::kBmpHeaderSize + std::uint64_t{plan.rows} * plan.row_size;
    if (plan.row_size == 0 || source_end > available) __builtin_trap();
    if (plan.row_size > ch::PitchStep(pitch)) __builtin_trap();
    if (ch::RowDistance(plan.rows - 1, pitch) + plan.row_size > destination_size) __builtin_trap();
    if (plan.rows != static_cast<std::uint32_t>(bmp.height)) __builtin_trap();

    // The copy itself, when the destination is small enough to allocate here. A negative
    // pitch writes rows backwards from a destination that points at the last row.
    if (destination_size > (1u << 20)) return 0;
    std::vector<std::uint8_t> out(destination_size);
    std::uint8_t* destination = out.data() + (pitch < 0 ? destination_size - plan.row_size : 0);
    for (std::uint32_t i = 0; i < plan.rows; ++i) {
        const auto distance = static_cast<std::size_t>(ch::RowDistance(i, pitch));
        std::uint8_t* row = pitch < 0 ? destination - distance : destination + distance;
        std::memcpy(row, area + ch::kBmpHeaderSize + static_cast<std::size_t>(i) * plan.row_size, plan.row_size);
    }
    return 0;
}
