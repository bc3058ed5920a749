#pragma once
// The shared-memory image channel: the 48-byte header at the start of the mapping, the
// mapping-size formula, and the bounds every copy in or out of the data area keeps.
// No Windows here: the native build tests and fuzzes it.
//
// Mapping layout (little-endian):
//   0  reserved (0)        4  reserved (0)      8  state (1 created, 3 creator closed)
//   12 data length         16 data offset (48)  20 depth   24 width   28 height
//   32 reserved (16 bytes)                      48 data area, to the end of the mapping
// The data area holds a BMP file image: BITMAPFILEHEADER (14 bytes), BITMAPINFOHEADER
// (40 bytes; biWidth at 18, biHeight at 22, biBitCount at 28), then unpadded pixel rows
// of (biBitCount x biWidth) / 8 bytes from offset 54.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace hostutil::channel {

struct Header {
    std::uint32_t reserved0;
    std::uint32_t reserved1;
    std::uint32_t state;
    std::uint32_t data_length;
    std::uint32_t data_offset;
    std::uint32_t depth;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t reserved2[4];
};
static_assert(sizeof(Header) == 48, "the channel header is 48 bytes in every build");
static_assert(offsetof(Header, state) == 8 && offsetof(Header, data_length) == 12 &&
              offsetof(Header, data_offset) == 16 && offsetof(Header, depth) == 20 && offsetof(Header, width) == 24 &&
              offsetof(Header, height) == 28);

inline constexpr std::uint32_t kHeaderSize = sizeof(Header);
inline constexpr std::uint32_t kStateCreated = 1;
inline constexpr std::uint32_t kStateClosed = 3;

inline constexpr std::uint32_t kBmpHeaderSize = 54;  // file header + information header
inline constexpr std::uint32_t kBmpWidthOffset = 18;
inline constexpr std::uint32_t kBmpHeightOffset = 22;
inline constexpr std::uint32_t kBmpBitCountOffset = 28;

// P = width x height x depth, wrapping at 2^32.
constexpr std::uint32_t PayloadSize(std::int32_t width, std::int32_t height, std::int32_t depth) noexcept {
    return static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) * static_cast<std::uint32_t>(depth);
}

// S = floor((P + 1072) / 1024) x 1024 + 1024, in unsigned 32-bit arithmetic: a whole
// number of kilobytes, at least 1024, and at least P + 1073 unless P wraps the sum.
constexpr std::uint32_t MappingSize(std::uint32_t payload) noexcept {
    return (payload + 1072u) / 1024u * 1024u + 1024u;
}

constexpr std::uint32_t Capacity(std::uint32_t mapping_size) noexcept {
    return mapping_size > kHeaderSize ? mapping_size - kHeaderSize : 0;
}

// A write fits when its bytes fit the data area. A larger write is refused whole: a
// cut image would pass for a complete one.
constexpr bool WriteFits(std::uint32_t count, std::uint32_t capacity) noexcept { return count <= capacity; }

// Where an opener's data area lies, from the header's data offset and the size of the
// mapped view. Empty when the offset is not inside the view past the header.
struct DataArea {
    std::uint32_t offset;
    std::uint32_t capacity;
};
std::optional<DataArea> LocateDataArea(std::uint32_t data_offset, std::size_t view_size) noexcept;

// The fields of the shared header that readers use, each read once. Another process can
// change the header at any moment: every decision is taken from one such snapshot and
// nothing is read again between a check and its use.
struct HeaderFields {
    std::uint32_t data_length;
    std::uint32_t data_offset;
    std::int32_t width, height, depth;
};
HeaderFields ReadHeaderFields(const volatile std::uint8_t* view) noexcept;
std::uint32_t ReadDataLength(const volatile std::uint8_t* view) noexcept;

// The BMP header fields a read uses, read once out of the data area.
struct BmpFields {
    std::int32_t width;
    std::int32_t height;
    std::uint16_t bit_count;
};
BmpFields ReadBmpFields(const volatile std::uint8_t* data) noexcept;

// The channel's sizes as this process created or opened it: all a reader's destination
// is known by. The client gives room for `height` rows at its own pitch, each row of
// width x depth bytes (or its pitch, when narrower); the BMP header inside the data area,
// which another process writes, decides nothing about the destination.
struct ChannelSizes {
    std::int32_t width = 0, height = 0, depth = 0;
};

// The rows a read copies out of the data area.
struct RowCopy {
    std::uint32_t row_size = 0;  // bytes per row
    std::uint32_t rows = 0;      // 0: nothing to copy
};

// Decides what a read copies, from the BMP fields, the bytes available, the destination's
// pitch and the channel's sizes. `available` is the data length recorded by the writer,
// cut to the capacity of the data area (so a header lying about the length cannot reach
// past the mapping). Nothing is copied when
//   - fewer than 54 bytes are available (no complete BMP header),
//   - biHeight is 0 or negative (top-down images are not copied),
//   - biWidth is 0 or negative, or biBitCount x biWidth does not fit 32 bits,
//   - a row is empty,
//   - the rows do not all lie within the available bytes (54 + rows x row size),
//   - there are more rows than the channel's height,
//   - a row is longer than the channel's width x depth, or
//   - a row is longer than |pitch| (rows would overlap in the destination).
// Otherwise every row is copied: an image that does not fit is refused whole rather
// than copied in part.
RowCopy PlanRead(const BmpFields& bmp, std::uint32_t available, std::int32_t pitch, const ChannelSizes& sizes) noexcept;

// The distance between two rows in the destination: |pitch|, in 64-bit arithmetic
// (|INT32_MIN| does not fit 32 bits, and i x pitch overflows them for rows a plan accepts).
constexpr std::uint64_t PitchStep(std::int32_t pitch) noexcept {
    return pitch < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(static_cast<std::int64_t>(pitch))
                     : static_cast<std::uint64_t>(pitch);
}

// Where row i goes, as a distance from the destination in bytes: forwards for a positive
// pitch, backwards for a negative one.
constexpr std::uint64_t RowDistance(std::uint32_t row, std::int32_t pitch) noexcept {
    return std::uint64_t{row} * PitchStep(pitch);
}

// True when every row of `plan`, placed from `destination` at `pitch`, lies at addresses
// up to `last_address` (the highest address there is): a pitch the sizes allow can still
// take the rows past the end of a 32-bit address space, or below its start when
// negative, and a row address must never wrap.
constexpr bool RowsFitAddressSpace(std::uint64_t destination, const RowCopy& plan, std::int32_t pitch,
                                   std::uint64_t last_address) noexcept {
    if (plan.rows == 0) return true;
    if (plan.row_size == 0 || destination > last_address) return false;
    const std::uint64_t span = RowDistance(plan.rows - 1, pitch);  // below 2^62
    const std::uint64_t room_after = last_address - destination;   // addresses after the first
    if (pitch >= 0) return span + plan.row_size - 1 <= room_after;
    return span <= destination && plan.row_size - 1 <= room_after;
}

}  // namespace hostutil::channel
