// The shared-memory channel between two real processes: this test process and
// hostutil_peer.exe, each with its own hostutil.dll.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "channel_layout.h"
#include "hostutil_api.h"
#include "testsupport/bmp_image.h"
#include "testsupport/hash.h"
#include "testsupport/hex.h"
#include "testsupport/paths.h"
#include "testsupport/process.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace {

namespace ch = hostutil::channel;
using testsupport::ChildProcess;
using testsupport::MakeBmp;
using wincore::UniqueHandle;

constexpr wchar_t kMutexName[] = L"ashgrove_shared_sm_mutex";

std::string Hash(const void* p, size_t n) {
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(testsupport::Fnv1a(p, n)));
    return b;
}

bool RunningOnWine() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// This process's own raw view of a mapping, for looking at (and tampering with) the
// header the way another program could.
struct RawView {
    RawView(const std::wstring& name, DWORD access = FILE_MAP_READ)
        : mapping(::OpenFileMappingW(access, FALSE, name.c_str())),
          view(mapping ? ::MapViewOfFile(mapping.get(), access, 0, 0, 0) : nullptr) {}
    uint32_t Field(size_t offset) const {
        uint32_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(view.get()) + offset, 4);
        return v;
    }
    void SetField(size_t offset, uint32_t v) { std::memcpy(static_cast<uint8_t*>(view.get()) + offset, &v, 4); }
    uint8_t* Data() const { return static_cast<uint8_t*>(view.get()) + 48; }
    UniqueHandle mapping;
    wincore::UniqueView view;
};

class ChannelTest : public ::testing::Test {
protected:
    void TearDown() override { api.closeSharedMemory(); }

    // Runs the peer to completion and returns its output.
    std::string Peer(const std::wstring& args) {
        ChildProcess peer(L"hostutil_peer.exe", args);
        EXPECT_EQ(peer.Wait(30000), 0) << wincore::WideToUtf8(args) << "\n" << peer.Output();
        return peer.Output();
    }
    std::string PeerRead(int pitch, int rows) {
        return Peer(L"read " + name + L" " + std::to_wstring(pitch) + L" " + std::to_wstring(rows));
    }
    bool Write(const std::vector<uint8_t>& bytes) {
        return api.writeSharedMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }

    hostutil_test::Hostutil api;
    std::wstring name = testsupport::UniqueName(L"hostutil.channel");
};

TEST_F(ChannelTest, MappingSizeFollowsTheFormulaAndTheOpenerGetsTheSizeValues) {
    const struct {
        int32_t w, h, d;
        uint32_t size;
    } cases[] = {{0, 5, 4, 2048}, {976, 1, 1, 3072}, {1920, 1080, 4, 1920 * 1080 * 4 + 2048}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.d);
        name = testsupport::UniqueName(L"hostutil.channel");
        ASSERT_TRUE(api.createSharedMemory(name.c_str(), c.w, c.h, c.d));
        // Wine records a section's size rounded up to whole pages; Windows keeps it exact.
        const uint32_t recorded = RunningOnWine() ? (c.size + 4095) / 4096 * 4096 : c.size;
        const std::string probe = Peer(L"probe " + name + L" " + std::to_wstring(c.size));
        EXPECT_NE(probe.find("section " + std::to_string(recorded) + " map " + std::to_string(c.size) + "=1"),
                  std::string::npos)
            << probe;
        EXPECT_NE(PeerRead(4, 1).find("open 1 " + std::to_string(c.w) + " " + std::to_string(c.h) + " " +
                                      std::to_string(c.d)),
                  std::string::npos);

        RawView raw(name);
        ASSERT_TRUE(raw.view);
        EXPECT_EQ(raw.Field(8), 1u);
        EXPECT_EQ(raw.Field(12), 0u);
        EXPECT_EQ(raw.Field(16), 48u);
        EXPECT_EQ(raw.Field(20), static_cast<uint32_t>(c.d));
        EXPECT_EQ(raw.Field(24), static_cast<uint32_t>(c.w));
        EXPECT_EQ(raw.Field(28), static_cast<uint32_t>(c.h));

        // The data area holds exactly S - 48 bytes; a larger write is refused whole.
        std::vector<uint8_t> full(c.size - 48, 0x5A);
        EXPECT_TRUE(Write(full));
        EXPECT_EQ(raw.Field(12), c.size - 48);
        std::vector<uint8_t> too_big(c.size - 47, 0xA5);
        EXPECT_FALSE(Write(too_big));
        EXPECT_EQ(raw.Field(12), c.size - 48);
        EXPECT_EQ(raw.Data()[0], 0x5A);
        EXPECT_EQ(raw.Data()[c.size - 49], 0x5A);
        api.closeSharedMemory();
    }
}

TEST_F(ChannelTest, ReaderCopiesRowsToItsOwnPitch) {
    // A channel made for exactly this image; the reader's rows lie 100 bytes apart.
    ASSERT_TRUE(api.createSharedMemory(name.c_str(), 2, 2, 4));
    const auto image = MakeBmp(2, 2, 32, 3);
    ASSERT_EQ(image.size(), 70u);
    ASSERT_TRUE(Write(image));

    std::vector<uint8_t> expected(200, 0xEE);
    std::memcpy(&expected[0], &image[54], 8);
    std::memcpy(&expected[100], &image[62], 8);
    EXPECT_NE(PeerRead(100, 2).find("read 1 fnv=" + Hash(expected.data(), expected.size()) +
                                    "\nbytes=" + testsupport::HexLower(expected)),
              std::string::npos);

    // The creator reads its own channel the same way.
    std::vector<uint8_t> own(200, 0xEE);
    EXPECT_TRUE(api.readSharedMemory(own.data(), 0, 100));
    EXPECT_EQ(own, expected);
}

// Readers whose rows are wider than the image's: a DIB section's rows are padded to four
// bytes, and a negative pitch fills a bottom-up buffer from its last row.
TEST_F(ChannelTest, ReaderCopiesRowsIntoPaddedAndBottomUpDestinations) {
    const struct {
        const char* what;
        int32_t w, h, d;  // the channel, made for exactly the image
        uint16_t bits;
        int32_t pitch;
    } cases[] = {
        {"24-bit rows of 9 bytes into a DWORD-aligned DIB", 3, 2, 3, 24, 12},
        {"24-bit rows at exactly their own size", 3, 2, 3, 24, 9},
        {"32-bit rows 100 bytes apart, bottom-up", 2, 2, 4, 32, -100},
        {"24-bit rows into a bottom-up DIB", 3, 3, 3, 24, -12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        name = testsupport::UniqueName(L"hostutil.channel");
        ASSERT_TRUE(api.createSharedMemory(name.c_str(), c.w, c.h, c.d));
        const auto image = MakeBmp(c.w, c.h, c.bits, 7);
        ASSERT_TRUE(Write(image));

        // The peer's buffer holds h rows of |pitch| bytes; a negative pitch starts at its last row.
        const size_t step = static_cast<size_t>(c.pitch < 0 ? -c.pitch : c.pitch);
        const size_t row = static_cast<size_t>(c.w) * c.d;
        std::vector<uint8_t> expected(step * c.h, 0xEE);
        for (int32_t i = 0; i < c.h; ++i) {
            const size_t at = (c.pitch < 0 ? static_cast<size_t>(c.h - 1 - i) : static_cast<size_t>(i)) * step;
            std::memcpy(&expected[at], &image[54 + i * row], row);
        }
        const std::string out = PeerRead(c.pitch, c.h);
        EXPECT_NE(out.find("read 1 fnv=" + Hash(expected.data(), expected.size()) +
                           "\nbytes=" + testsupport::HexLower(expected)),
                  std::string::npos)
            << out;
        api.closeSharedMemory();
    }
}

TEST_F(ChannelTest, FullHdImagePassesBetweenProcesses) {
    ASSERT_TRUE(api.createSharedMemory(name.c_str(), 1920, 1080, 4));
    const auto image = MakeBmp(1920, 1080, 32, 9);
    ASSERT_TRUE(Write(image));
    EXPECT_NE(PeerRead(7680, 1080).find("read 1 fnv=" + Hash(image.data() + 54, image.size() - 54)), std::string::npos);
}

TEST_F(ChannelTest, ReaderSkipsAndWriterWaitsWhileAnotherProcessHoldsTheMutex) {
    ASSERT_TRUE(api.createSharedMemory(name.c_str(), 2, 2, 4));
    const auto image = MakeBmp(2, 2, 32, 4);
    ASSERT_TRUE(Write(image));

    const std::wstring go = testsupport::UniqueName(L"hostutil.go");
    UniqueHandle go_event(::CreateEventW(nullptr, TRUE, FALSE, go.c_str()));
    ChildProcess holder(L"hostutil_peer.exe", L"hold " + go);
    ASSERT_TRUE(holder.WaitForOutput("holding"));

    std::vector<uint8_t> dst(16, 0xEE);
    auto read = std::async(std::launch::async, [&] { return api.readSharedMemory(dst.data(), 0, 8); });
    ASSERT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the reader never waits";
    EXPECT_TRUE(read.get());
    EXPECT_EQ(dst, std::vector<uint8_t>(16, 0xEE)) << "skipped: nothing copied";

    const auto next = MakeBmp(2, 2, 32, 5);
    auto write = std::async(std::launch::async, [&] { return Write(next); });
    EXPECT_EQ(write.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout) << "the writer waits";
    ::SetEvent(go_event.get());
    ASSERT_EQ(write.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(write.get());
    EXPECT_EQ(holder.Wait(10000), 0);

    EXPECT_TRUE(api.readSharedMemory(dst.data(), 0, 8));
    EXPECT_EQ(0, std::memcmp(dst.data(), next.data() + 54, 16));
}

TEST_F(ChannelTest, OpenerSkipsWhileThisProcessHoldsTheMutex) {
    ASSERT_TRUE(api.createSharedMemory(name.c_str(), 2, 2, 4));
    ASSERT_TRUE(Write(MakeBmp(2, 2, 32, 6)));
    UniqueHandle mutex(::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kMutexName));
    ASSERT_TRUE(mutex);
    ASSERT_EQ(::WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
    const std::string out = PeerRead(8, 2);
    EXPECT_NE(out.find("bytes=" + std::string(32, 'e') + "\n"), std::string::npos) << out;
    ::ReleaseMutex(mutex.get());
    EXPECT_EQ(PeerRead(8, 2).find("bytes=" + std::string(32, 'e')), std::string::npos);
}

TEST_F(ChannelTest, StateIsThreeAfterTheCreatorCloses) {
    const std::wstring go = testsupport::UniqueName(L"hostutil.go");
    UniqueHandle go_event(::CreateEventW(nullptr, TRUE, FALSE, go.c_str()));
    ChildProcess creator(L"hostutil_peer.exe", L"create " + name + L" 4 4 4 " + go);
    ASSERT_TRUE(creator.WaitForOutput("create 1 write 1 fnv="));

    int32_t w = 0, h = 0, d = 0;
    ASSERT_TRUE(api.openSharedMemory(name.c_str(), &w, &h, &d));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(d, 4);
    RawView raw(name);
    EXPECT_EQ(raw.Field(8), 1u);
    EXPECT_FALSE(api.writeSharedMemory("x", 1)) << "an opener's view is read-only";

    ::SetEvent(go_event.get());
    ASSERT_EQ(creator.Wait(10000), 0);
    EXPECT_EQ(raw.Field(8), 3u);

    // The mapping lives on while we hold it: the last image is still readable.
    std::vector<uint8_t> dst(64, 0xEE);
    EXPECT_TRUE(api.readSharedMemory(dst.data(), 0, 16));
    const std::string out = creator.Output();
    EXPECT_NE(out.find("fnv=" + Hash(dst.data(), dst.size())), std::string::npos) << out;
}

TEST_F(ChannelTest, HostileHeadersNeverReachPastTheRecordedData) {
    ASSERT_TRUE(api.createSharedMemory(name.c_str(), 64, 1, 1));  // S = 2048, data area 2000
    const std::string untouched = "bytes=" + std::string(2 * 16 * 4, 'e');
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"negative width", MakeBmp(-2, 2, 32, 1, 16)},
        {"huge width", MakeBmp(0x7FFFFFFF, 2, 32, 1, 16)},
        {"width x bit count wraps to 0", MakeBmp(0x08000000, 2, 32, 1, 16)},
        {"huge bit count", MakeBmp(0x7FFFFFFF, 2, 0xFFFF, 1, 16)},
        {"more rows than written", MakeBmp(2, 3, 32, 1, 16)},
        {"huge height", MakeBmp(2, 0x7FFFFFFF, 32, 1, 16)},
        {"top-down", MakeBmp(2, -2, 32, 1, 16)},
        {"shorter than a BMP header", std::vector<uint8_t>(40, 0x11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Write(c.bytes));
        const std::string out = PeerRead(16, 4);
        EXPECT_NE(out.find("read 1"), std::string::npos) << out;
        EXPECT_NE(out.find(untouched), std::string::npos) << out;
    }

    // A hostile peer with write access to the mapping: a data length past the mapping and
    // a header whose rows run past it too.
    RawView raw(name, FILE_MAP_ALL_ACCESS);
    ASSERT_TRUE(raw.view);
    const auto big = MakeBmp(1000, 2, 32, 1, 0);
    std::memcpy(raw.Data(), big.data(), 54);
    raw.SetField(12, 0xFFFFFFFFu);
    std::string out = PeerRead(16, 4);
    EXPECT_NE(out.find(untouched), std::string::npos) << out;

    // Rows that end exactly at the data area's end are copied; the length cut to it. (The
    // sizes announced to openers say 486 rows of 4 bytes, so the destination holds them.)
    const auto fits = MakeBmp(1, 486, 32, 2);  // 54 + 486 * 4 = 1998 bytes
    std::memcpy(raw.Data(), fits.data(), fits.size());
    raw.SetField(24, 1);
    raw.SetField(28, 486);
    raw.SetField(20, 4);
    out = Peer(L"read " + name + L" 4 486");
    EXPECT_NE(out.find("read 1 fnv=" + Hash(fits.data() + 54, 486 * 4)), std::string::npos) << out;

    // A data offset outside the mapping: the opener refuses the channel.
    raw.SetField(16, 0x7FFFFFF0u);
    out = PeerRead(16, 4);
    EXPECT_NE(out.find("open 0"), std::string::npos) << out;
    raw.SetField(16, 48);
}

// A destination with guard zones on both sides, for reads whose bounds are under test.
struct Guarded {
    static constexpr size_t kGuard = 32768;
    explicit Guarded(size_t n) : size(n), bytes(2 * kGuard + n, 0xEE) {}
    uint8_t* at() { return bytes.data() + kGuard; }
    bool GuardsIntact() const {
        for (size_t i = 0; i < kGuard; ++i)
            if (bytes[i] != 0xEE || bytes[kGuard + size + i] != 0xEE) return false;
        return true;
    }
    bool Untouched() const {
        return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xEE; });
    }
    size_t size;
    std::vector<uint8_t> bytes;
};

// A creator in another process announces the channel's sizes and writes an image; the
// image decides nothing about where the reader's bytes go. A reader of a 64 x 1 x 1
// channel gives 64 bytes at a pitch of 64; one of a 2 x 2 x 4 channel read at a pitch of
// 100 (or -100) gives two rows 100 bytes apart, each of 8 bytes, 108 bytes in all. An
// image with more rows, or wider rows, than the channel's is refused however roomy the
// pitch.
TEST_F(ChannelTest, ReaderNeverWritesPastTheDestinationTheChannelsSizesDescribe) {
    const struct {
        const char* what;
        const wchar_t* channel;  // width, height, depth
        int32_t width, height;
        uint16_t bits;
        int32_t pitch;
        bool copied;
    } cases[] = {
        {"243 rows of 8 bytes (they fit the data area)", L"64 1 1", 2, 243, 32, 64, false},
        {"the same rows at a negative pitch", L"64 1 1", 2, 243, 32, -64, false},
        {"one row longer than the pitch", L"64 1 1", 17, 1, 32, 64, false},
        {"two rows where the destination holds one", L"64 1 1", 16, 2, 32, 64, false},
        {"an honest image filling the destination", L"64 1 1", 16, 1, 32, 64, true},
        {"an honest row shorter than the pitch", L"64 1 1", 4, 1, 32, 64, true},
        {"an honest row at a negative pitch", L"64 1 1", 16, 1, 32, -64, true},
        {"three rows where the channel has two", L"2 2 4", 2, 3, 32, 100, false},
        {"three rows, bottom-up", L"2 2 4", 2, 3, 32, -100, false},
        {"rows of 12 bytes where the channel's hold 8", L"2 2 4", 3, 2, 32, 100, false},
        {"one row as wide as the pitch", L"2 2 4", 25, 1, 32, 100, false},
        {"rows of 12 bytes, bottom-up", L"2 2 4", 3, 2, 32, -100, false},
        {"the image the channel was made for, rows 100 apart", L"2 2 4", 2, 2, 32, 100, true},
        {"the same, bottom-up", L"2 2 4", 2, 2, 32, -100, true},
        {"narrower rows", L"2 2 4", 1, 2, 32, 100, true},
        {"fewer rows, bottom-up", L"2 2 4", 2, 1, 32, -100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        name = testsupport::UniqueName(L"hostutil.channel");
        const std::wstring go = testsupport::UniqueName(L"hostutil.go");
        UniqueHandle go_event(::CreateEventW(nullptr, TRUE, FALSE, go.c_str()));
        ChildProcess creator(L"hostutil_peer.exe", L"create " + name + L" " + c.channel + L" " + go + L" " +
                                                       std::to_wstring(c.width) + L" " + std::to_wstring(c.height) +
                                                       L" " + std::to_wstring(c.bits));
        ASSERT_TRUE(creator.WaitForOutput("create 1 write 1")) << creator.Output();

        // The destination the sizes describe at this pitch: h rows |pitch| apart, the last
        // one w x d bytes; a negative pitch starts at the last of them.
        int32_t w = 0, h = 0, d = 0;
        ASSERT_TRUE(api.openSharedMemory(name.c_str(), &w, &h, &d));
        const size_t step = static_cast<size_t>(c.pitch < 0 ? -c.pitch : c.pitch);
        Guarded dst((h - 1) * step + static_cast<size_t>(w) * d);
        uint8_t* destination = c.pitch < 0 ? dst.at() + (h - 1) * step : dst.at();
        EXPECT_TRUE(api.readSharedMemory(destination, 0, c.pitch));
        EXPECT_TRUE(dst.GuardsIntact()) << "bytes written outside the destination";
        if (c.copied) {
            const auto image = MakeBmp(c.width, c.height, c.bits, 1);
            const size_t row = static_cast<size_t>(c.width) * c.bits / 8;
            for (int32_t i = 0; i < c.height; ++i) {
                const uint8_t* at = c.pitch < 0 ? destination - i * step : destination + i * step;
                EXPECT_EQ(0, std::memcmp(at, image.data() + 54 + i * row, row)) << "row " << i;
            }
        } else {
            EXPECT_TRUE(dst.Untouched()) << "skipped: nothing copied";
        }
        api.closeSharedMemory();
        ::SetEvent(go_event.get());
        EXPECT_EQ(creator.Wait(10000), 0);
    }
}

// Another process keeps changing biHeight, the data length and the width in the header
// while this one opens and reads: every decision is taken from one reading of each field.
TEST_F(ChannelTest, FieldsChangingWhileReadingNeverTakeTheCopyPastTheDestination) {
    const std::wstring go = testsupport::UniqueName(L"hostutil.go");
    UniqueHandle go_event(::CreateEventW(nullptr, TRUE, FALSE, go.c_str()));
    ChildProcess flipper(L"hostutil_peer.exe", L"flip " + name + L" " + go);
    ASSERT_TRUE(flipper.WaitForOutput("flipping")) << flipper.Output();
    for (int round = 0; round < 300 && !HasFatalFailure(); ++round) {
        int32_t w = 0, h = 0, d = 0;
        ASSERT_TRUE(api.openSharedMemory(name.c_str(), &w, &h, &d));
        ASSERT_TRUE((w == 64 || w == 4096) && h == 1 && d == 1) << w << " " << h << " " << d;
        Guarded dst(static_cast<size_t>(w) * h * d);
        for (int i = 0; i < 20; ++i) EXPECT_TRUE(api.readSharedMemory(dst.at(), 0, w * d));
        ASSERT_TRUE(dst.GuardsIntact()) << "round " << round << ": bytes written outside the destination";
        api.closeSharedMemory();
    }
    ::SetEvent(go_event.get());
    EXPECT_EQ(flipper.Wait(10000), 0);
    // (How many reads found the honest one-row image depends on how the two processes
    // were scheduled; the honest reads are checked where nothing changes under them.)
}

// A mapping whose pages are only reserved (another process made it with SEC_RESERVE)
// faults on the first touch: the channel refuses it, even with a plausible header on a
// first page that was committed. (Wine lets reserved pages be touched and reports them
// reserved; only Windows would fault.)
TEST_F(ChannelTest, MappingWithUncommittedPagesUnderTheNameIsRefusedCleanly) {
    const std::wstring go = testsupport::UniqueName(L"hostutil.go");
    UniqueHandle go_event(::CreateEventW(nullptr, TRUE, FALSE, go.c_str()));
    ChildProcess hostile(L"hostutil_peer.exe", L"reserve " + name + L" 65536 " + go);
    ASSERT_TRUE(hostile.WaitForOutput("reserved")) << hostile.Output();
    int32_t w = -1, h = -1, d = -1;
    EXPECT_FALSE(api.openSharedMemory(name.c_str(), &w, &h, &d));
    EXPECT_FALSE(api.createSharedMemory(name.c_str(), 64, 1, 1)) << "the name is taken";
    std::vector<uint8_t> dst(64, 0xEE);
    EXPECT_FALSE(api.readSharedMemory(dst.data(), 0, 64)) << "no channel";
    ::SetEvent(go_event.get());
    EXPECT_EQ(hostile.Wait(10000), 0);
}

TEST_F(ChannelTest, CallsWithoutAChannelAndRefusedCreatesAndOpens) {
    std::vector<uint8_t> dst(8, 0xEE);
    EXPECT_FALSE(api.writeSharedMemory("x", 1));
    EXPECT_FALSE(api.readSharedMemory(dst.data(), 0, 8));
    EXPECT_TRUE(api.closeSharedMemory());
    int32_t w = 1, h = 1, d = 1;
    EXPECT_FALSE(api.openSharedMemory(L"hostutil.no.such.channel", &w, &h, &d));

    ASSERT_TRUE(api.createSharedMemory(name.c_str(), 2, 2, 4));
    EXPECT_TRUE(api.readSharedMemory(dst.data(), 0, 8)) << "nothing written yet";
    EXPECT_EQ(dst, std::vector<uint8_t>(8, 0xEE));
    EXPECT_FALSE(api.writeSharedMemory(nullptr, 4));
    EXPECT_TRUE(api.writeSharedMemory(nullptr, 0));

    // The same name again, from another process and from this one.
    const std::wstring go = testsupport::UniqueName(L"hostutil.go");
    UniqueHandle go_event(::CreateEventW(nullptr, TRUE, FALSE, go.c_str()));
    ::SetEvent(go_event.get());
    EXPECT_NE(Peer(L"create " + name + L" 2 2 4 " + go).find("create 0 write 0"), std::string::npos);
    EXPECT_FALSE(api.createSharedMemory(name.c_str(), 2, 2, 4));
    EXPECT_FALSE(api.writeSharedMemory("x", 1)) << "a failed create leaves no channel";
    EXPECT_TRUE(api.closeSharedMemory());
}

// A channel is found by its name: with none the system would make an unnamed mapping no
// peer can open. A null or empty name is refused, and the channel already open stays: a
// peer still reads what is written into it.
TEST_F(ChannelTest, CreateOrOpenWithoutANameIsRefusedAndChangesNothing) {
    ASSERT_TRUE(api.createSharedMemory(name.c_str(), 2, 2, 4));
    int32_t w = 0, h = 0, d = 0;
    for (const wchar_t* nameless : {static_cast<const wchar_t*>(nullptr), L""}) {
        SCOPED_TRACE(nameless ? "empty" : "null");
        EXPECT_FALSE(api.createSharedMemory(nameless, 2, 2, 4));
        EXPECT_FALSE(api.openSharedMemory(nameless, &w, &h, &d));
    }
    const auto image = MakeBmp(2, 2, 32, 8);
    ASSERT_TRUE(Write(image));
    const std::vector<uint8_t> pixels(image.begin() + 54, image.end());
    EXPECT_NE(PeerRead(8, 2).find("read 1 fnv=" + Hash(pixels.data(), pixels.size())), std::string::npos)
        << "the channel stayed";
}

}  // namespace
