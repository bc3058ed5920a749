#pragma once
// One reference of a COM object (a stream, a picture), released with its owner; COM on
// a thread for one scope.

#include <windows.h>
#include <objidl.h>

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
