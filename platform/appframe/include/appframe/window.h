#pragma once
// Windows as C++ objects, with message maps.
//
// A Wnd wraps an HWND it does not own (the system destroys windows; the object only
// follows). Behaviour comes from a message map: a static table of entries, each
// naming a message (or a WM_COMMAND notification code and control id) and a handler.
// A class lists its own entries and chains to its base's map, so a derived class
// overrides a handler simply by listing the same message:
//
//     APPFRAME_BEGIN_MESSAGE_MAP(CMyDlg)
//         APPFRAME_ON_MESSAGE(WM_TIMER, OnTimerMsg)          // LRESULT OnTimerMsg(WPARAM, LPARAM)
//         APPFRAME_ON_COMMAND(IDC_GO, BN_CLICKED, OnGo)       // void OnGo()
//     APPFRAME_END_MESSAGE_MAP(appframe::Dialog)
//
// with APPFRAME_DECLARE_MESSAGE_MAP() inside the class. Messages not in any map get
// the window's default processing.
//
// Controls of a dialog template become objects by subclassing: `Subclass(hwnd)`
// routes the control's messages through the object's map first, then to the control
// class's original procedure. A subclassed object must outlive its window or call
// Unsubclass(); the framework unhooks automatically on WM_NCDESTROY.

#include <cstddef>
#include <string>

#include <windows.h>

namespace appframe {

class Wnd;

using MessageHandler = LRESULT (*)(Wnd& self, WPARAM wParam, LPARAM lParam);

struct MessageEntry {
    UINT message;  // WM_... ; WM_COMMAND entries also match code and id
    UINT code;     // notification code for WM_COMMAND (BN_CLICKED, ...)
    UINT id;       // control id for WM_COMMAND
    MessageHandler handler;
};

struct MessageMap {
    const MessageMap* (*base)();  // nullptr at the root
    const MessageEntry* entries;
    size_t count;
};

class Wnd {
public:
    Wnd() = default;
    virtual ~Wnd();
    Wnd(const Wnd&) = delete;
    Wnd& operator=(const Wnd&) = delete;

    HWND GetSafeHwnd() const noexcept { return m_hWnd; }
    operator HWND() const noexcept { return m_hWnd; }

    // Control binding: route `hwnd`'s messages through this object first.
    bool Subclass(HWND hwnd) noexcept;
    bool SubclassDlgItem(UINT id, HWND parent) noexcept;
    void Unsubclass() noexcept;

    // Thin conveniences over the Win32 calls on m_hWnd.
    HWND GetDlgItem(int id) const noexcept { return ::GetDlgItem(m_hWnd, id); }
    std::wstring GetWindowText() const;
    void SetWindowText(const std::wstring& text) const noexcept { ::SetWindowTextW(m_hWnd, text.c_str()); }
    BOOL ShowWindow(int cmd) const noexcept { return ::ShowWindow(m_hWnd, cmd); }
    BOOL IsWindowVisible() const noexcept { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable) const noexcept { return ::EnableWindow(m_hWnd, enable); }
    // Without a window (a control that could not be bound) these do nothing: a null window
    // would mean the whole desktop (InvalidateRect), the thread's queue (PostMessage) or a
    // new thread timer nobody kills (SetTimer).
    void Invalidate(BOOL erase = TRUE) const noexcept {
        if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, erase);
    }
    BOOL MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) const noexcept {
        return ::MoveWindow(m_hWnd, x, y, w, h, repaint);
    }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse) const noexcept {
        return m_hWnd ? ::SetTimer(m_hWnd, id, elapse, nullptr) : 0;
    }
    BOOL KillTimer(UINT_PTR id) const noexcept { return ::KillTimer(m_hWnd, id); }
    LRESULT SendMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) const noexcept {
        return ::SendMessageW(m_hWnd, msg, w, l);
    }
    BOOL PostMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) const noexcept {
        return m_hWnd ? ::PostMessageW(m_hWnd, msg, w, l) : FALSE;
    }

    // The object for a window that the framework dispatches; nullptr otherwise.
    static Wnd* FromHandle(HWND hwnd) noexcept;

    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const { return GetThisMessageMap(); }

protected:
    // The map lookup, then Default(). Override for processing outside the map.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // The default processing of the message being handled now.
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Default();
    // Finds a handler in the map chain; true and *result when one handled it.
    bool DispatchToMap(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Called when WM_NCDESTROY has passed; m_hWnd is already cleared.
    virtual void PostNcDestroy() {}

    HWND m_hWnd = nullptr;

private:
    static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM);
    WNDPROC m_oldProc = nullptr;
    struct Current {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    } m_current{};

    friend class Dialog;
};

}  // namespace appframe

#define APPFRAME_DECLARE_MESSAGE_MAP()                        \
public:                                                       \
    static const ::appframe::MessageMap* GetThisMessageMap(); \
    const ::appframe::MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }

// Handlers are members of the class; the table lives in a static member function so
// private handlers are reachable.
#define APPFRAME_BEGIN_MESSAGE_MAP(theClass)                      \
    const ::appframe::MessageMap* theClass::GetThisMessageMap() { \
        using ThisClass = theClass;                               \
        static const ::appframe::MessageEntry entries[] = {
#define APPFRAME_END_MESSAGE_MAP(baseClass)                                            \
    { 0, 0, 0, nullptr }                                                               \
    }                                                                                  \
    ;                                                                                  \
    static const ::appframe::MessageMap map{&baseClass::GetThisMessageMap, entries,    \
                                            sizeof(entries) / sizeof(entries[0]) - 1}; \
    return &map;                                                                       \
    }

// LRESULT Handler(WPARAM, LPARAM)
#define APPFRAME_ON_MESSAGE(msg, fn) \
    {msg, 0, 0,                      \
     [](::appframe::Wnd& w, WPARAM wp, LPARAM lp) -> LRESULT { return static_cast<ThisClass&>(w).fn(wp, lp); }},
// void Handler()
#define APPFRAME_ON_COMMAND(id, code, fn)                                      \
    {WM_COMMAND, code, id, [](::appframe::Wnd& w, WPARAM, LPARAM) -> LRESULT { \
         static_cast<ThisClass&>(w).fn();                                      \
         return 0;                                                             \
     }},
#define APPFRAME_ON_BN_CLICKED(id, fn) APPFRAME_ON_COMMAND(id, BN_CLICKED, fn)
