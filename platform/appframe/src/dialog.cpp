#include "appframe/dialog.h"

#include "appframe/module.h"
#include "wincore/export_guard.h"

namespace appframe {
namespace {
constexpr wchar_t kObjectProp[] = L"appframe.Wnd";

// Messages whose result a dialog procedure returns directly instead of through
// DWLP_MSGRESULT.
// Ends a dialog that cannot run: its modal loop also ends when the window is destroyed.
void EndAtOnce(HWND hwnd) noexcept {
    if (!::EndDialog(hwnd, -1)) ::DestroyWindow(hwnd);
}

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
    // A modal loop also ends when its window is destroyed: a dialog that could not be
    // ended is never left on screen with nothing to end it.
    if (m_hWnd && !::EndDialog(m_hWnd, result)) ::DestroyWindow(m_hWnd);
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

// Window procedures are called by the system, whose frames no C++ exception may unwind:
// a handler that throws (no memory for a text, say) leaves its message to the default
// handling, and a dialog whose initialisation threw ends at once (DoModal gives -1).
INT_PTR CALLBACK Dialog::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Dialog* self;
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<Dialog*>(lParam);
        // Without its property no later message reaches the object, nor could anything
        // end the dialog: it ends at once.
        if (!::SetPropW(hwnd, kObjectProp, self)) {
            EndAtOnce(hwnd);
            return FALSE;
        }
        self->m_hWnd = hwnd;
        self->m_current = {msg, wParam, lParam};
        try {
            return self->OnInitDialog();
        } catch (...) {
            EndAtOnce(hwnd);
            return FALSE;
        }
    }
    self = static_cast<Dialog*>(FromHandle(hwnd));
    if (!self) return FALSE;

    const auto saved = self->m_current;
    self->m_current = {msg, wParam, lParam};
    LRESULT result = 0;
    const bool handled = wincore::GuardedCall(false, [&] {
        if (self->DispatchToMap(msg, wParam, lParam, &result)) return true;
        if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return false;
        if (LOWORD(wParam) == IDOK) {
            self->OnOK();
            return true;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            self->OnCancel();
            return true;
        }
        return false;
    });
    if (msg == WM_DESTROY) wincore::GuardedCall([&] { self->OnDestroy(); });
    self->m_current = saved;
    if (msg == WM_NCDESTROY) {
        ::RemovePropW(hwnd, kObjectProp);
        self->m_hWnd = nullptr;
        wincore::GuardedCall([&] { self->PostNcDestroy(); });
        return FALSE;
    }
    if (!handled) return FALSE;
    if (ReturnsDirectly(msg)) return static_cast<INT_PTR>(result);
    ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}

}  // namespace appframe
