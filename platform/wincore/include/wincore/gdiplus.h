#pragma once
// GDI+ for our windows: the library's start-up and shut-down as one object, and owning
// pointers for GDI+ objects (GdiplusBase routes delete to GDI+'s own allocator).

#include <memory>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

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

}  // namespace wincore
