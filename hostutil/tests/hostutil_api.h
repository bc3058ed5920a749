#pragma once
// hostutil.dll loaded by file name, as the client loads it, with every export found by
// name.

#include "hostutil.h"
#include "testsupport/library.h"

namespace hostutil_test {

#define HOSTUTIL_EXPORT(name) decltype(&::name) name = lib.Get<decltype(&::name)>(#name)

struct Hostutil {
    testsupport::Library lib{L"hostutil.dll"};
    HOSTUTIL_EXPORT(getWindowInfo);
    HOSTUTIL_EXPORT(getProcessInfo);
    HOSTUTIL_EXPORT(killProcess);
    HOSTUTIL_EXPORT(killProcessById);
    HOSTUTIL_EXPORT(openProcess);
    HOSTUTIL_EXPORT(waitProcess);
    HOSTUTIL_EXPORT(GetMacAddress);
    HOSTUTIL_EXPORT(addDllDirectory);
    HOSTUTIL_EXPORT(createSharedMemory);
    HOSTUTIL_EXPORT(openSharedMemory);
    HOSTUTIL_EXPORT(writeSharedMemory);
    HOSTUTIL_EXPORT(readSharedMemory);
    HOSTUTIL_EXPORT(closeSharedMemory);
    HOSTUTIL_EXPORT(core_initTray);
    HOSTUTIL_EXPORT(core_uninitTray);
    HOSTUTIL_EXPORT(core_SetTrayIconFromFile);
    HOSTUTIL_EXPORT(core_SetTrayIconFromBase64);
    HOSTUTIL_EXPORT(core_SetTrayIconTip);
    HOSTUTIL_EXPORT(core_ShowIcon);
    HOSTUTIL_EXPORT(core_HideIcon);
    HOSTUTIL_EXPORT(core_flicker);
    HOSTUTIL_EXPORT(pipclient);
    HOSTUTIL_EXPORT(initOverlay);
    HOSTUTIL_EXPORT(presentOverlay);
    HOSTUTIL_EXPORT(uninitOverlay);
};

#undef HOSTUTIL_EXPORT

}  // namespace hostutil_test
