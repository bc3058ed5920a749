// The about box: everything it shows comes from the program's version resource, so
// the box and the file's properties never disagree.

#include "about_dlg.h"

#include <vector>

#include "resource.h"

std::wstring ReadOwnVersionText(const wchar_t* name) {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A result equal to MAX_PATH means the path was cut off, so it can't be used to find the
    // program's file.
    if (n == 0 || n >= MAX_PATH) return {};
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path, &handle);
    if (size == 0) return {};
    std::vector<BYTE> block(size + 1, 0);
    if (!::GetFileVersionInfoW(path, 0, size, block.data())) return {};
    // The language and code page part is fixed, so texts stored only under another block give an
    // empty result.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.data(), key.c_str(), &value, &length) || !value || length == 0) return {};
    const auto* text = static_cast<const wchar_t*>(value);
    // The length counts characters and includes the terminator, which wcsnlen drops: "1.0" is
    // reported as 4 and gives a string of 3.
    return std::wstring(text, ::wcsnlen(text, length));
}

CAboutDlg::CAboutDlg(HWND parent) : Dialog(IDD_ABOUTBOX, parent) {}

BOOL CAboutDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    std::wstring name = ReadOwnVersionText(L"FileDescription");
    if (name.empty()) name = L"Update";
    const std::wstring version = ReadOwnVersionText(L"FileVersion");
    ::SetDlgItemTextW(m_hWnd, IDC_ABOUT_NAME, name.c_str());
    ::SetDlgItemTextW(m_hWnd, IDC_ABOUT_VERSION, (L"版本 " + version).c_str());
    ::SetDlgItemTextW(m_hWnd, IDC_ABOUT_COPYRIGHT, ReadOwnVersionText(L"LegalCopyright").c_str());
    return TRUE;
}
