// The client's side of the splash's first-frame benchmark: loads splashpage.dll by file
// name as the client does, takes the performance counter, calls ShowDialog, and closes the
// splash once the harness's event is set; then prints where its span began.
//   splash_start_client <name of the close event>

#include <cstdio>

#include <windows.h>

#include "benchsupport/clock.h"
#include "testsupport/library.h"
#include "wincore/unique_resource.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const wincore::UniqueHandle close(::OpenEventW(SYNCHRONIZE, FALSE, argv[1]));
    testsupport::Library lib(L"splashpage.dll");
    auto ShowDialog = lib.Get<uintptr_t (*)()>("ShowDialog");
    auto CloseDialog = lib.Get<intptr_t (*)()>("CloseDialog");

    const std::int64_t start = benchsupport::Ticks();
    const wincore::UniqueHandle thread(reinterpret_cast<HANDLE>(ShowDialog()));
    if (!thread || !close) return 1;
    ::WaitForSingleObject(close.get(), 60000);
    CloseDialog();
    ::WaitForSingleObject(thread.get(), 10000);
    std::printf("start %lld\n", static_cast<long long>(start));
    return 0;
}
