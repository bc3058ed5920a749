#include "splash_thread.h"

#include <windows.h>

#include "splash_dialog.h"
#include "splash_registry.h"

namespace splashpage {
namespace {

struct ThreadStart {
    std::uint64_t id;
    HMODULE self;
};

DWORD WINAPI SplashThread(LPVOID param) {
    const ThreadStart start = *static_cast<ThreadStart*>(param);
    delete static_cast<ThreadStart*>(param);
    SplashRegistry::SetThreadSplashId(start.id);
    {
        CsplashpageDlg dlg;
        dlg.DoModal();
    }  // pictures released, GDI+ shut down, dialog gone
    SplashRegistry::Instance().ThreadEnded(start.id);
    // The thread held a reference on the library, so a client that unloads it while the
    // splash still runs does not pull the code from under this thread.
    ::FreeLibraryAndExitThread(start.self, 0);
}

}  // namespace

std::uintptr_t StartSplashThread() {
    auto& registry = SplashRegistry::Instance();
    const std::uint64_t id = registry.BeginStart();
    if (id == 0) return 0;

    HMODULE self = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                              reinterpret_cast<LPCWSTR>(&StartSplashThread), &self)) {
        registry.AbortStart(id);
        return 0;
    }
    auto* start = new ThreadStart{id, self};
    HANDLE thread = ::CreateThread(nullptr, 0, SplashThread, start, 0, nullptr);
    if (!thread) {
        delete start;
        ::FreeLibrary(self);
        registry.AbortStart(id);
        return 0;
    }
    return reinterpret_cast<std::uintptr_t>(thread);
}

}  // namespace splashpage
