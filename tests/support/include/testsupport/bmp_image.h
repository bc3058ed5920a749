#pragma once
// BMP file images as hostutil's shared-memory channel carries them: 54 header bytes, then
// unpadded rows. Shared by hostutil's tests, its peer program, its benchmark and the demo.

#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport {

constexpr std::size_t kBmpHeaderBytes = 54;

// A BMP file of `pixel_bytes` zero pixel bytes after its file and information headers
// (w x h, bit_count bits per pixel, one plane, uncompressed).
inline std::vector<std::uint8_t> BmpWithHeader(std::int32_t width, std::int32_t height, std::uint16_t bit_count,
                                               std::size_t pixel_bytes) {
    std::vector<std::uint8_t> image(kBmpHeaderBytes + pixel_bytes, 0);
    image[0] = 'B';
    image[1] = 'M';
    const std::uint32_t file_size = static_cast<std::uint32_t>(image.size()), offset = kBmpHeaderBytes, info = 40;
    const std::uint16_t planes = 1;
    std::memcpy(&image[2], &file_size, 4);
    std::memcpy(&image[10], &offset, 4);
    std::memcpy(&image[14], &info, 4);
    std::memcpy(&image[18], &width, 4);
    std::memcpy(&image[22], &height, 4);
    std::memcpy(&image[26], &planes, 2);
    std::memcpy(&image[28], &bit_count, 2);
    return image;
}

// A w x h image of bit_count bits per pixel; pixel bytes follow a pattern from seed.
inline std::vector<std::uint8_t> MakeBmp(std::int32_t width, std::int32_t height, std::uint16_t bit_count,
                                         std::uint32_t seed, std::size_t pixel_bytes = SIZE_MAX) {
    const std::size_t row = static_cast<std::size_t>(std::uint32_t(bit_count) * std::uint32_t(width) / 8);
    if (pixel_bytes == SIZE_MAX) pixel_bytes = width > 0 && height > 0 ? row * static_cast<std::size_t>(height) : 0;
    std::vector<std::uint8_t> image = BmpWithHeader(width, height, bit_count, pixel_bytes);
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = kBmpHeaderBytes; i < image.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        image[i] = static_cast<std::uint8_t>(x >> 24);
    }
    return image;
}

}  // namespace testsupport
