// A second client process for the tests and the demo: loads hostutil.dll by file name
// and plays one side of the channel, probes the pipe, or reads the MAC address.
//
//   hostutil_peer pipe                          pipclient(); prints "result <n>"
//   hostutil_peer mac                           prints "mac=<text>"
//   hostutil_peer create <name> <w> <h> <d> <go event>
//       createSharedMemory, writes a w x h BMP image of d bytes per pixel, prints
//       "create <r> write <r> fnv=<hash of the pixel rows>", waits for <go event>,
//       closes (state 3) and prints "closed"
//   hostutil_peer read <name> <pitch> <rows> [png path]
//       openSharedMemory, readSharedMemory into rows x pitch bytes filled with 0xEE;
//       prints "open <r> <w> <h> <d>", "read <r> fnv=<hash>" and, for a destination of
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

#include "hostutil.h"
#include "bmp_image.h"
#include "pngwrite/png_writer.h"
#include "testsupport/hash.h"
#include "testsupport/library.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace {

struct Api {
    testsupport::Library lib{L"hostutil.dll"};
    decltype(&::pipclient) pipclient = lib.Get<decltype(&::pipclient)>("pipclient");
    decltype(&::GetMacAddress) mac = lib.Get<decltype(&::GetMacAddress)>("GetMacAddress");
    decltype(&::createSharedMemory) create = lib.Get<decltype(&::createSharedMemory)>("createSharedMemory");
    decltype(&::openSharedMemory) open = lib.Get<decltype(&::openSharedMemory)>("openSharedMemory");
    decltype(&::writeSharedMemory) write = lib.Get<decltype(&::writeSharedMemory)>("writeSharedMemory");
    decltype(&::readSharedMemory) read = lib.Get<decltype(&::readSharedMemory)>("readSharedMemory");
    decltype(&::closeSharedMemory) close = lib.Get<decltype(&::closeSharedMemory)>("closeSharedMemory");
};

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

int Create(Api& api, const wchar_t* name, int32_t w, int32_t h, int32_t d, const wchar_t* go) {
    const bool created = api.create(name, w, h, d);
    const auto image = hostutil_test::MakeBmp(w, h, static_cast<uint16_t>(d * 8), 1);
    const bool written = api.write(image.data(), static_cast<uint32_t>(image.size()));
    Out("create %d write %d fnv=%016llx\n", created, written,
        static_cast<unsigned long long>(testsupport::Fnv1a(image.data() + 54, image.size() - 54)));
    const int r = WaitForEvent(go);
    api.close();
    Out("closed\n");
    return r;
}

int Read(Api& api, const wchar_t* name, int32_t pitch, int32_t rows, const wchar_t* png) {
    int32_t w = -1, h = -1, d = -1;
    const bool opened = api.open(name, &w, &h, &d);
    Out("open %d %d %d %d\n", opened, w, h, d);
    std::vector<uint8_t> dst(static_cast<size_t>(pitch) * rows, 0xEE);
    const bool read = api.read(dst.data(), 0, pitch);
    Out("read %d fnv=%016llx\n", read, static_cast<unsigned long long>(testsupport::Fnv1a(dst.data(), dst.size())));
    if (dst.size() <= 256) {
        std::string hex;
        char b[3];
        for (uint8_t v : dst) {
            std::snprintf(b, sizeof b, "%02x", v);
            hex += b;
        }
        Out("bytes=%s\n", hex.c_str());
    }
    if (png && opened && w > 0 && rows > 0) {
        pngwrite::WritePngFile(wincore::WideToUtf8(png), static_cast<uint32_t>(w), static_cast<uint32_t>(rows),
                               dst.data(), static_cast<size_t>(pitch), pngwrite::PixelOrder::Bgrx);
        Out("saved\n");
    }
    api.close();
    return 0;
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
    if (cmd == L"mac") {
        Out("mac=%s\n", wincore::WideToUtf8(api.mac()).c_str());
        return 0;
    }
    if (cmd == L"create" && argc == 7)
        return Create(api, argv[2], _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5]), argv[6]);
    if (cmd == L"read" && argc >= 5) return Read(api, argv[2], _wtoi(argv[3]), _wtoi(argv[4]), argc > 5 ? argv[5] : nullptr);
    if (cmd == L"hold" && argc == 3) return Hold(argv[2]);
    if (cmd == L"probe" && argc == 4) return Probe(argv[2], static_cast<uint32_t>(_wtoi(argv[3])));
    return 2;
}
