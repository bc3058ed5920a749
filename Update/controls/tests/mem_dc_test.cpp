// CMemDC: drawing collected off screen and copied to its rectangle once, at the end.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "controls/mem_dc.h"
#include "wincore/unique_resource.h"

namespace update_controls_test {
namespace {

using update::CXStaticSpace::CMemDC;

// ---- CMemDC ---------------------------------------------------------------------------

TEST(CMemDC, CollectsDrawingAtTheRectangleAndCopiesItOnceAtTheEnd) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 64, -40, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    wincore::UniqueMemoryDc target(::CreateCompatibleDC(nullptr));
    wincore::UniqueHBitmap dib(::CreateDIBSection(target.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    ASSERT_TRUE(dib);
    wincore::SelectObjectScope select(target.get(), dib.get());
    auto pixel = [&](int x, int y) {
        ::GdiFlush();
        return static_cast<const std::uint32_t*>(bits)[y * 64 + x] & 0xFFFFFF;
    };
    wincore::UniqueHBrush green(::CreateSolidBrush(RGB(0, 200, 0)));
    wincore::UniqueHBrush red(::CreateSolidBrush(RGB(255, 0, 0)));
    const RECT all{0, 0, 64, 40}, rc{10, 10, 50, 30}, spot{20, 15, 30, 25};

    for (bool copy_first : {true, false}) {
        SCOPED_TRACE(copy_first ? "copy first" : "background colour first");
        ::FillRect(target.get(), &all, green.get());
        ::SetBkColor(target.get(), RGB(0, 0, 255));
        {
            CMemDC mem(target.get(), &rc, copy_first);
            EXPECT_TRUE(mem.IsMemDC());
            EXPECT_EQ(::GetBkMode(mem), TRANSPARENT);
            ::FillRect(mem, &spot, red.get());  // the target's logical coordinates
            EXPECT_EQ(pixel(25, 20), 0x00C800u) << "nothing reaches the target before the end";
        }
        EXPECT_EQ(pixel(25, 20), 0xFF0000u) << "drawn at the same logical place";
        EXPECT_EQ(pixel(12, 12), copy_first ? 0x00C800u : 0x0000FFu);
        EXPECT_EQ(pixel(5, 5), 0x00C800u) << "outside the rectangle untouched";
        EXPECT_EQ(pixel(55, 35), 0x00C800u);
    }
}

}  // namespace
}  // namespace update_controls_test
