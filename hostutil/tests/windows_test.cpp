// getWindowInfo against real windows made by a helper process under Xvfb.

#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <windows.h>

#include "hostutil_api.h"
#include "testsupport/import_patch.h"
#include "testsupport/process.h"
#include "testsupport/wait.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace {

using nlohmann::json;

class WindowInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        tag = std::to_wstring(::GetCurrentProcessId());
        host = std::make_unique<testsupport::ChildProcess>(L"hostutil_window_host.exe", tag);
        ASSERT_TRUE(host->WaitForOutput("ready")) << host->Output();
        utag = wincore::WideToUtf8(tag);
    }
    std::wstring Class(const wchar_t* kind) const { return std::wstring(L"HostutilProbe.") + kind + L"." + tag; }
    std::string Raw(const std::wstring& title, const std::wstring& cls, bool tool, bool child) {
        return api.getWindowInfo(title.c_str(), cls.c_str(), tool, child);
    }
    json List(const std::wstring& title, const std::wstring& cls, bool tool, bool child) {
        return json::parse(Raw(title, cls, tool, child));
    }
    // The probe windows (by class) present in a list.
    std::vector<std::string> ProbeKinds(const json& list) const {
        std::vector<std::string> kinds;
        for (const auto& e : list) {
            const std::string cls = e["class"];
            const std::string suffix = "." + utag;
            if (cls.rfind("HostutilProbe.", 0) == 0 && cls.size() > suffix.size() &&
                cls.compare(cls.size() - suffix.size(), suffix.size(), suffix) == 0)
                kinds.push_back(cls.substr(14, cls.size() - 14 - suffix.size()));
        }
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    }

    hostutil_test::Hostutil api;
    std::wstring tag;
    std::string utag;
    std::unique_ptr<testsupport::ChildProcess> host;
};

TEST_F(WindowInfoTest, HelperWindowsCarryTheStylesUnderTest) {
    const std::string out = host->Output();
    // The child-style windows really carry WS_CHILD as top-level windows; the others not.
    for (const char* kind : {"Main", "Empty", "Tool", "Child", "ToolChild"}) {
        const std::string key = std::string("style HostutilProbe.") + kind + "." + utag + " ";
        const size_t at = out.find(key);
        ASSERT_NE(at, std::string::npos) << out;
        const unsigned long style = std::stoul(out.substr(at + key.size(), 8), nullptr, 16);
        const bool child_style = std::string(kind).find("Child") != std::string::npos;
        EXPECT_EQ((style & WS_CHILD) != 0, child_style) << kind;
        EXPECT_NE(style & WS_VISIBLE, 0u) << kind;
    }
}

TEST_F(WindowInfoTest, EntryCarriesEscapedTitleClassOwnerAndExeFile) {
    const std::string text = Raw(L"", Class(L"Main"), false, false);
    const std::string expected =
        R"([{"class":"HostutilProbe.Main.)" + utag + R"(","szExeFile":"hostutil_window_host.exe","th32ProcessID":)" +
        std::to_string(host->pid()) + R"(,"title":"探针窗口 \"引号\" C:\\dir\\file\nsecond line )" + utag + R"("}])";
    EXPECT_EQ(text, expected);
}

TEST_F(WindowInfoTest, FlagsSelectToolAndChildStyleWindows) {
    const struct {
        bool tool, child;
        std::vector<std::string> kinds;
    } cases[] = {
        {false, false, {"Empty", "Main"}},
        {true, false, {"Empty", "Main", "Tool", "ToolChild"}},
        {false, true, {"Child", "Empty", "Main"}},
        {true, true, {"Child", "Empty", "Main", "Tool", "ToolChild"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tool=" << c.tool << " child=" << c.child);
        EXPECT_EQ(ProbeKinds(List(L"", L"", c.tool, c.child)), c.kinds);  // hidden never listed
    }
    // Any non-zero byte is true.
    const json list = json::parse(api.getWindowInfo(L"", Class(L"Tool").c_str(), 0x80, 0));
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(WindowInfoTest, FiltersAreWholeCaseSensitiveAndCombined) {
    const std::wstring title = L"tool " + tag;
    EXPECT_EQ(List(title, L"", true, false).size(), 1u);
    EXPECT_EQ(List(L"TOOL " + tag, L"", true, false), json::array());
    EXPECT_EQ(List(L"tool", L"", true, false), json::array());
    EXPECT_EQ(List(title, Class(L"Tool"), true, false).size(), 1u);
    EXPECT_EQ(List(title, Class(L"Main"), true, false), json::array());
    EXPECT_EQ(Raw(L"", L"hostutilprobe.main." + tag, false, false), "[]");
    EXPECT_EQ(Raw(L"", L"no such class", true, true), "[]");
    // The Chinese title with its quotation marks, backslashes and line feed matches whole.
    const json main = List(L"探针窗口 \"引号\" C:\\dir\\file\nsecond line " + tag, L"", false, false);
    ASSERT_EQ(main.size(), 1u);
    EXPECT_EQ(main[0]["class"], wincore::WideToUtf8(Class(L"Main")));
}

TEST_F(WindowInfoTest, EmptyTitleKeepsItsFullClassName) {
    const json list = List(L"", Class(L"Empty"), false, false);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["title"], "");
    EXPECT_EQ(list[0]["class"], wincore::WideToUtf8(Class(L"Empty")));
    EXPECT_EQ(list[0]["th32ProcessID"], host->pid());
}

TEST_F(WindowInfoTest, ListIsInZOrderAndTheBufferIsReplacedByTheNextCall) {
    const char* first = api.getWindowInfo(L"", L"", true, true);
    const std::string copy = first;
    const json all = json::parse(copy);
    // The probe windows were shown in creation order: the latest one is on top.
    std::vector<std::string> order;
    for (const auto& e : all) {
        const std::string cls = e["class"];
        if (cls.find("HostutilProbe.") == 0 && cls.find("." + utag) != std::string::npos) order.push_back(cls);
    }
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order.front(), "HostutilProbe.ToolChild." + utag);
    EXPECT_EQ(order.back(), "HostutilProbe.Main." + utag);
    // A new call replaces the text whole (nothing of the longer list is left behind it),
    // and the call after that lists the same probe windows again in the same order.
    const char* empty = api.getWindowInfo(L"", L"no such class", false, false);
    EXPECT_STREQ(empty, "[]");
    EXPECT_EQ(std::string(empty).size(), 2u);
    const json again = json::parse(api.getWindowInfo(L"", L"", true, true));
    std::vector<std::string> order_again;
    for (const auto& e : again) {
        const std::string cls = e["class"];
        if (cls.find("HostutilProbe.") == 0 && cls.find("." + utag) != std::string::npos) order_again.push_back(cls);
    }
    EXPECT_EQ(order_again, order);
}

// A visible top-level window of this thread, of a class of its own.
HWND ShowProbe(const std::wstring& cls, const std::wstring& title) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = cls.c_str();
    ::RegisterClassExW(&wc);
    HWND window = ::CreateWindowExW(0, cls.c_str(), title.c_str(), WS_POPUP, 60, 60, 80, 40, nullptr, nullptr,
                                    wc.hInstance, nullptr);
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

// A window of this process on a thread of its own, which makes it and then stays busy
// (not dispatching messages) until released, as a client's thread may be while it waits
// for the thread that lists the windows. Released (and its window gone) at the end.
class BusyWindowThread {
public:
    BusyWindowThread(std::wstring cls, std::wstring title) : m_class(std::move(cls)), m_title(std::move(title)) {
        m_thread = std::thread([this] {
            HWND window = ShowProbe(m_class, m_title);
            ::SetEvent(m_ready.get());
            ::WaitForSingleObject(m_release.get(), 120000);  // busy: no message is dispatched
            testsupport::PumpMessages();                     // what was sent meanwhile
            ::DestroyWindow(window);
        });
    }
    ~BusyWindowThread() {
        Release();
        m_thread.join();
    }
    bool WaitReady() { return ::WaitForSingleObject(m_ready.get(), 60000) == WAIT_OBJECT_0; }
    void Release() { ::SetEvent(m_release.get()); }

private:
    std::wstring m_class, m_title;
    wincore::UniqueHandle m_ready{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    wincore::UniqueHandle m_release{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::thread m_thread;
};

// Listing the windows while another thread of the same process is busy: the titles are
// read without a message to that thread, so the list comes at once (it used to wait for
// the busy thread, for ever when that thread waited for the lister) and still carries the
// busy window's whole title (longer than the first buffer it is read into).
TEST(WindowInfoOwnProcess, ListingNeverWaitsForABusyThreadOfTheCallersProcess) {
    hostutil_test::Hostutil api;
    const std::wstring cls = L"HostutilProbe.Busy." + std::to_wstring(::GetCurrentProcessId());
    const std::wstring title = L"busy " + std::wstring(300, L'忙') + L" " + std::wstring(400, L'x') + L" end";
    BusyWindowThread busy(cls, title);
    ASSERT_TRUE(busy.WaitReady());

    std::atomic<bool> listed{false};
    std::string text;
    std::thread lister([&] {
        text = api.getWindowInfo(L"", cls.c_str(), false, false);
        listed = true;
    });
    const bool in_time = testsupport::WaitUntil([&] { return listed.load(); }, 30000);
    busy.Release();  // lets a lister that waits for it go on
    lister.join();
    EXPECT_TRUE(in_time) << "getWindowInfo waited for a busy thread of its own process";
    const json list = json::parse(text);
    ASSERT_EQ(list.size(), 1u) << text;
    EXPECT_EQ(list[0]["title"], wincore::WideToUtf8(title));
    EXPECT_EQ(list[0]["th32ProcessID"], ::GetCurrentProcessId());
}

// A window destroyed while the list is being made (here: while the library reads its
// class name) is left out, and the windows below it are still listed.
HWND g_victim = nullptr;
decltype(&::GetClassNameW) g_real_class_name = nullptr;

int WINAPI DestroyingClassName(HWND window, LPWSTR name, int size) {
    if (window == g_victim) {
        ::DestroyWindow(window);
        g_victim = nullptr;
    }
    return g_real_class_name(window, name, size);
}

TEST(WindowInfoOwnProcess, WindowDestroyedWhileListedIsLeftOutAndTheWalkGoesOn) {
    hostutil_test::Hostutil api;
    const std::wstring tag = std::to_wstring(::GetCurrentProcessId());
    HWND below = ShowProbe(L"HostutilProbe.Below." + tag, L"below");
    g_victim = ShowProbe(L"HostutilProbe.Victim." + tag, L"victim");  // made later: above `below`
    ASSERT_TRUE(below && g_victim);

    testsupport::ImportPatch patch(api.lib.handle(), "user32.dll", "GetClassNameW",
                                   reinterpret_cast<const void*>(&DestroyingClassName));
    ASSERT_TRUE(patch.ok());
    g_real_class_name = patch.original<decltype(&::GetClassNameW)>();
    const std::string text = api.getWindowInfo(L"", L"", false, false);
    EXPECT_EQ(g_victim, nullptr) << "the victim was reached and destroyed during the walk";

    const json list = json::parse(text);
    bool below_listed = false;
    for (const auto& e : list) {
        EXPECT_NE(e["th32ProcessID"], 0) << "a destroyed window's empty entry: " << e.dump();
        EXPECT_NE(e["class"], "") << e.dump();
        EXPECT_NE(e["class"], "HostutilProbe.Victim." + wincore::WideToUtf8(tag));
        below_listed |= e["class"] == "HostutilProbe.Below." + wincore::WideToUtf8(tag);
    }
    EXPECT_TRUE(below_listed) << "the walk stopped at the destroyed window: " << text;
    ::DestroyWindow(below);
}

}  // namespace
