#pragma once
// The window probe (window_probe.cpp, linked into probed copies of the timed programs):
// it watches the main thread by itself; a program whose window comes from another thread
// names that thread before the thread makes its window.

#include <windows.h>

namespace benchsupport {

void ProbeThread(DWORD thread);

}  // namespace benchsupport
