#include "appframe/window.h"

#include <vector>

#include "wincore/export_guard.h"

namespace appframe {
namespace {
// The window property that links an HWND to the object that dispatches it.
constexpr wchar_t kObjectProp[] = L"appframe.Wnd";
}  // namespace

Wnd::~Wnd() { Unsubclass(); }

const MessageMap* Wnd::GetThisMessageMap() {
    static const MessageMap root{nullptr, nullptr, 0};
    return &root;
}

Wnd* Wnd::FromHandle(HWND hwnd) noexcept { return hwnd ? static_cast<Wnd*>(::GetPropW(hwnd, kObjectProp)) : nullptr; }

std::wstring Wnd::GetWindowText() const {
    const int n = ::GetWindowTextLengthW(m_hWnd);
    if (n <= 0) return {};
    std::vector<wchar_t> buf(static_cast<size_t>(n) + 1);
    const int got = ::GetWindowTextW(m_hWnd, buf.data(), n + 1);
    return std::wstring(buf.data(), got > 0 ? static_cast<size_t>(got) : 0);
}

bool Wnd::Subclass(HWND hwnd) noexcept {
    if (!hwnd || m_hWnd || FromHandle(hwnd)) return false;
    if (!::SetPropW(hwnd, kObjectProp, this)) return false;
    m_hWnd = hwnd;
    m_oldProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Wnd::SubclassProc)));
    return true;
}

bool Wnd::SubclassDlgItem(UINT id, HWND parent) noexcept {
    return Subclass(::GetDlgItem(parent, static_cast<int>(id)));
}

void Wnd::Unsubclass() noexcept {
    if (!m_hWnd || !m_oldProc) return;
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldProc));
    ::RemovePropW(m_hWnd, kObjectProp);
    m_oldProc = nullptr;
    m_hWnd = nullptr;
}

bool Wnd::DispatchToMap(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    for (const MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (size_t i = 0; i < map->count; ++i) {
            const MessageEntry& e = map->entries[i];
            if (e.message != msg) continue;
            if (msg == WM_COMMAND && (e.code != HIWORD(wParam) || e.id != LOWORD(wParam))) continue;
            *result = e.handler(*this, wParam, lParam);
            return true;
        }
    }
    return false;
}

LRESULT Wnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (DispatchToMap(msg, wParam, lParam, &result)) return result;
    return DefWindowProc(msg, wParam, lParam);
}

LRESULT Wnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_oldProc) return ::CallWindowProcW(m_oldProc, m_hWnd, msg, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, msg, wParam, lParam);
}

LRESULT Wnd::Default() { return DefWindowProc(m_current.msg, m_current.wParam, m_current.lParam); }

LRESULT CALLBACK Wnd::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Wnd* self = FromHandle(hwnd);
    if (!self) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    const Current saved = self->m_current;
    self->m_current = {msg, wParam, lParam};
    LRESULT result;
    if (msg == WM_NCDESTROY) {
        WNDPROC old = self->m_oldProc;
        self->Unsubclass();
        result = ::CallWindowProcW(old, hwnd, msg, wParam, lParam);
        self->m_current = saved;
        wincore::GuardedCall([&] { self->PostNcDestroy(); });
        return result;
    }
    // No C++ exception may unwind the system's frames that called us: a handler that
    // throws leaves its message to the default handling (which validates a paint).
    bool ran = false;
    result = wincore::GuardedCall(LRESULT{0}, [&] {
        const LRESULT r = self->WindowProc(msg, wParam, lParam);
        ran = true;
        return r;
    });
    if (!ran) result = self->DefWindowProc(msg, wParam, lParam);
    self->m_current = saved;
    return result;
}

}  // namespace appframe
