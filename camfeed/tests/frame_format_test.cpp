#include "frame_format.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

struct SizeCase {
    std::uint32_t width, height;
    std::uint64_t frame_size;
    bool fits;
};

// The frame size is the frame's true size, computed in 64 bits: a width and height whose
// 32-bit product wraps describe a frame far larger than the region, never a small one.
TEST(FrameFormat, FrameSizeIsExactAndFitsTheRegion) {
    const SizeCase cases[] = {
        {1280, 720, 1280 * 720 * 3, true},
        {1920, 1080, 1920 * 1080 * 3, true},
        {2000, 2000, 12000000, false},  // more than the region holds
        {0, 1080, 0, false},            // empty frame
        {1, 1, 3, true},
        // 24 x w x h wraps 32 bits to a small size here; the frame itself is gigabytes.
        {65536, 10923, 2147549184ull, false},
        {0x80000000u, 1, 6442450944ull, false},
        {0x55555556u, 1, 4294967298ull, false},         // 32-bit arithmetic: 2 bytes
        {0xFFFFFFFFu, 0xFFFFFFFFu, UINT64_MAX, false},  // beyond 64 bits: saturated
        // The largest frame: exactly the region less its header.
        {2764801, 1, 8294403, true},
        {2764802, 1, 8294406, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(camfeed::FrameSize(c.width, c.height), c.frame_size);
        EXPECT_EQ(camfeed::FrameFits(camfeed::FrameSize(c.width, c.height)), c.fits);
    }
    EXPECT_EQ(camfeed::kMaxFrameSize, 8294404u);
    EXPECT_TRUE(camfeed::FrameFits(8294404u));
    EXPECT_FALSE(camfeed::FrameFits(8294405u));
}

}  // namespace
