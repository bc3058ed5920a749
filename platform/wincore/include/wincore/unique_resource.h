#pragma once
// One owning wrapper for every kind of Win32 resource. A resource kind is a small
// traits struct (its pointer type, its "no resource" value, how to close it); each
// handle type is a one-line alias. Ownership moves and never copies, so "released on
// every path" holds by construction.

#include <utility>

#include <windows.h>

namespace wincore {

template <typename Traits>
class UniqueResource {
public:
    using pointer = typename Traits::pointer;

    UniqueResource() noexcept = default;
    explicit UniqueResource(pointer p) noexcept : m_p(p) {}
    ~UniqueResource() { reset(); }

    UniqueResource(UniqueResource&& other) noexcept : m_p(other.release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;

    [[nodiscard]] pointer get() const noexcept { return m_p; }
    [[nodiscard]] bool valid() const noexcept { return Traits::is_valid(m_p); }
    explicit operator bool() const noexcept { return valid(); }

    [[nodiscard]] pointer release() noexcept { return std::exchange(m_p, Traits::invalid()); }

    // Closing keeps the thread's last error, so a failing call's GetLastError survives
    // the clean-up that follows it.
    void reset(pointer p = Traits::invalid()) noexcept {
        pointer old = std::exchange(m_p, p);
        if (Traits::is_valid(old)) {
            const DWORD error = ::GetLastError();
            Traits::close(old);
            ::SetLastError(error);
        }
    }

    // For out-parameters: releases what is held first.
    [[nodiscard]] pointer* put() noexcept {
        reset();
        return &m_p;
    }

private:
    pointer m_p = Traits::invalid();
};

// Traits for resources whose only invalid value is null.
template <typename T, auto Close>
struct NullTraits {
    using pointer = T;
    static constexpr pointer invalid() noexcept { return nullptr; }
    static bool is_valid(pointer p) noexcept { return p != nullptr; }
    static void close(pointer p) noexcept { Close(p); }
};

// Kernel handles: both null and INVALID_HANDLE_VALUE mean "no handle".
struct KernelHandleTraits {
    using pointer = HANDLE;
    static pointer invalid() noexcept { return nullptr; }
    static bool is_valid(pointer p) noexcept { return p != nullptr && p != INVALID_HANDLE_VALUE; }
    static void close(pointer p) noexcept { ::CloseHandle(p); }
};

struct FindHandleTraits : KernelHandleTraits {
    static void close(pointer p) noexcept { ::FindClose(p); }
};

struct ViewTraits {
    using pointer = void*;
    static constexpr pointer invalid() noexcept { return nullptr; }
    static bool is_valid(pointer p) noexcept { return p != nullptr; }
    static void close(pointer p) noexcept { ::UnmapViewOfFile(p); }
};

inline void CloseRegKey(HKEY k) noexcept { ::RegCloseKey(k); }
inline void CloseModuleHandle(HMODULE m) noexcept { ::FreeLibrary(m); }
inline void DestroyIconHandle(HICON i) noexcept { ::DestroyIcon(i); }
inline void DeleteMemoryDc(HDC dc) noexcept { ::DeleteDC(dc); }
inline void DestroyWindowHandle(HWND w) noexcept { ::DestroyWindow(w); }
inline void DeleteGdiRegion(HRGN r) noexcept { ::DeleteObject(r); }
inline void DeleteGdiBitmap(HBITMAP b) noexcept { ::DeleteObject(b); }
inline void DeleteGdiFont(HFONT f) noexcept { ::DeleteObject(f); }
inline void DeleteGdiBrush(HBRUSH b) noexcept { ::DeleteObject(b); }
inline void FreeGlobal(HGLOBAL g) noexcept { ::GlobalFree(g); }
inline void FreeLocal(HLOCAL l) noexcept { ::LocalFree(l); }

using UniqueHandle = UniqueResource<KernelHandleTraits>;
using UniqueFindHandle = UniqueResource<FindHandleTraits>;
using UniqueView = UniqueResource<ViewTraits>;
using UniqueHKey = UniqueResource<NullTraits<HKEY, CloseRegKey>>;
using UniqueHModule = UniqueResource<NullTraits<HMODULE, CloseModuleHandle>>;
using UniqueHIcon = UniqueResource<NullTraits<HICON, DestroyIconHandle>>;
using UniqueMemoryDc = UniqueResource<NullTraits<HDC, DeleteMemoryDc>>;
using UniqueHwnd = UniqueResource<NullTraits<HWND, DestroyWindowHandle>>;
using UniqueHRgn = UniqueResource<NullTraits<HRGN, DeleteGdiRegion>>;
using UniqueHBitmap = UniqueResource<NullTraits<HBITMAP, DeleteGdiBitmap>>;
using UniqueHFont = UniqueResource<NullTraits<HFONT, DeleteGdiFont>>;
using UniqueHBrush = UniqueResource<NullTraits<HBRUSH, DeleteGdiBrush>>;
using UniqueHGlobal = UniqueResource<NullTraits<HGLOBAL, FreeGlobal>>;
// What the system allocated for the caller with LocalAlloc (security descriptors,
// formatted messages, converted SIDs).
using UniqueHLocal = UniqueResource<NullTraits<HLOCAL, FreeLocal>>;

// A window's device context, released to its window: GetDC (the client area, or the
// screen for a null window) by default, or one the caller took with GetWindowDC.
class WindowDc {
public:
    explicit WindowDc(HWND hwnd) noexcept : m_hwnd(hwnd), m_dc(::GetDC(hwnd)) {}
    // Takes over `dc`, which came from GetDC or GetWindowDC of `hwnd`.
    WindowDc(HWND hwnd, HDC dc) noexcept : m_hwnd(hwnd), m_dc(dc) {}
    ~WindowDc() { reset(); }
    WindowDc(WindowDc&& other) noexcept : m_hwnd(other.m_hwnd), m_dc(std::exchange(other.m_dc, nullptr)) {}
    WindowDc& operator=(WindowDc&& other) noexcept {
        if (this != &other) {
            reset();
            m_hwnd = other.m_hwnd;
            m_dc = std::exchange(other.m_dc, nullptr);
        }
        return *this;
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    [[nodiscard]] HDC get() const noexcept { return m_dc; }
    explicit operator bool() const noexcept { return m_dc != nullptr; }

    // Releases the DC now, keeping the thread's last error.
    void reset() noexcept {
        if (HDC dc = std::exchange(m_dc, nullptr)) {
            const DWORD error = ::GetLastError();
            ::ReleaseDC(m_hwnd, dc);
            ::SetLastError(error);
        }
    }

private:
    HWND m_hwnd;
    HDC m_dc;
};

// BeginPaint for one scope (a WM_PAINT handler); EndPaint when it closes.
class PaintScope {
public:
    explicit PaintScope(HWND hwnd) noexcept : m_hwnd(hwnd), m_dc(::BeginPaint(hwnd, &m_ps)) {}
    ~PaintScope() {
        const DWORD error = ::GetLastError();
        ::EndPaint(m_hwnd, &m_ps);
        ::SetLastError(error);
    }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    [[nodiscard]] HDC dc() const noexcept { return m_dc; }
    [[nodiscard]] const PAINTSTRUCT& ps() const noexcept { return m_ps; }

private:
    HWND m_hwnd;
    PAINTSTRUCT m_ps{};
    HDC m_dc;
};

// Selects a GDI object into a DC for one scope and puts the previous one back.
class SelectObjectScope {
public:
    SelectObjectScope(HDC dc, HGDIOBJ obj) noexcept : m_dc(dc), m_old(::SelectObject(dc, obj)) {}
    ~SelectObjectScope() {
        if (m_old && m_old != HGDI_ERROR) ::SelectObject(m_dc, m_old);
    }
    SelectObjectScope(const SelectObjectScope&) = delete;
    SelectObjectScope& operator=(const SelectObjectScope&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

}  // namespace wincore
