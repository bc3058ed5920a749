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

// (24 x width x height) / 8 in unsigned 32-bit arithmetic: the product wraps at 2^32
// and the division drops the remainder. The device relies on exactly this value.
constexpr std::uint32_t FrameSize(std::uint32_t width, std::uint32_t height) noexcept {
    return static_cast<std::uint32_t>(kRgb24BitsPerPixel * width * height) / 8u;
}

constexpr bool FrameFits(std::uint32_t frame_size) noexcept {
    return frame_size != 0 && frame_size <= kMaxFrameSize;
}

}  // namespace camfeed
