// The updater's message boxes, with a title and an owner that are safe to use from
// the worker thread as well.

#include "message_box.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>

#include "appframe/app.h"

namespace update {

namespace {
// Fixed once at start-up, before any worker exists, and never changed or destroyed:
// a worker's message box reads nothing that the dialog's thread owns.
wchar_t g_messageTitle[MAX_PATH] = L"Update";
DWORD g_uiThread = 0;
}  // namespace

void InitMessages() {
    const std::wstring name = appframe::ProgramName();
    if (!name.empty() && name.size() < MAX_PATH) std::wcsncpy(g_messageTitle, name.c_str(), MAX_PATH - 1);
    g_uiThread = ::GetCurrentThreadId();
}

namespace {
// `format` with `args`, whole however long (a host or a path can be as long as the
// caller makes it): formatted again into a buffer twice the size until it fits.
std::wstring Format(const wchar_t* format, va_list args) {
    std::wstring text(256, L'\0');
    for (;;) {
        va_list attempt;
        va_copy(attempt, args);
        const int n = std::vswprintf(text.data(), text.size(), format, attempt);
        va_end(attempt);
        if (n >= 0 && static_cast<size_t>(n) < text.size()) {
            text.resize(static_cast<size_t>(n));
            return text;
        }
        if (text.size() >= (1u << 24)) return text.substr(0, 0);  // not a text anyone can read
        text.resize(text.size() * 2);
    }
}
}  // namespace

void ShowMessage(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const std::wstring text = Format(format, args);
    va_end(args);
    if (g_uiThread != 0 && ::GetCurrentThreadId() == g_uiThread)
        appframe::AppMessageBox(text, MB_OK);  // owned by the dialog when it exists
    else
        ::MessageBoxW(nullptr, text.c_str(), g_messageTitle, MB_OK);
}

}  // namespace update
