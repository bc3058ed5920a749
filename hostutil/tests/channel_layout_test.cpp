#include "channel_layout.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace ch = hostutil::channel;

TEST(ChannelLayout, MappingSizeIsWholeKilobytesWithRoomForHeaderAndBmp) {
    const struct {
        std::uint32_t payload, size;
    } cases[] = {
        {0, 2048},
        {975, 2048},  // exactly P + 1073
        {976, 3072},
        {977, 3072},
        {1920u * 1080u * 4u, 1920u * 1080u * 4u + 2048u},
        {0xFFFFFFFFu, 2048},  // P + 1072 wraps to 1071: the formula's own value
        {0xFFFFFC00u, 1024},  // wraps to 48: the smallest mapping
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(ch::MappingSize(c.payload), c.size);
        EXPECT_EQ(ch::MappingSize(c.payload) % 1024, 0u);
    }
    EXPECT_EQ(ch::Capacity(ch::MappingSize(0)), 2000u);
    EXPECT_EQ(ch::PayloadSize(1920, 1080, 4), 8294400u);
    EXPECT_EQ(ch::PayloadSize(65536, 65536, 1), 0u);  // wraps
    EXPECT_EQ(ch::PayloadSize(-1, 1, 1), 0xFFFFFFFFu);
    EXPECT_TRUE(ch::WriteFits(2000, 2000));
    EXPECT_FALSE(ch::WriteFits(2001, 2000));
}

TEST(ChannelLayout, DataAreaMustLieInsideTheViewPastTheHeader) {
    ASSERT_TRUE(ch::LocateDataArea(48, 4096));
    EXPECT_EQ(ch::LocateDataArea(48, 4096)->capacity, 4048u);
    EXPECT_EQ(ch::LocateDataArea(4096, 4096)->capacity, 0u);
    EXPECT_FALSE(ch::LocateDataArea(47, 4096));
    EXPECT_FALSE(ch::LocateDataArea(0, 4096));
    EXPECT_FALSE(ch::LocateDataArea(4097, 4096));
    EXPECT_FALSE(ch::LocateDataArea(0xFFFFFFF0u, 4096));
}

std::vector<std::uint8_t> Bmp(std::int32_t width, std::int32_t height, std::uint16_t bit_count, std::size_t size) {
    std::vector<std::uint8_t> data(std::max<std::size_t>(size, 54), 0);
    data[0] = 'B';
    data[1] = 'M';
    std::memcpy(&data[18], &width, 4);
    std::memcpy(&data[22], &height, 4);
    std::memcpy(&data[28], &bit_count, 2);
    data.resize(size);
    return data;
}

TEST(ChannelLayout, ReadCopiesOnlyWholeImagesWithinTheRecordedLength) {
    const struct {
        const char* what;
        std::int32_t width, height;
        std::uint16_t bits;
        std::uint32_t available;
        std::uint32_t row_size, rows;
    } cases[] = {
        {"2x2 32-bit", 2, 2, 32, 70, 8, 2},
        {"rows end exactly at the length", 2, 2, 32, 70, 8, 2},
        {"one byte short", 2, 2, 32, 69, 0, 0},
        {"24-bit rows are not padded", 3, 2, 24, 54 + 18, 9, 2},
        {"1920x1080 32-bit", 1920, 1080, 32, 54 + 1920 * 1080 * 4, 7680, 1080},
        {"no complete BMP header", 2, 2, 32, 53, 0, 0},
        {"top-down image", 2, -2, 32, 70, 0, 0},
        {"height 0", 2, 0, 32, 70, 0, 0},
        {"negative width", -2, 2, 32, 70, 0, 0},
        {"width 0", 0, 2, 32, 70, 0, 0},
        {"width x bit count beyond 32 bits", 0x7FFFFFFF, 1, 32, 1u << 30, 0, 0},
        {"width x bit count wraps to 0", 0x08000000, 1, 32, 1u << 30, 0, 0},
        {"bit count beyond 32 bits", 0x7FFFFFFF, 1, 0xFFFF, 1u << 30, 0, 0},
        {"rows shorter than a byte", 4, 2, 1, 70, 0, 0},
        {"huge height", 2, 0x7FFFFFFF, 32, 1u << 30, 0, 0},
        {"height x row size wraps 32 bits", 0x10000, 0x10001, 32, 0xFFFFFFFFu, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto data = Bmp(c.width, c.height, c.bits, std::min<std::uint32_t>(c.available, 4096));
        // PlanRead reads only the 54 header bytes; `available` may exceed our small buffer.
        const ch::RowCopy plan = ch::PlanRead(data.data(), c.available);
        EXPECT_EQ(plan.rows, c.rows);
        if (c.rows) {
            EXPECT_EQ(plan.row_size, c.row_size);
            EXPECT_LE(54ull + std::uint64_t{plan.rows} * plan.row_size, c.available);
        }
    }
}

}  // namespace
