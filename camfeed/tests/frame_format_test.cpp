#include "frame_format.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase {
    std::uint32_t width, height, frame_size;
    bool fits;
};

TEST(FrameFormat, FrameSizeWrapsAt32BitsAndFitsTheRegion) {
    const SizeCase cases[] = {
        {1280, 720, 1280 * 720 * 3, true},
        {1920, 1080, 1920 * 1080 * 3, true},
        {2000, 2000, 12000000, false},   // more than the region holds
        {0, 1080, 0, false},             // empty frame
        {1, 1, 3, true},
        // 24 * 65536 * 10923 = 0x4_0008_0000 wraps to 0x80000; / 8 = 65536.
        {65536, 10923, 65536, true},
        // 24 * 0x80000000 wraps to 0: nothing to write.
        {0x80000000u, 1, 0, false},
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
