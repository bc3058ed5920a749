// Starting something for the signed-in user through the desktop shell.

#include "user_start.h"

#include <exdisp.h>
#include <oleauto.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include <memory>
#include <mutex>
#include <vector>

#include "appframe/thread.h"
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
// shell's process, so what it starts runs there. Every interface the shell hands back is
// checked before it is used: a success with no pointer is a failure here.
HRESULT DesktopShellDispatch(wincore::ComPtr<IShellDispatch2>& out) {
    wincore::ComPtr<IShellWindows> windows;
    HRESULT hr = ::CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                    reinterpret_cast<void**>(windows.put()));
    if (FAILED(hr)) return hr;
    if (!windows) return E_NOINTERFACE;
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
    if (!services) return E_NOINTERFACE;
    wincore::ComPtr<IShellBrowser> browser;
    hr = services.get()->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, reinterpret_cast<void**>(browser.put()));
    if (FAILED(hr)) return hr;
    if (!browser) return E_NOINTERFACE;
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
    if (!folderView) return E_NOINTERFACE;
    wincore::ComPtr<IDispatch> application;
    hr = folderView.get()->get_Application(application.put());
    if (FAILED(hr)) return hr;
    if (!application) return E_NOINTERFACE;
    hr = application.get()->QueryInterface(IID_IShellDispatch2, reinterpret_cast<void**>(out.put()));
    if (FAILED(hr)) return hr;
    return out ? S_OK : E_NOINTERFACE;
}

// The request the shell is asked on the helper thread; shared by the helper and the
// caller, which may stop waiting before the helper ends.
struct ShellRequest {
    std::wstring file, directory;
    HRESULT result = E_FAIL;
};

// The helpers that had not ended when their caller stopped waiting.
std::mutex g_lock;
std::vector<std::unique_ptr<appframe::WorkerThread>> g_waitingHelpers;

HRESULT AskShell(const ShellRequest& request) {
    const wincore::ComApartment com;
    wincore::ComPtr<IShellDispatch2> shell;
    if (const HRESULT hr = DesktopShellDispatch(shell); FAILED(hr)) return hr;

    const wincore::UniqueBstr fileText(
        ::SysAllocStringLen(request.file.data(), static_cast<UINT>(request.file.size())));
    Variant arguments, folder, verb, show;
    if (!fileText || (!request.directory.empty() && !folder.SetText(request.directory)) || !verb.SetText(L"open"))
        return E_OUTOFMEMORY;
    show.v.vt = VT_I4;
    show.v.lVal = SW_SHOWNORMAL;
    // The shell's answer about the start itself is not examined (as a ShellExecute of
    // the updater's own never was): the request has reached the user's shell.
    shell.get()->ShellExecute(fileText.get(), arguments.v, folder.v, verb.v, show.v);
    return S_OK;
}

// The helper's procedure; `param` is a heap-allocated std::shared_ptr<ShellRequest>.
UINT ShellRequestProc(LPVOID param) {
    const std::unique_ptr<std::shared_ptr<ShellRequest>> owned(static_cast<std::shared_ptr<ShellRequest>*>(param));
    ShellRequest& request = **owned;
    request.result = AskShell(request);
    return 0;
}
}  // namespace

HRESULT StartForSignedInUser(const std::wstring& file, const std::wstring& directory, DWORD deadlineMs) {
    auto request = std::make_shared<ShellRequest>();
    request->file = file;
    request->directory = directory;
    auto* param = new std::shared_ptr<ShellRequest>(request);
    std::unique_ptr<appframe::WorkerThread> helper = appframe::BeginThread(&ShellRequestProc, param);
    if (!helper) {
        const DWORD error = ::GetLastError();
        delete param;
        return HRESULT_FROM_WIN32(error);
    }
    // The result is read only once the helper has ended (its thread's end orders it).
    if (helper->Join(deadlineMs)) return request->result;
    const std::lock_guard<std::mutex> hold(g_lock);
    g_waitingHelpers.push_back(std::move(helper));
    return kShellNoAnswer;
}

bool ShellRequestPending() {
    const std::lock_guard<std::mutex> hold(g_lock);
    for (const auto& helper : g_waitingHelpers)
        if (!helper->Join(0)) return true;
    return false;
}

void InitComSecurity() {
    // The process's COM: its first use, on the dialog's thread, which keeps it.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IDENTIFY, nullptr,
                           EOAC_NO_CUSTOM_MARSHAL, nullptr);
}

}  // namespace update
