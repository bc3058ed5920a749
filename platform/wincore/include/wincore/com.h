#pragma once
// One reference of a COM object (a stream, a picture), released with its owner.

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

}  // namespace wincore
