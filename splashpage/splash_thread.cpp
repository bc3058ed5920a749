#include "splash_thread.h"

#include <windows.h>

#include "splash_dialog.h"
#include "splash_registry.h"
#include "wincore/module_thread.h"

namespace splashpage {

std::uintptr_t StartSplashThread() {
    auto& registry = SplashRegistry::Instance();
    const std::uint64_t id = registry.BeginStart();
    if (id == 0) return 0;

    // The thread holds a reference on the library, so a client that unloads it while the
    // splash still runs does not pull the code from under this thread.
    wincore::UniqueHandle thread = wincore::StartModuleThread([id] {
        {
            CsplashpageDlg dlg(id);
            dlg.DoModal();
        }  // pictures released, GDI+ shut down, dialog gone
        SplashRegistry::Instance().ThreadEnded(id);
        return 0;
    });
    if (!thread) {
        registry.AbortStart(id);
        return 0;
    }
    return reinterpret_cast<std::uintptr_t>(thread.release());
}

}  // namespace splashpage
