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
        {0, 2048},           {975, 2048},  // exactly P + 1073
        {976, 3072},         {977, 3072}, {1920u * 1080u * 4u, 1920u * 1080u * 4u + 2048u},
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
    // An assertion that stops the test, because the next line dereferences the optional result.
    ASSERT_TRUE(ch::LocateDataArea(48, 4096));
    EXPECT_EQ(ch::LocateDataArea(48, 4096)->capacity, 4048u);
    // An offset equal to the view size is still accepted, as an empty data area; one byte more is
    // refused.
    EXPECT_EQ(ch::LocateDataArea(4096, 4096)->capacity, 0u);
    EXPECT_FALSE(ch::LocateDataArea(47, 4096));
    EXPECT_FALSE(ch::LocateDataArea(0, 4096));
    EXPECT_FALSE(ch::LocateDataArea(4097, 4096));
    // Close to 2^32, where adding to the offset or subtracting it from the view size in 32 bits
    // could wrap into a plausible value.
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
}

TEST(ChannelLayout, ReadCopiesOnlyWholeImagesWithinTheRecordedLength) {
    // A pitch and channel sizes that bound nothing here.
    constexpr std::int32_t kPitch = 1 << 16;
    // Width times depth is close to 2^62 here. Cut to 32 bits it would be 1, and the 8-byte rows
    // of the first case would be refused, so the plan needs the wide product.
    constexpr ch::ChannelSizes kRoomy{INT32_MAX, INT32_MAX, INT32_MAX};
    // A row takes width * bits / 8 bytes, and the image needs 54 + rows * row size. For 2x2 at 32
    // bits that is 54 + 2 * 8 = 70, so 70 available bytes pass and 69 do not. Four 1-bit pixels
    // give a row of 0 bytes, which is refused.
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
        // The row size matters only when something is copied; for a refusal, zero rows is the
        // whole answer.
        if (c.rows) {
            EXPECT_EQ(plan.row_size, c.row_size);
            // Summed in 64 bits, so that the check cannot wrap and pass by accident.
            EXPECT_LE(54ull + std::uint64_t{plan.rows} * plan.row_size, c.available);
        }
    }
}

// The client's destination holds the channel's height of rows at its own pitch, each of
// the channel's width x depth bytes: a read copies rows that stay within that, whatever
// the BMP header says, and refuses the image whole otherwise.
TEST(ChannelLayout, ReadKeepsToTheChannelsRowsRowSizeAndThePitch) {
    // A row must fit both the channel's width x depth and the pitch without its sign. At 25 pixels
    // of 32 bits a row is 100 bytes, which fits pitch 100 but not a channel row of 2 * 4 = 8, so
    // it is refused. Pitch 0 leaves no room for any row.
    const struct {
        const char* what;
        ch::ChannelSizes channel;
        std::int32_t width, height;
        std::uint16_t bits;
        std::int32_t pitch;
        std::uint32_t rows;
    } cases[] = {
        {"2x2 32-bit read at pitch 100, in a channel made for it", {2, 2, 4}, 2, 2, 32, 100, 2},
        {"the same at pitch -100", {2, 2, 4}, 2, 2, 32, -100, 2},
        {"24-bit rows of 9 into a DWORD-aligned DIB (pitch 12)", {3, 2, 3}, 3, 2, 24, 12, 2},
        {"rows at exactly their own size", {3, 2, 3}, 3, 2, 24, 9, 2},
        {"fewer and narrower rows than the channel's", {4, 4, 4}, 2, 2, 32, 16, 2},
        {"full HD at its own pitch", {1920, 1080, 4}, 1920, 1080, 32, 7680, 1080},
        {"full HD, bottom-up pitch", {1920, 1080, 4}, 1920, 1080, 32, -7680, 1080},
        {"more rows than the channel's height", {64, 1, 1}, 2, 243, 32, 64, 0},
        {"more rows, negative pitch", {64, 1, 1}, 2, 243, 32, -64, 0},
        {"a row longer than the channel's rows", {2, 2, 4}, 3, 2, 32, 100, 0},
        {"a row as wide as the pitch, wider than the channel's", {2, 2, 4}, 25, 1, 32, 100, 0},
        {"a row longer than the pitch", {64, 1, 1}, 17, 1, 32, 64, 0},
        {"a row longer than a small pitch", {4, 2, 4}, 4, 2, 32, 8, 0},
        {"pitch 0", {1, 1, 4}, 1, 1, 32, 0, 0},
        {"a negative width", {-1, 1, 4}, 1, 1, 32, 4, 0},
        {"a negative height", {1, -1, 4}, 1, 1, 32, 4, 0},
        {"a negative depth", {1, 1, -4}, 1, 1, 32, 4, 0},
        {"height 0", {4, 0, 4}, 1, 1, 32, 16, 0},
        {"depth 0", {4, 4, 0}, 1, 1, 32, 16, 0},
        // width x depth is 2^32, which wraps to 0 in 32 bits.
        {"the channel's row size beyond 32 bits", {0x40000000, 1, 4}, 0x40, 1, 32, 0x100, 1},
        {"INT32_MIN pitch, two rows", {1, 2, 1}, 1, 2, 8, INT32_MIN, 2},
        {"rows x pitch beyond 32 bits", {1, 0x00100000, 1}, 1, 0x00100000, 8, 0x7FFFFFFF, 0x00100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The available length is the largest possible, so only the channel's sizes and the pitch
        // can refuse these images.
        const ch::RowCopy plan = ch::PlanRead({c.width, c.height, c.bits}, 0xFFFFFFFFu, c.pitch, c.channel);
        EXPECT_EQ(plan.rows, c.rows);
        // Plans with rows come only from channels with positive sizes, so the casts below keep
        // their values.
        if (plan.rows) {
            EXPECT_LE(plan.rows, static_cast<std::uint32_t>(c.channel.height));
            EXPECT_LE(plan.row_size, std::uint64_t(c.channel.width) * std::uint64_t(c.channel.depth));
            EXPECT_LE(plan.row_size, ch::PitchStep(c.pitch));
        }
    }
    // The distance carries no sign; the reader subtracts it from the destination when the pitch is
    // negative.
    EXPECT_EQ(ch::RowDistance(3, -7680), 3u * 7680u);
    // The magnitude of INT32_MIN is 2^31, which an int32_t cannot hold, so it has to be widened
    // before it is negated or multiplied.
    EXPECT_EQ(ch::RowDistance(2, INT32_MIN), 1ull << 32);
}

// Rows a plan allows can still run past the end of a 32-bit address space, or below its
// start at a negative pitch: such a read copies nothing.
TEST(ChannelLayout, RowsMustFitTheAddressSpace) {
    // The last address is a parameter, so 32-bit limits can be tested in a 64-bit build; the
    // reader passes UINTPTR_MAX.
    constexpr std::uint64_t k32 = 0xFFFFFFFFu;
    // The last byte written counts, not the start of its row. Two 8-byte rows at pitch 100 end 107
    // bytes after the destination, so k32 - 107 is the highest start that fits. At a negative
    // pitch both ends matter: the last row must not start below 0, and the first, at the
    // destination itself, must not run past the end. Three rows at INT32_MIN reach back 2^32
    // bytes, a distance that would look like 0 in 32 bits.
    const struct {
        const char* what;
        std::uint64_t destination;
        ch::RowCopy plan;
        std::int32_t pitch;
        std::uint64_t last_address;
        bool fits;
    } cases[] = {
        {"two rows at pitch 100", 0x1000, {8, 2}, 100, k32, true},
        {"the last row ends at the last address", k32 - 107, {8, 2}, 100, k32, true},
        {"the last row one byte past it", k32 - 106, {8, 2}, 100, k32, false},
        {"a destination past the address space", k32 + 1, {8, 1}, 8, k32, false},
        {"bottom-up, the last row at address 0", 100, {8, 2}, -100, k32, true},
        {"bottom-up, below address 0", 99, {8, 2}, -100, k32, false},
        {"bottom-up, the first row past the end", k32 - 6, {8, 2}, -100, k32, false},
        {"INT32_MIN pitch, three rows in 32 bits", 0x10000000, {1, 3}, INT32_MIN, k32, false},
        {"INT32_MIN pitch, three rows in 64 bits", 1ull << 33, {1, 3}, INT32_MIN, UINT64_MAX, true},
        {"2^20 rows at pitch 2^31 - 1 in 32 bits", 0x1000, {1, 0x00100000}, 0x7FFFFFFF, k32, false},
        {"no rows", k32, {0, 0}, 100, k32, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ch::RowsFitAddressSpace(c.destination, c.plan, c.pitch, c.last_address), c.fits);
    }
}

}  // namespace
