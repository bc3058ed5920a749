// A second client process writing frames through its own copy of camfeed.dll.
//   camfeed_second_writer <width> <height> <fill byte> <frames>
// Every frame is filled with <fill byte>. Prints "done <frames>" and exits 0.
//   camfeed_second_writer reserve <go event>
// Plays a hostile device instead: makes the frame region with its pages reserved but not
// committed (SEC_RESERVE), prints "reserved", keeps it until <go event> is set.

#include <cstdio>
#include <cwchar>
#include <vector>

#include <windows.h>

#include "frame_format.h"
#include "frame_region_names.h"
#include "testsupport/library.h"
#include "wincore/unique_resource.h"

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wcscmp(argv[1], L"reserve") == 0) {
        wincore::UniqueHandle region(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_RESERVE,
                                                          0, camfeed::kRegionSize, camfeed::kRegionName));
        wincore::UniqueHandle go(::CreateEventW(nullptr, TRUE, FALSE, argv[2]));
        if (!region || !go) return 4;
        std::printf("reserved\n");
        std::fflush(stdout);
        return ::WaitForSingleObject(go.get(), 60000) == WAIT_OBJECT_0 ? 0 : 3;
    }
    if (argc != 5) return 2;
    const auto width = static_cast<uint32_t>(std::wcstoul(argv[1], nullptr, 10));
    const auto height = static_cast<uint32_t>(std::wcstoul(argv[2], nullptr, 10));
    const auto fill = static_cast<uint8_t>(std::wcstoul(argv[3], nullptr, 0));
    const auto frames = std::wcstoul(argv[4], nullptr, 10);

    testsupport::Library lib(L"camfeed.dll");
    auto open = lib.Get<int32_t (*)()>("IpcOpen");
    auto set_writable = lib.Get<int32_t (*)(int32_t)>("SetWritable");
    auto write = lib.Get<int32_t (*)(uint32_t, uint32_t, const uint8_t*)>("IpcWrite");
    auto close = lib.Get<void (*)()>("IpcClose");

    if (open() != 1) return 3;
    set_writable(1);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3, fill);
    for (unsigned long i = 0; i < frames; ++i) write(width, height, pixels.data());
    close();
    std::printf("done %lu\n", frames);
    return 0;
}
