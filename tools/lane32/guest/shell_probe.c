/* Asks the desktop process for the shell's window list, the first step of the route the
   updater starts the client by (as the signed-in user, through the desktop shell). Prints
   the result; exits 0 when the desktop serves it. A Wine session whose RpcSs did not start
   never serves it (REGDB_E_CLASSNOTREG or REGDB_E_KEYMISSING until the session ends). */
#define COBJMACROS
#include <windows.h>
#include <exdisp.h>
#include <stdio.h>

int main(void) {
    HRESULT hr = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    if (FAILED(hr)) {
        printf("CoInitializeEx 0x%08lX\n", (unsigned long)hr);
        return 1;
    }
    IShellWindows* windows = NULL;
    hr = CoCreateInstance(&CLSID_ShellWindows, NULL, CLSCTX_LOCAL_SERVER, &IID_IShellWindows, (void**)&windows);
    printf("ShellWindows 0x%08lX\n", (unsigned long)hr);
    if (windows) IShellWindows_Release(windows);
    CoUninitialize();
    return SUCCEEDED(hr) ? 0 : 1;
}
