// camfeed as the client drives it (open, writing on, frames, writing off, close) with
// the virtual camera device's side played by this process: the device made the region,
// its mutex and its event first, as a running camera does. After every write the device
// finds either the whole frame under its header, or the region as it was and no event: a
// header is never published for a frame that was not written.

#include <cstring>
#include <vector>

#include "frame_format.h"
#include "frame_region_names.h"
#include "scenario.h"
#include "wincore/unique_resource.h"

namespace {

using wincore::UniqueHandle;

DWORD WINAPI TakeMutex(void* mutex) {
    const DWORD r = ::WaitForSingleObject(static_cast<HANDLE>(mutex), 5000);
    const bool taken = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    if (taken) ::ReleaseMutex(static_cast<HANDLE>(mutex));
    return taken ? 1 : 0;
}

struct Device {
    UniqueHandle mapping{::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, camfeed::kRegionSize,
                                              camfeed::kRegionName)};
    wincore::UniqueView view{mapping ? ::MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr};
    UniqueHandle mutex{::CreateMutexW(nullptr, FALSE, camfeed::kMutexName)};
    UniqueHandle event{::CreateEventW(nullptr, TRUE, FALSE, camfeed::kEventName)};

    bool ready() const { return view && mutex && event; }
    std::uint8_t* bytes() const { return static_cast<std::uint8_t*>(view.get()); }

    // Whether another thread (the device's) can take the mutex now. (A thread of the
    // system's: the C++ run-time's make state of their own that a census would count.)
    bool MutexFree() const {
        const UniqueHandle thread(::CreateThread(nullptr, 0, TakeMutex, mutex.get(), 0, nullptr));
        DWORD taken = 0;
        return thread && ::WaitForSingleObject(thread.get(), 10000) == WAIT_OBJECT_0 &&
               ::GetExitCodeThread(thread.get(), &taken) && taken == 1;
    }
};

std::vector<std::uint8_t> Frame(std::uint32_t width, std::uint32_t height, std::uint8_t seed) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + seed);
    return pixels;
}

// One IpcWrite as the device sees it: "written" (the header and every byte of the frame,
// the event set), or "not written" (the region as it was, no event).
void Write(sweep::Run& run, const Device& device, const char* what, std::uint32_t width, std::uint32_t height,
           std::uint8_t seed) {
    using Write = int32_t(__cdecl*)(std::uint32_t, std::uint32_t, const std::uint8_t*);
    const auto IpcWrite = run.Export<Write>("IpcWrite");
    const std::vector<std::uint8_t> pixels = Frame(width, height, seed);
    const std::size_t span = camfeed::kHeaderSize + pixels.size();
    const std::vector<std::uint8_t> before(device.bytes(), device.bytes() + span);
    ::ResetEvent(device.event.get());

    run.Result(std::string(what) + " result", IpcWrite(width, height, pixels.data()));

    const camfeed::FrameHeader expected{camfeed::kFormatRgb24, width, height};
    const bool header = std::memcmp(device.bytes(), &expected, sizeof expected) == 0;
    const bool whole = header && std::memcmp(device.bytes() + camfeed::kHeaderSize, pixels.data(), pixels.size()) == 0;
    const bool untouched = std::memcmp(device.bytes(), before.data(), span) == 0;
    const bool event = ::WaitForSingleObject(device.event.get(), 0) == WAIT_OBJECT_0;
    std::string seen = whole ? "written" : untouched ? "not written" : "damaged";
    if (event && !whole) seen += ", announced";
    run.Result(what, seen, {"not written"});
    if (!device.MutexFree()) run.Problem(std::string(what) + ": the frame mutex is still held");
}

void Client(sweep::Run& run) {
    const auto IpcOpen = run.Export<int32_t(__cdecl*)()>("IpcOpen");
    const auto IpcClose = run.Export<void(__cdecl*)()>("IpcClose");
    const auto SetWritable = run.Export<int32_t(__cdecl*)(int32_t)>("SetWritable");
    const auto GetWritable = run.Export<bool(__cdecl*)()>("GetWritable");

    const Device device;
    if (!device.ready()) throw std::runtime_error("the device's side of the region could not be made");
    // What an earlier run wrote is gone: a region made by the device starts zero-filled,
    // and one still open elsewhere is cleared.
    std::memset(device.bytes(), 0, camfeed::kRegionSize);

    run.Result("IpcOpen", IpcOpen(), {0});
    run.Result("SetWritable(1)", SetWritable(1));
    run.Result("GetWritable", GetWritable());
    Write(run, device, "first frame", 64, 48, 1);
    Write(run, device, "second frame", 32, 24, 2);
    run.Result("SetWritable(0)", SetWritable(0));
    Write(run, device, "frame while writing is off", 16, 16, 3);
    IpcClose();
    SetWritable(1);
    Write(run, device, "frame after IpcClose", 16, 16, 4);
}

const sweep::Registered camfeed_scenario{
    {"camfeed", L"camfeed.dll", /*reload=*/true, /*jobs=*/1, nullptr, &Client, nullptr}};

}  // namespace
