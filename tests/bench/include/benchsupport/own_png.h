#pragma once
// A "PNG" resource of the running program decoded by GDI+, in the fewest plain steps: the
// bare programs the benchmarks measure against load their pictures so.

#include <cstring>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "wincore/gdiplus.h"

namespace benchsupport {

inline wincore::ImagePtr LoadOwnPng(int id) {
    HMODULE self = ::GetModuleHandleW(nullptr);
    HRSRC res = ::FindResourceW(self, MAKEINTRESOURCEW(id), L"PNG");
    const DWORD size = res ? ::SizeofResource(self, res) : 0;
    const void* bytes = res ? ::LockResource(::LoadResource(self, res)) : nullptr;
    HGLOBAL block = bytes ? ::GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
    if (!block) return nullptr;
    std::memcpy(::GlobalLock(block), bytes, size);
    ::GlobalUnlock(block);
    IStream* stream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(block, TRUE, &stream))) {
        ::GlobalFree(block);
        return nullptr;
    }
    wincore::ImagePtr image(Gdiplus::Image::FromStream(stream));
    stream->Release();  // the image holds its own reference
    return image;
}

}  // namespace benchsupport
