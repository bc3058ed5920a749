// A second client process for the tests and the demo: loads hostutil.dll by file name
// and plays one side of the channel, probes the pipe, or reads the MAC address.
//
//   hostutil_peer pipe                          pipclient(); prints "result <n>"
//   hostutil_peer pipe-open                     pipclient() with hostutil.dll's import of
//       CreateFileW passed through a recorder; prints "result <n>" and
//       "createfile flags=<hex>" for the pipe's open (what the server cannot see under
//       Wine, whose impersonation ignores the client's security quality of service)
//   hostutil_peer mac                           prints "mac=<text>"
//   hostutil_peer create <name> <w> <h> <d> <go event> [<bmp w> <bmp h> <bits>]
//       createSharedMemory, writes a w x h BMP image of d bytes per pixel (or the image
//       the last three arguments describe, whatever the channel's sizes), prints
//       "create <r> write <r> fnv=<hash of the pixel rows>", waits for <go event>,
//       closes (state 3) and prints "closed"
//   hostutil_peer flip <name> <go event>
//       a hostile creator: createSharedMemory(64, 1, 1), writes a 16 x 1 32-bit image,
//       prints "flipping", then through a writable view of its own keeps changing
//       biHeight (1 / 30), the data length (118 / 2000) and the width field (64 / 4096)
//       until <go event> is set; prints "flips <n>"
//   hostutil_peer reserve <name> <size> <go event>
//       creates a mapping of <size> bytes whose pages are reserved, not committed
//       (SEC_RESERVE), commits only its first page and writes a channel header for
//       64 x 1 x 1 there, prints "reserved", keeps it until <go event> is set
//   hostutil_peer read <name> <pitch> <rows> [png path]
//       openSharedMemory, readSharedMemory into rows x |pitch| bytes filled with 0xEE
//       (a negative pitch passes the start of the buffer's last row); prints "open <r> <w> <h> <d>", "read <r> fnv=<hash>" and, for a destination of
//       up to 256 bytes, "bytes=<hex>"; with a PNG path saves 32-bit rows as a picture
//   hostutil_peer hold <go event>
//       takes the channel mutex, prints "holding", keeps it until <go event> is set
//   hostutil_peer probe <name> <size>
//       prints the section's size as the system records it and whether <size> bytes of
//       it map: "section <bytes> map <size>=<ok>"
// Exit codes: 0 done, 2 usage, 3 a wait timed out, 4 missing object.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include <windows.h>

#include "hostutil_api.h"
#include "testsupport/png_writer.h"
#include "testsupport/bmp_image.h"
#include "testsupport/hash.h"
#include "testsupport/hex.h"
#include "testsupport/import_patch.h"
#include "testsupport/library.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace {

using Api = hostutil_test::Hostutil;

__attribute__((format(printf, 1, 2))) void Out(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

int WaitForEvent(const wchar_t* name) {
    wincore::UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, name));
    if (!event) return 4;
    return ::WaitForSingleObject(event.get(), 60000) == WAIT_OBJECT_0 ? 0 : 3;
}

struct ImageSpec {
    int32_t width, height;
    uint16_t bits;
};

int Create(Api& api, const wchar_t* name, int32_t w, int32_t h, int32_t d, const wchar_t* go, const ImageSpec& spec) {
    const bool created = api.createSharedMemory(name, w, h, d);
    const auto image = testsupport::MakeBmp(spec.width, spec.height, spec.bits, 1);
    const bool written = api.writeSharedMemory(image.data(), static_cast<uint32_t>(image.size()));
    Out("create %d write %d fnv=%016llx\n", created, written,
        static_cast<unsigned long long>(testsupport::Fnv1a(image.data() + 54, image.size() - 54)));
    const int r = WaitForEvent(go);
    api.closeSharedMemory();
    Out("closed\n");
    return r;
}

int Read(Api& api, const wchar_t* name, int32_t pitch, int32_t rows, const wchar_t* png) {
    int32_t w = -1, h = -1, d = -1;
    const bool opened = api.openSharedMemory(name, &w, &h, &d);
    Out("open %d %d %d %d\n", opened, w, h, d);
    const size_t step = pitch < 0 ? 0 - static_cast<size_t>(pitch) : static_cast<size_t>(pitch);
    std::vector<uint8_t> dst(step * rows, 0xEE);
    uint8_t* destination = dst.data() + (pitch < 0 && rows > 0 ? step * (rows - 1) : 0);
    const bool read = api.readSharedMemory(destination, 0, pitch);
    Out("read %d fnv=%016llx\n", read, static_cast<unsigned long long>(testsupport::Fnv1a(dst.data(), dst.size())));
    if (dst.size() <= 256) {
        Out("bytes=%s\n", testsupport::HexLower(dst).c_str());
    }
    if (png && opened && w > 0 && rows > 0) {
        testsupport::WritePngFile(wincore::WideToUtf8(png), static_cast<uint32_t>(w), static_cast<uint32_t>(rows),
                                  dst.data(), step, testsupport::PixelOrder::Bgrx);
        Out("saved\n");
    }
    api.closeSharedMemory();
    return 0;
}

void Store(uint8_t* at, uint32_t v) {
    // One store per field, as a writer in another program would make it.
    *reinterpret_cast<volatile uint32_t*>(at) = v;
}

int Flip(Api& api, const wchar_t* name, const wchar_t* go) {
    if (!api.createSharedMemory(name, 64, 1, 1)) return 4;
    const auto image = testsupport::MakeBmp(16, 1, 32, 1);
    if (!api.writeSharedMemory(image.data(), static_cast<uint32_t>(image.size()))) return 4;
    wincore::UniqueHandle mapping(::OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name));
    wincore::UniqueView view(mapping ? ::MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr);
    wincore::UniqueHandle stop(::CreateEventW(nullptr, TRUE, FALSE, go));
    if (!view || !stop) return 4;
    auto* bytes = static_cast<uint8_t*>(view.get());
    Out("flipping\n");
    unsigned long flips = 0;
    // Ends by itself after a minute, should the test that started it be gone.
    const DWORD start = ::GetTickCount();
    while (::WaitForSingleObject(stop.get(), 0) != WAIT_OBJECT_0 && ::GetTickCount() - start < 60000) {
        for (int i = 0; i < 1000; ++i, ++flips) {
            const bool big = (flips & 1) != 0;
            Store(bytes + 48 + 22, big ? 30 : 1);  // biHeight
            Store(bytes + 12, big ? 2000 : 118);   // data length
            Store(bytes + 24, big ? 4096 : 64);    // width
        }
    }
    Out("flips %lu\n", flips);
    api.closeSharedMemory();
    return 0;
}

int Reserve(const wchar_t* name, uint32_t size, const wchar_t* go) {
    wincore::UniqueHandle mapping(
        ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_RESERVE, 0, size, name));
    wincore::UniqueView view(mapping ? ::MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr);
    if (!view || !::VirtualAlloc(view.get(), 4096, MEM_COMMIT, PAGE_READWRITE)) return 4;
    const uint32_t header[8] = {0, 0, 1, 0, 48, 1, 64, 1};  // state, length, offset, depth, width, height
    std::memcpy(view.get(), header, sizeof header);
    Out("reserved\n");
    return WaitForEvent(go);
}

// The flags and attributes of the last CreateFileW the library made.
DWORD g_open_flags = 0xFFFFFFFF;
decltype(&::CreateFileW) g_real_create_file = nullptr;

HANDLE WINAPI RecordingCreateFile(const wchar_t* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                                  DWORD disposition, DWORD flags, HANDLE templ) {
    g_open_flags = flags;
    return g_real_create_file(name, access, share, security, disposition, flags, templ);
}

int Hold(const wchar_t* go) {
    wincore::UniqueHandle mutex(::CreateMutexW(nullptr, FALSE, L"ashgrove_shared_sm_mutex"));
    if (!mutex) return 4;
    ::WaitForSingleObject(mutex.get(), INFINITE);
    Out("holding\n");
    const int r = WaitForEvent(go);
    ::ReleaseMutex(mutex.get());
    Out("released\n");
    return r;
}

// The section's own size as the system records it (SectionBasicInformation).
long long SectionSize(HANDLE mapping) {
    struct BasicInformation {
        void* base;
        ULONG attributes;
        LARGE_INTEGER size;
    } info{};
    using Query = LONG(WINAPI*)(HANDLE, int, void*, SIZE_T, SIZE_T*);
    auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySection")));
    if (!query || query(mapping, 0, &info, sizeof info, nullptr) != 0) return -1;
    return info.size.QuadPart;
}

int Probe(const wchar_t* name, uint32_t size) {
    wincore::UniqueHandle mapping(::OpenFileMappingW(FILE_MAP_READ | SECTION_QUERY, FALSE, name));
    if (!mapping) return 4;
    wincore::UniqueView fits(::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, size));
    Out("section %lld map %u=%d\n", SectionSize(mapping.get()), size, fits.valid());
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring cmd = argv[1];
    Api api;
    if (cmd == L"pipe") {
        const int32_t r = api.pipclient();
        Out("result %d\n", r);
        return 0;
    }
    if (cmd == L"pipe-open") {
        // The library's import of kernel32!CreateFileW goes through the recorder.
        const testsupport::ImportPatch patch(api.lib.handle(), "kernel32.dll", "CreateFileW",
                                             reinterpret_cast<const void*>(&RecordingCreateFile));
        if (!patch.ok()) return 4;
        g_real_create_file = patch.original<decltype(&::CreateFileW)>();
        const int32_t r = api.pipclient();
        Out("result %d\ncreatefile flags=0x%08lx\n", r, static_cast<unsigned long>(g_open_flags));
        return 0;
    }
    if (cmd == L"mac") {
        Out("mac=%s\n", wincore::WideToUtf8(api.GetMacAddress()).c_str());
        return 0;
    }
    if (cmd == L"create" && (argc == 7 || argc == 10)) {
        const int32_t w = _wtoi(argv[3]), h = _wtoi(argv[4]), d = _wtoi(argv[5]);
        const ImageSpec spec = argc == 10
                                   ? ImageSpec{_wtoi(argv[7]), _wtoi(argv[8]), static_cast<uint16_t>(_wtoi(argv[9]))}
                                   : ImageSpec{w, h, static_cast<uint16_t>(d * 8)};
        return Create(api, argv[2], w, h, d, argv[6], spec);
    }
    if (cmd == L"flip" && argc == 4) return Flip(api, argv[2], argv[3]);
    if (cmd == L"reserve" && argc == 5) return Reserve(argv[2], static_cast<uint32_t>(_wtoi(argv[3])), argv[4]);
    if (cmd == L"read" && argc >= 5)
        return Read(api, argv[2], _wtoi(argv[3]), _wtoi(argv[4]), argc > 5 ? argv[5] : nullptr);
    if (cmd == L"hold" && argc == 3) return Hold(argv[2]);
    if (cmd == L"probe" && argc == 4) return Probe(argv[2], static_cast<uint32_t>(_wtoi(argv[3])));
    return 2;
}
