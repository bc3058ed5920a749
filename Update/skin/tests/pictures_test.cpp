// The committed "PNG" pictures of the updater: one file per id, the size the
// dialog's layout expects, 8-bit RGBA.
#include <gtest/gtest.h>

#include "png_header.h"

namespace {

struct Expected {
    int id;
    std::uint32_t width, height;
};

TEST(UpdatePictures, EveryIdHasOneRgbaFileOfItsSize) {
    const Expected table[] = {
        {130, 45, 40},
        {141, 640, 360},
        {142, 640, 340},
        {143, 160, 36},
        {144, 160, 36},
        {145, 160, 36},
        {146, 25, 25},
        {147, 25, 25},
        {148, 25, 25},
        {149, 25, 25},
        {150, 60, 26},
        {151, 60, 26},
        {157, 60, 26},
        {158, 196, 12},
        {159, 196, 12},
        {165, 196, 12},
        {161, 196, 12},
        {162, 196, 12},
        {164, 196, 12},
        {167, 73, 11},
        {168, 73, 11},
        {169, 73, 11},
        {152, 39, 11},
        {153, 39, 11},
        {166, 39, 11},
        // No role: any size, but present.
        {131, 0, 0},
        {132, 0, 0},
        {133, 0, 0},
        {134, 0, 0},
        {135, 0, 0},
        {136, 0, 0},
    };
    for (const auto& e : table) {
        SCOPED_TRACE(e.id);
        const auto files = picture_test::FilesOfId(UPDATE_PNG_DIR, e.id);
        ASSERT_EQ(files.size(), 1u);
        const auto header = picture_test::ReadPngHeader(files.front());
        ASSERT_TRUE(header.has_value());
        if (e.width != 0) {
            EXPECT_EQ(header->width, e.width);
            EXPECT_EQ(header->height, e.height);
        }
        EXPECT_EQ(header->bit_depth, 8);
        EXPECT_EQ(header->colour_type, 6);
    }
}

}  // namespace
