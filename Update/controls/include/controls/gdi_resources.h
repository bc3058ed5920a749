#pragma once
// Owning wrappers the skinned controls need beyond wincore's: a COM stream reference,
// a drop handle, and the BeginPaint/EndPaint pair. Everything else (memory DCs, GDI
// bitmaps, fonts, brushes, global blocks, images) comes from wincore.

#include <windows.h>
#include <objidl.h>
#include <shellapi.h>

#include "wincore/unique_resource.h"

namespace controls {

inline void ReleaseStream(IStream* s) noexcept { s->Release(); }
inline void FinishDrop(HDROP d) noexcept { ::DragFinish(d); }

// One reference of a COM stream.
using UniqueStream = wincore::UniqueResource<wincore::NullTraits<IStream*, ReleaseStream>>;
// A WM_DROPFILES handle: DragFinish releases it on every path.
using UniqueHDrop = wincore::UniqueResource<wincore::NullTraits<HDROP, FinishDrop>>;

// BeginPaint for one scope; EndPaint when it closes.
class PaintScope {
public:
    explicit PaintScope(HWND hwnd) noexcept : m_hwnd(hwnd), m_dc(::BeginPaint(hwnd, &m_ps)) {}
    ~PaintScope() { ::EndPaint(m_hwnd, &m_ps); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    [[nodiscard]] HDC dc() const noexcept { return m_dc; }
    [[nodiscard]] const PAINTSTRUCT& ps() const noexcept { return m_ps; }

private:
    HWND m_hwnd;
    PAINTSTRUCT m_ps{};
    HDC m_dc;
};

}  // namespace controls
