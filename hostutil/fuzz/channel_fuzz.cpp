// The reader's plan for hostile values: whatever the BMP header, the recorded length,
// the pitch and the channel's sizes say, the rows it copies come from within the bytes
// available and land within the destination those sizes describe at that pitch (the
// channel's height of rows, each of its width x depth bytes or the pitch, when narrower).
// The copy is made here exactly as the reader makes it, into a buffer of exactly that
// size, so the sanitizer catches a byte outside it too.
//
// Input: a selector byte, then claimed length, pitch, width, height, depth (the
// channel's sizes), biWidth, biHeight (32 bits each) and biBitCount (16 bits), then the
// pixel bytes. Each selector bit folds one value into a small range, so that plans
// which copy are common; with the bit clear the value keeps its whole hostile range.
#include <cstdint>
#include <cstring>
#include <vector>

#include "channel_layout.h"

namespace ch = hostutil::channel;

namespace {

template <typename T>
T Take(const std::uint8_t*& p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

// Folds v into [low, low + span) when `small`.
std::int32_t Fold(std::int32_t v, bool small, std::int32_t low, std::uint32_t span) {
    return small ? low + static_cast<std::int32_t>(static_cast<std::uint32_t>(v) % span) : v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kPrefix = 1 + 7 * 4 + 2;
    if (size < kPrefix) return 0;
    const std::uint8_t* p = data;
    const auto small = Take<std::uint8_t>(p);
    const auto bit = [&](int i) { return (small >> i & 1) != 0; };
    const auto claimed = static_cast<std::uint32_t>(Fold(Take<std::int32_t>(p), bit(0), 0, 4096));
    const std::int32_t pitch = Fold(Take<std::int32_t>(p), bit(1), -300, 600);
    const std::int32_t width = Fold(Take<std::int32_t>(p), bit(2), -1, 40);
    const std::int32_t height = Fold(Take<std::int32_t>(p), bit(2), -1, 40);
    const std::int32_t depth = Fold(Take<std::int32_t>(p), bit(2), -1, 6);
    const std::int32_t bmp_width = Fold(Take<std::int32_t>(p), bit(3), -2, 80);
    const std::int32_t bmp_height = Fold(Take<std::int32_t>(p), bit(4), -2, 80);
    auto bit_count = Take<std::uint16_t>(p);
    if (bit(5)) bit_count = static_cast<std::uint16_t>(bit_count % 40);

    // The data area: a BMP header carrying the fields, then the pixel bytes.
    std::vector<std::uint8_t> area(ch::kBmpHeaderSize, 0);
    std::memcpy(&area[ch::kBmpWidthOffset], &bmp_width, 4);
    std::memcpy(&area[ch::kBmpHeightOffset], &bmp_height, 4);
    std::memcpy(&area[ch::kBmpBitCountOffset], &bit_count, 2);
    area.insert(area.end(), p, data + size);

    // The reader passes the recorded length cut to the data area, and reads the BMP
    // fields only when a whole BMP header is there.
    const auto available = static_cast<std::uint32_t>(claimed < area.size() ? claimed : area.size());
    if (available < ch::kBmpHeaderSize) return 0;
    const ch::BmpFields bmp = ch::ReadBmpFields(area.data());
    const ch::ChannelSizes sizes{width, height, depth};
    const ch::RowCopy plan = ch::PlanRead(bmp, available, pitch, sizes);
    if (plan.rows == 0) return 0;

    // The bounds, as arithmetic.
    const std::uint64_t source_end = ch::kBmpHeaderSize + std::uint64_t{plan.rows} * plan.row_size;
    if (plan.row_size == 0 || source_end > available) __builtin_trap();
    if (plan.row_size > ch::PitchStep(pitch)) __builtin_trap();
    if (width < 0 || height < 0 || depth < 0) __builtin_trap();
    if (plan.rows > static_cast<std::uint32_t>(height)) __builtin_trap();
    const std::uint64_t channel_row =
        std::uint64_t(static_cast<std::uint32_t>(width)) * static_cast<std::uint32_t>(depth);
    if (plan.row_size > channel_row) __builtin_trap();
    if (plan.rows != static_cast<std::uint32_t>(bmp.height) || bmp.width <= 0) __builtin_trap();

    // The copy itself, into exactly the destination the client gives (height rows at the
    // pitch, the last one only as long as a row), when that is small enough to allocate
    // here. A negative pitch writes rows backwards from a destination that points at the
    // last row.
    const std::uint64_t step = ch::PitchStep(pitch);
    const std::uint64_t row_room = channel_row < step ? channel_row : step;
    const std::uint64_t extent = std::uint64_t(static_cast<std::uint32_t>(height) - 1) * step + row_room;
    if (extent > (1u << 20)) return 0;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(extent));
    std::uint8_t* destination = out.data() + (pitch < 0 ? static_cast<std::size_t>(extent - row_room) : 0);
    for (std::uint32_t i = 0; i < plan.rows; ++i) {
        const auto distance = static_cast<std::size_t>(ch::RowDistance(i, pitch));
        std::uint8_t* row = pitch < 0 ? destination - distance : destination + distance;
        std::memcpy(row, area.data() + ch::kBmpHeaderSize + static_cast<std::size_t>(i) * plan.row_size, plan.row_size);
    }
    return 0;
}
