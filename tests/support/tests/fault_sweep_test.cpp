// The fault sweep's instrument on a real module (hostutil.dll, loaded by file name): the
// watch records the calls that can fail, fails exactly the one armed, the way its model
// says, and lets the others through; delay-loaded imports are found too.
#include <windows.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "testsupport/fault_sweep.h"
#include "testsupport/import_table.h"
#include "testsupport/library.h"
#include "testsupport/paths.h"

namespace {

namespace fs = testsupport::sweep;

using GetProcessInfo = const char*(__cdecl*)(const wchar_t*);

int Id(const char* dll, const char* name) {
    const fs::FunctionModel* model = fs::FindModel(dll, name);
    return model ? model->id : -1;
}

TEST(FaultSweep, FailsTheArmedCallOnlyAndAsItsModelSays) {
    testsupport::Library hostutil(L"hostutil.dll");
    const auto getProcessInfo = hostutil.Get<GetProcessInfo>("getProcessInfo");
    fs::Watch watch(hostutil.handle());
    EXPECT_TRUE(watch.Problems().empty());

    fs::Reset(true);
    EXPECT_NE(std::string(getProcessInfo(L"")), "[]") << "no failure armed: the list";
    const auto calls = fs::RecordedCalls();
    const auto at = [&](const char* name) {
        return std::find_if(calls.begin(), calls.end(),
                            [&](const fs::Call& c) { return c.function == Id("kernel32.dll", name); });
    };
    ASSERT_NE(at("CreateToolhelp32Snapshot"), calls.end());
    ASSERT_NE(at("Process32FirstW"), calls.end());
    EXPECT_LT(at("CreateToolhelp32Snapshot"), at("Process32FirstW")) << "in the order made";
    EXPECT_EQ(at("CreateToolhelp32Snapshot")->occurrence, 1u);
    EXPECT_FALSE(fs::Injected());

    // The snapshot fails (INVALID_HANDLE_VALUE): the documented "[]".
    fs::Reset(false);
    fs::Arm({Id("kernel32.dll", "CreateToolhelp32Snapshot"), 1});
    EXPECT_EQ(std::string(getProcessInfo(L"")), "[]");
    EXPECT_TRUE(fs::Injected());
    EXPECT_NE(fs::InjectedAt().find("hostutil.dll+0x"), std::string::npos) << fs::InjectedAt();

    // Armed for a second call that never comes: nothing fails.
    fs::Reset(false);
    fs::Arm({Id("kernel32.dll", "CreateToolhelp32Snapshot"), 2});
    EXPECT_NE(std::string(getProcessInfo(L"")), "[]");
    EXPECT_FALSE(fs::Injected());
    EXPECT_TRUE(fs::UncountedCalls().unknown.empty()) << "every function hostutil called has a model";
}

TEST(ImportTable, FindsDelayLoadedImports) {
    // The updater delay-loads WinHTTP; GNU ld leaves the delay-import directory empty.
    const HMODULE update =
        ::LoadLibraryExW(testsupport::BinPath(L"Update.exe").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(update, nullptr);
    const auto imports = testsupport::ListImports(update);
    const auto found = std::find_if(imports.begin(), imports.end(), [](const testsupport::ImportSlot& s) {
        return _stricmp(s.dll.c_str(), "winhttp.dll") == 0 && s.function == "WinHttpOpen";
    });
    ASSERT_NE(found, imports.end());
    EXPECT_TRUE(found->delayed);
    EXPECT_TRUE(std::any_of(imports.begin(), imports.end(), [](const testsupport::ImportSlot& s) {
        return !s.delayed && _stricmp(s.dll.c_str(), "kernel32.dll") == 0;
    }));
    ::FreeLibrary(update);
}

}  // namespace
