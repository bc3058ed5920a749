// A DLL that links appframe, as the splash library does: the framework's resource
// functions must name this DLL, not the program that loaded it.
#include <windows.h>

#include "appframe/appframe.h"

extern "C" __declspec(dllexport) HINSTANCE __cdecl ModuleOfFramework() { return appframe::ThisModule(); }

extern "C" __declspec(dllexport) int __cdecl LoadText(wchar_t* out, int size) {
    const std::wstring text = appframe::LoadResString(201);
    lstrcpynW(out, text.c_str(), size);
    return static_cast<int>(text.size());
}

extern "C" __declspec(dllexport) DWORD __cdecl PictureSize() { return appframe::FindResourceBytes(300, L"PNG").size; }
