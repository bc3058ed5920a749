#include "appframe/dialog.h"

#include "appframe/module.h"

namespace appframe {
namespace {
constexpr wchar_t kObjectProp[] = L"appframe.Wnd";

// Messages whose result a dialog procedure returns directly instead of through
// DWLP_MSGRESULT.
bool ReturnsDirectly(UINT msg) noexcept {
    switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG: return true;
    default: return false;
    }
}
}  // namespace

void DataExchange::Control(int id, Wnd& control) noexcept {
    if (!control.GetSafeHwnd()) control.SubclassDlgItem(static_cast<UINT>(id), m_dialog);
}

Dialog::~Dialog() {
    // A dialog still on screen when its object dies must no longer reach it.
    if (m_hWnd) {
        ::RemovePropW(m_hWnd, kObjectProp);
        m_hWnd = nullptr;
    }
}

const MessageMap* Dialog::GetThisMessageMap() {
    static const MessageMap map{&Wnd::GetThisMessageMap, nullptr, 0};
    return &map;
}

INT_PTR Dialog::DoModal() {
    return ::DialogBoxParamW(ResourceModule(), MAKEINTRESOURCEW(m_templateId), m_parent, &Dialog::DialogProc,
                             reinterpret_cast<LPARAM>(this));
}

void Dialog::EndDialog(INT_PTR result) noexcept {
    if (m_hWnd) ::EndDialog(m_hWnd, result);
}

BOOL Dialog::OnInitDialog() {
    DataExchange dx(m_hWnd);
    DoDataExchange(dx);
    return TRUE;
}

LRESULT Dialog::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The system's own answer, for handlers that refine it (for example WM_NCHITTEST).
    return ::DefWindowProcW(m_hWnd, msg, wParam, lParam);
}

INT_PTR CALLBACK Dialog::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Dialog* self;
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<Dialog*>(lParam);
        self->m_hWnd = hwnd;
        ::SetPropW(hwnd, kObjectProp, self);
        self->m_current = {msg, wParam, lParam};
        return self->OnInitDialog();
    }
    self = static_cast<Dialog*>(FromHandle(hwnd));
    if (!self) return FALSE;

    const auto saved = self->m_current;
    self->m_current = {msg, wParam, lParam};
    LRESULT result = 0;
    bool handled = self->DispatchToMap(msg, wParam, lParam, &result);
    if (!handled && msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDOK) {
            self->OnOK();
            handled = true;
        } else if (LOWORD(wParam) == IDCANCEL) {
            self->OnCancel();
            handled = true;
        }
    }
    if (msg == WM_DESTROY) self->OnDestroy();
    self->m_current = saved;
    if (msg == WM_NCDESTROY) {
        ::RemovePropW(hwnd, kObjectProp);
        self->m_hWnd = nullptr;
        self->PostNcDestroy();
        return FALSE;
    }
    if (!handled) return FALSE;
    if (ReturnsDirectly(msg)) return static_cast<INT_PTR>(result);
    ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}

}  // namespace appframe
