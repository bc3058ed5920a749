#pragma once
// CAboutDlg: the about box of the system menu's about item: the program's name, its
// version from its own version resource, and the copyright line.

#include <string>

#include <windows.h>

#include "appframe/appframe.h"

class CAboutDlg : public appframe::Dialog {
public:
    explicit CAboutDlg(HWND parent);

protected:
    BOOL OnInitDialog() override;
};

// A text of this program's own version resource ("\StringFileInfo\080404b0\<name>");
// empty when the program has no such text.
std::wstring ReadOwnVersionText(const wchar_t* name);
