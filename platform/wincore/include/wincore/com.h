#pragma once
// One reference of a COM object (a stream, a picture), released with its owner; memory
// COM's allocator handed out (CoTaskMem) and BSTRs, freed with theirs; COM on a thread
// for one scope. Users link ole32 (and oleaut32 for BSTRs).

#include <windows.h>
#include <objidl.h>
#include <oleauto.h>

#include "wincore/unique_resource.h"

namespace wincore {

template <typename T>
inline void ReleaseComObject(T* p) noexcept {
    p->Release();
}

// put() hands out the address for a creating call's out-parameter (releasing what is
// held first); get() lends the pointer without adding a reference.
template <typename T>
using ComPtr = UniqueResource<NullTraits<T*, ReleaseComObject<T>>>;

using UniqueStream = ComPtr<IStream>;

inline void FreeCoTaskMem(void* p) noexcept { ::CoTaskMemFree(p); }
// A block from COM's task allocator (a known folder's path, an item ID list, a text a
// COM call returned): `T` is the pointer type the call writes, put() its out-parameter.
template <typename T>
using UniqueCoTaskMem = UniqueResource<NullTraits<T, FreeCoTaskMem>>;

inline void FreeBstr(BSTR s) noexcept { ::SysFreeString(s); }
using UniqueBstr = UniqueResource<NullTraits<BSTR, FreeBstr>>;

// COM on the calling thread, apartment-threaded (what the shell's objects need), for one
// scope. Undone only when this scope was the one that started it: a thread already in
// COM keeps what it had.
class ComApartment {
public:
    ComApartment() noexcept : m_hr(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComApartment() {
        if (SUCCEEDED(m_hr)) ::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT m_hr;
};

}  // namespace wincore
