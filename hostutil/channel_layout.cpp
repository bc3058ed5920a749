#include "channel_layout.h"

#include <bit>
#include <cstdint>

namespace hostutil::channel {

namespace {

static_assert(std::endian::native == std::endian::little, "the channel's fields are little-endian");

// Field loads that touch each byte once: the bytes may be changing under us, and the
// compiler must not read them again later in place of the local copy. A field at an
// aligned address is read in one load, which the processor does whole: byte by byte,
// a writer's store between two byte loads would give a value it never wrote (seen in the
// 32-bit build: 64 and 4096 read as 4160).
std::uint32_t Load32(const volatile std::uint8_t* p) noexcept {
    if (reinterpret_cast<std::uintptr_t>(p) % alignof(std::uint32_t) == 0)
        return *reinterpret_cast<const volatile std::uint32_t*>(p);
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

std::uint16_t Load16(const volatile std::uint8_t* p) noexcept { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

HeaderFields ReadHeaderFields(const volatile std::uint8_t* view) noexcept {
    HeaderFields h{};
    h.data_length = Load32(view + offsetof(Header, data_length));
    h.data_offset = Load32(view + offsetof(Header, data_offset));
    h.width = static_cast<std::int32_t>(Load32(view + offsetof(Header, width)));
    h.height = static_cast<std::int32_t>(Load32(view + offsetof(Header, height)));
    h.depth = static_cast<std::int32_t>(Load32(view + offsetof(Header, depth)));
    return h;
}

std::uint32_t ReadDataLength(const volatile std::uint8_t* view) noexcept {
    return Load32(view + offsetof(Header, data_length));
}

BmpFields ReadBmpFields(const volatile std::uint8_t* data) noexcept {
    return BmpFields{static_cast<std::int32_t>(Load32(data + kBmpWidthOffset)),
                     static_cast<std::int32_t>(Load32(data + kBmpHeightOffset)), Load16(data + kBmpBitCountOffset)};
}

std::optional<DataArea> LocateDataArea(std::uint32_t data_offset, std::size_t view_size) noexcept {
    if (data_offset < kHeaderSize || data_offset > view_size) return std::nullopt;
    const std::size_t capacity = view_size - data_offset;
    return DataArea{data_offset, static_cast<std::uint32_t>(capacity > UINT32_MAX ? UINT32_MAX : capacity)};
}

RowCopy PlanRead(const BmpFields& bmp, std::uint32_t available, std::int32_t pitch,
                 const ChannelSizes& sizes) noexcept {
    if (available < kBmpHeaderSize) return {};
    if (bmp.width <= 0 || bmp.height <= 0) return {};

    const std::uint64_t bits = std::uint64_t{bmp.bit_count} * static_cast<std::uint32_t>(bmp.width);
    if (bits > UINT32_MAX) return {};
    const auto row_size = static_cast<std::uint32_t>(bits / 8);
    if (row_size == 0) return {};
    const auto rows = static_cast<std::uint32_t>(bmp.height);

    // The source: every row within the bytes the writer recorded.
    const std::uint64_t rows_end = kBmpHeaderSize + std::uint64_t{row_size} * rows;
    if (rows_end > available) return {};

    // The destination: no more rows than the channel has, none longer than the channel's
    // rows, and none overlapping the next at the client's pitch.
    if (sizes.width < 0 || sizes.height < 0 || sizes.depth < 0) return {};
    if (rows > static_cast<std::uint32_t>(sizes.height)) return {};
    const std::uint64_t channel_row =
        std::uint64_t(static_cast<std::uint32_t>(sizes.width)) * static_cast<std::uint32_t>(sizes.depth);
    if (row_size > channel_row) return {};
    if (row_size > PitchStep(pitch)) return {};
    return RowCopy{row_size, rows};
}

}  // namespace hostutil::channel
