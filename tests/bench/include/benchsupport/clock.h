#pragma once
// The performance counter: one clock for every process of the machine (Windows' and
// Wine's alike), so a span can begin in one process and end in another.

#include <cstdint>

#include <windows.h>

namespace benchsupport {

inline std::int64_t Ticks() {
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return t.QuadPart;
}

inline double TicksToMs(std::int64_t ticks) {
    static const double per_ms = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    return static_cast<double>(ticks) / per_ms;
}

}  // namespace benchsupport
