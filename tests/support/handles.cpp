#include "testsupport/handles.h"

#include <windows.h>

namespace testsupport {

long OwnHandleCount() {
    DWORD count = 0;
    if (::GetProcessHandleCount(::GetCurrentProcess(), &count) && count > 0) return static_cast<long>(count);

    // Wine's GetProcessHandleCount always gives 0. Its system-wide handle list
    // (NtQuerySystemInformation(SystemHandleInformation)) is no way out: Wine 8's server
    // walks each process's handle table up to its last entry with an unsigned index, and
    // the table of a process that is starting (no handle yet, last entry -1) sends the
    // walk through the whole heap until the server faults; every program of the session
    // then hangs. So ask about each handle value of this process instead: handles are
    // multiples of 4, given out lowest free first, so once 1024 values in a row are free
    // no more are in use.
    long own = 0;
    int freeInARow = 0;
    for (ULONG_PTR value = 4; freeInARow < 1024; value += 4) {
        DWORD flags = 0;
        if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++own;
            freeInARow = 0;
        } else {
            ++freeInARow;
        }
    }
    return own;
}

}  // namespace testsupport
