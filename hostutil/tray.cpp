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

// Shared between the client's threads and the tray thread: each a single value,
// written and read whole.
std::atomic<HWND> g_window{nullptr};
std::atomic<EventCallback> g_callback{nullptr};
// Orders a starting tray thread against core_initTray and core_uninitTray: the thread
// publishes its window, callback and icon only if no core_uninitTray came after the
// core_initTray that started it (the generation it was given is still current). One tray
// per process: a core_initTray while a tray is starting or running is refused, since a
// second thread would make a second window and icon that no core_uninitTray ends.
enum class TrayState { kNone, kStarting, kRunning };
std::mutex g_start_lock;
std::uint32_t g_generation = 0;        // under g_start_lock; moved on by every core_uninitTray
TrayState g_state = TrayState::kNone;  // under g_start_lock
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
// Tray thread only.
UINT g_taskbar_created = 0;
bool g_hovering = false;
std::string g_event_text;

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

void Deliver(HWND window, std::int32_t code) {
    const EventCallback callback = g_callback.load();
    if (!callback) return;
    const RECT r = IconRect(window);
    g_event_text = PositionText(r.left, r.top, r.right, r.bottom);
    callback(code, g_event_text.c_str());
}

void HoverCheck(HWND window);
void CALLBACK HoverTick(HWND window, UINT, UINT_PTR, DWORD) { HoverCheck(window); }

void HoverCheck(HWND window) {
    if (!window) return;
    POINT pointer{};
    ::GetCursorPos(&pointer);
    const RECT rect = IconRect(window);
    if (::PtInRect(&rect, pointer)) {
        if (!g_hovering) {
            ::SetTimer(window, kHoverTimer, 100, HoverTick);
            Deliver(window, WM_MOUSEHOVER);
        }
        g_hovering = true;
    } else {
        if (g_hovering) {
            ::KillTimer(window, kHoverTimer);
            Deliver(window, WM_MOUSELEAVE);
        }
        g_hovering = false;
    }
}

LRESULT CALLBACK TrayWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CREATE) {
        g_taskbar_created = ::RegisterWindowMessageW(L"TaskbarCreated");
    } else if (message == kNotifyMessage) {
        const auto mouse = static_cast<std::int32_t>(LOWORD(lparam));
        if (mouse == WM_MOUSEMOVE)
            HoverCheck(window);
        else
            Deliver(window, mouse);
    } else if (g_taskbar_created != 0 && message == g_taskbar_created) {
        // The shell restarted: our icon is gone from it.
        AddDefaultIcon(window);
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

DWORD RunTray(EventCallback callback, std::uint32_t generation) {
    const HMODULE module = wincore::ThisModule();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TrayWindowProc;
    wc.hInstance = module;
    wc.lpszClassName = kClassName;
    const ATOM atom = ::RegisterClassExW(&wc);  // fails when it exists: that class is used
    HWND window = ::CreateWindowExW(0, kClassName, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, module, nullptr);
    bool current = false;
    {
        // core_uninitTray may have come while the window was being made (the first window
        // of a process can take long): then the tray stays gone.
        std::lock_guard<std::mutex> guard(g_start_lock);
        current = generation == g_generation;
        if (current && window) {
            g_state = TrayState::kRunning;
            g_window.store(window);
            g_callback.store(callback);
            AddDefaultIcon(window);
        } else if (current) {
            g_state = TrayState::kNone;  // no tray came of it: the client may try again
        }
    }
    if (!current) {
        if (window) ::DestroyWindow(window);
        return 0;
    }
    if (!window) {
        if (callback) callback(404, std::to_string(atom).c_str());
        return 0;
    }
    // Read again: a core_uninitTray right after the icon was added clears it.
    if (const EventCallback announce = g_callback.load()) announce(200, "");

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
        std::lock_guard<std::mutex> guard(g_start_lock);
        if (g_state != TrayState::kNone) return -1;  // a tray is starting or running
        g_state = TrayState::kStarting;
        generation = g_generation;
    }
    // No thread: no tray is starting after all (unless a core_uninitTray came meanwhile).
    const auto abandon = [generation] {
        std::lock_guard<std::mutex> guard(g_start_lock);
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
        // A tray thread still making its window sees the new generation and stays away.
        std::lock_guard<std::mutex> guard(g_start_lock);
        ++g_generation;
        g_state = TrayState::kNone;
        window = g_window.exchange(nullptr);
        g_callback.store(nullptr);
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
