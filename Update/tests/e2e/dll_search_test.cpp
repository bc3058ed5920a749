// No DLL is taken from the updater's folder. Update.exe runs elevated, and the folder it
// is started from may be one any program of the user can write: a DLL planted there under
// a system DLL's name must never be loaded, neither at start-up nor later in the flow.
//
// Planted DLLs here are markers (dll_marker.cpp): loaded, they record it. A copy of the
// test build's Update.exe runs a whole automatic update from the local HTTPS update
// service with markers beside it; none may be loaded, and the DLLs of those names that the
// updater has loaded must come from the system's folders. The control: a program that
// does not restrict its DLL search (dll_probe.cpp, loading by name as Update.exe used to)
// takes the same markers from its folder, so the test would see such a load.
//
// What Wine makes of planted DLLs (Wine 8, measured; the control keeps it true):
// - Its default load order prefers its own (builtin) DLL to a file in the program's
//   folder, except for DLLs it marks to prefer a native copy: of the names planted here
//   only dwmapi.dll is taken from the folder by default; version.dll, winhttp.dll and
//   uxtheme.dll are not. So the test gives the two programs it plants beside the load
//   order "native, then builtin" for the planted names (per program, in the prefix's
//   registry: AppDefaults), as Windows loads a DLL that is not a KnownDLL.
// - Not for two names that Wine itself looks for in the program's folder whatever the
//   program does: version.dll (Wine's user32 imports it, so it is loaded before the
//   program's first instruction; Windows' user32 imports no such thing) and crypt32.dll
//   (Wine's WinHTTP delay-loads it for TLS, and Wine resolves its own DLLs' delayed
//   imports by the standard search order, ignoring SetDefaultDllDirectories). With the
//   default order Wine loads its own DLL for them but names the module after the planted
//   file, so their paths are not checked under Wine. That the updater itself loads them
//   only after restricting its search is shown by its import table (static.Update).
// - Under Wine the updater never loads dwmapi.dll (on Windows the themed common controls
//   do); its marker only shows that nothing else loads it.
// What Wine cannot show: the real loader's KnownDLLs (section objects mapped from
// \KnownDlls) and its search order with SafeDllSearchMode, and a system without
// SetDefaultDllDirectories, where Update.exe falls back to SetDllDirectoryW(L"").
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "testsupport/paths.h"
#include "testsupport/process.h"
#include "testsupport/wait.h"
#include "update_run.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace {
using namespace update_e2e;

// Every name planted: the four the updater would have loaded from its folder, and the
// other system DLLs outside KnownDLLs it uses.
constexpr const wchar_t* kPlanted[] = {L"version.dll",  L"winhttp.dll", L"uxtheme.dll", L"dwmapi.dll",
                                       L"wintrust.dll", L"crypt32.dll", L"gdiplus.dll", L"comctl32.dll"};

// Under Wine: looked for in the program's folder by Wine itself (see above).
bool WineLoadsItself(const std::wstring& name) { return name == L"version.dll" || name == L"crypt32.dll"; }

std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(::towlower(c));
    return s;
}

// The KnownDLLs of the running system, lower case with ".dll" (none under Wine's prefix
// that matter here).
std::set<std::wstring> KnownDlls() {
    std::set<std::wstring> out;
    wincore::UniqueHKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\KnownDLLs", 0,
                        KEY_READ, key.put()) != ERROR_SUCCESS)
        return out;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256], value[MAX_PATH] = {};
        DWORD nameLen = 256, valueSize = sizeof(value) - sizeof(wchar_t), type = 0;
        if (::RegEnumValueW(key.get(), i, name, &nameLen, nullptr, &type, reinterpret_cast<BYTE*>(value), &valueSize) !=
            ERROR_SUCCESS)
            break;
        if (type == REG_SZ) out.insert(Lower(value));
    }
    return out;
}

// Under Wine, gives `program` (a file name) the load order "native, then builtin" for
// `names` while the object lives (HKCU\Software\Wine\AppDefaults\<program>\DllOverrides,
// read by each process of that name as it starts). Elsewhere it does nothing. Every test
// that starts Update.exe holds the display lock, so no other run sees the setting.
class NativeFirst {
public:
    NativeFirst(const std::wstring& program, const std::set<std::wstring>& names) {
        if (!UnderWine() || names.empty()) return;
        m_key = L"Software\\Wine\\AppDefaults\\" + program;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, (m_key + L"\\DllOverrides").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              m_overrides.put(), nullptr) != ERROR_SUCCESS)
            return;
        static const wchar_t kOrder[] = L"native,builtin";
        for (const auto& name : names) {
            const std::wstring stem = name.substr(0, name.size() - 4);  // without ".dll"
            if (::RegSetValueExW(m_overrides.get(), stem.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(kOrder),
                                 sizeof(kOrder)) == ERROR_SUCCESS)
                m_set.push_back(stem);
        }
    }
    ~NativeFirst() {
        if (!m_overrides) return;
        for (const auto& stem : m_set) ::RegDeleteValueW(m_overrides.get(), stem.c_str());
        m_overrides.reset();
        // The keys go when nothing else is in them (RegDeleteKeyW refuses a key with subkeys).
        DeleteIfEmpty(m_key + L"\\DllOverrides");
        DeleteIfEmpty(m_key);
    }
    NativeFirst(const NativeFirst&) = delete;
    NativeFirst& operator=(const NativeFirst&) = delete;

private:
    static void DeleteIfEmpty(const std::wstring& path) {
        DWORD subkeys = 1, values = 1;
        {
            wincore::UniqueHKey key;
            if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return;
            ::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr);
        }
        if (subkeys == 0 && values == 0) ::RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
    }
    std::wstring m_key;
    wincore::UniqueHKey m_overrides;
    std::vector<std::wstring> m_set;
};

// The names to give "native, then builtin": every planted one but those Wine loads itself.
std::set<std::wstring> NativeFirstNames() {
    std::set<std::wstring> out;
    for (const wchar_t* name : kPlanted)
        if (!WineLoadsItself(name)) out.insert(name);
    return out;
}

// A folder holding `program` (copied from the bin folder) and every marker; the markers
// record into its "loaded" sibling, named to them by TORVIA_TEST_MARKERS.
class PlantedFolder {
public:
    PlantedFolder(const std::wstring& parent, const wchar_t* program) {
        m_dir = parent + L"\\app";
        m_records = parent + L"\\loaded";
        ::CreateDirectoryW(m_dir.c_str(), nullptr);
        ::CreateDirectoryW(m_records.c_str(), nullptr);
        m_program = m_dir + L"\\" + program;
        m_ok = ::CopyFileW(testsupport::BinPath(program).c_str(), m_program.c_str(), FALSE) != FALSE;
        const std::wstring markers = FullPath(testsupport::BinDir() + L"\\..\\dll-markers");
        for (const wchar_t* name : kPlanted)
            m_ok = m_ok && ::CopyFileW((markers + L"\\" + name).c_str(), (m_dir + L"\\" + name).c_str(), FALSE);
        ::SetEnvironmentVariableW(L"TORVIA_TEST_MARKERS", m_records.c_str());
    }
    ~PlantedFolder() { ::SetEnvironmentVariableW(L"TORVIA_TEST_MARKERS", nullptr); }
    PlantedFolder(const PlantedFolder&) = delete;
    PlantedFolder& operator=(const PlantedFolder&) = delete;

    bool Ok() const { return m_ok; }
    const std::wstring& Dir() const { return m_dir; }
    const std::wstring& Program() const { return m_program; }

    // The markers loaded so far: lower-case file name -> the program that loaded it.
    std::map<std::wstring, std::string> Loaded() const {
        std::map<std::wstring, std::string> out;
        WIN32_FIND_DATAW fd;
        const wincore::UniqueFindHandle h(::FindFirstFileW((m_records + L"\\*.loaded").c_str(), &fd));
        if (!h) return out;
        do {
            const std::wstring file = fd.cFileName;
            out[Lower(file.substr(0, file.size() - 7))] = ReadFileText(m_records + L"\\" + file);  // less ".loaded"
        } while (::FindNextFileW(h.get(), &fd));
        return out;
    }
    void ClearRecords() const {
        for (const auto& [name, by] : Loaded()) ::DeleteFileW((m_records + L"\\" + name + L".loaded").c_str());
    }

private:
    std::wstring m_dir, m_records, m_program;
    bool m_ok = false;
};

std::string Describe(const std::map<std::wstring, std::string>& loaded) {
    std::string out;
    for (const auto& [name, by] : loaded) out += "\n  " + WideToUtf8(name) + " loaded by " + by;
    return out.empty() ? " none" : out;
}

std::set<std::wstring> Names(const std::map<std::wstring, std::string>& loaded) {
    std::set<std::wstring> out;
    for (const auto& [name, by] : loaded) out.insert(name);
    return out;
}

// A new empty folder under %TEMP%.
std::wstring ScratchDir(const std::wstring& name) {
    const std::wstring dir = FullPath(EnvVar(L"TEMP") + L"\\" + testsupport::UniqueName(name));
    ::CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

// The control: a program that loads DLLs by name without restricting its search takes the
// markers from its folder. On Windows every planted name that is not a KnownDLL there;
// under Wine, with the test's load order, every name given it, and with Wine's default
// order only dwmapi.dll.
TEST(UpdateDllSearch, AProgramThatDoesNotRestrictItsSearchTakesPlantedDlls) {
    const PlantedFolder folder(ScratchDir(L"dllprobe"), L"dll_probe.exe");
    ASSERT_TRUE(folder.Ok());
    std::wstring args;
    for (const wchar_t* name : kPlanted) args += std::wstring(L" ") + name;
    std::set<std::wstring> notKnown;
    const auto known = KnownDlls();
    for (const wchar_t* name : kPlanted)
        if (!known.count(name)) notKnown.insert(name);
    struct Case {
        const char* what;
        bool nativeFirst;
        std::set<std::wstring> taken;
    };
    const std::vector<Case> cases = UnderWine()
                                        ? std::vector<Case>{{"the test's load order", true, NativeFirstNames()},
                                                            {"Wine's default load order", false, {L"dwmapi.dll"}}}
                                        : std::vector<Case>{{"Windows", false, notKnown}};
    for (const auto& c : cases) {
        folder.ClearRecords();
        const NativeFirst order(L"dll_probe.exe", c.nativeFirst ? NativeFirstNames() : std::set<std::wstring>{});
        testsupport::ChildProcess probe(folder.Program(), args);
        ASSERT_EQ(probe.Wait(), 0) << c.what;
        const auto loaded = folder.Loaded();
        EXPECT_EQ(Names(loaded), c.taken) << c.what << ":" << Describe(loaded) << "\n" << probe.Output();
        for (const auto& [name, by] : loaded)
            EXPECT_NE(Lower(wincore::Utf8ToWide(by)).find(L"\\dll_probe.exe"), std::wstring::npos) << by;
    }
}

// The modules a running process has loaded: lower-case file name -> full path. Empty when
// the snapshot fails (the process ended, or was between loads).
std::map<std::wstring, std::wstring> LoadedModules(DWORD pid) {
    std::map<std::wstring, std::wstring> out;
    const wincore::UniqueHandle snap(::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid));
    if (!snap) return out;
    MODULEENTRY32W me{};
    me.dwSize = sizeof(me);
    for (BOOL ok = ::Module32FirstW(snap.get(), &me); ok; ok = ::Module32NextW(snap.get(), &me))
        out[Lower(me.szModule)] = me.szExePath;
    return out;
}

TEST(UpdateDllSearch, NoDllIsTakenFromTheUpdatersFolderThroughAWholeUpdate) {
    UpdateRun run(L"dllsearch");
    const PlantedFolder folder(run.Dir(), L"Update.exe");
    ASSERT_TRUE(folder.Ok());
    const NativeFirst order(L"Update.exe", NativeFirstNames());
    // The slow route: the download takes a few seconds, long enough to see the updater's
    // modules while it runs.
    run.StartJson("{\"url\":\"/slow/good.exe\",\"host\":\"localhost\",\"pwd\":" + JsonString(run.Dir() + L"\\client") +
                      ",\"md5\":\"" + GoodMd5() + "\",\"isUpdate\":true}",
                  folder.Program());

    // The planted names the updater has loaded by the middle of the download (the common
    // controls, GDI+, WinHTTP, and the theme DLL the controls use), and from where.
    const std::set<std::wstring> during = {L"comctl32.dll", L"gdiplus.dll", L"winhttp.dll", L"uxtheme.dll"};
    std::map<std::wstring, std::wstring> seen;
    testsupport::WaitUntil(
        [&] {
            for (const auto& [name, path] : LoadedModules(run.Pid())) seen[name] = path;
            for (const auto& name : during)
                if (!seen.count(name)) return run.Wait(0) != -1;
            return true;
        },
        60000, 50);

    const long code = run.WaitNoBox();
    EXPECT_TRUE(folder.Loaded().empty()) << "planted DLLs loaded:" << Describe(folder.Loaded());
    ASSERT_EQ(code, 0) << run.Log();
    const std::string log = run.Log();
    // The whole flow ran: downloaded, proved (WinTrust and Crypt32 were loaded for that),
    // the installer started, and the desktop shell started the client from the folder the
    // installer recorded (the shell may do so after the updater has ended: waited for).
    EXPECT_NE(log.find("installer cmdline="), std::string::npos) << log;
    EXPECT_NE(log.find("installer image=as signed"), std::string::npos) << log;
    EXPECT_TRUE(run.WaitLog("client cwd=" + WideToUtf8(run.Dir()) + "\\client\n")) << run.Log();
    for (const wchar_t* name : kPlanted) {
        if (!seen.count(name)) continue;
        const bool wines = UnderWine() && WineLoadsItself(name);
        std::printf("%ls: %ls%s\n", name, seen[name].c_str(),
                    wines ? " (Wine's own DLL, named after the planted file)" : "");
    }
    const std::wstring planted = Lower(folder.Dir()) + L"\\";
    for (const auto& name : during) {
        ASSERT_TRUE(seen.count(name)) << WideToUtf8(name) << " was never seen loaded";
        EXPECT_NE(Lower(seen[name]).rfind(planted, 0), 0u) << WideToUtf8(seen[name]);
    }
    for (const wchar_t* name : kPlanted) {
        if (!seen.count(name) || during.count(name) || (UnderWine() && WineLoadsItself(name))) continue;
        EXPECT_NE(Lower(seen[name]).rfind(planted, 0), 0u) << WideToUtf8(seen[name]);
    }
}

}  // namespace
