#pragma once
// Encodes 8-bit RGB or RGBA pixels as a PNG file. Rows are given top-down with a
// stride in bytes; the pixel order of each row is given by `order`.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

enum class PixelOrder {
    Rgb,   // 3 bytes: R, G, B
    Bgr,   // 3 bytes: B, G, R (Windows 24-bit DIB)
    Bgra,  // 4 bytes: B, G, R, A (Windows 32-bit DIB), alpha kept
    Bgrx,  // 4 bytes: B, G, R, unused (written opaque)
};

std::vector<std::uint8_t> EncodePng(std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels,
                                    std::size_t stride, PixelOrder order);

// Writes the PNG to a file; false when the file cannot be written.
bool WritePngFile(const std::string& path, std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels,
                  std::size_t stride, PixelOrder order);

}  // namespace testsupport
