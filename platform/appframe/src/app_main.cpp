// The entry point of programs built on appframe. Kept in its own object file so the
// linker takes it only into programs (a DLL never references wWinMain).
#include "appframe/app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    appframe::App* app = appframe::App::Current();
    if (!app) return 1;
    return app->Run(instance, ::GetCommandLineW());
}
