// The notification-area icon: its hidden window and message loop on the tray thread, the
// shell icon's add, change and delete, and the exports that set its picture and tip.

#include "tray.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include "tray_base64.h"
#include "tray_flash.h"
#include "tray_picture.h"
#include "tray_shell.h"
#include "tray_text.h"
#include "wincore/export_guard.h"
#include "wincore/module_ref.h"
#include "wincore/module_thread.h"
#include "wincore/unique_resource.h"

namespace hostutil::tray {

namespace {

constexpr UINT kIconId = 1;
constexpr UINT kNotifyMessage = WM_USER + 6;  // 0x406
constexpr UINT_PTR kHoverTimer = 1;
constexpr wchar_t kClassName[] = L"pavoTray";  // also the tooltip the icon starts with

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(NOTIFYICONDATAW) == 956, "the shell's full NOTIFYICONDATAW");
static_assert(sizeof(WNDCLASSEXW) == 48);
#endif

// NOTIFYICONIDENTIFIER (Windows 7 and later), declared here for the Vista headers.
struct IconIdentifier {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    GUID guidItem;
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(IconIdentifier) == 28);
#endif

// The tray window, read whole by the exports of any thread; written under g_tray_lock.
std::atomic<HWND> g_window{nullptr};
// Orders the tray threads against core_initTray and core_uninitTray. A starting thread
// publishes its window, callback and icon only if no core_uninitTray came after the
// core_initTray that started it (the generation it was given is still current). One tray
// per process: a core_initTray while a tray is starting or running is refused, since a
// second thread would make a second window and icon that no core_uninitTray ends. An
// earlier tray's thread may still be ending (inside a callback the client holds, say)
// when the next one starts: each thread's window tells whose tray an event is of.
enum class TrayState { kNone, kStarting, kRunning };
std::mutex g_tray_lock;
std::uint32_t g_generation = 0;        // under g_tray_lock; moved on by every core_uninitTray
TrayState g_state = TrayState::kNone;  // under g_tray_lock
// The client's callback, for the events of g_window's tray; under g_tray_lock. A call
// begins when a tray thread takes it from here, which core_uninitTray ends.
EventCallback g_callback = nullptr;
// Tray threads that have registered (or found) the window class and not yet ended; the
// last one to end unregisters it, since Windows never unregisters a DLL's classes and the
// class's window procedure would point into an unloaded library. Under g_tray_lock.
int g_class_users = 0;
// The remembered icon and the custom tip, replaced and read under one lock by any of the
// client's threads. An icon is shared by whoever is handing it to the shell, so one
// replaced meanwhile is destroyed only when the last of them is done with it; the shell
// call itself is made outside the lock.
struct IconDeleter {
    void operator()(HICON icon) const noexcept { ::DestroyIcon(icon); }
};
std::mutex g_icon_lock;
SharedIcon g_icon;   // under g_icon_lock
std::wstring g_tip;  // under g_icon_lock
// The same for every tray thread: registered by the first tray window made.
std::atomic<UINT> g_taskbar_created{0};
// Whether the pointer is known to be over a tray window's icon is that window's own
// (GWLP_USERDATA): an ending tray's thread may still run beside the next one's.
bool Hovering(HWND window) { return ::GetWindowLongPtrW(window, GWLP_USERDATA) != 0; }
void SetHovering(HWND window, bool hovering) { ::SetWindowLongPtrW(window, GWLP_USERDATA, hovering ? 1 : 0); }

NOTIFYICONDATAW IconData(HWND window, UINT flags) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = kIconId;
    data.uFlags = flags;
    return data;
}

void CopyTip(NOTIFYICONDATAW& data, const std::wstring& tip) {
    const std::size_t n = tip.size() < kMaxTipLength ? tip.size() : kMaxTipLength;
    tip.copy(data.szTip, n);
    data.szTip[n] = L'\0';
}

NOTIFYICONDATAW AddData(HWND window, HICON icon, const std::wstring& tip) {
    NOTIFYICONDATAW data = IconData(window, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    data.uCallbackMessage = kNotifyMessage;
    data.hIcon = icon;
    CopyTip(data, tip);
    return data;
}

BOOL AddDefaultIcon(HWND window) {
    NOTIFYICONDATAW data = AddData(window, ::LoadIconW(nullptr, IDI_APPLICATION), kClassName);
    return ::Shell_NotifyIconW(NIM_ADD, &data);
}

BOOL DeleteIcon(HWND window) {
    NOTIFYICONDATAW data = IconData(window, 0);
    return ::Shell_NotifyIconW(NIM_DELETE, &data);
}

// The icon's rectangle on the screen; all zeros when the shell cannot say.
RECT IconRect(HWND window) {
    using GetRectFn = HRESULT(WINAPI*)(const IconIdentifier*, RECT*);
    static const auto get_rect = reinterpret_cast<GetRectFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"shell32.dll"), "Shell_NotifyIconGetRect")));
    RECT rect{};
    if (!get_rect) return rect;
    const IconIdentifier id{sizeof(IconIdentifier), window, kIconId, GUID{}};
    if (FAILED(get_rect(&id, &rect))) rect = RECT{};
    return rect;
}

// The callback for an event of `window`'s tray: none once core_uninitTray has ended that
// tray (or when it has none). Taken right before each call, so that no call begins after
// core_uninitTray has returned.
EventCallback CallbackFor(HWND window) {
    std::lock_guard<std::mutex> guard(g_tray_lock);
    return window && window == g_window.load() ? g_callback : nullptr;
}

// Tray thread. The text is this call's own: it lives exactly as long as the callback's
// call, whatever another tray thread delivers meanwhile.
void Deliver(HWND window, std::int32_t code) {
    if (!CallbackFor(window)) return;
    wincore::GuardedCall([&] {
        const RECT r = IconRect(window);
        const std::string text = PositionText(r.left, r.top, r.right, r.bottom);
        if (const EventCallback callback = CallbackFor(window)) callback(code, text.c_str());
    });
}

void HoverCheck(HWND window);
void CALLBACK HoverTick(HWND window, UINT, UINT_PTR, DWORD) { HoverCheck(window); }

void HoverCheck(HWND window) {
    if (!window) return;
    POINT pointer{};
    ::GetCursorPos(&pointer);
    const RECT rect = IconRect(window);
    if (::PtInRect(&rect, pointer)) {
        if (!Hovering(window)) {
            SetHovering(window, true);
            ::SetTimer(window, kHoverTimer, 100, HoverTick);
            Deliver(window, WM_MOUSEHOVER);
        }
    } else if (Hovering(window)) {
        SetHovering(window, false);
        ::KillTimer(window, kHoverTimer);
        Deliver(window, WM_MOUSELEAVE);
    }
}

LRESULT CALLBACK TrayWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const UINT taskbar_created = g_taskbar_created.load();
    if (message == WM_CREATE) {
        g_taskbar_created.store(::RegisterWindowMessageW(L"TaskbarCreated"));
    } else if (message == kNotifyMessage) {
        const auto mouse = static_cast<std::int32_t>(LOWORD(lparam));
        if (mouse == WM_MOUSEMOVE)
            HoverCheck(window);
        else
            Deliver(window, mouse);
    } else if (taskbar_created != 0 && message == taskbar_created) {
        // The shell restarted: our icon is gone from it.
        AddDefaultIcon(window);
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

// The tray thread's use of the window class: registered by the first tray thread (when
// the class exists already, registration fails and that class is used), unregistered by
// the last to end, after its window has gone.
class TrayClass {
public:
    explicit TrayClass(HMODULE module) : m_module(module) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = TrayWindowProc;
        wc.hInstance = module;
        wc.lpszClassName = kClassName;
        std::lock_guard<std::mutex> guard(g_tray_lock);
        ++g_class_users;
        m_atom = ::RegisterClassExW(&wc);
    }
    ~TrayClass() {
        std::lock_guard<std::mutex> guard(g_tray_lock);
        if (--g_class_users == 0) ::UnregisterClassW(kClassName, m_module);
    }
    TrayClass(const TrayClass&) = delete;
    TrayClass& operator=(const TrayClass&) = delete;

    ATOM atom() const noexcept { return m_atom; }

private:
    HMODULE m_module;
    ATOM m_atom = 0;
};

DWORD RunTray(EventCallback callback, std::uint32_t generation) {
    const HMODULE module = wincore::ThisModule();
    const TrayClass tray_class(module);
    HWND window = ::CreateWindowExW(0, kClassName, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, module, nullptr);
    // core_uninitTray may have come while the window was being made (the first window of a
    // process can take long): then the tray stays gone. Asked before the icon is added and
    // again before the tray is published, since the shell is never called under the lock:
    // it may take seconds, and core_uninitTray waits for nobody.
    const auto still_current = [generation] {
        std::lock_guard<std::mutex> guard(g_tray_lock);
        return generation == g_generation;
    };
    bool current = false;
    bool added = false;
    EventCallback failed = nullptr;  // the callback told of a window that could not be made
    if (window && still_current()) {
        added = AddDefaultIcon(window) != FALSE;
        std::lock_guard<std::mutex> guard(g_tray_lock);
        current = generation == g_generation;
        if (current) {
            g_state = TrayState::kRunning;
            g_window.store(window);
            g_callback = callback;
        }
    } else if (!window) {
        std::lock_guard<std::mutex> guard(g_tray_lock);
        current = generation == g_generation;
        if (current) {
            g_state = TrayState::kNone;  // no tray came of it: the client may try again
            failed = callback;
        }
    }
    if (!current) {
        if (added) DeleteIcon(window);  // core_uninitTray came as it was being added
        if (window) ::DestroyWindow(window);
        return 0;
    }
    if (!window) {
        if (failed) {
            const std::string atom = std::to_string(tray_class.atom());
            {
                // Not told once core_uninitTray has come meanwhile.
                std::lock_guard<std::mutex> guard(g_tray_lock);
                if (generation != g_generation) failed = nullptr;
            }
            if (failed) failed(404, atom.c_str());
        }
        return 0;
    }
    if (const EventCallback announce = CallbackFor(window)) announce(200, "");

    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) == 1) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    DeleteIcon(window);
    ::DestroyWindow(window);
    return 0;
}

// Replaces the image; the remembered icon becomes `icon` unless it is null. Takes the
// icon over (it is destroyed when nobody uses it any more: the shell keeps its own copy).
void UseIcon(HICON made) {
    const SharedIcon icon = made ? SharedIcon(made, IconDeleter{}) : SharedIcon();
    ChangeImage(icon.get());
    if (!icon) return;
    SharedIcon replaced;  // let go after the lock; the icon goes with its last user
    std::lock_guard<std::mutex> guard(g_icon_lock);
    replaced = std::exchange(g_icon, icon);
}

}  // namespace

SharedIcon RememberedIcon() {
    std::lock_guard<std::mutex> guard(g_icon_lock);
    return g_icon;
}

BOOL ChangeImage(HICON icon) {
    NOTIFYICONDATAW data = IconData(g_window.load(), NIF_ICON);
    data.hIcon = icon;
    return ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

std::int32_t Init(EventCallback callback) {
    std::uint32_t generation = 0;
    {
        std::lock_guard<std::mutex> guard(g_tray_lock);
        if (g_state != TrayState::kNone) return -1;  // a tray is starting or running
        g_state = TrayState::kStarting;
        generation = g_generation;
    }
    // No thread: no tray is starting after all (unless a core_uninitTray came meanwhile).
    const auto abandon = [generation] {
        std::lock_guard<std::mutex> guard(g_tray_lock);
        if (generation == g_generation) g_state = TrayState::kNone;
    };
    // The thread keeps the library loaded until it has left the library's code: the client
    // may unload it right after core_uninitTray, which does not wait for the thread.
    wincore::UniqueHandle thread;
    try {
        thread = wincore::StartModuleThread([callback, generation] { return RunTray(callback, generation); });
    } catch (...) {
        abandon();
        throw;
    }
    if (!thread) {
        abandon();
        return -1;  // no tray and no event will follow
    }
    return 0;
}

std::int32_t Uninit() {
    HWND window = nullptr;
    {
        // A tray thread still making its window sees the new generation and stays away;
        // one that is running takes no callback from here on. A call it has taken already
        // goes on: it is not waited for (it may be waiting for this very thread).
        std::lock_guard<std::mutex> guard(g_tray_lock);
        ++g_generation;
        g_state = TrayState::kNone;
        window = g_window.exchange(nullptr);
        g_callback = nullptr;
    }
    if (window) {
        DeleteIcon(window);
        ::PostMessageW(window, WM_QUIT, 0, 0);
    }
    // No flashing outlives the tray: a timer procedure of ours must not run after the
    // client unloads us.
    EndFlashTimer();
    return 0;
}

bool SetIconFromFile(const wchar_t* path) {
    UseIcon(IconFromPictureFile(path));
    return true;
}

bool SetIconFromBase64(const char* text) {
    const auto bytes = DecodeTrayBase64(text ? std::string_view(text) : std::string_view());
    if (!bytes) return false;
    HICON icon = nullptr;
    if (!IconFromPictureBytes(*bytes, icon)) return false;
    UseIcon(icon);
    return true;
}

std::int32_t SetTip(const wchar_t* tip) {
    std::wstring text = tip ? tip : L"";  // copied first: when that fails, nothing changed
    NOTIFYICONDATAW data = IconData(g_window.load(), NIF_TIP);
    CopyTip(data, text);
    {
        std::lock_guard<std::mutex> guard(g_icon_lock);
        g_tip.swap(text);
    }
    return ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

std::int32_t Show() {
    NOTIFYICONDATAW data;
    SharedIcon icon;  // kept until the shell has it
    {
        std::lock_guard<std::mutex> guard(g_icon_lock);
        icon = g_icon;
        data = AddData(g_window.load(), icon.get(), g_tip);
    }
    return ::Shell_NotifyIconW(NIM_ADD, &data);
}

std::int32_t Hide() {
    HWND window = g_window.load();
    return window ? DeleteIcon(window) : 0;
}

}  // namespace hostutil::tray
