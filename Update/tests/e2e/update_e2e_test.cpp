// Update.exe as its own process under Wine, against the local HTTPS update service
// (service.sh) with really signed installers. Each test starts the program, answers
// every message box it shows (reading the exact text first), and checks what the
// fake installer and client recorded.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <regex>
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

constexpr wchar_t kUninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{FF64B90F-512B-479C-BFD2-7FBDB56DF4A6}_is1";

// Removes the client's uninstall key from one registry view; true when it is gone.
bool DeleteUninstallKey(REGSAM view) {
    {
        wincore::UniqueHKey parent;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                            KEY_ALL_ACCESS | view, parent.put()) != ERROR_SUCCESS)
            return true;
        ::RegDeleteKeyW(parent.get(), L"{FF64B90F-512B-479C-BFD2-7FBDB56DF4A6}_is1");
    }
    wincore::UniqueHKey probe;
    return ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | view, probe.put()) != ERROR_SUCCESS;
}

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
    EXPECT_EQ(RecordedSwitches(log), " /verysilent /MERGETASKS=\"!desktopicon\"");
    EXPECT_NE(log.find("client cwd=" + WideToUtf8(pwd) + "\n"), std::string::npos) << log;
    ExpectHeldWhileRunning(log);
    EXPECT_EQ(run.LeftInstallers().size(), 1u);  // left in place after success
    // The flow ends the program from its own thread: nothing is torn down under the
    // dialog's thread, which is stopped first.
    EXPECT_EQ(log.find(kStaticDestructors), std::string::npos) << log;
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
        EXPECT_EQ(RecordedSwitches(run.Log()), " /verysilent");
        EXPECT_NE(run.Log().find("client cwd=" + WideToUtf8(location) + "\n"), std::string::npos) << run.Log();
    }
}

// An uninstall key that cannot be used: the message, then the dialog waits (no
// automatic update).
TEST(UpdateE2E, RegistryReadErrors) {
    const std::wstring tooLong(300, L'x');
    struct Case {
        const wchar_t* location;  // nullptr: value absent
        const wchar_t* version;
        const wchar_t* text;
    } cases[] = {
        {nullptr, L"1.0", L"注册表读取错误3"},
        {tooLong.c_str(), L"1.0", L"注册表读取错误3"},
        {L"C:\\VELA", nullptr, L"注册表读取错误4"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteUninstallKey(KEY_WOW64_32KEY, c.location, c.version));
        UpdateRun run(L"regerr");
        run.Start(L"");
        const std::wstring text = run.Box();
        HWND dlg = run.Dialog();
        EXPECT_TRUE(DeleteUninstallKey(KEY_WOW64_32KEY));
        EXPECT_EQ(text, c.text);
        ASSERT_TRUE(dlg);
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dlg, IDC_BTN_INSTALL)));  // waits for the user
        ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        EXPECT_EQ(run.Wait(), 0);
    }
}

TEST(UpdateE2E, NoCommandLineAndNoClientWaitsForTheUser) {
    ASSERT_TRUE(DeleteUninstallKey(KEY_WOW64_32KEY));
    ASSERT_TRUE(DeleteUninstallKey(KEY_WOW64_64KEY));
    UpdateRun run(L"none");
    run.Start(L"");
    HWND dlg = run.Dialog();
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dlg, IDC_BTN_INSTALL)));   // install button waits
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dlg, IDC_PROGRESS)));  // no progress yet
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(run.Wait(), 0);
    // No flow ever ran: the ordinary end (this also shows the probe works).
    EXPECT_NE(run.Log().find(kStaticDestructors), std::string::npos) << run.Log();
}

// The client installed by a 64-bit installer: the key exists only in the 64-bit view,
// which the lookup reads when the 32-bit view has none.
TEST(UpdateE2E, AutomaticUpdateByRegistryFallsBackToThe64BitView) {
    ASSERT_TRUE(DeleteUninstallKey(KEY_WOW64_32KEY));
    UpdateRun run(L"reg64");
    const std::wstring location = run.Dir() + L"\\client";  // where the fake installer puts the client
    ASSERT_TRUE(WriteUninstallKey(KEY_WOW64_64KEY, location.c_str(), L"1.0"));
    wincore::UniqueHKey probe;
    ASSERT_NE(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | KEY_WOW64_32KEY, probe.put()),
              ERROR_SUCCESS)
        << "the 32-bit view must not see the key";
    run.Start(L"");
    const long code = run.WaitNoBox();
    EXPECT_TRUE(DeleteUninstallKey(KEY_WOW64_64KEY));
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(run.WaitLog("client cwd=")) << run.Log();
    EXPECT_EQ(RecordedSwitches(run.Log()), " /verysilent");
    EXPECT_NE(run.Log().find("client cwd=" + WideToUtf8(location) + "\n"), std::string::npos) << run.Log();
}

// Manual installation: the user's directory box, then the install button.
void ManualInstall(UpdateRun& run, const std::wstring& box) {
    run.StartJson("{\"url\":\"/files/good.exe\",\"host\":\"localhost\",\"version\":\"3.1\"}");
    HWND dlg = run.Dialog();
    ASSERT_TRUE(dlg);
    ::SetDlgItemTextW(dlg, IDC_EDIT_INSTALL_DIR, box.c_str());
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_BTN_INSTALL, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dlg, IDC_BTN_INSTALL)));
    ASSERT_EQ(run.WaitNoBox(), 0);
    ASSERT_TRUE(run.WaitLog("client cwd=")) << run.Log();
}

TEST(UpdateE2E, ManualInstallationIntoADirectory) {
    UpdateRun run(L"manual");
    const std::wstring apps = run.Dir() + L"\\Apps";
    ::CreateDirectoryW(apps.c_str(), nullptr);
    ManualInstall(run, apps);
    EXPECT_EQ(RecordedSwitches(run.Log()), " /verysilent /DIR=\"" + WideToUtf8(apps) + "\\VELA\"");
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
    EXPECT_EQ(RecordedSwitches(run.Log()), " /verysilent /DIR=\"" + WideToUtf8(apps) + "\\VELA\"");
    EXPECT_NE(run.Log().find("client cwd=" + WideToUtf8(apps) + "\\VELA\n"), std::string::npos) << run.Log();
}

TEST(UpdateE2E, ManualInstallationIntoADriveRoot) {
    UpdateRun run(L"root");
    ::DeleteFileW(L"U:\\VELA\\VELA.exe");
    ManualInstall(run, L"U:\\");
    EXPECT_EQ(RecordedSwitches(run.Log()), " /verysilent /DIR=\"U:\\\\VELA\"");
    EXPECT_NE(run.Log().find("client cwd=U:\\VELA"), std::string::npos) << run.Log();
    EXPECT_NE(::GetFileAttributesW(L"U:\\VELA\\VELA.exe"), INVALID_FILE_ATTRIBUTES);
}

constexpr wchar_t kSigFailed[] = L"Installer signature verification failed, file deleted";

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
            for (const auto& name : run.LeftInstallers()) {
                const std::wstring path = EnvVar(L"APPDATA") + L"\\" + name;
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
        EXPECT_EQ(run.Wait(15000), 0);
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
        file,                                  // a path to a file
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
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_TRUE(run.LeftInstallers().empty());
    EXPECT_EQ(run.Log().find("installer cmdline"), std::string::npos) << run.Log();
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
    EXPECT_EQ(run.Wait(), 0);
}

// Start-up messages: the dialog still opens afterwards and waits for the user.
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
        {"{\"host\":\"evil.example/.torvia.test\",\"isUpdate\":true}", L"Update host not allowed: evil\\.example/\\.torvia\\.test"},
        {"{\"host\":\"a@b.torvia.test\",\"isUpdate\":true}", L"Update host not allowed: a@b\\.torvia\\.test"},
        {"{\"host\":\"evil.example%2f.torvia.test\",\"isUpdate\":true}",
         L"Update host not allowed: evil\\.example%2f\\.torvia\\.test"},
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
        EXPECT_EQ(run.Wait(), 0) << c.args;
    }
}

struct FlowFailure {
    const char* url;
    const char* md5;
    const wchar_t* text;  // regex
    int progress;         // bar position when the message shows; -1: not checked
    bool downloaded;      // the download succeeded: close and minimize are hidden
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
    EXPECT_TRUE(run.LeftInstallers().empty()) << c.url;  // deleted, or never written
    EXPECT_EQ(run.Log().find("installer cmdline"), std::string::npos) << c.url;
    const wincore::UniqueHandle flow = run.OpenLastBoxThread();
    ASSERT_TRUE(flow) << c.url;
    run.PressOk();
    // The flow stops and its thread ends; the window stays as it was. Closing it then
    // (Alt+F4 or the system menu's close, also when the close button is hidden) ends
    // the program normally. (Closed while the flow's thread still runs, it ends without
    // the clean-up: the other path, so the close waits for the thread.)
    EXPECT_EQ(::WaitForSingleObject(flow.get(), 15000), WAIT_OBJECT_0) << c.url;
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !run.BoxShown(); }, 10000)) << c.url;
    ::PostMessageW(dlg, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.Wait(15000), 0) << c.url;
    // No flow was running any more: the ordinary end, static destructors included.
    EXPECT_NE(run.Log().find(kStaticDestructors), std::string::npos) << c.url;
}

TEST(UpdateE2E, VerificationFailures) {
    const FlowFailure cases[] = {
        {"/files/other.exe", "", kSigFailed, 100, true},      // another publisher
        {"/files/rogue.exe", "", kSigFailed, 100, true},      // SHA-256 chain to an untrusted root
        {"/files/unsigned.exe", "", kSigFailed, 100, true},
        {"/files/tampered.exe", "", kSigFailed, 100, true},   // one byte changed after signing
        {"/files/truncated.exe", "", kSigFailed, 100, true},
        {"/missing.exe", "", kSigFailed, 100, true},          // a 404 page is saved, then refused
        {"/nolength/unsigned.exe", "", kSigFailed, 0, true},  // no content length: the bar stays at 0
        {"/extra/unsigned.exe", "", kSigFailed, 100, true},   // more bytes than announced
        {"/drop/good.exe", "", kSigFailed, 50, true},         // connection dropped half way
        {"/files/good.exe", "00000000000000000000000000000000", L"md5 mismatch, file deleted", 100, true},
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
    for (const char* location : {"https://LOCALHOST/files/good.exe", "/files/good.exe", "https://localhost:443/files/good.exe"}) {
        UpdateRun run(L"redir");
        const std::wstring pwd = run.Dir() + L"\\client";
        run.StartJson("{\"url\":\"" + RedirectTo(location) + "\",\"host\":\"localhost\",\"pwd\":" + JsonString(pwd) +
                      ",\"md5\":\"" + GoodMd5() + "\",\"isUpdate\":true}");
        ASSERT_EQ(run.WaitNoBox(), 0) << location;
        ASSERT_TRUE(run.WaitLog("client cwd=")) << location << run.Log();
        EXPECT_EQ(RecordedSwitches(run.Log()), " /verysilent /MERGETASKS=\"!desktopicon\"") << location;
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
        {ip.c_str(), "", L"Update host not allowed: 127\\.0\\.0\\.1", 0, false},
        {outside.c_str(), "", L"Update host not allowed: evil\\.example", 0, false},
        {slashed.c_str(), "", L"Update host not allowed: evil\\.example%2f\\.torvia\\.test", 0, false},
        {plain.c_str(), "", L"Update host not allowed: http://localhost/files/good\\.exe", 0, false},
        {port.c_str(), "", L"Update host not allowed: https://localhost:8443/files/good\\.exe", 0, false},
        {chained.c_str(), "", L"Update host not allowed: 127\\.0\\.0\\.1", 0, false},  // the second hop
    };
    for (const auto& c : cases) RunFailure(c);
}

TEST(UpdateE2E, ConnectionFailures) {
    // A name in the allowed domain that does not resolve.
    RunFailure({"/files/good.exe", "", L"WinHttpSendRequest failed \\(0x00002EE7\\)\\n", 0, false}, "a.torvia.test");
    // The server presents a certificate from a CA the machine does not trust.
    const std::wstring mode = ServiceDir() + L"\\tls_mode";
    WriteFileText(mode, "rogue");
    RunFailure({"/files/good.exe", "", L"WinHttpSendRequest failed \\(0x[0-9A-F]{8}\\)\\n", 0, false});
    ::DeleteFileW(mode.c_str());
}

TEST(UpdateE2E, AppDataUnsetStopsBeforeDownloading) {
    wchar_t saved[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"APPDATA", saved, MAX_PATH);
    UpdateRun run(L"noappdata");
    ::SetEnvironmentVariableW(L"APPDATA", nullptr);
    run.StartJson("{\"url\":\"/files/good.exe\",\"host\":\"localhost\",\"isUpdate\":true}");
    ::SetEnvironmentVariableW(L"APPDATA", saved);
    EXPECT_EQ(run.Box(), L"APPDATA is not set, abort update");
    HWND dlg = run.Dialog();
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dlg, IDCANCEL)));  // nothing was downloaded
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(run.Wait(), 0);
}

TEST(UpdateE2E, MissingTargetFolderFailsCreateFileAndLeavesNothing) {
    wchar_t saved[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"APPDATA", saved, MAX_PATH);
    UpdateRun run(L"nofolder");
    const std::wstring missing = run.Dir() + L"\\no\\such\\folder";
    ::SetEnvironmentVariableW(L"APPDATA", missing.c_str());
    run.StartJson("{\"url\":\"/files/good.exe\",\"host\":\"localhost\",\"isUpdate\":true}");
    ::SetEnvironmentVariableW(L"APPDATA", saved);
    EXPECT_EQ(run.Box(), L"CreateFile failed (0x00000003)\n");
    HWND dlg = run.Dialog();
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dlg, IDCANCEL)));
    EXPECT_EQ(::GetFileAttributesW(missing.c_str()), INVALID_FILE_ATTRIBUTES);
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(run.Wait(), 0);
}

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
    EXPECT_EQ(run.Wait(15000), 0);  // ends at once, no crash, no message
    EXPECT_EQ(run.Log().find("installer cmdline"), std::string::npos);
    // The download was still running: the program ended without running destructors
    // under it.
    EXPECT_EQ(run.Log().find(kStaticDestructors), std::string::npos) << run.Log();
}

}  // namespace
