#pragma once
// The pictures the controls should show, composed independently of the controls: the
// updater's pictures decoded, laid over the backdrop's cut-out, and compared with a shot
// pixel by pixel.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pngres/png_resource.h"
#include "testsupport/window_capture.h"
#include "wincore/gdiplus.h"

namespace update_controls_test {

using testsupport::Blue;
using testsupport::Green;
using testsupport::Image;
using testsupport::Red;

// ---- pixels ---------------------------------------------------------------------

// A picture decoded to straight (not premultiplied) ARGB, top-down.
struct Argb {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> px;
    std::uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

inline Argb Decode(WORD id) {
    Argb out;
    auto image = LoadPngResource(id);
    if (!image) return out;
    out.width = static_cast<int>(image->GetWidth());
    out.height = static_cast<int>(image->GetHeight());
    Gdiplus::Bitmap bmp(out.width, out.height, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&bmp);
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        g.DrawImage(image.get(), 0, 0, out.width, out.height);
    }
    Gdiplus::BitmapData data{};
    Gdiplus::Rect all(0, 0, out.width, out.height);
    bmp.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data);
    out.px.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(data.Scan0) +
                                                                 static_cast<ptrdiff_t>(y) * data.Stride);
        std::copy(row, row + out.width, out.px.begin() + static_cast<ptrdiff_t>(y) * out.width);
    }
    bmp.UnlockBits(&data);
    return out;
}

inline std::uint32_t Blend(std::uint32_t dst, std::uint32_t src) {
    const unsigned a = src >> 24;
    auto ch = [&](int shift) {
        const unsigned s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        return ((s * a + d * (255 - a) + 127) / 255) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

// What a control at backdrop position (bx, by), w x h, should show: the backdrop's
// cut-out with `picture` (if any) laid over it at (px, py).
inline Image Compose(const Argb& backdrop, int bx, int by, int w, int h, const Argb* picture, int px = 0, int py = 0) {
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t c = backdrop.At(bx + x, by + y) & 0xFFFFFF;
            const int sx = x - px, sy = y - py;
            if (picture && sx >= 0 && sy >= 0 && sx < picture->width && sy < picture->height)
                c = Blend(c, picture->At(sx, sy));
            img.pixels[static_cast<size_t>(y) * w + x] = c;
        }
    return img;
}

inline bool Near(std::uint32_t a, std::uint32_t b, int tol) {
    return std::abs(Red(a) - Red(b)) <= tol && std::abs(Green(a) - Green(b)) <= tol &&
           std::abs(Blue(a) - Blue(b)) <= tol;
}

// Pixels of `shot` (rows y0..y1) that differ from `want` by more than a rounding step.
inline int Mismatches(const Image& shot, const Image& want, int y0 = 0, int y1 = -1) {
    if (shot.width != want.width || shot.height != want.height) return shot.width * shot.height + 1;
    if (y1 < 0) y1 = shot.height;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < shot.width; ++x) n += !Near(shot.At(x, y), want.At(x, y), 6);
    return n;
}

// Which of the candidate looks the shot shows (index), or -1 when none is close.
inline int Classify(const Image& shot, const std::vector<Image>& candidates) {
    int best = -1, fewest = shot.width * shot.height / 100 + 1;  // at most 1 % off
    for (size_t i = 0; i < candidates.size(); ++i) {
        const int n = Mismatches(shot, candidates[i]);
        if (n < fewest) {
            fewest = n;
            best = static_cast<int>(i);
        }
    }
    return best;
}

inline bool IsWhite(std::uint32_t c) { return Red(c) > 235 && Green(c) > 235 && Blue(c) > 235; }
inline bool IsTrack(std::uint32_t c) { return Near(c, 0x108CFE, 10); }
inline bool IsDark(std::uint32_t c) { return Red(c) < 110 && Green(c) < 110 && Blue(c) < 110; }

}  // namespace update_controls_test
