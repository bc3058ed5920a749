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

TEST(ChannelLayout, FieldsAreReadLittleEndianFromTheirOffsets) {
    std::uint8_t view[48 + 54] = {};
    const std::uint32_t header[] = {0, 0, 1, 70, 48, 4, 25, 2};  // ... data length, offset, depth, width, height
    std::memcpy(view, header, sizeof header);
    const std::int32_t bmp_width = -2, bmp_height = 0x01020304;
    const std::uint16_t bits = 0xABCD;
    std::memcpy(view + 48 + 18, &bmp_width, 4);
    std::memcpy(view + 48 + 22, &bmp_height, 4);
    std::memcpy(view + 48 + 28, &bits, 2);

    const ch::HeaderFields h = ch::ReadHeaderFields(view);
    EXPECT_EQ(h.data_length, 70u);
    EXPECT_EQ(h.data_offset, 48u);
    EXPECT_EQ(h.depth, 4);
    EXPECT_EQ(h.width, 25);
    EXPECT_EQ(h.height, 2);
    EXPECT_EQ(ch::ReadDataLength(view), 70u);
    const ch::BmpFields b = ch::ReadBmpFields(view + 48);
    EXPECT_EQ(b.width, -2);
    EXPECT_EQ(b.height, 0x01020304);
    EXPECT_EQ(b.bit_count, 0xABCD);

    EXPECT_EQ(ch::DestinationSize(25, 2, 4), 200u);
    EXPECT_EQ(ch::DestinationSize(64, 1, 1), 64u);
    EXPECT_EQ(ch::DestinationSize(0, 5, 4), 0u);
    EXPECT_EQ(ch::DestinationSize(-1, 1, 1), 0u) << "no destination has a negative size";
    EXPECT_EQ(ch::DestinationSize(65536, 65536, 1), 0u) << "wraps like the mapping's own product";
}

TEST(ChannelLayout, ReadCopiesOnlyWholeImagesWithinTheRecordedLength) {
    // A pitch and a destination that bound nothing here.
    constexpr std::int32_t kPitch = 1 << 16;
    constexpr std::uint32_t kRoomy = 0xFFFFFFFFu;
    const struct {
        const char* what;
        std::int32_t width, height;
        std::uint16_t bits;
        std::uint32_t available;
        std::uint32_t row_size, rows;
    } cases[] = {
        {"2x2 32-bit", 2, 2, 32, 70, 8, 2},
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
        const ch::RowCopy plan = ch::PlanRead({c.width, c.height, c.bits}, c.available, kPitch, kRoomy);
        EXPECT_EQ(plan.rows, c.rows);
        if (c.rows) {
            EXPECT_EQ(plan.row_size, c.row_size);
            EXPECT_LE(54ull + std::uint64_t{plan.rows} * plan.row_size, c.available);
        }
    }
}

TEST(ChannelLayout, ReadKeepsEveryRowInsideTheDestinationTheSizesDescribe) {
    const struct {
        const char* what;
        std::int32_t width, height;
        std::uint16_t bits;
        std::int32_t pitch;
        std::uint32_t destination;
        std::uint32_t rows;
    } cases[] = {
        // A channel of 64 x 1 x 1: 64 bytes at a pitch of 64.
        {"243 rows of 8 bytes", 2, 243, 32, 64, 64, 0},
        {"243 rows at a negative pitch", 2, 243, 32, -64, 64, 0},
        {"a row longer than the pitch", 17, 1, 32, 64, 64, 0},
        {"a row longer than a small pitch, rows still inside", 4, 2, 32, 8, 64, 0},
        {"one row filling the destination", 16, 1, 32, 64, 64, 1},
        {"one row at a negative pitch", 16, 1, 32, -64, 64, 1},
        {"pitch 0", 1, 1, 32, 0, 64, 0},
        {"the last row ends exactly at the end", 2, 2, 32, 100, 108, 2},
        {"one byte more than the destination", 2, 2, 32, 100, 107, 0},
        {"full HD at its own pitch", 1920, 1080, 32, 7680, 1920u * 1080u * 4u, 1080},
        {"full HD, bottom-up pitch", 1920, 1080, 32, -7680, 1920u * 1080u * 4u, 1080},
        {"no destination", 1, 1, 8, 4, 0, 0},
        // 32-bit arithmetic would wrap here: (rows - 1) x pitch is far beyond 2^32.
        {"rows x pitch beyond 32 bits", 1, 0x00100000, 8, 0x7FFFFFFF, 0xFFFFFFFFu, 0},
        {"INT32_MIN pitch, the second row one byte too far", 1, 2, 8, INT32_MIN, 1u << 31, 0},
        {"INT32_MIN pitch, two rows", 1, 2, 8, INT32_MIN, (1u << 31) + 1, 2},
        {"INT32_MIN pitch, one row", 1, 1, 8, INT32_MIN, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ch::RowCopy plan = ch::PlanRead({c.width, c.height, c.bits}, 0xFFFFFFFFu, c.pitch, c.destination);
        EXPECT_EQ(plan.rows, c.rows);
        if (plan.rows) {
            EXPECT_LE(plan.row_size, ch::PitchStep(c.pitch));
            EXPECT_LE(ch::RowDistance(plan.rows - 1, c.pitch) + plan.row_size, c.destination);
        }
    }
    EXPECT_EQ(ch::RowDistance(3, -7680), 3u * 7680u);
    EXPECT_EQ(ch::RowDistance(2, INT32_MIN), 1ull << 32);
}

}  // namespace
