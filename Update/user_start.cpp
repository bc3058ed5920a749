// Starting something for the signed-in user through the desktop shell.

#include "user_start.h"

#include <exdisp.h>
#include <oleauto.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include "wincore/com.h"

namespace update {

namespace {
// A VARIANT cleared with its scope.
struct Variant {
    VARIANT v;
    Variant() noexcept { ::VariantInit(&v); }
    ~Variant() { ::VariantClear(&v); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    // A text; false when it cannot be allocated.
    bool SetText(const std::wstring& text) noexcept {
        ::VariantClear(&v);
        BSTR s = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!s) return false;
        v.vt = VT_BSTR;
        v.bstrVal = s;
        return true;
    }
};

// The desktop's IShellDispatch2: the shell's own automation object, living in the
// shell's process, so what it starts runs there.
HRESULT DesktopShellDispatch(wincore::ComPtr<IShellDispatch2>& out) {
    wincore::ComPtr<IShellWindows> windows;
    HRESULT hr = ::CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                    reinterpret_cast<void**>(windows.put()));
    if (FAILED(hr)) return hr;
    Variant location, root;
    location.v.vt = VT_I4;
    location.v.lVal = CSIDL_DESKTOP;
    long hwnd = 0;
    wincore::ComPtr<IDispatch> desktop;
    hr = windows.get()->FindWindowSW(&location.v, &root.v, SWC_DESKTOP, &hwnd, SWFO_NEEDDISPATCH, desktop.put());
    if (hr != S_OK || !desktop) return FAILED(hr) ? hr : HRESULT_FROM_WIN32(ERROR_NOT_FOUND);  // S_FALSE: no desktop
    wincore::ComPtr<IServiceProvider> services;
    hr = desktop.get()->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(services.put()));
    if (FAILED(hr)) return hr;
    wincore::ComPtr<IShellBrowser> browser;
    hr = services.get()->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, reinterpret_cast<void**>(browser.put()));
    if (FAILED(hr)) return hr;
    wincore::ComPtr<IShellView> view;
    hr = browser.get()->QueryActiveShellView(view.put());
    if (FAILED(hr)) return hr;
    if (!view) return E_NOINTERFACE;
    wincore::ComPtr<IDispatch> background;
    hr = view.get()->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, reinterpret_cast<void**>(background.put()));
    if (FAILED(hr)) return hr;
    if (!background) return E_NOINTERFACE;
    wincore::ComPtr<IShellFolderViewDual> folderView;
    hr = background.get()->QueryInterface(IID_IShellFolderViewDual, reinterpret_cast<void**>(folderView.put()));
    if (FAILED(hr)) return hr;
    wincore::ComPtr<IDispatch> application;
    hr = folderView.get()->get_Application(application.put());
    if (FAILED(hr)) return hr;
    if (!application) return E_NOINTERFACE;
    return application.get()->QueryInterface(IID_IShellDispatch2, reinterpret_cast<void**>(out.put()));
}
}  // namespace

HRESULT StartForSignedInUser(const std::wstring& file, const std::wstring& directory) {
    const wincore::ComApartment com;
    wincore::ComPtr<IShellDispatch2> shell;
    if (const HRESULT hr = DesktopShellDispatch(shell); FAILED(hr)) return hr;

    const wincore::UniqueBstr fileText(::SysAllocStringLen(file.data(), static_cast<UINT>(file.size())));
    Variant arguments, folder, verb, show;
    if (!fileText || (!directory.empty() && !folder.SetText(directory)) || !verb.SetText(L"open")) return E_OUTOFMEMORY;
    show.v.vt = VT_I4;
    show.v.lVal = SW_SHOWNORMAL;
    // The shell's answer about the start itself is not examined (as a ShellExecute of
    // the updater's own never was): the request has reached the user's shell.
    shell.get()->ShellExecute(fileText.get(), arguments.v, folder.v, verb.v, show.v);
    return S_OK;
}

}  // namespace update
