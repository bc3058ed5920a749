#include "channel_layout.h"

#include <cstring>

namespace hostutil::channel {

namespace {

template <typename T>
T Load(const std::uint8_t* p) noexcept {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

std::optional<DataArea> LocateDataArea(std::uint32_t data_offset, std::size_t view_size) noexcept {
    if (data_offset < kHeaderSize || data_offset > view_size) return std::nullopt;
    const std::size_t capacity = view_size - data_offset;
    return DataArea{data_offset, static_cast<std::uint32_t>(capacity > UINT32_MAX ? UINT32_MAX : capacity)};
}

RowCopy PlanRead(const std::uint8_t* data, std::uint32_t available) noexcept {
    if (available < kBmpHeaderSize) return {};
    const auto width = Load<std::int32_t>(data + kBmpWidthOffset);
    const auto height = Load<std::int32_t>(data + kBmpHeightOffset);
    const auto bit_count = Load<std::uint16_t>(data + kBmpBitCountOffset);
    if (width <= 0 || height <= 0) return {};

    const std::uint64_t bits = std::uint64_t{bit_count} * static_cast<std::uint32_t>(width);
    if (bits > UINT32_MAX) return {};
    const auto row_size = static_cast<std::uint32_t>(bits / 8);
    if (row_size == 0) return {};

    const std::uint64_t rows_end = kBmpHeaderSize + std::uint64_t{row_size} * static_cast<std::uint32_t>(height);
    if (rows_end > available) return {};
    return RowCopy{row_size, static_cast<std::uint32_t>(height)};
}

}  // namespace hostutil::channel
