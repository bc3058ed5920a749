// A second client process writing frames through its own copy of camfeed.dll.
//   camfeed_second_writer <width> <height> <fill byte> <frames>
// Every frame is filled with <fill byte>. Prints "done <frames>" and exits 0.

#include <cstdio>
#include <cwchar>
#include <vector>

#include "testsupport/library.h"

int wmain(int argc, wchar_t** argv) {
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
