#pragma once
// Shell handles: a WM_DROPFILES drop, finished with DragFinish on every path. Users
// link shell32.

#include <windows.h>
#include <shellapi.h>

#include "wincore/unique_resource.h"

namespace wincore {

inline void FinishDrop(HDROP d) noexcept { ::DragFinish(d); }

using UniqueHDrop = UniqueResource<NullTraits<HDROP, FinishDrop>>;

}  // namespace wincore
