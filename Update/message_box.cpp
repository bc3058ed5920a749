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

void ShowMessage(const wchar_t* format, ...) {
    wchar_t text[1024];
    va_list args;
    va_start(args, format);
    std::vswprintf(text, sizeof(text) / sizeof(text[0]), format, args);
    va_end(args);
    if (g_uiThread != 0 && ::GetCurrentThreadId() == g_uiThread)
        appframe::AppMessageBox(text, MB_OK);  // owned by the dialog when it exists
    else
        ::MessageBoxW(nullptr, text, g_messageTitle, MB_OK);
}

}  // namespace update
