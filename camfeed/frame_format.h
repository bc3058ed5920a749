#pragma once
// The frame region shared with the virtual camera device: its size, the 12-byte
// header and the frame-size rule. No Windows here: the native build tests it.

#include <cstdint>

namespace camfeed {

inline constexpr std::uint32_t kRegionSize = 8294416;  // 0x7E9010
inline constexpr std::uint32_t kHeaderSize = 12;
inline constexpr std::uint32_t kMaxFrameSize = kRegionSize - kHeaderSize;
inline constexpr std::uint32_t kFormatRgb24 = 0x33424752;  // "RGB3" in memory order
inline constexpr std::uint32_t kRgb24BitsPerPixel = 24;

// Little-endian on every Windows target; the device reads these three fields.
struct FrameHeader {
    std::uint32_t format;
    std::uint32_t width;
    std::uint32_t height;
};
static_assert(sizeof(FrameHeader) == kHeaderSize);

// (24 x width x height) / 8, the frame's true size: 3 bytes a pixel, in 64 bits (beyond
// them it saturates; no such frame fits). In 32 bits the product would wrap, and a
// frame of gigabytes (0x55555556 x 1) would pass for a small one (2 bytes) while a device
// computing width x height x 3 without the wrap read far past the region.
constexpr std::uint64_t FrameSize(std::uint32_t width, std::uint32_t height) noexcept {
    const std::uint64_t pixels = std::uint64_t{width} * height;
    constexpr std::uint64_t kBytesPerPixel = kRgb24BitsPerPixel / 8;
    return pixels > UINT64_MAX / kBytesPerPixel ? UINT64_MAX : pixels * kBytesPerPixel;
}

constexpr bool FrameFits(std::uint64_t frame_size) noexcept { return frame_size != 0 && frame_size <= kMaxFrameSize; }

}  // namespace camfeed
