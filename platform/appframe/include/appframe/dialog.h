#pragma once
// Modal dialogs from a dialog template resource of the resource module.
//
//   class CMyDlg : public appframe::Dialog {
//   public:
//       CMyDlg() : Dialog(IDD_MY) {}
//   protected:
//       void DoDataExchange(appframe::DataExchange& dx) override { dx.Control(IDC_BAR, m_bar); }
//       BOOL OnInitDialog() override { Dialog::OnInitDialog(); ...; return TRUE; }
//       APPFRAME_DECLARE_MESSAGE_MAP()
//   };
//   CMyDlg dlg; INT_PTR r = dlg.DoModal();
//
// Dispatch: a message listed in the class's message map goes to its handler and the
// handler's result is the message's result; everything else gets the dialog manager's
// default processing. IDOK and IDCANCEL commands that no map lists call OnOK() and
// OnCancel(), which end the dialog with that id.

#include <vector>

#include "appframe/window.h"

namespace appframe {

// Binds template controls to objects when the dialog initialises.
class DataExchange {
public:
    explicit DataExchange(HWND dialog) noexcept : m_dialog(dialog) {}
    // Subclasses the control `id` of the template into `control`; a missing control
    // leaves the object unbound (its GetSafeHwnd() stays null).
    void Control(int id, Wnd& control) noexcept;

private:
    HWND m_dialog;
};

class Dialog : public Wnd {
public:
    explicit Dialog(UINT templateId, HWND parent = nullptr) noexcept : m_templateId(templateId), m_parent(parent) {}
    ~Dialog() override;

    // Runs the dialog's modal loop; the value given to EndDialog, or -1 when the
    // template could not be loaded or the window could not be created.
    INT_PTR DoModal();
    void EndDialog(INT_PTR result) noexcept;

    static const MessageMap* GetThisMessageMap();
    const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }

protected:
    // Binds the controls; the base calls DoDataExchange.
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(DataExchange&) {}
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // Called on WM_DESTROY, while the child windows still exist.
    virtual void OnDestroy() {}

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    UINT m_templateId;
    HWND m_parent;
};

}  // namespace appframe
