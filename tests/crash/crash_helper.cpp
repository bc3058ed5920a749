// Crashes on purpose, so the suite shows that a crashing test program fails under the
// host that runs it (under Wine the prefix must carry no crash debugger, which would end
// the program with exit code 0).
//   crash_helper ok       ends normally (the helper itself runs)
//   crash_helper thread   a worker thread faults while the main thread waits for it
//   crash_helper exit     the program faults after main returned 0 (an atexit handler)

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <windows.h>

namespace {

void Fault() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

DWORD WINAPI FaultingThread(void*) {
    Fault();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "ok") == 0) {
        return 0;
    }
    if (std::strcmp(mode, "thread") == 0) {
        HANDLE thread = ::CreateThread(nullptr, 0, FaultingThread, nullptr, 0, nullptr);
        if (thread == nullptr) {
            return 0;  // no crash to show: the test, which expects a failure, fails
        }
        ::WaitForSingleObject(thread, 30000);
        ::CloseHandle(thread);
        return 0;
    }
    if (std::strcmp(mode, "exit") == 0) {
        std::atexit(Fault);
        return 0;
    }
    std::fprintf(stderr, "usage: crash_helper ok|thread|exit\n");
    return 0;
}
