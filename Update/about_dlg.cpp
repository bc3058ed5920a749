// The about box: everything it shows comes from the program's version resource, so
// the box and the file's properties never disagree.

#include "about_dlg.h"

#include <string>

#include "resource.h"
#include "version_resource.h"

namespace update {

CAboutDlg::CAboutDlg(HWND parent) : Dialog(IDD_ABOUTBOX, parent) {}

BOOL CAboutDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    const OwnVersionResource resource;
    const auto text = [&resource](const wchar_t* name) { return resource.Text(name).value_or(std::wstring()); };
    std::wstring name = text(L"FileDescription");
    if (name.empty()) name = L"Update";
    const std::wstring version = text(L"FileVersion");
    ::SetDlgItemTextW(m_hWnd, IDC_ABOUT_NAME, name.c_str());
    ::SetDlgItemTextW(m_hWnd, IDC_ABOUT_VERSION, (L"版本 " + version).c_str());
    ::SetDlgItemTextW(m_hWnd, IDC_ABOUT_COPYRIGHT, text(L"LegalCopyright").c_str());
    return TRUE;
}

}  // namespace update
