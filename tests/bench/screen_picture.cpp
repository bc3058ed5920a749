#include "benchsupport/screen_picture.h"

#include <chrono>

namespace benchsupport {

ScreenReader::ScreenReader(const RECT& area) : m_area(area), m_screen(nullptr) {
    m_image.width = area.right - area.left;
    m_image.height = area.bottom - area.top;
    m_image.pixels.resize(static_cast<size_t>(m_image.width) * m_image.height);
    m_memory.reset(::CreateCompatibleDC(m_screen.get()));
    void* bits = nullptr;
    m_dib.reset(testsupport::CreateTopDownDib(m_screen.get(), m_image.width, m_image.height, &bits));
    m_bits = static_cast<const std::uint32_t*>(bits);
    if (m_memory && m_dib) ::SelectObject(m_memory.get(), m_dib.get());
}

const testsupport::Image& ScreenReader::Read() {
    if (!m_bits) return m_image;
    ::BitBlt(m_memory.get(), 0, 0, m_image.width, m_image.height, m_screen.get(), m_area.left, m_area.top, SRCCOPY);
    ::GdiFlush();
    for (size_t i = 0; i < m_image.pixels.size(); ++i) m_image.pixels[i] = m_bits[i] & 0x00FFFFFFu;
    return m_image;
}

namespace {

bool Inside(const Box& b, int x, int y) { return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height; }

std::uint64_t Hash(const testsupport::Image& img, const Box& b) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (int y = b.y; y < b.y + b.height; ++y)
        for (int x = b.x; x < b.x + b.width; ++x) {
            h ^= img.At(x, y);
            h *= 1099511628211ull;
        }
    return h;
}

}  // namespace

ScreenPicture ScreenPicture::Observe(ScreenReader& screen, const std::vector<Box>& animated, unsigned observe_ms) {
    ScreenPicture p;
    p.m_still = screen.Read();
    p.m_boxes = animated;
    p.m_pictures.resize(animated.size());
    const int w = p.m_still.width, h = p.m_still.height;
    p.m_compare.assign(static_cast<size_t>(w) * h, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (const Box& b : animated)
                if (Inside(b, x, y)) p.m_compare[static_cast<size_t>(y) * w + x] = 0;

    std::vector<std::uint64_t> last(animated.size());
    for (size_t i = 0; i < animated.size(); ++i) last[i] = Hash(p.m_still, animated[i]);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(observe_ms);
    while (std::chrono::steady_clock::now() < end) {
        ::Sleep(5);
        const testsupport::Image& shot = screen.Read();
        for (size_t i = 0; i < shot.pixels.size(); ++i)
            if (shot.pixels[i] != p.m_still.pixels[i] && p.m_compare[i]) p.m_compare[i] = 0;
        for (size_t i = 0; i < animated.size(); ++i) {
            const std::uint64_t now = Hash(shot, animated[i]);
            if (now == last[i]) p.m_pictures[i].insert(now);
            last[i] = now;
        }
    }
    // Pixels that changed are no longer still; those that never did stay compared.
    for (size_t i = 0; i < p.m_compare.size(); ++i)
        if (!p.m_compare[i]) {
            const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
            bool boxed = false;
            for (const Box& b : animated) boxed = boxed || Inside(b, x, y);
            if (!boxed) p.m_ignored++;
        }
    return p;
}

bool ScreenPicture::Matches(const testsupport::Image& shot) const {
    if (shot.width != m_still.width || shot.height != m_still.height) return false;
    for (size_t i = 0; i < shot.pixels.size(); ++i)
        if (m_compare[i] && shot.pixels[i] != m_still.pixels[i]) return false;
    for (size_t i = 0; i < m_boxes.size(); ++i)
        if (!m_pictures[i].count(Hash(shot, m_boxes[i]))) return false;
    return true;
}

size_t ScreenPicture::StillDifference(const ScreenPicture& other) const {
    size_t n = 0;
    if (other.m_still.pixels.size() != m_still.pixels.size()) return m_still.pixels.size();
    for (size_t i = 0; i < m_still.pixels.size(); ++i)
        if (m_compare[i] && other.m_compare[i] && m_still.pixels[i] != other.m_still.pixels[i]) ++n;
    return n;
}

bool ScreenPicture::ShowsBoxPicturesOf(const ScreenPicture& other) const {
    if (other.m_pictures.size() != m_pictures.size()) return false;
    for (size_t i = 0; i < m_pictures.size(); ++i)
        for (std::uint64_t picture : other.m_pictures[i])
            if (!m_pictures[i].count(picture)) return false;
    return true;
}

}  // namespace benchsupport
