// A reference virtual camera device: the reading side of the frame region, as a device
// author would write it. The tests and the demo run it as a separate process.
//
//   virtual_camera capture <timeout ms> [png path]
//       waits for the event, takes the frame under the mutex, resets the event, prints
//       "frame tag=<tag> width=<w> height=<h> bytes=<n> fnv=<hash>" and optionally saves
//       the frame as PNG (RGB24 rows, top-down, as the client wrote them).
//   virtual_camera hold <held event> <release event>
//       takes the mutex, sets <held event>, keeps the mutex until <release event> is set.
//
// Exit codes: 0 done, 2 usage, 3 timeout, 4 region, mutex or event missing.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include <windows.h>

#include "frame_format.h"
#include "frame_region_names.h"
#include "testsupport/png_writer.h"
#include "testsupport/hash.h"
#include "wincore/mutex_lock.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

using wincore::UniqueHandle;

namespace {

int Capture(DWORD timeout_ms, const wchar_t* png_path) {
    // The device may start before the writer: wait for the names to appear.
    UniqueHandle event, mutex, mapping;
    const DWORD start = ::GetTickCount();
    while (!event || !mutex || !mapping) {
        if (!event) event.reset(::OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, camfeed::kEventName));
        if (!mutex) mutex.reset(::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, camfeed::kMutexName));
        if (!mapping) mapping.reset(::OpenFileMappingW(FILE_MAP_READ, FALSE, camfeed::kRegionName));
        if (event && mutex && mapping) break;
        if (::GetTickCount() - start > timeout_ms) return 4;
        ::Sleep(10);
    }
    wincore::UniqueView view(::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, camfeed::kRegionSize));
    if (!view) return 4;

    std::printf("ready\n");
    std::fflush(stdout);
    if (::WaitForSingleObject(event.get(), timeout_ms) != WAIT_OBJECT_0) {
        std::printf("timeout\n");
        return 3;
    }

    camfeed::FrameHeader header{};
    std::vector<std::uint8_t> pixels;
    {
        wincore::MutexLock lock(mutex.get());
        const auto* region = static_cast<const std::uint8_t*>(view.get());
        std::memcpy(&header, region, sizeof header);
        const std::uint64_t size = camfeed::FrameSize(header.width, header.height);
        if (camfeed::FrameFits(size))
            pixels.assign(region + camfeed::kHeaderSize,
                          region + camfeed::kHeaderSize + static_cast<std::size_t>(size));
        ::ResetEvent(event.get());
    }
    char tag[5] = {};
    std::memcpy(tag, &header.format, 4);
    std::printf("frame tag=%s width=%u height=%u bytes=%zu fnv=%016llx\n", tag, header.width, header.height,
                pixels.size(), static_cast<unsigned long long>(testsupport::Fnv1a(pixels.data(), pixels.size())));

    if (png_path && !pixels.empty() && static_cast<std::uint64_t>(header.width) * header.height * 3 == pixels.size()) {
        testsupport::WritePngFile(wincore::WideToUtf8(png_path), header.width, header.height, pixels.data(),
                                  header.width * 3u, testsupport::PixelOrder::Rgb);
    }
    return 0;
}

int Hold(const wchar_t* held_name, const wchar_t* release_name) {
    UniqueHandle mutex(::CreateMutexW(nullptr, FALSE, camfeed::kMutexName));
    UniqueHandle held(::OpenEventW(EVENT_MODIFY_STATE, FALSE, held_name));
    UniqueHandle release(::OpenEventW(SYNCHRONIZE, FALSE, release_name));
    if (!mutex || !held || !release) return 4;
    wincore::MutexLock lock(mutex.get());
    ::SetEvent(held.get());
    ::WaitForSingleObject(release.get(), INFINITE);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 3 && std::wcscmp(argv[1], L"capture") == 0)
        return Capture(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)), argc >= 4 ? argv[3] : nullptr);
    if (argc == 4 && std::wcscmp(argv[1], L"hold") == 0) return Hold(argv[2], argv[3]);
    std::fprintf(stderr, "usage: virtual_camera capture <timeout ms> [png] | hold <held event> <release event>\n");
    return 2;
}
