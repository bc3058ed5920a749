#pragma once
// A screen area as the display shows it (read back through the screen's device context,
// so only what has reached the display counts), and the picture a program's window makes
// there once painted: its still pixels, and for each animated box the pictures that box
// shows in turn.

#include <cstdint>
#include <set>
#include <vector>

#include <windows.h>

#include "testsupport/window_capture.h"
#include "wincore/unique_resource.h"

namespace benchsupport {

// A rectangle inside the area, in the area's own coordinates.
struct Box {
    int x, y, width, height;
};

// Reads one screen area again and again into the same buffer.
class ScreenReader {
public:
    explicit ScreenReader(const RECT& area);
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // The area as the display shows it now (0x00RRGGBB, top-down); valid until the next Read.
    const testsupport::Image& Read();

private:
    RECT m_area;
    wincore::WindowDc m_screen;
    wincore::UniqueHBitmap m_dib;
    wincore::UniqueMemoryDc m_memory;  // deleted first: the section is selected into it
    const std::uint32_t* m_bits = nullptr;
    testsupport::Image m_image;
};

class ScreenPicture {
public:
    // Watches the area for `observe_ms` (a capture every few milliseconds) while a program
    // shows its painted window there. The first capture gives the still pixels; a still
    // pixel that changes later is left out of the comparison. Each animated box accepts the
    // pictures it showed in two captures in a row (a capture made while a paint reached the
    // display half-way is not taken for a picture).
    static ScreenPicture Observe(ScreenReader& screen, const std::vector<Box>& animated, unsigned observe_ms);

    // The window as observed: every still pixel equal, every box showing a known picture.
    bool Matches(const testsupport::Image& shot) const;

    size_t IgnoredPixels() const { return m_ignored; }
    size_t Pictures(size_t box) const { return m_pictures[box].size(); }
    // Still pixels compared in both that differ between the two (two programs meant to
    // paint the same picture).
    size_t StillDifference(const ScreenPicture& other) const;
    // Every picture `other`'s boxes showed is one this one's boxes show too.
    bool ShowsBoxPicturesOf(const ScreenPicture& other) const;
    const testsupport::Image& first() const { return m_still; }

private:
    testsupport::Image m_still;
    std::vector<std::uint8_t> m_compare;  // per pixel: 1 = still and compared
    std::vector<Box> m_boxes;
    std::vector<std::set<std::uint64_t>> m_pictures;
    size_t m_ignored = 0;
};

}  // namespace benchsupport
