#pragma once
// CAboutDlg: the about box of the system menu's about item: the program's name, its
// version from its own version resource, and the copyright line.

#include <windows.h>

#include "appframe/appframe.h"

namespace update {

class CAboutDlg : public appframe::Dialog {
public:
    explicit CAboutDlg(HWND parent);

protected:
    BOOL OnInitDialog() override;
};

}  // namespace update
