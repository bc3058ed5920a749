#include "appframe/module.h"

#include <atomic>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace appframe {
namespace {
std::atomic<HINSTANCE> g_resourceModule{nullptr};
}

HINSTANCE ThisModule() noexcept { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

HINSTANCE ResourceModule() noexcept {
    HINSTANCE m = g_resourceModule.load();
    return m ? m : ThisModule();
}

void SetResourceModule(HINSTANCE module) noexcept { g_resourceModule.store(module); }

std::wstring LoadResString(UINT id) {
    const wchar_t* text = nullptr;
    // With a zero buffer size LoadStringW hands out a read-only pointer into the image.
    const int n = ::LoadStringW(ResourceModule(), id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 && text ? std::wstring(text, static_cast<size_t>(n)) : std::wstring();
}

ResourceBytes FindResourceBytes(UINT id, const wchar_t* type, HINSTANCE module) noexcept {
    if (!module) module = ResourceModule();
    HRSRC res = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!res) return {};
    HGLOBAL loaded = ::LoadResource(module, res);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data) return {};
    return {data, ::SizeofResource(module, res)};
}

std::wstring ModuleFileName(HINSTANCE module) {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameW(module ? module : ThisModule(), path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    return std::wstring(path, n);
}

}  // namespace appframe
