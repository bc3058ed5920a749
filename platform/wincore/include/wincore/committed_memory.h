#pragma once
// How much of a mapped view can be touched. Another process may create a named mapping
// with SEC_RESERVE: a view of it maps reserved pages that fault on the first access. A
// view is checked once, before use; committed pages of a view cannot be decommitted.

#include <cstddef>

#include <windows.h>

namespace wincore {

struct ViewExtent {
    std::size_t size = 0;       // the whole view, in pages
    std::size_t committed = 0;  // from its start up to the first page that cannot be touched
    bool fully_committed() const noexcept { return size != 0 && committed == size; }
};

// Walks the regions of the view that starts at `base` (a MapViewOfFile result).
inline ViewExtent MeasureView(const void* base) noexcept {
    ViewExtent extent;
    bool touchable = true;
    const auto* at = static_cast<const unsigned char*>(base);
    for (;;) {
        MEMORY_BASIC_INFORMATION info{};
        if (!::VirtualQuery(at, &info, sizeof info) || info.AllocationBase != base || info.State == MEM_FREE)
            return extent;
        touchable = touchable && info.State == MEM_COMMIT && (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) == 0;
        extent.size += info.RegionSize;
        if (touchable) extent.committed += info.RegionSize;
        at += info.RegionSize;  // RegionSize counts from the page of `at`; views start on a page
    }
}

// True when the first `size` bytes of the view at `base` can be touched.
inline bool IsCommitted(const void* base, std::size_t size) noexcept { return MeasureView(base).committed >= size; }

}  // namespace wincore
