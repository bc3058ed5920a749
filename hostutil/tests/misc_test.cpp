// addDllDirectory, the overlay placeholders and the MAC address text.

#include <cwctype>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "hostutil_api.h"
#include "testsupport/paths.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace {

// The first successful addDllDirectory narrows the whole process's DLL search to the added
// directories: the tests after this one (run in the same process when the program runs
// whole) load hostutil.dll by bare name from the program's folder again, so the default
// search comes back when the test ends, whatever its outcome.
struct DefaultDllSearchRestored {
    ~DefaultDllSearchRestored() { ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS); }
};

TEST(AddDllDirectory, DllInTheAddedDirectoryLoadsByBareName) {
    const DefaultDllSearchRestored restore;
    hostutil_test::Hostutil api;
    const std::wstring dir = testsupport::BinPath(L"probe_dlls");
    ASSERT_NE(::GetFileAttributesW((dir + L"\\hostutil_probe.dll").c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_EQ(::LoadLibraryW(L"hostutil_probe.dll"), nullptr) << "not on the search path yet";

    EXPECT_EQ(api.addDllDirectory(dir.c_str()), 0);
    const wincore::UniqueHModule library(::LoadLibraryW(L"hostutil_probe.dll"));
    const HMODULE probe = library.get();
    ASSERT_NE(probe, nullptr) << ::GetLastError();
    auto value = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(::GetProcAddress(probe, "hostutil_probe_value")));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(), 4242);
}

// A directory that is not a full path is refused before anything changes: the process
// keeps its own DLL search, so the client's DLLs beside its program still load by bare
// name after every refused call. (AddDllDirectory refuses such a folder; reporting success
// for it after switching the whole process to the added directories would leave the
// client unable to load its own DLLs.) The null row comes last.
TEST(AddDllDirectory, PathsThatAreNotFullyQualifiedAreRefusedAndChangeNothing) {
    const DefaultDllSearchRestored restore;
    hostutil_test::Hostutil api;
    ASSERT_EQ(::GetModuleHandleW(L"hostutil_beside_probe.dll"), nullptr);
    const wchar_t* const refused[] = {
        L"plugins", L"..\\x", L"\\x", L"/x", L"C:x", L"C:", L".\\plugins", L"", nullptr,
    };
    for (const wchar_t* dir : refused) {
        SCOPED_TRACE(dir ? wincore::WideToUtf8(dir) : std::string("(null)"));
        EXPECT_EQ(api.addDllDirectory(dir), -1);
        const wincore::UniqueHModule beside(::LoadLibraryW(L"hostutil_beside_probe.dll"));
        EXPECT_NE(beside.get(), nullptr) << "a DLL beside the program, by bare name: error " << ::GetLastError();
    }
}

// A folder the system refuses although it looks fully qualified ("\\", "//", a path too
// long for the system, one that does not exist) gives -1 and changes nothing: the process
// keeps its own DLL search, so a DLL beside the program still loads by bare name.
// (Switching the search first and then ignoring AddDllDirectory's refusal reported
// success and left the client unable to load its own DLLs.)
TEST(AddDllDirectory, FoldersTheSystemRefusesGiveMinusOneAndChangeNothing) {
    const DefaultDllSearchRestored restore;
    hostutil_test::Hostutil api;
    ASSERT_EQ(::GetModuleHandleW(L"hostutil_beside_probe.dll"), nullptr);
    const std::wstring too_long = L"C:\\" + std::wstring(40000, L'a');
    const std::wstring refused[] = {L"\\\\", L"//", too_long, L"C:\\no\\such\\directory"};
    for (const std::wstring& dir : refused) {
        SCOPED_TRACE(wincore::WideToUtf8(dir.substr(0, 40)));
        // The system's own verdict, asked directly (this alone changes no search).
        const DLL_DIRECTORY_COOKIE cookie = ::AddDllDirectory(dir.c_str());
        if (cookie) ::RemoveDllDirectory(cookie);
        ASSERT_EQ(cookie, nullptr) << "the system takes this folder";
        EXPECT_EQ(api.addDllDirectory(dir.c_str()), -1);
        const wincore::UniqueHModule beside(::LoadLibraryW(L"hostutil_beside_probe.dll"));
        EXPECT_NE(beside.get(), nullptr) << "a DLL beside the program, by bare name: error " << ::GetLastError();
    }
}

TEST(Overlay, ThreeNamesOneFunctionAlwaysTrue) {
    hostutil_test::Hostutil api;
    EXPECT_TRUE(api.presentOverlay());
    EXPECT_TRUE(api.initOverlay());
    EXPECT_TRUE(api.uninitOverlay());
    EXPECT_EQ(reinterpret_cast<void*>(api.initOverlay), reinterpret_cast<void*>(api.presentOverlay));
    EXPECT_EQ(reinterpret_cast<void*>(api.initOverlay), reinterpret_cast<void*>(api.uninitOverlay));
    // Arguments are ignored; the caller removes them.
    auto with_args =
        reinterpret_cast<bool(__cdecl*)(int, const char*, double)>(reinterpret_cast<void*>(api.initOverlay));
    EXPECT_TRUE(with_args(1, "x", 2.0));
}

TEST(MacAddress, TwelveLowercaseDigitsOrEmpty) {
    hostutil_test::Hostutil api;
    const std::wstring mac = api.GetMacAddress();
    // The address itself is proven in a network namespace with a veth of known address
    // (hostutil_mac_netns); here only its form on whatever adapters this machine has.
    if (mac.empty()) GTEST_SKIP() << "no Ethernet adapter reported";
    ASSERT_EQ(mac.size(), 12u);
    for (wchar_t c : mac) EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f')) << static_cast<int>(c);
    EXPECT_EQ(std::wstring(api.GetMacAddress()), mac);
}

}  // namespace
