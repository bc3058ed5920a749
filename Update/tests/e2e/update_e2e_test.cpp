// Update.exe as its own process under Wine, against the local HTTPS update service
// (service.sh) with really signed installers. Each test starts the program, answers
// every message box it shows (reading the exact text first), and checks what the
// fake installer and client recorded.
#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <commctrl.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "resource.h"
#include "tamper_marker.h"
#include "testsupport/paths.h"
#include "testsupport/process.h"
#include "testsupport/wait.h"
#include "testsupport/window_capture.h"
#include "update_run.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace {
using namespace update_e2e;

// Writes the client's uninstall key into one registry view; a value that is null is
// left out.
bool WriteUninstallKey(REGSAM view, const wchar_t* location, const wchar_t* version) {
    wincore::UniqueHKey key;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, 0, KEY_WRITE | view, nullptr, key.put(),
                          nullptr) != ERROR_SUCCESS)
        return false;
    for (auto [name, value] : {std::pair{L"InstallLocation", location}, std::pair{L"DisplayVersion", version}})
        if (value)
            ::RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                             static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
    return true;
}

// The process that starts programs for the signed-in user: the one that owns the shell
// window (Explorer); under Wine, which has no shell window, the desktop's process
// (Wine's explorer.exe /desktop, which also serves the shell's automation objects).
DWORD ShellProcessId() {
    HWND shell = ::GetShellWindow();
    if (!shell) shell = ::GetDesktopWindow();
    DWORD pid = 0;
    ::GetWindowThreadProcessId(shell, &pid);
    return pid;
}

// What the stand-in client recorded about one start of a copy of it: "client parent=<pid>
// image=<path> args=<rest>".
struct ClientStart {
    DWORD parent = 0;
    std::string image;
    std::string args;
};
std::vector<ClientStart> ClientStarts(const std::string& log) {
    std::vector<ClientStart> out;
    static const std::regex re("client parent=([0-9]+) image=([^\\n]*) args=([^\\n]*)");
    for (std::sregex_iterator it(log.begin(), log.end(), re), end; it != end; ++it)
        out.push_back({static_cast<DWORD>(std::stoul((*it)[1].str())), (*it)[2].str(), (*it)[3].str()});
    return out;
}

// What the test build's Update.exe writes to the log when the run-time's clean-up runs
// its static destructors (an end with no flow left running).
constexpr char kStaticDestructors[] = "updater static destructors ran";

// The installer's command line as recorded, with the temporary path replaced by "<installer>".
std::string RecordedSwitches(const std::string& log) {
    std::smatch m;
    static const std::regex re("installer cmdline=\"[^\"]*\\\\VELA_[0-9]+_[0-9]+\\.exe\"([^\\n]*)");
    return std::regex_search(log, m, re) ? m[1].str() : "<no installer run>";
}

void ExpectHeldWhileRunning(const std::string& log) {
    EXPECT_NE(log.find("installer write=denied"), std::string::npos) << log;
    EXPECT_NE(log.find("installer rename=denied"), std::string::npos) << log;
    EXPECT_NE(log.find("installer delete=denied"), std::string::npos) << log;
}

// The control for ExpectHeldWhileRunning: the same installer started directly, with
// nobody holding it, can be renamed and opened for deletion while it runs. So the
// denials seen under Update.exe come from the updater's hold.
TEST(UpdateE2E, WithoutTheHoldARunningInstallerCanBeSwapped) {
    UpdateRun run(L"nohold");
    const std::wstring copy = run.Dir() + L"\\installer.exe";
    ASSERT_TRUE(::CopyFileW(Served(L"good.exe").c_str(), copy.c_str(), FALSE));
    ChildProcess installer(copy, L"", false);
    ASSERT_EQ(installer.Wait(), 0);
    EXPECT_NE(run.Log().find("installer rename=allowed"), std::string::npos) << run.Log();
    EXPECT_NE(run.Log().find("installer delete=allowed"), std::string::npos) << run.Log();
}

TEST(UpdateE2E, AutomaticUpdateByJson) {
    UpdateRun run(L"auto");
    const std::wstring pwd = run.Dir() + L"\\client";
    run.StartJson("{\"url\":\"files\\\\good.exe\",\"host\":\"localhost\",\"version\":\"版本 2.0\",\"pwd\":" +
                  JsonString(pwd) + ",\"md5\":\"" + GoodMd5() + "\",\"isUpdate\":true}");
    ASSERT_EQ(run.WaitNoBox(), 0);
    ASSERT_TRUE(run.WaitLog("client cwd=")) << run.Log();
    const std::string log = run.Log();
    EXPECT_EQ(RecordedSwitches(log), " /verysilent /MERGETASKS=\"!desktopicon\" /NORESTART");
    EXPECT_NE(log.find("client cwd=" + WideToUtf8(pwd) + "\n"), std::string::npos) << log;
    ExpectHeldWhileRunning(log);
    EXPECT_EQ(run.LeftInstallers().size(), 1u);  // left in place after success
    // The flow ends the program from its own thread: nothing is torn down under the
    // dialog's thread, which is stopped first.
    EXPECT_EQ(log.find(kStaticDestructors), std::string::npos) << log;
}

// The installer inherits nothing of the caller's folders: a caller whose current folder
// and TEMP/TMP are a folder it owns (where an installer of this kind would unpack and run
// its setup engine) has the installer start in the run's own folder, with TEMP and TMP a
// folder inside it, made for the installer and taken away after it; the caller's current
// folder on another drive is not handed on. The client, started by the shell, is not
// affected.
TEST(UpdateE2E, TheInstallerStartsInTheRunsOwnFolders) {
    UpdateRun run(L"inherit");
    const std::wstring callers = run.Dir() + L"\\callers";
    ::CreateDirectoryW(callers.c_str(), nullptr);
    ::CreateDirectoryW(L"U:\\sub", nullptr);
    const std::wstring savedTemp = EnvVar(L"TEMP"), savedTmp = EnvVar(L"TMP");
    wchar_t cwd[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, cwd);
    ::SetCurrentDirectoryW(callers.c_str());
    ::SetEnvironmentVariableW(L"TEMP", callers.c_str());
    ::SetEnvironmentVariableW(L"TMP", callers.c_str());
    ::SetEnvironmentVariableW(L"=U:", L"U:\\sub");
    run.StartUpdateWithWaitingInstaller("/files/good.exe");
    ::SetCurrentDirectoryW(cwd);
    ::SetEnvironmentVariableW(L"TEMP", savedTemp.c_str());
    ::SetEnvironmentVariableW(L"TMP", savedTmp.c_str());
    ::SetEnvironmentVariableW(L"=U:", nullptr);
    ASSERT_TRUE(run.WaitLog("installer waiting")) << run.Log();
    const auto installers = run.LeftInstallers();
    ASSERT_EQ(installers.size(), 1u);
    const std::wstring folder = installers[0].substr(0, installers[0].rfind(L'\\'));
    // While it runs, its TEMP is there: made by the run, inside the run's folder.
    EXPECT_NE(::GetFileAttributesW((folder + L"\\temp").c_str()), INVALID_FILE_ATTRIBUTES);
    run.ReleaseInstaller();
    EXPECT_EQ(run.WaitNoBox(), exit_code::kInstalled);
    const std::string log = run.Log();
    const std::string own = WideToUtf8(folder);
    EXPECT_NE(log.find("installer cwd=" + own + " temp=" + own + "\\temp tmp=" + own + "\\temp drive-u=\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(::GetFileAttributesW((folder + L"\\temp").c_str()), INVALID_FILE_ATTRIBUTES) << "its TEMP stayed";
    EXPECT_TRUE(FilesIn(callers, L"*").empty());
    EXPECT_TRUE(run.WaitLog("client cwd=" + WideToUtf8(run.Dir()) + "\\client\n")) << run.Log();
}

// Puts a copy of the stand-in client at `program` (its folder made first), logging into
// `log` wherever it is started from: a program an attacker left for the updater to run.
void Plant(const std::wstring& program, const std::wstring& log) {
    const std::wstring folder = program.substr(0, program.rfind(L'\\'));
    ::CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(::CopyFileW(testsupport::BinPath(L"vela_client.exe").c_str(), program.c_str(), FALSE))
        << WideToUtf8(program);
    WriteFileText(program + L".log-path", WideToUtf8(log));
}

void Unplant(const std::wstring& program) {
    ::DeleteFileW(program.c_str());
    ::DeleteFileW((program + L".log-path").c_str());
    // A planted folder goes with it; a drive's root stays. ("U:" names the drive's current
    // folder, its root here: Wine removes the empty folder a drive letter stands for, and
    // the drive is gone for the tests after.)
    const std::wstring folder = program.substr(0, program.rfind(L'\\'));
    if (!folder.empty() && folder.back() != L':') ::RemoveDirectoryW(folder.c_str());
}

// The client runs from the folder the installer recorded, started by the user's desktop
// shell, whatever the job's "pwd" says: the honest folder, a folder anyone can write with
// a program planted in it, no "pwd" at all (which once meant "\VELA.exe" at the root of
// the current drive), or a folder on another machine. Nothing but the installer is
// started by the (elevated) updater itself. Under Wine every process is elevated, so the
// client's level cannot be shown; who started it can.
TEST(UpdateE2E, TheClientStartsFromTheRecordedFolderForTheUser) {
    struct Case {
        const char* name;
        const wchar_t* pwd;      // nullptr: no "pwd"; empty: the honest folder
        const wchar_t* planted;  // where a program waits to be run in its place
    } cases[] = {
        {"honest", L"", nullptr},
        {"public folder", L"C:\\Users\\Public\\p", L"C:\\Users\\Public\\p\\VELA.exe"},
        {"no pwd", nullptr, L"U:\\VELA.exe"},
        {"network folder", L"\\\\evil-host\\share\\p", L"\\\\evil-host\\share\\p\\VELA.exe"},
    };
    wchar_t cwd[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, cwd);
    for (const auto& c : cases) {
        UpdateRun run(L"recorded");
        const std::wstring target = run.Dir() + L"\\client";
        if (c.planted) Plant(c.planted, run.Dir() + L"\\events.log");
        std::string job = "{\"url\":\"/files/good.exe\",\"host\":\"localhost\",\"isUpdate\":true";
        if (c.pwd) job += ",\"pwd\":" + JsonString(*c.pwd ? std::wstring(c.pwd) : target);
        // The updater starts in the drive whose root holds the planted program.
        ::SetCurrentDirectoryW(L"U:\\");
        run.StartJson(job + "}");
        ::SetCurrentDirectoryW(cwd);
        const long code = run.WaitNoBox();
        const bool started = run.WaitLog("client parent=");
        if (c.planted) Unplant(c.planted);
        EXPECT_EQ(code, 0) << c.name;
        ASSERT_TRUE(started) << c.name << "\n" << run.Log();
        const std::string log = run.Log();
        const auto starts = ClientStarts(log);
        ASSERT_EQ(starts.size(), 1u) << c.name << "\n" << log;
        EXPECT_EQ(starts[0].image, WideToUtf8(target) + "\\VELA.exe") << c.name;
        EXPECT_NE(starts[0].parent, run.Pid()) << c.name << ": started by the elevated updater";
        EXPECT_EQ(starts[0].parent, ShellProcessId()) << c.name << ": not started by the desktop shell";
        EXPECT_NE(log.find("client cwd=" + WideToUtf8(target) + "\n"), std::string::npos) << c.name << "\n" << log;
    }
}

// Without a recorded folder after the installer has run (a setup that wrote none),
// nothing is started: not the job's "pwd", not anything else.
TEST(UpdateE2E, NothingStartsWithoutARecordedFolder) {
    ASSERT_TRUE(DeleteUninstallKey(KEY_WOW64_32KEY));
    ASSERT_TRUE(DeleteUninstallKey(KEY_WOW64_64KEY));
    UpdateRun run(L"unrecorded");
    ::SetEnvironmentVariableW(L"TORVIA_TEST_NO_RECORD", L"1");
    run.StartUpdate("/files/good.exe");
    ::SetEnvironmentVariableW(L"TORVIA_TEST_NO_RECORD", nullptr);
    // Installed, and no client to start: the caller is told so.
    ASSERT_EQ(run.WaitNoBox(), exit_code::kClientNotStarted);
    ASSERT_TRUE(run.WaitLog("installer installed=")) << run.Log();
    // The client would be started by the shell after the updater has ended: give a start
    // that was asked for time to show in the log (a deadline, then the log is read).
    EXPECT_FALSE(run.WaitLog("client cwd=", 5000)) << run.Log();
}

TEST(UpdateE2E, AutomaticUpdateByRegistry) {
    for (const wchar_t* args : {L"", L"/RestartByRestartManager:1234"}) {
        UpdateRun run(L"reg");
        const std::wstring location = run.Dir() + L"\\client";
        ASSERT_TRUE(WriteUninstallKey(KEY_WOW64_32KEY, location.c_str(), L"1.0"));
        run.Start(args);
        const long code = run.WaitNoBox();
        EXPECT_TRUE(DeleteUninstallKey(KEY_WOW64_32KEY));
        ASSERT_EQ(code, 0) << WideToUtf8(args);
        ASSERT_TRUE(run.WaitLog("client cwd=")) << run.Log();
        EXPECT_EQ(RecordedSwitches(run.Log()), " /verysilent /NORESTART");
        EXPECT_NE(run.Log().find("client cwd=" + WideToUtf8(location) + "\n"), std::string::npos) << run.Log();
    }
}

// An uninstall key that cannot be used: the message, then the dialog waits (no
// automatic update). The entry is another program's: a value of another type, or one
// that fills the 260 units without its terminating zero (which a plain read once cut to
// 259), is as unreadable as a missing one.
TEST(UpdateE2E, RegistryReadErrors) {
    const std::wstring tooLong(300, L'x'), exact(260, L'x');
    struct Case {
        const wchar_t* location;  // nullptr: value absent
        const wchar_t* version;
        const wchar_t* text;
        const wchar_t* rewritten = nullptr;  // this value written again as
        DWORD type = REG_SZ;                 // this type,
        bool terminated = true;              // with or without its zero
    } cases[] = {
        {nullptr, L"1.0", L"注册表读取错误3"},
        {tooLong.c_str(), L"1.0", L"注册表读取错误3"},
        {L"C:\\VELA", nullptr, L"注册表读取错误4"},
        {exact.c_str(), L"1.0", L"注册表读取错误3", L"InstallLocation", REG_SZ, false},
        {L"C:\\VELA", L"1.0", L"注册表读取错误3", L"InstallLocation", REG_BINARY},
        {L"C:\\VELA", L"1.0", L"注册表读取错误3", L"InstallLocation", REG_EXPAND_SZ},
        {L"C:\\VELA", exact.c_str(), L"注册表读取错误4", L"DisplayVersion", REG_SZ, false},
        // Read, but no folder to update: not one named by its own text, or under a link.
        {L"VELA", L"1.0", L"客户端的安装位置无效：VELA"},
        {L"U:\\linked-folder\\inside\\", L"1.0", L"客户端的安装位置无效：“U:\\linked-folder”是符号链接或联接点"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteUninstallKey(KEY_WOW64_32KEY, c.location, c.version));
        if (c.rewritten) {
            const std::wstring value = std::wstring(c.rewritten) == L"InstallLocation" ? c.location : c.version;
            const DWORD bytes = static_cast<DWORD>((value.size() + (c.terminated ? 1 : 0)) * sizeof(wchar_t));
            wincore::UniqueHKey key;  // the 32-bit view, where WriteUninstallKey wrote it
            ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, key.put()),
                      ERROR_SUCCESS);
            ASSERT_EQ(::RegSetValueExW(key.get(), c.rewritten, 0, c.type, reinterpret_cast<const BYTE*>(value.c_str()),
                                       bytes),
                      ERROR_SUCCESS);
        }
        UpdateRun run(L"regerr");
        run.Start(L"");
        const std::wstring text = run.Box();
        HWND dlg = run.Dialog();
        EXPECT_TRUE(DeleteUninstallKey(KEY_WOW64_32KEY));
        EXPECT_EQ(text, c.text) << WideToUtf8(c.location ? c.location : L"-") << " type " << c.type;
        ASSERT_TRUE(dlg);
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dlg, IDC_BTN_INSTALL)));  // waits for the user
        ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        EXPECT_EQ(run.Wait(), exit_code::kRefused);  // the entry named no job
    }
}

TEST(UpdateE2E, NoCommandLineAndNoClientWaitsForTheUser) {
    ASSERT_TRUE(DeleteUninstallKey(KEY_WOW64_32KEY));
    ASSERT_TRUE(DeleteUninstallKey(KEY_WOW64_64KEY));
    UpdateRun run(L"none");
    run.Start(L"");
    HWND dlg = run.Dialog();
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dlg, IDC_BTN_INSTALL)));  // install button waits
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dlg, IDC_PROGRESS)));    // no progress yet
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(run.Wait(), exit_code::kClosed);
    // No flow ever ran: the ordinary end (this also shows the probe works).
    EXPECT_NE(run.Log().find(kStaticDestructors), std::string::npos) << run.Log();
}

// The client installed by a 64-bit installer: the key exists only in the 64-bit view,
// which the lookup reads when the 32-bit view has none.
TEST(UpdateE2E, AutomaticUpdateByRegistryFallsBackToThe64BitView) {
    ASSERT_TRUE(DeleteUninstallKey(KEY_WOW64_32KEY));
    UpdateRun run(L"reg64");
    // A 64-bit installer records its folder there too, where the updater reads it again.
    ::SetEnvironmentVariableW(L"TORVIA_TEST_REGISTRY_VIEW", L"64");
    const std::wstring location = run.Dir() + L"\\client";  // where the fake installer puts the client
    ASSERT_TRUE(WriteUninstallKey(KEY_WOW64_64KEY, location.c_str(), L"1.0"));
    wincore::UniqueHKey probe;
    ASSERT_NE(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | KEY_WOW64_32KEY, probe.put()),
              ERROR_SUCCESS)
        << "the 32-bit view must not see the key";
    run.Start(L"");
    ::SetEnvironmentVariableW(L"TORVIA_TEST_REGISTRY_VIEW", nullptr);
    const long code = run.WaitNoBox();
    EXPECT_TRUE(DeleteUninstallKey(KEY_WOW64_64KEY));
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(run.WaitLog("client cwd=")) << run.Log();
    EXPECT_EQ(RecordedSwitches(run.Log()), " /verysilent /NORESTART");
    EXPECT_NE(run.Log().find("client cwd=" + WideToUtf8(location) + "\n"), std::string::npos) << run.Log();
}

// Manual installation: the user's directory box, then the install button.
void ManualInstall(UpdateRun& run, const std::wstring& box) {
    run.StartJson("{\"url\":\"/files/good.exe\",\"host\":\"localhost\",\"version\":\"3.1\"}");
    HWND dlg = run.Dialog();
    ASSERT_TRUE(dlg);
    ::SetDlgItemTextW(dlg, IDC_EDIT_INSTALL_DIR, box.c_str());
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_BTN_INSTALL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dlg, IDC_BTN_INSTALL)));
    ASSERT_EQ(run.WaitNoBox(), 0);
    ASSERT_TRUE(run.WaitLog("client cwd=")) << run.Log();
}

TEST(UpdateE2E, ManualInstallationIntoADirectory) {
    UpdateRun run(L"manual");
    const std::wstring apps = run.Dir() + L"\\Apps";
    ::CreateDirectoryW(apps.c_str(), nullptr);
    ManualInstall(run, apps);
    EXPECT_EQ(RecordedSwitches(run.Log()), " /verysilent /DIR=\"" + WideToUtf8(apps) + "\\VELA\" /NORESTART");
    EXPECT_NE(run.Log().find("client cwd=" + WideToUtf8(apps) + "\\VELA\n"), std::string::npos) << run.Log();
    ExpectHeldWhileRunning(run.Log());
}

// The box's text is made a full path before it is checked and used: the installer
// gets the folder itself, not the text with its "..".
TEST(UpdateE2E, ManualInstallationUsesTheFullPathOfTheBox) {
    UpdateRun run(L"fullpath");
    const std::wstring apps = run.Dir() + L"\\Apps";
    ::CreateDirectoryW(apps.c_str(), nullptr);
    ManualInstall(run, apps + L"\\no-such-sub\\..");
    EXPECT_EQ(RecordedSwitches(run.Log()), " /verysilent /DIR=\"" + WideToUtf8(apps) + "\\VELA\" /NORESTART");
    EXPECT_NE(run.Log().find("client cwd=" + WideToUtf8(apps) + "\\VELA\n"), std::string::npos) << run.Log();
}

TEST(UpdateE2E, ManualInstallationIntoADriveRoot) {
    UpdateRun run(L"root");
    ::DeleteFileW(L"U:\\VELA\\VELA.exe");
    ManualInstall(run, L"U:\\");
    EXPECT_EQ(RecordedSwitches(run.Log()), " /verysilent /DIR=\"U:\\\\VELA\" /NORESTART");
    EXPECT_NE(run.Log().find("client cwd=U:\\VELA"), std::string::npos) << run.Log();
    EXPECT_NE(::GetFileAttributesW(L"U:\\VELA\\VELA.exe"), INVALID_FILE_ATTRIBUTES);
}

constexpr wchar_t kSigFailed[] = L"Installer signature verification failed, file deleted";

// The owner and access list of a file or folder as SDDL text, as the system reads it back.
std::wstring AccessListOf(const std::wstring& path) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, nullptr, nullptr, &sd) != ERROR_SUCCESS)
        return L"<unreadable>";
    LPWSTR text = nullptr;
    ::ConvertSecurityDescriptorToStringSecurityDescriptorW(
        sd, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr);
    const std::wstring out = text ? text : L"<unreadable>";
    ::LocalFree(text);
    ::LocalFree(sd);
    return out;
}

// This thread as an ordinary user for one scope: the test's own token with the
// Administrators group only denying and no privileges, so an access list that lets only
// SYSTEM and Administrators in keeps it out. (Under Wine, which keeps no access lists of
// files, it changes nothing there: only share modes stand in its way.)
class OrdinaryUser {
public:
    OrdinaryUser() {
        wincore::UniqueHandle own, restricted;
        BYTE admins[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof(admins);
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, own.put()) ||
            !::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &size))
            return;
        SID_AND_ATTRIBUTES deny{admins, 0};
        if (!::CreateRestrictedToken(own.get(), DISABLE_MAX_PRIVILEGE, 1, &deny, 0, nullptr, 0, nullptr,
                                     restricted.put()) ||
            !::DuplicateToken(restricted.get(), SecurityImpersonation, m_token.put()))
            return;
        m_active = ::SetThreadToken(nullptr, m_token.get()) != FALSE;
    }
    ~OrdinaryUser() {
        if (m_active) ::RevertToSelf();
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;
    bool active() const { return m_active; }

private:
    wincore::UniqueHandle m_token;
    bool m_active = false;
};

// What another process of the user managed to do to the installer file.
struct Intrusions {
    int tries = 0, read = 0, write = 0, mapped = 0, removed = 0, renamed = 0;
};

// One round of what another process of the user may try on the installer file: read
// it, write it, map a writable view of it (kept mapped, its marker written, as an
// attacker that waits for the proofs to pass would), open it for deleting, rename it.
void Intrude(const std::wstring& path, Intrusions& n, std::vector<wincore::UniqueView>& views) {
    const OrdinaryUser user;
    ASSERT_TRUE(user.active());
    ++n.tries;
    const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (wincore::UniqueHandle(::CreateFileW(path.c_str(), GENERIC_READ, all, nullptr, OPEN_EXISTING, 0, nullptr)))
        ++n.read;
    if (const wincore::UniqueHandle f(
            ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, all, nullptr, OPEN_EXISTING, 0, nullptr));
        f) {
        ++n.write;
        const wincore::UniqueHandle mapping(::CreateFileMappingW(f.get(), nullptr, PAGE_READWRITE, 0, 0, nullptr));
        wincore::UniqueView view(mapping ? ::MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, 0) : nullptr);
        if (view) {
            ++n.mapped;
            std::memcpy(static_cast<char*>(view.get()) + update_e2e::kTamperOffset, update_e2e::kTamperMarker,
                        sizeof(update_e2e::kTamperMarker));
            views.push_back(std::move(view));
        }
    }
    if (wincore::UniqueHandle(::CreateFileW(path.c_str(), DELETE, all, nullptr, OPEN_EXISTING, 0, nullptr)))
        ++n.removed;
    const std::wstring moved = path + L".moved";
    if (::MoveFileExW(path.c_str(), moved.c_str(), 0)) {
        ++n.renamed;
        ::MoveFileExW(moved.c_str(), path.c_str(), 0);
    }
}

// The installer lives in a new folder of the program-data folder, named at random, whose
// access list lets only SYSTEM and Administrators in; from its creation until the
// installer has run, another process of the user can neither change it (write, a
// writable mapped view, delete, rename) nor, where access lists are kept, read it: while
// it downloads, between the download and the start (the proofs), and while the
// installer runs (held until it ends). The proved bytes are the ones that run, and the
// file stays in place after the update.
// Under Wine the folder's access list is neither kept (what is read back is made from
// the Unix mode) nor enforced, and every process is elevated: the list and the denied
// reads are checked on Windows only; share modes, which Wine enforces, are what deny
// the changes here, all but at the one moment the download's handle gives way to the
// read-only hold, where a change makes the update fail closed (and a handle let go of
// again, nothing changed, leaves the proved bytes to run).
TEST(UpdateE2E, TheInstallerIsKeptWhereOnlyAdministratorsReachIt) {
    UpdateRun run(L"kept");
    run.StartUpdateWithWaitingInstaller("/slow/good.exe");
    HWND dlg = run.Dialog();
    ASSERT_TRUE(dlg);

    enum { kDownloading, kBeforeStart, kRunning };
    Intrusions phase[3];
    std::vector<wincore::UniqueView> views;
    std::wstring file, sddl;
    testsupport::WaitUntil(
        [&] {
            if (run.Wait(0) != -1 || run.BoxShown()) return true;
            if (file.empty()) {
                const auto left = run.LeftInstallers();
                if (left.empty()) return false;
                file = left[0];
                sddl = AccessListOf(file.substr(0, file.rfind(L'\\')));
            }
            const int now = run.Log().find("installer cmdline") != std::string::npos ? kRunning
                            : ::IsWindowVisible(::GetDlgItem(dlg, IDCANCEL))         ? kDownloading
                                                                                     : kBeforeStart;
            Intrude(file, phase[now], views);
            // Enough tries while it runs: let it end (its file is let go of then).
            return now == kRunning && phase[kRunning].tries >= 20;
        },
        120000, 1);
    run.ReleaseInstaller();
    views.clear();
    ASSERT_FALSE(file.empty()) << "no installer in a download folder of " << WideToUtf8(ProgramData());

    // Where it is: "<program data>\VELA_Update_<32 hex digits>\VELA_<pid>_<tick>.exe", and
    // who may open its folder.
    EXPECT_TRUE(std::regex_match(
        file, std::wregex(std::regex_replace(ProgramData(), std::wregex(L"\\\\"), L"\\\\") +
                          L"\\\\VELA_Update_[0-9A-F]{32}\\\\VELA_" + std::to_wstring(run.Pid()) + L"_[0-9]+\\.exe")))
        << WideToUtf8(file);
    std::printf("download folder's access list as read back: %s\n", WideToUtf8(sddl).c_str());
    if (!UnderWine()) {
        EXPECT_EQ(sddl, L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
    }

    const char* names[] = {"downloading", "between download and start", "installer running"};
    int tampered = 0, reached = 0;
    for (int i = 0; i < 3; ++i) {
        const Intrusions& n = phase[i];
        std::printf("%s: %d tries, read %d, write %d, mapped %d, delete %d, rename %d\n", names[i], n.tries, n.read,
                    n.write, n.mapped, n.removed, n.renamed);
        tampered += n.mapped;
        reached += n.write + n.mapped + n.removed + n.renamed;
        if (!UnderWine()) {
            EXPECT_EQ(n.read, 0) << names[i];
        }
    }
    EXPECT_EQ(phase[kRunning].write + phase[kRunning].mapped + phase[kRunning].removed + phase[kRunning].renamed, 0);
    if (reached != 0) {
        // Where access lists are not enforced (Wine), another process can get in at the
        // moment the download's handle gives way to the read-only hold (a handle that can
        // coexist with a writer must share writing). A writable view it keeps mapped (its
        // marker written) makes the hold fail, or the proof sees its bytes, or the file is
        // no longer where it was created: the update fails closed. A handle it let go of
        // without changing anything (opened for writing or deleting, renamed and put back)
        // leaves the proved bytes where they were, and the update may go on: the file that
        // runs is then still the signed one. (A file another process still has mapped
        // cannot be deleted: it stays in its folder, unstarted.) On Windows the access list
        // keeps every other process out.
        EXPECT_TRUE(UnderWine()) << "another process of the user reached the installer";
        if (run.Log().find("installer cmdline") == std::string::npos) {
            const std::wstring text = run.AnswerBox();
            EXPECT_TRUE(text == kSigFailed || text == L"Installer path check failed, file deleted")
                << WideToUtf8(text) << " (the updater's exit code: " << run.Wait(0) << ", installers left "
                << run.LeftInstallers().size() << ")\n"
                << run.Log();
            const wincore::UniqueHandle flow = run.OpenLastBoxThread();
            run.PressOk();
            EXPECT_EQ(::WaitForSingleObject(flow.get(), 15000), WAIT_OBJECT_0);
            ::PostMessageW(dlg, WM_CLOSE, 0, 0);
            EXPECT_EQ(run.Wait(15000), exit_code::kProofFailed);
            return;
        }
        EXPECT_EQ(tampered, 0) << "the installer ran while another process kept a writable view of it";
    }
    for (int i = 0; i < 3; ++i) EXPECT_GT(phase[i].tries, 0) << names[i];
    EXPECT_EQ(run.WaitNoBox(), 0);
    EXPECT_TRUE(run.WaitLog("client cwd=")) << run.Log();
    const std::string log = run.Log();
    EXPECT_NE(log.find("installer image=as signed"), std::string::npos) << log;
    ExpectHeldWhileRunning(log);
    EXPECT_EQ(run.LeftInstallers().size(), 1u);  // left in place after the update
}

// A writer hammers the downloaded installer from the download's start until the
// installer runs, marking the bytes whenever it gets the file open. While the download
// writes, its handle shares nothing; from the moment the flow takes its hold (before the
// first proof) until the installer has run, the hold shares reading only. Between the
// two the writer may get in; then either its bytes are proved (and the signature
// fails), or it still has the file open when the flow takes the hold (and the hold
// fails): the update fails closed either way. What must never happen is a run of bytes
// other than the proved ones, which the installer itself reports by finding the marker.
TEST(UpdateE2E, NoBytesButTheProvedOnesRun) {
    UpdateRun run(L"held");
    run.StartJson("{\"url\":\"/slow/good.exe\",\"host\":\"localhost\",\"pwd\":" + JsonString(run.Dir() + L"\\client") +
                  ",\"isUpdate\":true}");
    int attempts = 0, opened = 0, marked = 0;
    testsupport::WaitUntil(
        [&] {
            if (run.Log().find("installer cmdline") != std::string::npos || run.Wait(0) != -1 || run.BoxShown())
                return true;
            for (const auto& path : run.LeftInstallers()) {
                ++attempts;
                const wincore::UniqueHandle f(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                            nullptr, OPEN_EXISTING, 0, nullptr));
                if (!f) continue;
                ++opened;
                DWORD written = 0;
                if (::SetFilePointer(f.get(), update_e2e::kTamperOffset, nullptr, FILE_BEGIN) !=
                        INVALID_SET_FILE_POINTER &&
                    ::WriteFile(f.get(), update_e2e::kTamperMarker, sizeof(update_e2e::kTamperMarker), &written,
                                nullptr) &&
                    written == sizeof(update_e2e::kTamperMarker))
                    ++marked;
            }
            return false;
        },
        60000, 1);
    std::printf("write attempts %d, opened %d, marked %d\n", attempts, opened, marked);
    EXPECT_GT(attempts, 10);
    if (run.Log().find("installer cmdline") != std::string::npos) {
        // It ran: from the proved bytes, held against change while it ran.
        EXPECT_EQ(run.WaitNoBox(), 0);
        const std::string log = run.Log();
        EXPECT_NE(log.find("installer image=as signed"), std::string::npos) << log;
        ExpectHeldWhileRunning(log);
    } else {
        // Failed closed: the writer got in before the hold, and nothing ran.
        EXPECT_GT(opened, 0) << "the flow failed with no writer in its way";
        EXPECT_EQ(run.AnswerBox(), kSigFailed);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return run.LeftInstallers().empty(); }, 10000));
        EXPECT_EQ(run.Log().find("installer cmdline"), std::string::npos) << run.Log();
        run.PressOk();
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !run.BoxShown(); }, 10000));
        ::PostMessageW(run.Dialog(), WM_CLOSE, 0, 0);
        EXPECT_EQ(run.Wait(15000), exit_code::kProofFailed);
    }
    EXPECT_EQ(run.Log().find("installer image=tampered"), std::string::npos) << run.Log();
}

// Refused directories: nothing starts, the user can correct the box. A text with a
// double quote would otherwise reach the installer as switches of its own: this one
// names an existing folder (C:\Windows\" /NOICONS "\.. is C:\Windows to the file
// system) and would become /DIR="C:\Windows\" /NOICONS "\..\VELA".
TEST(UpdateE2E, InvalidDirectoryIsRefused) {
    UpdateRun run(L"baddir");
    const std::wstring file = run.Dir() + L"\\a-file.txt";
    WriteFileText(file, "not a folder");
    const std::wstring boxes[] = {
        run.Dir() + L"\\missing",
        file,                                // a path to a file
        L"C:\\Windows\\\" /NOICONS \"\\..",  // exists, but would add a switch
        L"\"C:\\Windows\"",
        L"",
    };
    run.StartJson("{\"url\":\"/files/good.exe\",\"host\":\"localhost\"}");
    HWND dlg = run.Dialog();
    ASSERT_TRUE(dlg);
    for (const auto& box : boxes) {
        ::SetDlgItemTextW(dlg, IDC_EDIT_INSTALL_DIR, box.c_str());
        ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_BTN_INSTALL, BN_CLICKED), 0);
        EXPECT_EQ(run.Box(), L"无效的目录，请重新选择") << WideToUtf8(box);
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dlg, IDC_BTN_INSTALL))) << WideToUtf8(box);
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dlg, IDC_PROGRESS))) << WideToUtf8(box);
    }
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(run.Wait(), exit_code::kClosed);  // a box the user can correct fails nothing
    EXPECT_TRUE(run.LeftInstallers().empty());
    EXPECT_EQ(run.Log().find("installer cmdline"), std::string::npos) << run.Log();
}

// A drive letter no drive of this machine has.
std::wstring MissingDrive() {
    for (wchar_t d = L'Q'; d <= L'Y'; ++d) {
        const wchar_t root[] = {d, L':', L'\\', 0};
        if (::GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return std::wstring(1, d) + L":";
    }
    return L"";
}

// The box must name its folder by itself, as "X:\..." or "\\server\share\...": a relative
// text would be read against the caller's current folder, a drive-relative one against
// the caller's current folder on that drive (its "=X:" variable), a missing drive is no
// folder, and a link on the way (here Unix symbolic links on drive U:, which Wine shows as
// reparse points) could be pointed anywhere after the check. Each is refused and the
// user can choose again; nothing is downloaded.
TEST(UpdateE2E, DirectoriesThatDoNotNameTheirFolderAreRefused) {
    UpdateRun run(L"qualified");
    ::CreateDirectoryW((run.Dir() + L"\\sub").c_str(), nullptr);
    ::CreateDirectoryW(L"U:\\sub", nullptr);
    const std::wstring missing = MissingDrive();
    ASSERT_FALSE(missing.empty());
    const struct {
        std::wstring box;
        std::wstring text;
    } cases[] = {
        {L"sub", L"无效的目录，请重新选择"},    // the caller's current folder holds "sub"
        {L"U:sub", L"无效的目录，请重新选择"},  // so does the current folder of drive U:
        {missing, L"无效的目录，请重新选择"},   // a bare drive that is not there
        {missing + L"\\", L"无效的目录，请重新选择"},
        {L"\\\\?\\U:\\sub", L"无效的目录，请重新选择"},
        {L"U:\\linked-folder", L"无效的目录：“U:\\linked-folder”是符号链接或联接点，请重新选择"},
        {L"U:\\linked-folder\\inside", L"无效的目录：“U:\\linked-folder”是符号链接或联接点，请重新选择"},
        {L"U:\\has-linked-vela", L"无效的目录：“U:\\has-linked-vela\\VELA”是符号链接或联接点，请重新选择"},
    };
    wchar_t cwd[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, cwd);
    ::SetCurrentDirectoryW(run.Dir().c_str());
    ::SetEnvironmentVariableW(L"=U:", L"U:\\sub");
    run.StartJson("{\"url\":\"/files/good.exe\",\"host\":\"localhost\"}");
    ::SetCurrentDirectoryW(cwd);
    ::SetEnvironmentVariableW(L"=U:", nullptr);
    HWND dlg = run.Dialog();
    ASSERT_TRUE(dlg);
    for (const auto& c : cases) {
        ::SetDlgItemTextW(dlg, IDC_EDIT_INSTALL_DIR, c.box.c_str());
        ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_BTN_INSTALL, BN_CLICKED), 0);
        EXPECT_EQ(run.Box(), c.text) << WideToUtf8(c.box);
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dlg, IDC_BTN_INSTALL))) << WideToUtf8(c.box);
    }
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(run.Wait(), exit_code::kClosed);
    EXPECT_TRUE(run.NewFolders().empty());
    EXPECT_EQ(run.Log().find("installer cmdline"), std::string::npos) << run.Log();
}

// A bare drive is its root, whatever the caller's current folder on that drive is.
TEST(UpdateE2E, ABareDriveIsItsRoot) {
    UpdateRun run(L"baredrive");
    ::CreateDirectoryW(L"U:\\sub", nullptr);
    ::DeleteFileW(L"U:\\VELA\\VELA.exe");
    ::SetEnvironmentVariableW(L"=U:", L"U:\\sub");  // the caller's current folder on U:
    ManualInstall(run, L"U:");
    ::SetEnvironmentVariableW(L"=U:", nullptr);
    EXPECT_EQ(RecordedSwitches(run.Log()), " /verysilent /DIR=\"U:\\\\VELA\" /NORESTART");
    EXPECT_NE(run.Log().find("client cwd=U:\\VELA"), std::string::npos) << run.Log();
}

// The box starts with the system's program-files folder of the program's width, not with
// the caller's "ProgramFiles" variable.
TEST(UpdateE2E, TheDefaultDirectoryIsTheSystemsProgramFilesFolder) {
    UpdateRun run(L"programfiles");
    const std::wstring callers = run.Dir() + L"\\callers";
    ::CreateDirectoryW(callers.c_str(), nullptr);
    const std::wstring saved = EnvVar(L"ProgramFiles");
    ::SetEnvironmentVariableW(L"ProgramFiles", callers.c_str());
    run.StartJson("{\"url\":\"/files/good.exe\",\"host\":\"localhost\"}");
    ::SetEnvironmentVariableW(L"ProgramFiles", saved.empty() ? nullptr : saved.c_str());
    HWND dlg = run.Dialog();
    ASSERT_TRUE(dlg);
    wchar_t box[MAX_PATH] = {};
    ::GetDlgItemTextW(dlg, IDC_EDIT_INSTALL_DIR, box, MAX_PATH);
#ifdef _WIN64
    const KNOWNFOLDERID& folder = FOLDERID_ProgramFiles;
#else
    const KNOWNFOLDERID& folder = FOLDERID_ProgramFilesX86;
#endif
    PWSTR known = nullptr;
    ASSERT_TRUE(SUCCEEDED(::SHGetKnownFolderPath(folder, 0, nullptr, &known)));
    EXPECT_EQ(std::wstring(box), std::wstring(known));
    ::CoTaskMemFree(known);
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(run.Wait(), exit_code::kClosed);
}

// The folder the installer recorded is read back after it has run: under a link it is
// not used, the user is told, and the caller learns that the client was not started.
TEST(UpdateE2E, AClientRecordedUnderALinkIsNotStarted) {
    UpdateRun run(L"recordedlink");
    ::SetEnvironmentVariableW(L"TORVIA_TEST_TARGET", L"U:\\linked-folder\\client");
    run.StartJson("{\"url\":\"/files/good.exe\",\"host\":\"localhost\",\"isUpdate\":true}");
    EXPECT_EQ(run.Box(), L"客户端的安装位置无效：“U:\\linked-folder”是符号链接或联接点");
    EXPECT_EQ(run.Wait(), exit_code::kClientNotStarted);
    ASSERT_TRUE(run.WaitLog("installer installed=U:\\linked-folder\\client ok")) << run.Log();
    EXPECT_FALSE(run.WaitLog("client cwd=", 5000)) << run.Log();
}

// Two install requests before the first is handled (a double click, or a click queued
// behind the automatic start): one flow, one download, one installer run.
TEST(UpdateE2E, ASecondInstallRequestIsIgnored) {
    UpdateRun run(L"twice");
    const std::wstring apps = run.Dir() + L"\\Apps";
    ::CreateDirectoryW(apps.c_str(), nullptr);
    run.StartJson("{\"url\":\"/files/good.exe\",\"host\":\"localhost\"}");
    HWND dlg = run.Dialog();
    ASSERT_TRUE(dlg);
    ::SetDlgItemTextW(dlg, IDC_EDIT_INSTALL_DIR, apps.c_str());
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_BTN_INSTALL, BN_CLICKED), 0);
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_BTN_INSTALL, BN_CLICKED), 0);
    ASSERT_EQ(run.WaitNoBox(), 0);
    ASSERT_TRUE(run.WaitLog("client cwd=")) << run.Log();
    const std::string log = run.Log();
    size_t runs = 0;
    for (size_t at = log.find("installer cmdline"); at != std::string::npos; at = log.find("installer cmdline", at + 1))
        ++runs;
    EXPECT_EQ(runs, 1u) << log;
    EXPECT_EQ(run.LeftInstallers().size(), 1u);
}

// The host was refused at start-up, so the job has none: a manual installation stops
// in the flow before any download.
TEST(UpdateE2E, TheFlowRefusesAJobWithoutAnAllowedHost) {
    UpdateRun run(L"nohost");
    const std::wstring apps = run.Dir() + L"\\Apps";
    ::CreateDirectoryW(apps.c_str(), nullptr);
    run.StartJson("{\"url\":\"/files/good.exe\",\"host\":\"evil.example\"}");
    EXPECT_EQ(run.Box(), L"Update host not allowed: evil.example");
    HWND dlg = run.Dialog();
    ASSERT_TRUE(dlg);
    ::SetDlgItemTextW(dlg, IDC_EDIT_INSTALL_DIR, apps.c_str());
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_BTN_INSTALL, BN_CLICKED), 0);
    EXPECT_EQ(run.AnswerBox(), L"Update host not allowed, abort update");
    EXPECT_EQ(run.LastBoxOwner(), nullptr);  // the worker's boxes have no owner window
    EXPECT_EQ(::SendMessageW(::GetDlgItem(dlg, IDC_PROGRESS), PBM_GETPOS, 0, 0), 0);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dlg, IDCANCEL)));  // nothing downloaded
    run.PressOk();
    EXPECT_TRUE(run.LeftInstallers().empty());
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(run.Wait(), exit_code::kRefused);
}

// Start-up messages: the dialog still opens afterwards and waits for the user.
const std::string kLongHostJob = "{\"host\":\"" + std::string(1500, 'x') + ".example\"}";
const std::wstring kLongHostText = L"Update host not allowed: x{1500}\\.example";
TEST(UpdateE2E, StartupMessages) {
    struct Case {
        const char* args;
        const wchar_t* text;  // regex
    } cases[] = {
        {"{\"url\":\"/files/good.exe\",\"host\":\"evil.example\",\"isUpdate\":true,\"md5\":\"x\"}",
         L"Update host not allowed: evil\\.example"},
        {"{}", L"Update host not allowed: "},
        {"{\"host\":\"localhost.\",\"isUpdate\":true}", L"Update host not allowed: localhost\\."},
        {"/S", L"cmdLine parse failed \\(0x[0-9A-F]{8}\\)\\n"},
        {"42", L"cmdLine parse failed \\(0x[0-9A-F]{8}\\)\\n"},
        {"null", L"Update host not allowed: "},  // a null root reads like {}
        // Texts that end in the allowed domain but are not a host name in it.
        {"{\"host\":\"evil.example/.torvia.test\",\"isUpdate\":true}",
         L"Update host not allowed: evil\\.example/\\.torvia\\.test"},
        {"{\"host\":\"a@b.torvia.test\",\"isUpdate\":true}", L"Update host not allowed: a@b\\.torvia\\.test"},
        {"{\"host\":\"evil.example%2f.torvia.test\",\"isUpdate\":true}",
         L"Update host not allowed: evil\\.example%2f\\.torvia\\.test"},
        // Shown whole, however long (a box of 1024 units once cut it).
        {kLongHostJob.c_str(), kLongHostText.c_str()},
    };
    for (const auto& c : cases) {
        UpdateRun run(L"startup");
        run.StartJson(c.args);
        const std::wstring text = run.Box();
        EXPECT_TRUE(std::regex_match(text, std::wregex(c.text))) << c.args << " -> " << WideToUtf8(text);
        HWND dlg = run.Dialog();
        ASSERT_TRUE(dlg) << c.args;
        // isUpdate was not taken: the install button waits.
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dlg, IDC_BTN_INSTALL))) << c.args;
        ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        EXPECT_EQ(run.Wait(), exit_code::kRefused) << c.args;
    }
}

struct FlowFailure {
    const char* url;
    const char* md5;
    const wchar_t* text;  // regex
    int progress;         // bar position when the message shows; -1: not checked
    bool downloaded;      // the download succeeded: close and minimize are hidden
    long exitCode;        // the updater's, once the window is closed after the message
};

void RunFailure(const FlowFailure& c, const char* host = "localhost") {
    UpdateRun run(L"fail");
    run.StartJson(std::string("{\"url\":\"") + c.url + "\",\"host\":\"" + host + "\",\"md5\":\"" + c.md5 +
                  "\",\"isUpdate\":true}");
    const std::wstring text = run.AnswerBox();
    EXPECT_TRUE(std::regex_match(text, std::wregex(c.text))) << c.url << " -> " << WideToUtf8(text) << ServiceLogTail();
    HWND dlg = run.Dialog();
    ASSERT_TRUE(dlg) << c.url;
    std::printf("%s: \"%s\"\n", c.url, WideToUtf8(text).c_str());
    if (c.progress >= 0) {
        EXPECT_EQ(::SendMessageW(::GetDlgItem(dlg, IDC_PROGRESS), PBM_GETPOS, 0, 0), c.progress) << c.url;
    }
    EXPECT_EQ(::IsWindowVisible(::GetDlgItem(dlg, IDCANCEL)) != FALSE, !c.downloaded) << c.url;
    EXPECT_EQ(::IsWindowVisible(::GetDlgItem(dlg, IDC_BTN_MINIMIZE)) != FALSE, !c.downloaded) << c.url;
    // A failed proof deletes the file before it tells; a failed download once its
    // message is answered (below).
    if (c.downloaded) {
        EXPECT_TRUE(run.LeftInstallers().empty()) << c.url;
    }
    EXPECT_EQ(run.Log().find("installer cmdline"), std::string::npos) << c.url;
    const wincore::UniqueHandle flow = run.OpenLastBoxThread();
    ASSERT_TRUE(flow) << c.url;
    run.PressOk();
    // The flow stops and its thread ends; the window stays as it was. Closing it then
    // (Alt+F4 or the system menu's close, also when the close button is hidden) ends
    // the program normally. (Closed while the flow's thread still runs, it ends without
    // the clean-up: the other path, so the close waits for the thread.)
    EXPECT_EQ(::WaitForSingleObject(flow.get(), 15000), WAIT_OBJECT_0) << c.url;
    EXPECT_TRUE(run.NewFolders().empty()) << c.url;  // the file, if any, and its folder are gone
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !run.BoxShown(); }, 10000)) << c.url;
    ::PostMessageW(dlg, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.Wait(15000), c.exitCode) << c.url;
    // No flow was running any more: the ordinary end, static destructors included.
    EXPECT_NE(run.Log().find(kStaticDestructors), std::string::npos) << c.url;
}

TEST(UpdateE2E, VerificationFailures) {
    const FlowFailure cases[] = {
        {"/files/other.exe", "", kSigFailed, 100, true, exit_code::kProofFailed},  // another publisher
        {"/files/rogue.exe", "", kSigFailed, 100, true, exit_code::kProofFailed},  // SHA-256 chain to an untrusted root
        {"/files/unsigned.exe", "", kSigFailed, 100, true, exit_code::kProofFailed},
        {"/files/tampered.exe", "", kSigFailed, 100, true, exit_code::kProofFailed},  // one byte changed after signing
        {"/files/truncated.exe", "", kSigFailed, 100, true, exit_code::kProofFailed},
        {"/nolength/unsigned.exe", "", kSigFailed, 0, true,
         exit_code::kProofFailed},  // no content length: the bar stays at 0
        {"/extra/unsigned.exe", "", kSigFailed, 100, true,
         exit_code::kProofFailed},  // more bytes than announced (Wine reads the announced ones)
        {"/files/good.exe", "00000000000000000000000000000000", L"md5 mismatch, file deleted", 100, true,
         exit_code::kProofFailed},
    };
    for (const auto& c : cases) RunFailure(c);
}

// A download that did not bring the installer is reported as a failed download, naming
// what failed, and its partial file is removed with its folder: an error page is not
// saved as the installer, and a connection that ends early is not taken for the end.
TEST(UpdateE2E, DownloadFailuresNameWhatFailed) {
    const FlowFailure cases[] = {
        {"/missing.exe", "", L"Download failed: HTTP status 404\\n", 0, false, exit_code::kDownloadFailed},
        // Full length announced, half sent, connection dropped.
        {"/drop/good.exe", "",
         L"(Download incomplete: [0-9]+ of [0-9]+ bytes|WinHttp(ReadData|QueryDataAvailable) failed \\(0x[0-9A-F]{8}\\))\\n",
         -1, false, exit_code::kDownloadFailed},
    };
    for (const auto& c : cases) RunFailure(c);
}

TEST(UpdateE2E, LetterCaseOfTheSignerDoesNotMatter) {
    UpdateRun run(L"case");
    run.StartJson("{\"url\":\"/files/case.exe\",\"host\":\"localhost\",\"pwd\":" + JsonString(run.Dir() + L"\\client") +
                  ",\"isUpdate\":true}");
    ASSERT_EQ(run.WaitNoBox(), 0);
    EXPECT_TRUE(run.WaitLog("client cwd="));
}

// Redirects: followed by the updater itself, only to hosts that pass the allow-list,
// over HTTPS on port 443. 127.0.0.1 is this very service with a certificate valid for
// it, so a redirect there would download the good installer if it were followed.
std::string RedirectTo(const std::string& location) {
    std::string encoded;
    for (char c : location) {
        if (c == ':' || c == '/' || c == '?' || c == '=' || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%%%02X", static_cast<unsigned char>(c));
            encoded += hex;
        } else {
            encoded += c;
        }
    }
    return "/redirect?to=" + encoded;
}

TEST(UpdateE2E, RedirectsToAnAllowedHostAreFollowed) {
    for (const char* location :
         {"https://LOCALHOST/files/good.exe", "/files/good.exe", "https://localhost:443/files/good.exe"}) {
        UpdateRun run(L"redir");
        const std::wstring pwd = run.Dir() + L"\\client";
        run.StartJson("{\"url\":\"" + RedirectTo(location) + "\",\"host\":\"localhost\",\"pwd\":" + JsonString(pwd) +
                      ",\"md5\":\"" + GoodMd5() + "\",\"isUpdate\":true}");
        ASSERT_EQ(run.WaitNoBox(), 0) << location;
        ASSERT_TRUE(run.WaitLog("client cwd=")) << location << run.Log();
        EXPECT_EQ(RecordedSwitches(run.Log()), " /verysilent /MERGETASKS=\"!desktopicon\" /NORESTART") << location;
    }
}

TEST(UpdateE2E, RedirectsOutsideTheAllowListAreRefused) {
    const std::string ip = RedirectTo("https://127.0.0.1/files/good.exe");
    const std::string outside = RedirectTo("https://evil.example/files/good.exe");
    const std::string slashed = RedirectTo("https://evil.example%2f.torvia.test/files/good.exe");
    const std::string plain = RedirectTo("http://localhost/files/good.exe");
    const std::string port = RedirectTo("https://localhost:8443/files/good.exe");
    const std::string chained = RedirectTo(RedirectTo("https://127.0.0.1/files/good.exe"));
    const FlowFailure cases[] = {
        {ip.c_str(), "", L"Update host not allowed: 127\\.0\\.0\\.1", 0, false, exit_code::kRefused},
        {outside.c_str(), "", L"Update host not allowed: evil\\.example", 0, false, exit_code::kRefused},
        {slashed.c_str(), "", L"Update host not allowed: evil\\.example%2f\\.torvia\\.test", 0, false,
         exit_code::kRefused},
        {plain.c_str(), "", L"Update host not allowed: http://localhost/files/good\\.exe", 0, false,
         exit_code::kRefused},
        {port.c_str(), "", L"Update host not allowed: https://localhost:8443/files/good\\.exe", 0, false,
         exit_code::kRefused},
        {chained.c_str(), "", L"Update host not allowed: 127\\.0\\.0\\.1", 0, false,
         exit_code::kRefused},  // the second hop
    };
    for (const auto& c : cases) RunFailure(c);
}

TEST(UpdateE2E, ConnectionFailures) {
    // A name in the allowed domain that does not resolve.
    RunFailure(
        {"/files/good.exe", "", L"WinHttpSendRequest failed \\(0x00002EE7\\)\\n", 0, false, exit_code::kDownloadFailed},
        "a.torvia.test");
    // The server presents a certificate from a CA the machine does not trust.
    const std::wstring mode = ServiceDir() + L"\\tls_mode";
    WriteFileText(mode, "rogue");
    RunFailure({"/files/good.exe", "", L"WinHttpSendRequest failed \\(0x[0-9A-F]{8}\\)\\n", 0, false,
                exit_code::kDownloadFailed});
    ::DeleteFileW(mode.c_str());
}

// The installer goes into a new folder of the machine's program-data folder, which the
// caller's environment does not choose: with APPDATA unset, or with APPDATA, ProgramData
// and ALLUSERSPROFILE naming a folder the caller writes, the update goes through the same
// way and nothing lands in the caller's folder.
TEST(UpdateE2E, TheCallersEnvironmentDoesNotChooseTheFolder) {
    const wchar_t* names[] = {L"APPDATA", L"ProgramData", L"ALLUSERSPROFILE"};
    std::wstring saved[3];
    for (int i = 0; i < 3; ++i) saved[i] = EnvVar(names[i]);
    for (const bool unset : {true, false}) {
        UpdateRun run(L"environment");
        const std::wstring callers = run.Dir() + L"\\callers";
        ::CreateDirectoryW(callers.c_str(), nullptr);
        if (unset)
            ::SetEnvironmentVariableW(L"APPDATA", nullptr);
        else
            for (const wchar_t* name : names) ::SetEnvironmentVariableW(name, callers.c_str());
        run.StartUpdate("/files/good.exe");
        for (int i = 0; i < 3; ++i) ::SetEnvironmentVariableW(names[i], saved[i].empty() ? nullptr : saved[i].c_str());
        ASSERT_EQ(run.WaitNoBox(), 0) << (unset ? "APPDATA unset" : "the caller's folders");
        EXPECT_TRUE(run.WaitLog("client cwd=")) << run.Log();
        EXPECT_EQ(run.LeftInstallers().size(), 1u);  // in the program-data folder's new folder
        EXPECT_TRUE(FilesIn(callers, L"*").empty());
    }
}

// Closed during the download, the program ends at once and takes the partial file and its
// folder (which only administrators could open) with it.
TEST(UpdateE2E, ClosingDuringTheDownloadEndsCleanly) {
    UpdateRun run(L"close");
    run.StartJson("{\"url\":\"/slow/good.exe\",\"host\":\"localhost\",\"isUpdate\":true}");
    HWND dlg = run.Dialog();
    ASSERT_TRUE(dlg);
    HWND bar = ::GetDlgItem(dlg, IDC_PROGRESS);
    EXPECT_TRUE(::IsWindowVisible(bar));
    // Wait until the download is under way, then close the dialog as the user would.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ::SendMessageW(bar, PBM_GETPOS, 0, 0) >= 5; }, 10000, 20));
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(run.Wait(15000), exit_code::kClosed);  // ends at once, no crash, no message
    EXPECT_EQ(run.Log().find("installer cmdline"), std::string::npos);
    EXPECT_TRUE(run.NewFolders().empty()) << "the partial download stayed behind";
    // The download was still running: the program ended without running destructors
    // under it.
    EXPECT_EQ(run.Log().find(kStaticDestructors), std::string::npos) << run.Log();
}

// An installer larger than the build's limit (128 MiB in test builds): a longer announced
// length is refused before anything is written; a body without a length that does not
// end stops at the limit. Either way nothing stays on the disk.
TEST(UpdateE2E, AnInstallerLargerThanTheLimitIsRefused) {
    {
        UpdateRun run(L"huge");
        run.StartJson("{\"url\":\"/huge/good.exe\",\"host\":\"localhost\",\"isUpdate\":true}");
        EXPECT_EQ(run.AnswerBox(), L"Download refused: the installer is 8589934592 bytes, more than 134217728\n");
        EXPECT_TRUE(run.LeftInstallers().empty()) << "written before the length was refused";
        run.PressOk();
        HWND dlg = run.Dialog();
        ASSERT_TRUE(dlg);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return run.NewFolders().empty(); }, 15000));
        ::PostMessageW(dlg, WM_CLOSE, 0, 0);
        EXPECT_EQ(run.Wait(15000), exit_code::kDownloadFailed);
    }
    RunFailure({"/endless/good.exe", "", L"Download stopped: more than 134217728 bytes\\n", 0, false,
                exit_code::kDownloadFailed});
}

// Every run takes away what earlier runs left in the program-data folder (a download
// that was cut off, a failed run, older installations' installers), keeping only the
// installer of the last successful installation, as a successful run always left it. It
// takes only folders of its own kind: not another name, not a link. (Under Wine, which
// keeps no access lists, the folders' kind is taken from their names; on Windows a folder
// a user made is not of that kind, as write_access_test shows.)
TEST(UpdateE2E, EachRunClearsWhatEarlierRunsLeft) {
    const std::wstring base = ProgramData() + L"\\VELA_Update_";
    auto plant = [](const std::wstring& folder, const wchar_t* file, bool installed) {
        ::CreateDirectoryW(folder.c_str(), nullptr);
        WriteFileText(folder + L"\\" + file, "left by an earlier run");
        if (installed) WriteFileText(folder + L"\\installed", "");
    };
    const std::wstring cut = base + L"00000000000000000000000000000001";
    const std::wstring older = base + L"00000000000000000000000000000002";
    const std::wstring last = base + L"00000000000000000000000000000003";
    const std::wstring other = base + L"not-a-run";
    const std::wstring linked = base + L"00000000000000000000000000000004";
    plant(cut, L"VELA_1_1.exe", false);
    plant(older, L"VELA_2_2.exe", true);
    ::Sleep(50);  // the marks' times tell the last installation
    plant(last, L"VELA_3_3.exe", true);
    plant(other, L"keep.txt", false);
    // A link of that name to a folder elsewhere (service.sh makes it, as Wine cannot):
    // neither it nor what it leads to is touched.
    const DWORD link = ::GetFileAttributesW(linked.c_str());
    ASSERT_TRUE(link != INVALID_FILE_ATTRIBUTES && (link & FILE_ATTRIBUTE_REPARSE_POINT)) << WideToUtf8(linked);
    const std::wstring behindLink = linked + L"\\inside";
    ASSERT_NE(::GetFileAttributesW(behindLink.c_str()), INVALID_FILE_ATTRIBUTES);
    UpdateRun run(L"earlier");
    run.StartUpdate("/files/good.exe");
    EXPECT_EQ(run.WaitNoBox(), exit_code::kInstalled);
    EXPECT_EQ(::GetFileAttributesW(cut.c_str()), INVALID_FILE_ATTRIBUTES) << "a cut-off download's folder stayed";
    EXPECT_EQ(::GetFileAttributesW(older.c_str()), INVALID_FILE_ATTRIBUTES) << "an older installation's stayed";
    EXPECT_NE(::GetFileAttributesW((last + L"\\VELA_3_3.exe").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the last installation's installer went";
    EXPECT_NE(::GetFileAttributesW((other + L"\\keep.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesW(linked.c_str()), INVALID_FILE_ATTRIBUTES) << "the link was removed";
    EXPECT_NE(::GetFileAttributesW(behindLink.c_str()), INVALID_FILE_ATTRIBUTES) << "the link was followed";
    // This run's folder: its installer, marked as the last installation's.
    const auto mine = run.NewFolders();
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_NE(::GetFileAttributesW((mine[0] + L"\\installed").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(run.LeftInstallers().size(), 1u);
    for (const std::wstring& folder : {last, other}) {
        for (const auto& file : FilesIn(folder, L"*")) ::DeleteFileW(file.c_str());
        ::RemoveDirectoryW(folder.c_str());
    }
}

// Once installing has begun, nothing closes the window: Esc, Alt+F4, the system menu's
// close, WM_CLOSE and the hidden close button are refused while the installer runs, and
// the update ends as it should (the client started, exit code 0). Closing it then would
// leave the installer running alone and the client never started, with success reported.
TEST(UpdateE2E, ClosingIsRefusedWhileInstalling) {
    UpdateRun run(L"noclose");
    run.StartUpdateWithWaitingInstaller("/files/good.exe");
    HWND dlg = run.Dialog();
    ASSERT_TRUE(dlg);
    ASSERT_TRUE(run.WaitLog("installer waiting")) << run.Log();
    constexpr LPARAM kAltDown = 1 << 29;  // the context code of a key pressed with Alt
    const struct {
        const char* name;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    } attempts[] = {
        {"Esc", WM_KEYDOWN, VK_ESCAPE, 0},
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, kAltDown},
        {"system menu close", WM_SYSCOMMAND, SC_CLOSE, 0},
        {"WM_CLOSE", WM_CLOSE, 0, 0},
        {"close button", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0},
    };
    for (const auto& a : attempts) {
        ::PostMessageW(dlg, a.msg, a.wParam, a.lParam);
        // Messages the attempt may have posted on are handled before a minimize posted
        // after them, and before the restore posted after that.
        ::PostMessageW(dlg, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return ::IsIconic(dlg) || run.Wait(0) != -1; }, 15000)) << a.name;
        ::PostMessageW(dlg, WM_SYSCOMMAND, SC_RESTORE, 0);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !::IsIconic(dlg) || run.Wait(0) != -1; }, 15000)) << a.name;
        ASSERT_EQ(run.Wait(0), -1) << a.name << " ended the updater while the installer ran";
        ASSERT_TRUE(::IsWindow(dlg)) << a.name;
    }
    run.ReleaseInstaller();
    EXPECT_EQ(run.WaitNoBox(), 0);
    EXPECT_TRUE(run.WaitLog("client cwd=")) << run.Log();
}

// A process suspended for one scope (every thread of it), and let go again however the
// scope ends.
class SuspendedProcess {
public:
    explicit SuspendedProcess(DWORD pid) : m_process(::OpenProcess(PROCESS_SUSPEND_RESUME, FALSE, pid)) {
        const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        m_suspend = reinterpret_cast<Call>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtSuspendProcess")));
        m_resume = reinterpret_cast<Call>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtResumeProcess")));
        m_suspended = m_process && m_suspend && m_resume && m_suspend(m_process.get()) == 0;
    }
    ~SuspendedProcess() { Resume(); }
    SuspendedProcess(const SuspendedProcess&) = delete;
    SuspendedProcess& operator=(const SuspendedProcess&) = delete;
    bool suspended() const { return m_suspended; }
    void Resume() {
        if (m_suspended) m_resume(m_process.get());
        m_suspended = false;
    }

private:
    using Call = LONG(NTAPI*)(HANDLE);
    wincore::UniqueHandle m_process;
    Call m_suspend = nullptr, m_resume = nullptr;
    bool m_suspended = false;
};

// The shell that starts the client is a process of the user's, which any of the user's
// programs can suspend. Suspended while the updater asks it, it does not hold the updater:
// the request waits on a helper thread for 15 s at most, then the user is told, and the
// updater ends, telling its caller that the client was not started.
TEST(UpdateE2E, ASuspendedShellDoesNotHoldTheUpdater) {
    UpdateRun run(L"shellhung");
    run.StartUpdateWithWaitingInstaller("/files/good.exe");
    ASSERT_TRUE(run.WaitLog("installer waiting")) << run.Log();
    std::wstring text;
    {
        SuspendedProcess shell(ShellProcessId());
        ASSERT_TRUE(shell.suspended());
        run.ReleaseInstaller();
        // The box is shown while the shell still sleeps: nothing of it is waited for.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return run.BoxShown() || run.Wait(0) != -1; }, 60000, 100))
            << "no message while the shell was suspended";
        text = run.AnswerBox(5000);
    }
    EXPECT_EQ(text, L"Client not started: the desktop shell did not answer within 15 seconds\n");
    run.PressOk();
    EXPECT_EQ(run.Wait(), exit_code::kClientNotStarted);
    EXPECT_NE(run.Log().find("installer exit=0"), std::string::npos) << run.Log();
}

// An installer that fails (a non-zero exit code) is reported with its code; the client
// (the old version, still installed) is started all the same, and the updater ends with
// the code of a failed installer, so a caller that waits for it can tell.
TEST(UpdateE2E, AFailedInstallerIsReported) {
    UpdateRun run(L"installfail");
    ::SetEnvironmentVariableW(L"TORVIA_TEST_INSTALLER_EXIT", L"3");
    run.StartUpdate("/files/good.exe");
    ::SetEnvironmentVariableW(L"TORVIA_TEST_INSTALLER_EXIT", nullptr);
    EXPECT_EQ(run.Box(), L"Installer failed with exit code 3");
    EXPECT_EQ(run.Wait(), exit_code::kInstallerFailed);
    EXPECT_TRUE(run.WaitLog("client cwd=" + WideToUtf8(run.Dir()) + "\\client\n")) << run.Log();
}

// A file that passes both proofs but is no program (a library the publisher signed): the
// user is told it could not be started, nothing is installed, and the caller learns that
// the installer failed.
TEST(UpdateE2E, AnInstallerThatCannotStartIsReported) {
    UpdateRun run(L"nostart");
    run.StartUpdate("/files/library.exe");
    EXPECT_TRUE(std::regex_match(run.Box(), std::wregex(L"Installer could not be started \\(0x[0-9A-F]{8}\\)\\n")));
    EXPECT_EQ(run.Wait(), exit_code::kInstallerFailed);
    EXPECT_EQ(run.Log().find("installer cmdline"), std::string::npos) << run.Log();
}

// The connection goes to the host the allow-list passed (blanks trimmed, lower case), not
// to the job's raw text: the service sees that name.
TEST(UpdateE2E, TheConnectionGoesToTheCheckedHost) {
    UpdateRun run(L"host");
    const size_t logStart = ReadFileText(ServiceDir() + L"\\server.log").size();
    run.StartJson("{\"url\":\"/files/good.exe\",\"host\":\" LOCALHOST\\t\",\"pwd\":" +
                  JsonString(run.Dir() + L"\\client") + ",\"isUpdate\":true}");
    EXPECT_EQ(run.WaitNoBox(), 0);
    const std::string served = ReadFileText(ServiceDir() + L"\\server.log").substr(logStart);
    EXPECT_NE(served.find("host=localhost path=/files/good.exe"), std::string::npos) << served;
    EXPECT_TRUE(run.WaitLog("client cwd=")) << run.Log();
}

// One string value of HKEY_LOCAL_MACHINE set for a scope and put back as it was after
// it, also when the test stops early (other programs of the prefix read it too).
class MachineValue {
public:
    MachineValue(const wchar_t* key, const wchar_t* name, DWORD type) : m_key(key), m_name(name), m_type(type) {
        wchar_t saved[1024] = {};
        DWORD size = sizeof(saved);
        m_read = ::RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                                nullptr, saved, &size) == ERROR_SUCCESS;
        m_saved = saved;
    }
    ~MachineValue() { Restore(); }
    MachineValue(const MachineValue&) = delete;
    MachineValue& operator=(const MachineValue&) = delete;
    // False when the value could not be read (nothing to put back) or set.
    bool Point(const std::wstring& value) {
        m_set = m_read && Set(value);
        return m_set;
    }
    void Restore() {
        if (m_set) Set(m_saved);
        m_set = false;
    }

private:
    bool Set(const std::wstring& value) const {
        return ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, m_key, m_name, m_type, value.c_str(),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    const wchar_t* m_key;
    const wchar_t* m_name;
    DWORD m_type;
    bool m_read = false, m_set = false;
    std::wstring m_saved;
};

// A write that fails (a full disk) is a failed download naming it, and what was
// written goes with its folder. The program-data folder (which Wine takes from the
// registry, where only administrators write) is pointed at a 64 KiB file system for the
// run. On Windows that folder cannot be moved for one program: shown under Wine only.
// The 64 KiB file system the program-data folder is pointed at for the full-disk tests
// (Wine only); empty, with why not, when it is not usable here.
std::wstring FullDisk(std::string& whyNot) {
    if (!UnderWine()) {
        whyNot = "the program-data folder is moved to a full disk under Wine only";
        return {};
    }
    const std::wstring full = ServiceDir() + L"\\full-disk";
    ULARGE_INTEGER available{}, total{};
    if (!::GetDiskFreeSpaceExW((full + L"\\").c_str(), &available, &total, nullptr) || total.QuadPart > (1u << 20)) {
        whyNot = "no small file system at " + WideToUtf8(full) + " (tools/services.sh mounts one as root)";
        return {};
    }
    // Programs look paths up where they run and the wineserver creates files where it
    // runs: a file system mounted after the server started is seen by one of them only.
    const std::wstring probe = full + L"\\" + testsupport::UniqueName(L"probe");
    const bool made = ::CreateDirectoryW(probe.c_str(), nullptr) != FALSE;
    const bool seen = ::GetFileAttributesW(probe.c_str()) != INVALID_FILE_ATTRIBUTES;
    ::RemoveDirectoryW(probe.c_str());
    if (!made || !seen) {
        whyNot = WideToUtf8(full) + " was mounted after the wineserver started (tools/services.sh stop, then start)";
        return {};
    }
    return full;
}

// The program-data folder (which Wine takes from the registry, where only administrators
// write) pointed at that file system for one scope, and put back after it.
class ProgramDataOnTheFullDisk {
public:
    ProgramDataOnTheFullDisk()
        : m_full(FullDisk(m_whyNot)),
          m_value(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", L"Common AppData",
                  REG_EXPAND_SZ) {}
    // Empty when the full disk is not usable here (`whyNot` says why).
    const std::wstring& folder() const { return m_full; }
    const std::string& whyNot() const { return m_whyNot; }
    bool Point() { return !m_full.empty() && m_value.Point(m_full); }
    void Restore() { m_value.Restore(); }

private:
    std::string m_whyNot;
    std::wstring m_full;
    MachineValue m_value;
};

TEST(UpdateE2E, AFullDiskFailsTheDownload) {
    ProgramDataOnTheFullDisk programData;
    const std::wstring& full = programData.folder();
    if (full.empty()) GTEST_SKIP() << programData.whyNot();
    ASSERT_TRUE(programData.Point());
    UpdateRun run(L"fulldisk");
    run.StartJson("{\"url\":\"/files/good.exe\",\"host\":\"localhost\",\"isUpdate\":true}");
    const std::wstring text = run.AnswerBox();
    programData.Restore();
    EXPECT_EQ(text, L"WriteFile failed (0x00000070)\n");  // ERROR_DISK_FULL
    HWND dlg = run.Dialog();
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dlg, IDCANCEL)));  // not downloaded
    const wincore::UniqueHandle flow = run.OpenLastBoxThread();
    run.PressOk();
    EXPECT_EQ(::WaitForSingleObject(flow.get(), 15000), WAIT_OBJECT_0);
    EXPECT_TRUE(FilesIn(full, L"*").empty());  // the partial file and its folder are gone
    WIN32_FIND_DATAW fd;
    EXPECT_FALSE(wincore::UniqueFindHandle(::FindFirstFileW((full + L"\\VELA_Update_*").c_str(), &fd)));
    ::PostMessageW(dlg, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.Wait(15000), exit_code::kDownloadFailed);
}

// The user agreement page is opened by the desktop shell, so the browser runs at the
// user's level, not with the updater's rights: the program registered for https
// addresses is started by the shell's process. Under Wine that is the machine's https
// command, replaced for the test by the stand-in client; on Windows the user's chosen
// browser opens https addresses and a test cannot stand in for it.
TEST(UpdateE2E, TheAgreementPageIsOpenedByTheShell) {
    if (!UnderWine()) GTEST_SKIP() << "the https handler is replaced under Wine only";
    MachineValue https(L"Software\\Classes\\https\\shell\\open\\command", nullptr, REG_SZ);
    UpdateRun run(L"agreement");
    const std::wstring browser = run.Dir() + L"\\browser\\browser.exe";
    Plant(browser, run.Dir() + L"\\events.log");
    ASSERT_TRUE(https.Point(L"\"" + browser + L"\" \"%1\""));
    run.StartJson("{\"url\":\"/files/good.exe\",\"host\":\"localhost\"}");
    HWND dlg = run.Dialog();
    if (dlg) ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_BTN_AGREEMENT, BN_CLICKED), 0);
    const bool opened = run.WaitLog("client parent=");
    https.Restore();
    Unplant(browser);
    ASSERT_TRUE(dlg);
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(run.Wait(), exit_code::kClosed);
    ASSERT_TRUE(opened) << run.Log();
    const auto starts = ClientStarts(run.Log());
    ASSERT_EQ(starts.size(), 1u) << run.Log();
    EXPECT_NE(starts[0].args.find("https://www.torvia.com/agreement.html"), std::string::npos) << starts[0].args;
    EXPECT_NE(starts[0].parent, run.Pid()) << "the browser was started by the elevated updater";
    EXPECT_EQ(starts[0].parent, ShellProcessId()) << "the browser was not started by the desktop shell";
}

// The test build's switch for the verdict on the program's storage (Wine keeps no access
// lists: every file reads back as the user's own), set for one run.
class AccessVerdict {
public:
    explicit AccessVerdict(const wchar_t* verdict) {
        ::SetEnvironmentVariableW(L"TORVIA_TEST_ACCESS_VERDICT", verdict);
    }
    ~AccessVerdict() { ::SetEnvironmentVariableW(L"TORVIA_TEST_ACCESS_VERDICT", nullptr); }
    AccessVerdict(const AccessVerdict&) = delete;
    AccessVerdict& operator=(const AccessVerdict&) = delete;
};

// The DLLs process `pid` has loaded, lower case.
std::set<std::wstring> ModulesOf(DWORD pid) {
    std::set<std::wstring> out;
    const wincore::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid));
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    if (!snapshot || !::Module32FirstW(snapshot.get(), &entry)) return out;
    do {
        std::wstring name = entry.szModule;
        for (auto& c : name) c = static_cast<wchar_t>(::towlower(c));
        out.insert(name);
    } while (::Module32NextW(snapshot.get(), &entry));
    return out;
}

// A program whose file, or a folder on whose path, another process of the user can change
// runs from a copy of itself in a new folder only administrators can open: the copy shows
// the window, runs the installer and starts the client; the program waits, loads none of
// the DLLs a planted copy could replace (the manifest's common controls above all), shows
// nothing, ends with the copy's exit code and removes the copy. Under Wine every file
// reads back as the user's own, so the verdict is forced ("writable"), and also taken as
// Wine gives it ("real"); a claim in the caller's environment to be such a copy is no
// proof (an elevated starter hands its copy a handle to itself).
TEST(UpdateE2E, AProgramUsersCanChangeRunsFromAProtectedCopy) {
    const struct {
        const wchar_t* verdict;
        bool forgedClaim;
    } cases[] = {{L"writable", false}, {L"real", false}, {L"writable", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.verdict) + (c.forgedClaim ? ", a forged claim to be the copy" : ""));
        UpdateRun run(L"relaunch");
        {
            const AccessVerdict verdict(c.verdict);
            if (c.forgedClaim)
                ::SetEnvironmentVariableW(L"TORVIA_UPDATE_COPY_OF",
                                          (std::to_wstring(::GetCurrentProcessId()) + L":4").c_str());
            run.StartUpdateWithWaitingInstaller("/files/good.exe");
            ::SetEnvironmentVariableW(L"TORVIA_UPDATE_COPY_OF", nullptr);
        }
        ASSERT_TRUE(run.WaitLog("installer waiting")) << run.Log();
        const UpdateRun::Copy copy = run.ProtectedCopy();
        ASSERT_NE(copy.pid, 0u) << "no copy runs";
        EXPECT_TRUE(
            std::regex_match(copy.image, std::wregex(std::regex_replace(ProgramData(), std::wregex(L"\\\\"), L"\\\\") +
                                                     L"\\\\VELA_Update_[0-9A-F]{32}\\\\Update\\.exe")))
            << WideToUtf8(copy.image);
        const std::set<std::wstring> loaded = ModulesOf(run.Pid());
        ASSERT_EQ(loaded.count(L"kernel32.dll"), 1u) << "the program's modules were not read";
        for (const wchar_t* dll : {L"comctl32.dll", L"gdiplus.dll", L"winhttp.dll", L"wintrust.dll", L"uxtheme.dll"})
            EXPECT_EQ(loaded.count(dll), 0u) << "the program itself loaded " << WideToUtf8(dll);
        EXPECT_EQ(testsupport::FindVisibleProcessWindow(run.Pid(), [](HWND) { return true; }), nullptr)
            << "the program itself shows a window";
        EXPECT_NE(run.Log().find("installer cmdline=\"" + WideToUtf8(ProgramData()) + "\\VELA_Update_"),
                  std::string::npos);
        EXPECT_NE(run.Log().find("\\VELA_" + std::to_string(copy.pid) + "_"), std::string::npos)
            << "the installer was not the copy's:\n"
            << run.Log();
        run.ReleaseInstaller();
        EXPECT_EQ(run.WaitNoBox(), exit_code::kInstalled);
        EXPECT_TRUE(run.WaitLog("client cwd=" + WideToUtf8(run.Dir()) + "\\client\n")) << run.Log();
        const std::wstring copyFolder = copy.image.substr(0, copy.image.rfind(L'\\'));
        EXPECT_EQ(::GetFileAttributesW(copyFolder.c_str()), INVALID_FILE_ATTRIBUTES) << "the copy stayed";
    }
}

// Where no copy can be made (the program-data folder full), nothing runs: no window, no
// installer, and the caller is told.
TEST(UpdateE2E, WithoutAProtectedCopyNothingRuns) {
    ProgramDataOnTheFullDisk programData;
    const std::wstring& full = programData.folder();
    if (full.empty()) GTEST_SKIP() << programData.whyNot();
    ASSERT_TRUE(programData.Point());
    UpdateRun run(L"nocopy");
    {
        const AccessVerdict verdict(L"writable");
        run.StartUpdate("/files/good.exe");
    }
    const long code = run.Wait();
    programData.Restore();
    EXPECT_EQ(code, exit_code::kNoProtectedCopy);
    EXPECT_EQ(run.Log().find("installer cmdline"), std::string::npos) << run.Log();
    EXPECT_TRUE(FilesIn(full, L"*").empty());
    WIN32_FIND_DATAW fd;
    EXPECT_FALSE(wincore::UniqueFindHandle(::FindFirstFileW((full + L"\\VELA_Update_*").c_str(), &fd)));
}

// The exit codes, as docs/Update.md tables them, each from the quickest run that ends so:
// a caller that waits for the updater reads 0 only for an installation that succeeded.
TEST(UpdateE2E, EachWayARunEndsHasItsExitCode) {
    const struct {
        const char* name;
        std::string job;
        const wchar_t* variable;  // set for the run: "NAME=value"
        int boxes;                // message boxes answered
        bool close;               // then the window closed (else the run ends by itself)
        long code;
    } cases[] = {
        {"installed", "{\"url\":\"/files/good.exe\",\"host\":\"localhost\",\"isUpdate\":true}", nullptr, 0, false,
         exit_code::kInstalled},
        {"closed", "{\"url\":\"/files/good.exe\",\"host\":\"localhost\"}", nullptr, 0, true, exit_code::kClosed},
        {"refused", "{\"url\":\"/files/good.exe\",\"host\":\"evil.example\",\"isUpdate\":true}", nullptr, 1, true,
         exit_code::kRefused},
        {"download failed", "{\"url\":\"/missing.exe\",\"host\":\"localhost\",\"isUpdate\":true}", nullptr, 1, true,
         exit_code::kDownloadFailed},
        {"proof failed", "{\"url\":\"/files/unsigned.exe\",\"host\":\"localhost\",\"isUpdate\":true}", nullptr, 1, true,
         exit_code::kProofFailed},
        {"installer failed", "{\"url\":\"/files/good.exe\",\"host\":\"localhost\",\"isUpdate\":true}",
         L"TORVIA_TEST_INSTALLER_EXIT=3", 1, false, exit_code::kInstallerFailed},
        {"client not started", "{\"url\":\"/files/good.exe\",\"host\":\"localhost\",\"isUpdate\":true}",
         L"TORVIA_TEST_NO_RECORD=1", 0, false, exit_code::kClientNotStarted},
        {"no protected copy", "{\"url\":\"/files/good.exe\",\"host\":\"localhost\",\"isUpdate\":true}",
         L"TORVIA_TEST_ACCESS_VERDICT=writable", 0, false, exit_code::kNoProtectedCopy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool noCopy = c.code == exit_code::kNoProtectedCopy;
        ProgramDataOnTheFullDisk programData;
        if (noCopy && programData.folder().empty()) {
            std::printf("%s: not shown here (%s)\n", c.name, programData.whyNot().c_str());
            continue;
        }
        ASSERT_TRUE(DeleteUninstallKey(KEY_WOW64_32KEY));
        UpdateRun run(L"exitcode");
        if (noCopy) {
            ASSERT_TRUE(programData.Point());  // no room for the copy
        }
        std::wstring name, value;
        if (c.variable) {
            const std::wstring v = c.variable;
            name = v.substr(0, v.find(L'='));
            value = v.substr(v.find(L'=') + 1);
            ::SetEnvironmentVariableW(name.c_str(), value.c_str());
        }
        run.StartJson(c.job);
        if (c.variable) ::SetEnvironmentVariableW(name.c_str(), nullptr);
        for (int i = 0; i < c.boxes; ++i) run.Box();
        if (c.close) {
            HWND dlg = run.Dialog();
            ASSERT_TRUE(dlg);
            ::PostMessageW(dlg, WM_CLOSE, 0, 0);
        }
        EXPECT_EQ(run.WaitNoBox(), c.code);
    }
}

}  // namespace
