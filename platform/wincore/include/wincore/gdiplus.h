#pragma once
// GDI+ for our windows: the library's start-up and shut-down as one object, or started
// once for the whole process; owning pointers for GDI+ objects (GdiplusBase routes delete
// to GDI+'s own allocator) and for bitmaps of the flat API.

#include <memory>
#include <new>
#include <utility>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "wincore/unique_resource.h"

namespace wincore {

// Make it the first data member of the class whose members hold GDI+ objects: members
// go in reverse order, so every image, font and bitmap is gone before the shut-down.
class GdiplusSession {
public:
    GdiplusSession() noexcept {
        Gdiplus::GdiplusStartupInput input;
        m_ok = Gdiplus::GdiplusStartup(&m_token, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiplusSession() {
        if (m_ok) Gdiplus::GdiplusShutdown(m_token);
    }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

    [[nodiscard]] bool ok() const noexcept { return m_ok; }

private:
    ULONG_PTR m_token = 0;
    bool m_ok = false;
};

using ImagePtr = std::unique_ptr<Gdiplus::Image>;

// A GDI+ object made on GDI+'s own heap, as `new` would make it, or null when that heap
// has no room: the classes' operator new (GdiplusBase) then gives null instead of
// throwing, and a plain new-expression would build the object at address 0.
template <typename T, typename... Args>
[[nodiscard]] std::unique_ptr<T> MakeGdiplus(Args&&... args) {
    void* memory = T::operator new(sizeof(T));
    if (!memory) return nullptr;
    return std::unique_ptr<T>(::new (memory) T(std::forward<Args>(args)...));
}

// GDI+ started by the first caller and kept up until the process ends: for a DLL that
// makes images on its client's threads. Shutting it down while the library unloads
// would run under the loader lock, so it never is. True when it is up.
inline bool StartGdiplusForProcess() noexcept {
    static const bool started = [] {
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return started;
}

// A bitmap of GDI+'s flat API (GdipCreateBitmapFrom*), disposed with its owner.
inline void DisposeGpBitmap(Gdiplus::GpBitmap* b) noexcept { Gdiplus::DllExports::GdipDisposeImage(b); }
using UniqueGpBitmap = UniqueResource<NullTraits<Gdiplus::GpBitmap*, DisposeGpBitmap>>;

}  // namespace wincore
