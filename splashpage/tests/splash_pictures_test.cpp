// The committed "PNG" pictures of the splash: one file per id, sizes as the
// dialog draws them, 8-bit RGBA.
#include <gtest/gtest.h>

#include "../../Update/skin/tests/png_header.h"
#include "splash_logic.h"

namespace {

TEST(SplashPictures, FramesBackgroundAndWordmark) {
    for (int id = splash::kFirstFrame; id <= 201; ++id) {
        SCOPED_TRACE(id);
        const auto files = picture_test::FilesOfId(SPLASH_PNG_DIR, id);
        ASSERT_EQ(files.size(), 1u);
        const auto header = picture_test::ReadPngHeader(files.front());
        ASSERT_TRUE(header.has_value());
        const std::uint32_t w = id == splash::kBackground ? 600 : id == splash::kWordmark ? 150 : 140;
        const std::uint32_t h = id == splash::kBackground ? 400 : id == splash::kWordmark ? 39 : 140;
        EXPECT_EQ(header->width, w);
        EXPECT_EQ(header->height, h);
        EXPECT_EQ(header->colour_type, 6);
    }
}

}  // namespace
