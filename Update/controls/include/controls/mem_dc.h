#pragma once
// CMemDC: a device context that collects drawing in an off-screen
// bitmap and copies it to the target context, in one step, when it goes out of scope.
// On a printer it draws straight into the target.
//
//     {
//         CMemDC mem(dc, &rc);   // or nullptr: the target's clip box
//         ::FillRect(mem, &rc, brush);           // same logical coordinates as `dc`
//     }                                          // copied to `dc` here

#include <windows.h>

#include "wincore/unique_resource.h"

namespace update {
namespace CXStaticSpace {

class CMemDC {
public:
    // copyFirst: start from the target's pixels; otherwise fill the rectangle with the
    // target's background colour.
    CMemDC(HDC target, const RECT* rect = nullptr, bool copyFirst = false) noexcept;
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    [[nodiscard]] HDC GetSafeHdc() const noexcept { return m_hDC; }
    operator HDC() const noexcept { return m_hDC; }
    [[nodiscard]] const RECT& Rect() const noexcept { return m_rect; }
    [[nodiscard]] bool IsMemDC() const noexcept { return m_bMemDC; }

private:
    HDC m_pDC;              // the target; not owned
    RECT m_rect{};          // logical units
    bool m_bMemDC = false;  // false when the target is printing
    wincore::UniqueMemoryDc m_memDC;
    wincore::UniqueHBitmap m_bitmap;
    HGDIOBJ m_oldBitmap = nullptr;
    HDC m_hDC = nullptr;  // where drawing goes: the memory context or the target
};

}  // namespace CXStaticSpace
}  // namespace update
