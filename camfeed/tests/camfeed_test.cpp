// camfeed.dll loaded by file name as the client loads it; the virtual camera device is
// played by a separate process (virtual_camera.exe) or by this process's own view of
// the named region.

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "frame_format.h"
#include "frame_region_names.h"
#include "testsupport/handles.h"
#include "testsupport/hash.h"
#include "testsupport/library.h"
#include "testsupport/paths.h"
#include "testsupport/process.h"
#include "testsupport/wait.h"
#include "wincore/mutex_lock.h"
#include "wincore/unique_resource.h"

namespace {

using testsupport::ChildProcess;
using wincore::UniqueHandle;

struct Camfeed {
    testsupport::Library lib{L"camfeed.dll"};
    int32_t (*IpcOpen)() = lib.Get<int32_t (*)()>("IpcOpen");
    int32_t (*IpcWrite)(uint32_t, uint32_t,
                        const uint8_t*) = lib.Get<int32_t (*)(uint32_t, uint32_t, const uint8_t*)>("IpcWrite");
    void (*IpcClose)() = lib.Get<void (*)()>("IpcClose");
    int32_t (*SetWritable)(int32_t) = lib.Get<int32_t (*)(int32_t)>("SetWritable");
    bool (*GetWritable)() = lib.Get<bool (*)()>("GetWritable");
};

// The device's side of the names, opened by this process.
struct DeviceView {
    UniqueHandle mapping{::OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, camfeed::kRegionName)};
    wincore::UniqueView view{mapping ? ::MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr};
    UniqueHandle mutex{::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, camfeed::kMutexName)};
    UniqueHandle event{::OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, camfeed::kEventName)};

    uint8_t* bytes() const { return static_cast<uint8_t*>(view.get()); }
    camfeed::FrameHeader header() const {
        camfeed::FrameHeader h{};
        std::memcpy(&h, bytes(), sizeof h);
        return h;
    }
    bool event_set() const { return ::WaitForSingleObject(event.get(), 0) == WAIT_OBJECT_0; }
    uint64_t region_hash() const { return testsupport::Fnv1a(bytes(), camfeed::kRegionSize); }
};

std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : v) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return v;
}

class CamfeedTest : public ::testing::Test {
protected:
    void TearDown() override {
        cam.SetWritable(0);
        cam.IpcClose();
    }
    // Opens the region with writing on, and the test's own view of it.
    DeviceView OpenForWriting() {
        EXPECT_EQ(cam.IpcOpen(), 1);
        cam.SetWritable(1);
        DeviceView dev;
        EXPECT_TRUE(dev.view && dev.mutex && dev.event);
        return dev;
    }
    Camfeed cam;
};

TEST_F(CamfeedTest, WritableFlagTakesTheLowByteOnly) {
    EXPECT_FALSE(cam.GetWritable());
    const struct {
        int32_t value;
        bool writable;
    } cases[] = {{1, true}, {0, false}, {0x100, false}, {0x1FF, true}, {-256, false}, {-1, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(cam.SetWritable(c.value), c.value);
        EXPECT_EQ(cam.GetWritable(), c.writable) << c.value;
    }
}

TEST_F(CamfeedTest, OpenCreatesAZeroFilledRegionWithItsMutexAndEvent) {
    ASSERT_EQ(cam.IpcOpen(), 1);
    DeviceView dev;
    ASSERT_TRUE(dev.view);
    ASSERT_TRUE(dev.mutex);
    ASSERT_TRUE(dev.event);
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_NE(::VirtualQuery(dev.view.get(), &info, sizeof info), 0u);
    EXPECT_GE(info.RegionSize, camfeed::kRegionSize);
    const std::vector<uint8_t> zeros(camfeed::kRegionSize, 0);
    EXPECT_EQ(std::memcmp(dev.bytes(), zeros.data(), zeros.size()), 0);
    EXPECT_FALSE(dev.event_set());
}

TEST_F(CamfeedTest, FrameReachesTheDeviceProcess) {
    DeviceView dev = OpenForWriting();
    ChildProcess device(L"virtual_camera.exe", L"capture 30000");
    ASSERT_TRUE(device.WaitForOutput("ready"));

    const auto pixels = Pattern(1280 * 720 * 3, 1);
    EXPECT_EQ(cam.IpcWrite(1280, 720, pixels.data()), 0);
    ASSERT_EQ(device.Wait(), 0) << device.Output();

    char expected[160];
    std::snprintf(expected, sizeof expected, "frame tag=RGB3 width=1280 height=720 bytes=2764800 fnv=%016llx",
                  static_cast<unsigned long long>(testsupport::Fnv1a(pixels.data(), pixels.size())));
    EXPECT_NE(device.Output().find(expected), std::string::npos) << device.Output();
    EXPECT_FALSE(dev.event_set()) << "the device resets the event after taking the frame";
}

TEST_F(CamfeedTest, WrittenFramesHoldHeaderAndExactBytesAndNothingMore) {
    DeviceView dev = OpenForWriting();
    // Fill the region so that bytes past each frame are recognisable.
    std::memset(dev.bytes(), 0xEE, camfeed::kRegionSize);

    const struct { uint32_t width, height; } cases[] = {{1920, 1080}, {1280, 720}, {2764801, 1}};
    uint32_t seed = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const auto size = static_cast<uint32_t>(camfeed::FrameSize(c.width, c.height));
        auto pixels = Pattern(size + 64, ++seed);  // the writer must take exactly `size`
        const std::vector<uint8_t> after_before(
            dev.bytes() + camfeed::kHeaderSize + size,
            dev.bytes() + std::min(camfeed::kRegionSize, camfeed::kHeaderSize + size + 64));
        ::ResetEvent(dev.event.get());

        cam.IpcWrite(c.width, c.height, pixels.data());

        EXPECT_EQ(std::memcmp(dev.bytes(), "RGB3", 4), 0);
        EXPECT_EQ(dev.header().width, c.width);
        EXPECT_EQ(dev.header().height, c.height);
        EXPECT_EQ(std::memcmp(dev.bytes() + camfeed::kHeaderSize, pixels.data(), size), 0);
        EXPECT_EQ(std::memcmp(dev.bytes() + camfeed::kHeaderSize + size, after_before.data(), after_before.size()), 0);
        EXPECT_TRUE(dev.event_set());
        EXPECT_TRUE(dev.event_set()) << "manual reset: waiting must not clear it";
    }
}

TEST_F(CamfeedTest, FramesThatAreNotWrittenLeaveRegionEventAndMutexUntouched) {
    DeviceView dev = OpenForWriting();
    const auto reference = Pattern(16 * 16 * 3, 3);
    cam.IpcWrite(16, 16, reference.data());
    ::ResetEvent(dev.event.get());
    const uint64_t before = dev.region_hash();
    const auto big = Pattern(2000 * 2000 * 3, 4);

    // The device holds the mutex throughout: a skipped frame must not even wait for it.
    wincore::MutexLock device_lock(dev.mutex.get());
    ASSERT_TRUE(device_lock.owns());

    const struct {
        const char* name;
        void (*prepare)(Camfeed&);
        uint32_t width, height;
        bool null_pixels;
    } cases[] = {
        {"writing off", [](Camfeed& c) { c.SetWritable(0); }, 16, 16, false},
        {"SetWritable(0x100)", [](Camfeed& c) { c.SetWritable(0x100); }, 16, 16, false},
        {"width 0", [](Camfeed& c) { c.SetWritable(1); }, 0, 16, false},
        {"height 0", [](Camfeed& c) { c.SetWritable(1); }, 16, 0, false},
        {"2000x2000 too large", [](Camfeed& c) { c.SetWritable(1); }, 2000, 2000, false},
        {"size wraps to 0", [](Camfeed& c) { c.SetWritable(1); }, 0x80000000u, 1, false},
        // 24 x w x h wraps 32 bits to 16 (a 2-byte frame), 65536 x 10923 to 0x80000 (65536
        // bytes): frames of gigabytes, which a device computing w x h x 3 would read.
        {"size beyond 32 bits, 2 bytes after the wrap", [](Camfeed& c) { c.SetWritable(1); }, 0x55555556u, 1, false},
        {"size beyond 32 bits, 65536 bytes after the wrap", [](Camfeed& c) { c.SetWritable(1); }, 65536, 10923, false},
        {"null pixels", [](Camfeed& c) { c.SetWritable(1); }, 16, 16, true},
        {"after IpcClose", [](Camfeed& c) { c.SetWritable(1), c.IpcClose(); }, 16, 16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(cam);
        std::atomic<bool> done{false};
        std::thread writer([&] {
            EXPECT_EQ(cam.IpcWrite(c.width, c.height, c.null_pixels ? nullptr : big.data()), 0);
            done = true;
        });
        EXPECT_TRUE(testsupport::WaitUntil([&] { return done.load(); }, 5000))
            << "IpcWrite waited for the mutex although it writes nothing";
        if (!done) ::ReleaseMutex(dev.mutex.get());  // let the stuck writer finish
        writer.join();
        EXPECT_EQ(dev.region_hash(), before);
        EXPECT_FALSE(dev.event_set());
    }
}

TEST_F(CamfeedTest, WriteWaitsWhileTheDeviceHoldsTheMutex) {
    DeviceView dev = OpenForWriting();
    const std::wstring held_name = testsupport::UniqueName(L"Local\\camfeed-test-held");
    const std::wstring release_name = testsupport::UniqueName(L"Local\\camfeed-test-release");
    UniqueHandle held(::CreateEventW(nullptr, TRUE, FALSE, held_name.c_str()));
    UniqueHandle release(::CreateEventW(nullptr, TRUE, FALSE, release_name.c_str()));
    ChildProcess device(L"virtual_camera.exe", L"hold " + held_name + L" " + release_name);
    ASSERT_EQ(::WaitForSingleObject(held.get(), 30000), WAIT_OBJECT_0) << device.Output();

    const auto pixels = Pattern(320 * 240 * 3, 5);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        cam.IpcWrite(320, 240, pixels.data());
        done = true;
    });
    // Bounded by time only: still blocked 300 ms after the call while the device holds the lock.
    ::Sleep(300);
    EXPECT_FALSE(done) << "IpcWrite returned while the device held the mutex";
    EXPECT_EQ(dev.header().width, 0u) << "the frame was written under the device's lock";
    EXPECT_FALSE(dev.event_set());

    ::SetEvent(release.get());
    EXPECT_EQ(device.Wait(), 0);
    writer.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(dev.header().width, 320u);
    EXPECT_TRUE(dev.event_set());
}

TEST_F(CamfeedTest, DeviceThatDiesHoldingTheMutexDoesNotStopTheWriter) {
    DeviceView dev = OpenForWriting();
    const std::wstring held_name = testsupport::UniqueName(L"Local\\camfeed-test-held");
    const std::wstring release_name = testsupport::UniqueName(L"Local\\camfeed-test-release");
    UniqueHandle held(::CreateEventW(nullptr, TRUE, FALSE, held_name.c_str()));
    UniqueHandle release(::CreateEventW(nullptr, TRUE, FALSE, release_name.c_str()));
    {
        ChildProcess device(L"virtual_camera.exe", L"hold " + held_name + L" " + release_name);
        ASSERT_EQ(::WaitForSingleObject(held.get(), 30000), WAIT_OBJECT_0);
        device.Kill();  // abandons the mutex
    }
    const auto pixels = Pattern(64 * 64 * 3, 6);
    cam.IpcWrite(64, 64, pixels.data());
    EXPECT_EQ(dev.header().width, 64u);
    // And the writer released it again: the device can take it at once.
    wincore::MutexLock lock(dev.mutex.get(), 0);
    EXPECT_TRUE(lock.owns());
}

TEST_F(CamfeedTest, TwoWriterProcessesShareOneRegionAndNeverTearAFrame) {
    DeviceView dev = OpenForWriting();
    constexpr uint32_t kHeight = 100;
    constexpr int kFrames = 300;

    // The other process writes 101-wide frames of 0xBB while this one writes 100-wide
    // frames of 0xAA; a reader under the mutex must always find a whole frame.
    ChildProcess other(L"camfeed_second_writer.exe", L"101 100 0xBB " + std::to_wstring(kFrames));
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const std::vector<uint8_t> mine(100 * kHeight * 3, 0xAA);
        for (int i = 0; i < kFrames && !stop; ++i) cam.IpcWrite(100, kHeight, mine.data());
    });

    int samples = 0, torn = 0;
    while (::WaitForSingleObject(other.handle(), 0) == WAIT_TIMEOUT || samples < 50) {
        wincore::MutexLock lock(dev.mutex.get());
        const auto h = dev.header();
        if (h.width == 100 || h.width == 101) {
            const uint8_t fill = h.width == 100 ? 0xAA : 0xBB;
            const uint8_t* p = dev.bytes() + camfeed::kHeaderSize;
            const auto n = static_cast<size_t>(camfeed::FrameSize(h.width, h.height));
            for (size_t i = 0; i < n; ++i)
                if (p[i] != fill) {
                    ++torn;
                    break;
                }
            ++samples;
        }
        if (samples > 5000) break;
    }
    stop = true;
    writer.join();
    ASSERT_EQ(other.Wait(), 0) << other.Output();
    EXPECT_EQ(torn, 0) << "of " << samples << " samples";
    EXPECT_GT(samples, 0);

    // The other process's frame is visible through our region, and ours through it.
    const std::vector<uint8_t> last(101 * kHeight * 3, 0xBB);
    ChildProcess again(L"camfeed_second_writer.exe", L"101 100 0xBB 1");
    ASSERT_EQ(again.Wait(), 0);
    EXPECT_EQ(dev.header().width, 101u);
    EXPECT_EQ(std::memcmp(dev.bytes() + camfeed::kHeaderSize, last.data(), last.size()), 0);
}

TEST_F(CamfeedTest, ReopeningReplacesHandlesWithoutLeakingThem) {
    ASSERT_EQ(cam.IpcOpen(), 1);
    const long open = testsupport::OwnHandleCount();
    cam.IpcClose();
    const long first = testsupport::OwnHandleCount();
    ASSERT_GT(first, 0);
    EXPECT_EQ(open - first, 1) << "closing gives back the mapping; the mutex and event stay";
    for (int i = 0; i < 20; ++i) ASSERT_EQ(cam.IpcOpen(), 1);
    cam.IpcClose();
    EXPECT_EQ(testsupport::OwnHandleCount(), first);
}

TEST_F(CamfeedTest, OpenFailsWhenAnExistingRegionIsTooSmall) {
    UniqueHandle small(
        ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, camfeed::kRegionName));
    ASSERT_TRUE(small);
    EXPECT_EQ(cam.IpcOpen(), 0);
    cam.SetWritable(1);
    const auto pixels = Pattern(8 * 8 * 3, 7);
    EXPECT_EQ(cam.IpcWrite(8, 8, pixels.data()), 0);  // no view: nothing happens, no crash
}

// A device (or anyone) that made the region with reserved, uncommitted pages: touching
// them would fault inside IpcWrite, so the region is refused at IpcOpen.
TEST_F(CamfeedTest, RegionWithUncommittedPagesIsRefused) {
    const std::wstring go = testsupport::UniqueName(L"camfeed.go");
    UniqueHandle go_event(::CreateEventW(nullptr, TRUE, FALSE, go.c_str()));
    ChildProcess hostile(L"camfeed_second_writer.exe", L"reserve " + go);
    ASSERT_TRUE(hostile.WaitForOutput("reserved")) << hostile.Output();
    EXPECT_EQ(cam.IpcOpen(), 0);
    cam.SetWritable(1);
    const auto pixels = Pattern(8 * 8 * 3, 7);
    EXPECT_EQ(cam.IpcWrite(8, 8, pixels.data()), 0);  // no view: nothing happens, no crash
    ::SetEvent(go_event.get());
    EXPECT_EQ(hostile.Wait(10000), 0);
}

}  // namespace
